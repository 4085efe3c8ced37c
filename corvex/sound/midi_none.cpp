// Built without a MIDI synthesiser: songs never open, so the rest is never reached.
#include "corvex/core/error.h"
#include "corvex/sound/midisong_internal.h"

struct CMidiSong::TEngine {};

CMidiSong* CMidiSong::Open(const char*, const char*, XULONG) {
  return xErrorf("MIDI_Open: this build plays no MIDI music"), nullptr;
}

CMidiSong::~CMidiSong() {}

XLONG CMidiSong::Play() { return 0; }

XLONG CMidiSong::Halt(TMode) { return 0; }

XLONG CMidiSong::Rewind() { return 0; }

void CMidiSong::Render(XLONGLONG*, XLONG) {}
