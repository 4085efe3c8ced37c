// The panel's chips: their values, their colour set, which the player can afford, and the light
// on the selected one.
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "std/table/clienttable.h"
#include "std/table/tablepanel.h"

void CTablePanel::SetChipValues(XLONG v1, XLONG v2, XLONG v3, XLONG v4, XLONG v5) {
  const XLONG values[CHIPS] = {v1, v2, v3, v4, v5};
  for (XLONG i = 0; i < CHIPS; i++) chipValues[i] = values[i];
}

XLONG CTablePanel::GetChipValue(XLONG chip) const {
  return chip >= 1 && chip <= CHIPS ? chipValues[chip - 1] : 0;
}

void CTablePanel::SetChipFaces(const char* prefix) {
  if (!prefix || chipFaces == prefix) return;
  chipFaces = prefix;
  colourSet = -1;
}

XLONG CTablePanel::SetChipColour(XLONG set) {
  if (!res || set < 0 || set > numBitmaps) return 0;
  if (set == colourSet) return 1;
  // Every chip's four faces are found before any button changes.
  CBitmap* faces[CHIPS][4];
  static const char kFaces[4] = {'N', 'P', 'H', 'D'};
  for (XLONG chip = 1; chip <= CHIPS; chip++)
    for (XLONG f = 0; f < 4; f++) {
      char name[32];
      snprintf(name, sizeof(name), "%s%ldBm%c%ld", chipFaces.c_str(), static_cast<long>(chip),
               kFaces[f], static_cast<long>(set));
      faces[chip - 1][f] = res->GetBm(name);
      if (!faces[chip - 1][f])
        return xErrorf("CTablePanel::SetChipColour: Couldn't get the chip bitmap %s", name);
    }
  for (XLONG chip = 1; chip <= CHIPS; chip++) {
    CControlBase* button = Control(DLG_CHIPS, ID_CHIP1 + chip - 1);
    if (!button) continue;
    CBitmap* const* f = faces[chip - 1];
    button->SetBitmap(f[0], f[1], f[2], f[3]);
    button->SetFlag(CF_BITMAP);
    button->Validate();
  }
  colourSet = set;
  return 1;
}

void CTablePanel::Light(XLONG chip, bool on) {
  if (chip < 1 || chip > CHIPS || !stripBm) return;
  const XLONG* r = &chipLightPos[4 * (chip - 1)];
  if (on)
    stripBm->Blt(lightBm, 0, 0, r[0], r[1], r[2], r[3], 0, 0, 0);
  else
    stripBm->Blt(cleanBm, r[0], r[1], r[0], r[1], r[2], r[3], 0, 0, 0);
  lit = on ? chip : 0;
  if (CControlBase* back = Control(DLG_CHIPS, ID_CHIP_BACK)) back->Validate();
}

void CTablePanel::SelectChip(XLONG chip) {
  if (chip < 1 || chip > CHIPS) return;
  if (lit) Light(lit, false);
  if (table) table->SetChipValue(chipValues[chip - 1]);
  selected = chip;
  Light(chip, true);
  if (CDialog* d = GetDialog(DLG_CHIPS)) d->Validate();
}

XLONG CTablePanel::EnableChip(XLONG chip, XDOUBLE left) {
  CControlBase* button = Control(DLG_CHIPS, ID_CHIP1 + chip - 1);
  const XLONG affordable = chipValues[chip - 1] <= left ? 1 : 0;
  if (button) {
    button->SetState(affordable ? CS_NORMAL : CS_DISABLED);
    button->Validate();
  }
  return affordable;
}

void CTablePanel::UpdateChips() {
  // Nothing before the player sits, unless the table offers its chips to take a seat with.
  if (!table || (!table->IsSeated() && table->ChipMoneyLeft() <= 0)) return;
  const XDOUBLE left = table->ChipMoneyLeft();
  XLONG affordable[CHIPS + 1] = {};
  for (XLONG chip = 1; chip <= CHIPS; chip++) affordable[chip] = EnableChip(chip, left);
  if (selected && chipValues[selected - 1] <= left) {
    for (XLONG chip = CHIPS; chip >= 1; chip--)
      if (chipValues[chip - 1] == chipValues[selected - 1]) {
        SelectChip(chip);
        return;
      }
    return;
  }
  // A chip the player can no longer afford gives way to the highest he can; with none chosen yet
  // (a new seat, or money that had run out) the smallest comes first, so that no first click
  // stakes more than he meant.
  for (XLONG i = 0; i < CHIPS; i++) {
    const XLONG chip = selected ? CHIPS - i : 1 + i;
    if (affordable[chip]) {
      SelectChip(chip);
      return;
    }
  }
  if (lit) Light(lit, false);
  selected = 0;
}

void CTablePanel::ClearChipSelection() {
  if (lit) Light(lit, false);
  selected = 0;
}

void CTablePanel::DisableChips() {
  for (XLONG chip = 1; chip <= CHIPS; chip++)
    if (CControlBase* button = Control(DLG_CHIPS, ID_CHIP1 + chip - 1)) {
      button->SetState(CS_DISABLED);
      button->Validate();
    }
  colourSet = -1;
  if (lit) Light(lit, false);
}
