/*
 * Spins three reel controls with frames cut from two sheets, a moving strip and the stopped
 * pictures. Create reads and checks the sheets' layout. StartMoving adds a frame timer, and StopAt
 * sets each reel's target frame and a minimum-spin timer. Each frame tick advances the spinning
 * reels until, once the stop is allowed, they stop left to right on their targets. When all three
 * stand, the scene is told 10599; while the scene skips, stops are drawn at once.
 */
#include "std/reels/reels.h"

#include <cstring>
#include <new>

#include "std/main/dialogtext.h"
#include "std/reels/slotscreen.h"

// Controls are given no bitmap before their scratch cells are deleted.
CReels::~CReels() {
  RemoveAllTimers();
  for (XLONG r = 0; r < REELS; r++) {
    if (controls[r]) controls[r]->SetBitmap(nullptr, nullptr, nullptr, nullptr);
    delete scratch[r];
  }
}

XLONG CReels::Create(CResData* res, CSlotScreen* owner, CDialog* dialog) {
  scene = owner;
  if (!res || !res->EnterDataChunk()) {
    dprintf("REELSCLIENT: Error: Could not enter the data chunk in the Reels:Create!\n");
    return 0;
  }
  char movingName[201] = {}, stopName[201] = {};
  XLONG rows = 0, stopRows = 0;
  bool ok = true;
  res->FirstItem();
  const char* s = nullptr;
  if (!res->FindItem("Reel_Moving_Anim") || !(s = res->GetString(0)) ||
      !res->GetLong(1, &frameWidth) || !res->GetLong(2, &frameHeight) ||
      !res->GetLong(3, &movingPerRow) || !res->GetLong(4, &interval) || !res->GetLong(5, &rows))
    ok = false;
  // The name is copied before the next lookup reuses s; names over 200 characters are cut.
  if (ok) snprintf(movingName, sizeof movingName, "%s", s);
  res->FirstItem();
  if (ok &&
      (!res->FindItem("Reel_Stop_Anim") || !(s = res->GetString(0)) ||
       !res->GetLong(1, &stopPerRow) || !res->GetLong(2, &minSpin) || !res->GetLong(3, &stopRows)))
    ok = false;
  if (ok) snprintf(stopName, sizeof stopName, "%s", s);
  res->ExitDataChunk();
  // With 8 frames a row and 6 rows, the strip has 48 frames, above the minimum of 43.
  movingFrames = movingPerRow * rows;
  // A strip that cannot reach every stop's frame, or fewer pictures than stops, would spin for
  // ever or read past the sheet.
  if (!ok || frameWidth <= 0 || frameHeight <= 0 || movingPerRow <= 0 || rows <= 0 ||
      interval <= 0 || stopPerRow <= 0 || stopRows <= 0 || minSpin < 0 ||
      movingFrames < MIN_MOVING_FRAMES || stopPerRow * stopRows < STOPS) {
    dprintf("REELSCLIENT: Error: Could not read movin animation info!\n");
    return xErrorTxt("REELSCLIENT: Error: Could not read movin animation info!\n");
  }
  movingSheet = res->GetBm(movingName);
  if (!movingSheet || movingSheet->width < movingPerRow * frameWidth ||
      movingSheet->height < rows * frameHeight)
    return xErrorTxt("REELSCLIENT:Error: Could not get the moving bitmap!\n");
  stopSheet = res->GetBm(stopName);
  if (!stopSheet || stopSheet->width < stopPerRow * frameWidth ||
      stopSheet->height < stopRows * frameHeight)
    return xErrorTxt("REELSCLIENT: Error: Could not get the reel_stopped bitmap!\n");
  static const char* const kControl[REELS] = {
      "REELSCLIENT: Error: Could not get pointer to reel1 control!\n",
      "REELSCLIENT: Error: Could not get pointer to reel2 control!\n",
      "REELSCLIENT: Error: Could not get pointer to reel3 control!\n"};
  static const char* const kBitmap[REELS] = {
      "REELSCLIENT: Could not create RGB bitmap 1 in CReels::Create!\n",
      "REELSCLIENT: Could not create RGB bitmap 2 in CReels::Create!\n",
      "REELSCLIENT: Could not create RGB bitmap 3 in CReels::Create!\n"};
  for (XLONG r = 0; r < REELS; r++) {
    controls[r] = dialog ? dialog->GetCtrl(ID_REEL1 + r) : nullptr;
    if (!controls[r]) return xErrorTxt(kControl[r]);
    scratch[r] = new (std::nothrow) CSheetCell;
    if (!scratch[r]) return xErrorTxt(kBitmap[r]);
    controls[r]->SetSize(frameWidth, frameHeight);
    // Each reel's strip position starts at a random frame; all reels start stopped, showing stop
    // 0.
    moving[r] = static_cast<XLONG>(xRand(20)) + 1;
    stopped[r] = 1;
    DrawStopped(r, 0);
  }
  return 1;
}

XLONG CReels::Blit(XLONG reel, CBitmap* sheet, XLONG perRow, XLONG index) {
  // With 8 cells a row, index 19 is column 3 of row 2, so sx is 3 frame widths and sy is 2 frame
  // heights.
  const XLONG sx = (index % perRow) * frameWidth, sy = (index / perRow) * frameHeight;
  if (!scratch[reel]->Show(sheet, sx, sy, frameWidth, frameHeight)) {
    dprintf("REELSCLIENT: Error: Could not blit into the reel control!\n");
    return 0;
  }
  ShowControlPicture(controls[reel], scratch[reel]);
  return 1;
}

XLONG CReels::DrawMoving(XLONG reel) { return Blit(reel, movingSheet, movingPerRow, moving[reel]); }

XLONG CReels::DrawStopped(XLONG reel, XLONG stop) {
  shownStop[reel] = stop;
  return Blit(reel, stopSheet, stopPerRow, stop);
}

XLONG CReels::StartMoving() {
  // While the scene skips, nothing spins and the reels keep the stops already shown.
  if (scene && scene->IsSkipping()) return 1;
  for (XLONG r = 0; r < REELS; r++) {
    stopped[r] = 0;
    shownStop[r] = -1;
    DrawMoving(r);
  }
  stopAllowed = 0;
  RemoveAllTimers();
  spinTimer = 0;
  return AddTimer(static_cast<XULONG>(interval));
}

XLONG CReels::StopAt(XLONG stop1, XLONG stop2, XLONG stop3) {
  const XLONG stops[REELS] = {stop1, stop2, stop3};
  for (XLONG r = 0; r < REELS; r++)
    if (stops[r] < 0 || stops[r] >= STOPS) return 0;
  if (scene && scene->IsSkipping()) {
    RemoveAllTimers();
    for (XLONG r = 0; r < REELS; r++) {
      stopped[r] = 1;
      DrawStopped(r, stops[r]);
    }
    if (scene) scene->AnimFinishedCallback(10599);
    return 1;
  }
  // A stop's picture matches every second strip frame: stop 21 waits for frame 42, which is why
  // the strip needs at least 43 frames.
  for (XLONG r = 0; r < REELS; r++) target[r] = 2 * stops[r];
  // Reels that were never started (a result seen without its spin) start now.
  if (stopped[0] && stopped[1] && stopped[2]) {
    for (XLONG r = 0; r < REELS; r++) {
      stopped[r] = 0;
      DrawMoving(r);
    }
    RemoveAllTimers();
    AddTimer(static_cast<XULONG>(interval));
  }
  // The minimum spin time is told apart from the frame interval by its value.
  spinTimer = minSpin == interval ? minSpin + 1 : (minSpin > 0 ? minSpin : 0);
  // A minimum spin of 0 allows the stop at once, on the next tick at which a reel reaches its
  // target.
  if (!spinTimer) {
    stopAllowed = 1;
    return 1;
  }
  return AddTimer(static_cast<XULONG>(spinTimer));
}

XLONG CReels::IsBusy() const { return !(stopped[0] && stopped[1] && stopped[2]); }

void CReels::SetVisible(XLONG on) {
  for (CControlBase* c : controls)
    if (c) c->SetState(on ? CS_NORMAL : CS_HIDDEN);
}

void CReels::TimerHandler(XULONG time) {
  // The minimum-spin timer fires once and only allows the stop; frames keep running on the
  // interval timer.
  if (spinTimer && time == static_cast<XULONG>(spinTimer)) {
    RemoveTimer(time);
    spinTimer = 0;
    stopAllowed = 1;
    return;
  }
  if (time != static_cast<XULONG>(interval)) return;
  for (XLONG r = 0; r < REELS; r++) {
    if (stopped[r]) continue;
    // The frame wraps: with 48 frames, 47 is followed by 0, so a reel that has just passed its
    // target goes one more round.
    moving[r] = (moving[r] + 1) % movingFrames;
    // Each reel waits for the one left of it, whatever its own strip shows.
    const bool turn = stopAllowed && (r == 0 || stopped[r - 1]);
    // A reel that stops here counts at once for the reel to its right in this same tick, so two
    // reels can stop together.
    if (turn && moving[r] == target[r]) {
      stopped[r] = 1;
      DrawStopped(r, target[r] / 2);
      if (scene) scene->PlaySound(3, 0);
    } else {
      DrawMoving(r);
    }
  }
  if (!IsBusy()) {
    RemoveAllTimers();
    spinTimer = 0;
    if (scene) scene->AnimFinishedCallback(10599);
  }
}
