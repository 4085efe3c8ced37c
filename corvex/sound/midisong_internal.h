#pragma once
// One MIDI song on a synthesiser that renders into the mixer's accumulators. Every call is made
// under the CSound lock, Open and the destructor excepted.
#include "corvex/core/types.h"

class CMidiSong {
public:
  enum TMode { STOPPED, PLAYING, PAUSED };

  // The song of `file` on a synthesiser at `rate` with the SoundFont `soundFont`; null with the
  // error recorded when MIDI is not built in, or either file cannot be loaded.
  static CMidiSong* Open(const char* file, const char* soundFont, XULONG rate);
  ~CMidiSong();
  CMidiSong(const CMidiSong&) = delete;
  CMidiSong& operator=(const CMidiSong&) = delete;

  TMode Mode() const { return mode; }
  // From the current position; 1 or 0.
  XLONG Play();
  // Keeps the position; sounding notes end at once. Mode becomes `to` (STOPPED or PAUSED).
  XLONG Halt(TMode to);
  // Back to the start of the song.
  XLONG Rewind();
  // Adds `frames` frames of the song to the accumulator pairs; runs on the playback thread. At
  // the song's end the mode becomes STOPPED and XWM_MIDIDONE is posted, once.
  void Render(XLONGLONG* acc, XLONG frames);

private:
  struct TEngine;
  explicit CMidiSong(TEngine* e) : engine(e), mode(STOPPED) {}

  TEngine* engine;
  TMode mode;
};
