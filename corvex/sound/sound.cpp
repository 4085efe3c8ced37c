/*
 * Lifecycle of the mixer. Construction registers for the minimise, restore, maximise and MIDI-done
 * window messages. Init resets the channel table and opens the wave output device. Free and Exit
 * close the MIDI song and the device before freeing the samples. MixBlock is what the device's
 * playback thread calls to build each block.
 */
#include "corvex/sound/sound.h"

#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/sound/midisong_internal.h"
#include "corvex/sound/mixconvert_internal.h"
#include "corvex/sound/sounddevice.h"

CSound::CSound()
    : device(nullptr),
      running(0),
      outputFlags(0),
      outputKind(0),
      outputRate(0),
      channelCount(0),
      freeChannels(0),
      nextSampleId(1),
      nextHandle(0),
      channels{},
      midi(nullptr),
      soundFont(nullptr),
      midiName(nullptr),
      midiState(1),
      midiLoop(0) {
  RegisterWinMsg(this, XWM_MINIMIZED);
  RegisterWinMsg(this, XWM_RESTORED);
  RegisterWinMsg(this, XWM_MAXIMIZED);
  RegisterWinMsg(this, XWM_MIDIDONE);
}

// The window-message registrations go with the CWinMsg base.
CSound::~CSound() {
  Free();
  delete[] soundFont;
  delete[] midiName;
}

XLONG CSound::Init(XULONG rate, XUWORD flags, XUWORD count) {
  // A second Init replaces the device; it must not run while the old one mixes.
  if (device) {
    device->Exit();
    delete device;
    device = nullptr;
  }
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // The channel count is capped at 32, and every channel starts free for AllocChannel and
    // AllocAutoChannels.
    channelCount = freeChannels = count > XSND_MAX_CHANNELS ? XSND_MAX_CHANNELS : count;
    for (TSoundChannel& c : channels) {
      c = TSoundChannel{};
      c.flags = XCHN_IDLE;
      // A step of 1 << 11 reads one sample frame per output frame until ChannelVBF sets a rate.
      c.step = 1 << XSND_FRACTION;
    }
    outputFlags = flags;
    outputRate = rate;
    outputKind = flags & XSND_KINDMASK;
    // No output kind in the flags means the wave device.
    if (outputKind == 0) outputKind = XSND_WAVEOUT;
    running = 1;
    nextHandle = 1;
  }
  // Any other kind keeps the reset channel state but opens no device and returns 0.
  if (outputKind != XSND_WAVEOUT) return 0;
  CSoundDeviceWav* d = new CSoundDeviceWav(this);
  if (!d) return xError(XERR_NOMEM);
  if (!d->Init()) {
    delete d;
    return 0;
  }
  device = d;
  return 1;
}

XLONG CSound::Pause() { return 1; }

XLONG CSound::Stop() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  running = 0;
  return 1;
}

XLONG CSound::Exit() {
  Stop();
  return Free();
}

XLONG CSound::Free() {
  MIDI_Close();
  // Closing the output joins the playback thread, which may be waiting for the lock: never
  // close it while holding the lock.
  if (device) {
    device->Exit();
    delete device;
    device = nullptr;
  }
  return FreeAllSamples();
}

void CSound::MixBlock(XLONGLONG* acc, XLONG frames) {
  // Each frame has a left and a right accumulator, hence 2 x frames.
  memset(acc, 0, sizeof(XLONGLONG) * 2 * static_cast<size_t>(frames));
  for (XLONG i = 0; i < channelCount; i++) {
    TSoundChannel& c = channels[i];
    if (!(c.flags & XCHN_IDLE) && c.sample) xSoundMixChannel(c, acc, frames);
  }
  if (midi) midi->Render(acc, frames);
}
