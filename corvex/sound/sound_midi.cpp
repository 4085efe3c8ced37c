/*
 * The mixer's MIDI song: one CMidiSong at a time, created outside the lock and published under it
 * for the playback thread to render, with play, pause, stop and loop control through the song's
 * modes. Window messages pause the song on minimising, resume it on restoring only if minimising
 * paused it, and restart it at its end when looping is set.
 */
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/sound/midisong_internal.h"
#include "corvex/sound/sound.h"

namespace {
// Set when minimising paused the song, so that restoring resumes only what it paused.
bool pausedByMinimise = false;
}  // namespace

XLONG CSound::MIDI_SetSoundFont(const char* path) {
  char* copy = nullptr;
  // A null path clears the font; when the copy fails, the old font is kept.
  if (path && !(copy = xStrDup(path))) return xError(XERR_NOMEM);
  delete[] soundFont;
  soundFont = copy;
  return 1;
}

XLONG CSound::MIDI_Open(const char* name) {
  MIDI_Close();
  // Opening always clears the loop flag, so MIDI_OpenTune sets it afterwards.
  midiLoop = 0;
  if (!name) return xErrorf("MIDI_Open: no file named");
  if (outputRate == 0) return xErrorf("MIDI_Open: the sound output is not initialised");
  // Loading the synthesiser takes a while; the playback thread sees the song only once ready.
  CMidiSong* song = CMidiSong::Open(name, soundFont, outputRate);
  if (!song) return 0;
  char* copy = xStrDup(name);
  if (!copy) {
    delete song;
    return xError(XERR_NOMEM);
  }
  std::lock_guard<std::recursive_mutex> hold(lock);
  midi = song;
  midiName = copy;
  midiState = 1;
  return 1;
}

XLONG CSound::MIDI_Close() {
  CMidiSong* song;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // The song is unhooked under the lock but deleted after it, when the playback thread, which
    // mixes under the lock, can no longer be rendering it.
    song = midi;
    midi = nullptr;
    delete[] midiName;
    midiName = nullptr;
  }
  if (!song) return 0;
  delete song;
  midiState = 1;
  pausedByMinimise = false;
  return 1;
}

XLONG CSound::MIDI_Play() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  return midi ? midi->Play() : 0;
}

XLONG CSound::MIDI_Stop() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  return midi ? midi->Halt(CMidiSong::STOPPED) : 0;
}

XLONG CSound::MIDI_Pause(XLONG flag) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (!midi) return 0;
  if (flag && midi->Mode() == CMidiSong::PLAYING) return midi->Halt(CMidiSong::PAUSED);
  if (!flag && midi->Mode() == CMidiSong::PAUSED) return midi->Play();
  return 1;
}

XLONG CSound::MIDI_PlayOrPause(XLONG play) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (!midi) return 0;
  // Pausing leaves a stopped song stopped; playing resumes a song that is either paused or
  // stopped.
  if (!play) return midi->Mode() == CMidiSong::PLAYING ? midi->Halt(CMidiSong::PAUSED) : 1;
  return midi->Mode() == CMidiSong::PLAYING ? 1 : midi->Play();
}

XLONG CSound::MIDI_OpenTune(const char* name, XLONG play) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // Each step runs only if the one before it succeeded.
  return MIDI_Open(name) && MIDI_SetLoop(1) && MIDI_Play() && MIDI_PlayOrPause(play);
}

const char* CSound::MIDI_GetName() { return midiName; }

XLONG CSound::MIDI_IsPlaying() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  return midi && midi->Mode() == CMidiSong::PLAYING;
}

XLONG CSound::MIDI_Restart() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (midi && midi->Rewind()) midi->Play();
  return 1;
}

XLONG CSound::MIDI_SetLoop(XLONG flag) {
  midiLoop = flag;
  return 1;
}

XLONG CSound::MIDI_GetState() { return midiState; }

XPTR CSound::WinMsgHandler(HWND, XULONG message, XUPTR, XPTR) {
  switch (message) {
    case XWM_MINIMIZED: {
      std::lock_guard<std::recursive_mutex> hold(lock);
      if (midi && midi->Mode() == CMidiSong::PLAYING && midi->Halt(CMidiSong::PAUSED))
        pausedByMinimise = true;
      break;
    }
    case XWM_RESTORED:
    case XWM_MAXIMIZED: {
      std::lock_guard<std::recursive_mutex> hold(lock);
      // Clearing the mark afterwards means a later restore does nothing.
      if (midi && pausedByMinimise && midi->Mode() == CMidiSong::PAUSED) midi->Play();
      pausedByMinimise = false;
      break;
    }
    case XWM_MIDIDONE:
      // A finished song is rewound and played again only when looping is set.
      if (midiLoop) MIDI_Restart();
      break;
    default:
      break;
  }
  return 0;
}
