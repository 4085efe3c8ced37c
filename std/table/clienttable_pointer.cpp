// The bets' pointer and chip: the mouse's button changes that are the table's, not a dialog's,
// and the panel's chip lit to meet the table minimum.
#include <cstdlib>

#include "corvex/core/globals.h"
#include "corvex/gui/mouse.h"
#include "std/table/clienttable.h"
#include "std/table/tablepanel.h"

void CClientTableBase::LightChipMeeting(XDOUBLE minimum) {
  const XLONG lit = panel ? panel->GetSelectedChip() : 0;
  if (!lit || panel->GetChipValue(lit) >= minimum) return;
  for (XLONG chip = lit + 1; chip <= CTablePanel::CHIPS; chip++) {
    const XLONG value = panel->GetChipValue(chip);
    if (value >= minimum && HasEnoughMoney(value)) {
      panel->SelectChip(chip);
      return;
    }
  }
}

XLONG CClientTableBase::MouseBetSteps() {
  if (!glb || !glb->mouse) return 1;
  if (activeFlag != 2) {
    SkipPointerSteps();  // the table does not show yet: these clicks were meant for a dialog
    return 1;
  }
  TMouseStep steps[32];
  const XLONG n = glb->mouse->StepsSince(pointerSerial, steps, 32);
  for (XLONG i = 0; i < n; i++) {
    const bool foreign = steps[i].window && steps[i].window != TableWindow();
    if (!MouseBet(steps[i].x, steps[i].y, TableButtons(steps[i], foreign))) return 0;
  }
  XLONG x = 0, y = 0;
  char buttons = 0;
  glb->mouse->GetState(&x, &y, &buttons);
  foreignHeld &= buttons;
  return MouseBet(x, y, buttons & 3 & ~foreignHeld);
}

XLONG CClientTableBase::TableButtons(const TMouseStep& step, bool foreign) {
  // A press this soon after another window's click, at its place, is the second click of a
  // double click on that window (the OK that brought the table), not one on the table.
  constexpr XULONG kDoubleClickMs = 500;
  constexpr XLONG kDoubleClickRadius = 32;
  const XLONG held = step.held & 3;
  const XLONG went = held & ~pointerHeld;
  if (foreign)
    foreignHeld |= pointerHeld | held;
  else if (went && foreignUpSeen && step.time - foreignUp.time <= kDoubleClickMs &&
           std::abs(step.x - foreignUp.x) <= kDoubleClickRadius &&
           std::abs(step.y - foreignUp.y) <= kDoubleClickRadius)
    foreignHeld |= went;
  if (foreignHeld & pointerHeld & ~held) {
    foreignUp = step;
    foreignUpSeen = 1;
  }
  foreignHeld &= held;
  pointerHeld = held;
  return held & ~foreignHeld;
}

void CClientTableBase::SkipPointerSteps() {
  if (!glb || !glb->mouse) return;
  // Read, not dropped: a click another window took among them may have its second half still
  // to come.
  TMouseStep steps[32];
  const XLONG n = glb->mouse->StepsSince(pointerSerial, steps, 32);
  for (XLONG i = 0; i < n; i++)
    TableButtons(steps[i], steps[i].window && steps[i].window != TableWindow());
  XLONG x = 0, y = 0;
  char buttons = 0;
  glb->mouse->GetState(&x, &y, &buttons);
  foreignHeld = pointerHeld = buttons & 3;
}
