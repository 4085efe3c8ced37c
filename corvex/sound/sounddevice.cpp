/*
 * Feeds the platform audio output from CSound's mixer. Init sizes the buffer by the output rate,
 * allocates the accumulator block and opens the output with this object as its sink. The output's
 * Fill runs Update, which mixes and converts in blocks of at most framesPerBuffer frames under the
 * sound's lock. Exit closes the output and frees the block.
 */
#include "corvex/sound/sounddevice.h"

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/sound/mixconvert_internal.h"
#include "corvex/sound/sound.h"

namespace {

// Frames per buffer of the rates the device plays; 0 for any other rate.
XLONG FramesFor(XULONG rate) {
  switch (rate) {
    case 8000:
    case 11025:
    case 22050:
      return 2048;
    case 32000:
    case 44100:
      return 4096;
    default:
      return 0;
  }
}

}  // namespace

CSoundDeviceWav::CSoundDeviceWav(CSound* s)
    : sound(s),
      rate(s->GetOutputRate()),
      flags(s->GetOutputFlags()),
      output(0),
      framesPerBuffer(0),
      bytesPerFrame(0),
      mix(nullptr) {}

CSoundDeviceWav::~CSoundDeviceWav() { Exit(); }

XLONG CSoundDeviceWav::Init() {
  framesPerBuffer = FramesFor(rate);
  if (framesPerBuffer == 0) return xError(XERR_SOUNDFORMAT);
  const XLONG channels = (flags & XSND_STEREO) ? 2 : 1;
  const XLONG bits = (flags & XSND_16BIT) ? 16 : 8;
  bytesPerFrame = channels * bits / 8;
  // Two accumulators, left and right, per frame.
  mix = static_cast<XLONGLONG*>(XALLOC(sizeof(XLONGLONG) * 2 * framesPerBuffer));
  if (!mix) return xError(XERR_NOMEM);
  const TAudioFormat format = {static_cast<XLONG>(rate), bits, channels, framesPerBuffer};
  output = xAudioOpen(format, this);
  if (!output) {
    XFREE(mix);
    mix = nullptr;
    return 0;
  }
  xAudioPause(output, 0);
  return 1;
}

XLONG CSoundDeviceWav::Update(XUBYTE* out, XLONG bytes) {
  std::lock_guard<std::recursive_mutex> hold(sound->lock);
  // Bytes past the last whole frame are left unwritten; before Init, with bytesPerFrame 0, nothing
  // is mixed.
  XLONG frames = bytesPerFrame ? bytes / bytesPerFrame : 0;
  while (frames > 0) {
    // Each pass fits the mix block, which holds framesPerBuffer frames: 5000 frames at 4096 per
    // buffer go as 4096, then 904.
    const XLONG n = frames < framesPerBuffer ? frames : framesPerBuffer;
    sound->MixBlock(mix, n);
    xSoundConvert(mix, n, flags, out);
    out += n * bytesPerFrame;
    frames -= n;
  }
  return 1;
}

void CSoundDeviceWav::Fill(XUBYTE* out, XLONG bytes) { Update(out, bytes); }

XLONG CSoundDeviceWav::Pause() { return xAudioPause(output, 1); }

XLONG CSoundDeviceWav::Resume() { return xAudioPause(output, 0); }

// The output stays open and silent until Exit.
XLONG CSoundDeviceWav::Stop() { return xAudioPause(output, 1); }

XLONG CSoundDeviceWav::Exit() {
  // Both handles are reset below, so the destructor's Exit after an explicit one closes and frees
  // nothing twice.
  if (output) {
    Stop();
    xAudioClose(output);
    output = 0;
  }
  if (mix) XFREE(mix);
  mix = nullptr;
  return 1;
}
