#pragma once
// The mixer's block arithmetic, shared by CSound and its output device.
#include "corvex/core/types.h"
#include "corvex/sound/sound.h"

// The mixer routine for a sample of these format flags.
TMixFunc xSoundMixerFor(XULONG sampleFlags);
// Mixes up to `frames` output frames of a playing channel into the accumulator pairs at `acc`,
// moving its position; a sample that ends inside the block starts again when looping, else
// leaves the channel idle.
void xSoundMixChannel(TSoundChannel& c, XLONGLONG* acc, XLONG frames);
// Converts `frames` accumulator pairs into output samples of the output flags (stereo, 16-bit).
void xSoundConvert(const XLONGLONG* acc, XLONG frames, XULONG outputFlags, XUBYTE* out);
