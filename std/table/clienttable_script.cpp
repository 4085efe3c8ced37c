// The game's script and what it names: texts, files inside the installation, the sound samples
// and the table's tune, which plays by the panel's music option.
#include "corvex/core/path.h"
#include "corvex/gui/resdata.h"
#include "corvex/sound/sound.h"
#include "std/main/options.h"
#include "std/table/clienttable.h"
#include "std/table/tablepanel.h"
#include "std/table/tablesound.h"

XLONG CClientTableBase::LoadScript(const char* path) {
  if (res) return 1;
  res = new CResData;
  if (res->Load(path)) return 1;
  delete res;
  res = nullptr;
  return 0;
}

void CClientTableBase::FreeScript() {
  if (res) res->Free();
  delete res;
  res = nullptr;
}

void CClientTableBase::LoadSamples(CTableSound& into, XLONG count) {
  for (XLONG i = 0; i < count; i++)
    if (const char* file = ResFile(10000 + i)) into.LoadSample(i, file);
}

const char* CClientTableBase::ResString(XLONG id) {
  const char* s = res ? res->GetResString(id) : nullptr;
  return s ? s : "";
}

const char* CClientTableBase::ResFile(XLONG id) {
  const char* s = res ? res->GetResString(id) : nullptr;
  // A name from the kit is a file of the installation, never one outside it.
  if (!s || !*s || !xCheckOutsidePath(s)) return nullptr;
  return s;
}

XLONG CClientTableBase::UpdateMusic() {
  COptions* options = panel ? panel->GetOptions() : nullptr;
  if (!options) return 1;
  XLONG music = 1;
  if (!options->GetBool(COptions::OPTION_MUSIC, &music)) music = 1;
  // On plays the table's tune whether it waits paused or stopped.
  if (sound) sound->MIDI_PlayOrPause(music);
  // An options file that cannot be written does not end the game.
  options->Save();
  return 1;
}

XLONG CClientTableBase::OpenTableTune() {
  const char* tune = ResFile(10700);
  if (sound && tune) sound->MIDI_OpenTune(tune, 0);
  return UpdateMusic();
}
