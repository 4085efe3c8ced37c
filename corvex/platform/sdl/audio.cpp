/*
 * Opens an SDL audio device whose callback forwards each request for samples to the sink's `Fill`.
 * The SDL device id is the handle that pause and close take. Every successful open initialises the
 * audio subsystem once, and close quits it once, so the two must be called in pairs.
 */
#include "corvex/platform/audio.h"

#include <SDL.h>

#include "corvex/core/error.h"

namespace {

void Callback(void* userdata, Uint8* stream, int len) {
  static_cast<CAudioSink*>(userdata)->Fill(stream, len);
}

}  // namespace

XULONG xAudioOpen(const TAudioFormat& format, CAudioSink* sink) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return xError(XERR_SOUNDSTART);
  SDL_AudioSpec want{};
  want.freq = format.rate;
  // Any depth other than 16 is opened as unsigned 8-bit.
  want.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
  want.channels = static_cast<Uint8>(format.channels);
  // The frame count is cut to 16 bits.
  want.samples = static_cast<Uint16>(format.frames);
  want.callback = Callback;
  want.userdata = sink;
  // No allowed changes: SDL converts from exactly this format to whatever the hardware takes.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id == 0) {
    // The init made at the top is undone, so a failed open leaves SDL's subsystem count unchanged.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return xError(XERR_SOUNDSTART);
  }
  return id;
}

XLONG xAudioPause(XULONG device, XLONG pause) {
  // 0 stands for no device, so calls on it do nothing.
  if (device == 0) return 0;
  SDL_PauseAudioDevice(device, pause ? 1 : 0);
  return 1;
}

void xAudioClose(XULONG device) {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
