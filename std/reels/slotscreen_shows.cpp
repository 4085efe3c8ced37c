// The scene's shows and the end-of-animation handler that chains them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "std/reels/clientmachine.h"
#include "std/reels/slotscreen.h"

namespace {
// The most coins a cash-out's shower drops, whatever the credits.
constexpr XLONG kMaxCashoutCoins = 50;
}  // namespace

// An end that concerns the machine is forwarded to it; with no machine it is dropped.
void CSlotScreen::Pass(XLONG id) {
  if (machine) machine->AnimationCallback(id);
}

void CSlotScreen::RedrawArea() {
  if (dialog) dialog->Validate();
}

// The endless idle 10607 starts only while the seat is taken.
void CSlotScreen::IdleParrotLoop() {
  if (SeatTaken()) StartAnimation(10607, CAnimation::MODE_ENDLESS);
}

// Each case restarts a chain step, starts the next animation, or passes an id on. Unlisted ids are
// ignored. Some reported ids differ from the one that ended: the cash-out reports 10595, the
// bonus-item flash 10589, the pirate 10593, and closing the mega-jackpot 10588.
void CSlotScreen::AnimFinishedCallback(XLONG id) {
  switch (id) {
    case 10587:
    case 10690:
    case 10691:
    case 10692:
      FireworksEnd(id);
      break;
    case 10591:
      // The pay-table's return waits while the mega-jackpot display is up.
      if (!IsAnimationStarted(10622)) Pass(id);
      break;
    // 10592 starts the chain 10610, 10611, 10612, with sound 8 at each step and each link hidden
    // at its end. The end of 10612 resumes the pay-table.
    case 10592:
      PlaySound(8, 0);
      StartAnimation(10610, CAnimation::MODE_ONCE);
      break;
    case 10610:
    case 10611:
      HideStop(id);
      PlaySound(8, 0);
      StartAnimation(id + 1, CAnimation::MODE_ONCE);
      break;
    case 10612:
      HideStop(id);
      paytable.Resume();
      break;
    case 10594:
      // 10594 is passed on only for the local seat.
      if (LocalSeat()) Pass(id);
      break;
    // The three bonus items are cleared only when all three are shown; otherwise they stay on the
    // glass.
    case 10596:
      flyingItem.Hide();
      HideStop(10674);
      HideStop(10673);
      if (IsBonusItemShown(0) && IsBonusItemShown(1) && IsBonusItemShown(2))
        for (XLONG r = 0; r < 3; r++) HideStop(10670 + r);
      Pass(id);
      break;
    case 10597:
    case 10599:
      Pass(id);
      break;
    case 10600:
    case 10601:
      CashoutCoinEnd(id);
      break;
    // The handle is set back to its first frame and stopped, but stays visible, at rest.
    case 10602:
    case 10621:
      if (CAnimation* a = GetAnimation(id)) a->ShowFrame(0);
      if (IsAnimationStarted(id)) StopAnimation(id);
      break;
    case 10603:
    case 10604:
      PirateEnd(id);
      break;
    case 10613:
      ClawEnd();
      break;
    case 10605:
      SingleWinEnd();
      break;
    // Once the pair win ends, the sabre and 10606 are hidden, and the idle parrot restarts only if
    // the seat is taken.
    case 10606:
      HideStop(10614);
      HideStop(10606);
      IdleParrotLoop();
      Pass(id);
      break;
    case 10608:
    case 10609:
      ParrotWalkEnd(id);
      break;
    case 10615:
    case 10616:
    case 10619:
    case 10620:
      HideStop(id);
      break;
    // Unlike IdleParrotLoop, this starts the idle parrot whether or not the seat is taken, then
    // restarts the machine's idle timer.
    case 10617:
    case 10618:
      HideStop(id);
      StartAnimation(10607, CAnimation::MODE_ENDLESS);
      if (machine) machine->RestartIdleTimer();
      break;
    case 10622:
      MegaJackpotEnd();
      break;
    case 10670:
    case 10671:
    case 10672:
      BonusItemFlash(id);
      break;
    case 10673:
    case 10674:
      BonusDigEnd(id);
      break;
    default:
      break;
  }
}

// ---- Cash-out ----

XLONG CSlotScreen::StartCashout(XLONG coins) {
  CAnimation* a = GetAnimation(10600);
  if (!a || !GetAnimation(10601))
    return xErrorTxt("CSlotScreen::StartCashout: Could not get cashout1 animation pointer");
  coinsStarted = 0;
  // A coin falls for each credit up to a few seconds' worth: a coin a credit made a cash-out of a
  // thousand credits last two minutes.
  coinsWanted = std::min<XLONG>(coins, kMaxCashoutCoins);
  // The full frame count is read from 10600 on the first cash-out only, because SetFrames below
  // halves it. Reading it again later would give the half.
  if (coinFrames == -1) coinFrames = a->GetFrames();
  coinHome[0] = a->GetHomeX();
  if (CAnimation* b = GetAnimation(10601)) coinHome[1] = b->GetHomeX();
  // 10600 first plays the first half of its frames from coinX, so 12 frames play 6. CashoutCoinEnd
  // then gives it the full count at its tray place.
  a->SetFrames(std::max<XLONG>(coinFrames / 2, 1));
  a->SetPosition(vars.coinX, -1);
  coinsStarted = 1;
  if (!LocalSeat()) PlaySound(6, 0);
  PlaySound(2, 0);
  return StartAnimation(10600, CAnimation::MODE_ONCE);
}

void CSlotScreen::StopCashout() {
  // Up to four rounds of HideStop run until neither coin animation reports running. The counts are
  // then zeroed, so no further coin is started.
  for (int guard = 0; guard < 4; guard++) {
    HideStop(10600);
    HideStop(10601);
    const CAnimation* a = GetAnimation(10600);
    const CAnimation* b = GetAnimation(10601);
    if ((!a || !a->IsRunning()) && (!b || !b->IsRunning())) break;
  }
  coinsWanted = coinsStarted = 0;
}

// Two coin animations take turns. At the end of one coin's first half, that coin gets its full
// frame count and its tray x, and the other coin starts its own half at coinX. The chain ends when
// enough coins have started and both have finished.
void CSlotScreen::CashoutCoinEnd(XLONG id) {
  CAnimation* a = GetAnimation(id);
  CAnimation* other = GetAnimation(id == 10600 ? 10601 : 10600);
  if (!a || !other) {
    char text[96];
    snprintf(text, sizeof text,
             "CSlotScreen::AnimFinishedCallback: Could not get animation nr %d !\n",
             static_cast<int>(id));
    xErrorTxt(text);
    return;
  }
  const XLONG half = std::max<XLONG>(coinFrames / 2, 1);
  // Half-way needs the half count set, the half's last frame reached, and a half shorter than the
  // whole. For example, 12 frames give a half of 6 and a check at frame 5. A one-frame coin never
  // reaches half-way.
  const bool atHalf = a->GetFrames() == half && a->GetFrame() == half - 1 && half < coinFrames;
  if (atHalf) {
    // The coin leaves the slot and falls on from its own place in the tray.
    a->SetFrames(coinFrames);
    a->SetPosition(coinHome[id - 10600], a->GetHomeY());
  }
  const bool last = a->GetFrame() >= coinFrames - 1;
  if (last) HideStop(id);
  // The round ends only when enough coins have started, this coin is on its last frame, and
  // neither animation runs. 10595 is then reported once and coinsWanted is zeroed.
  if (coinsStarted >= coinsWanted && last && !other->IsRunning() && !a->IsRunning()) {
    coinsWanted = 0;
    Pass(10595);
    return;
  }
  if (atHalf && coinsStarted < coinsWanted) {
    PlaySound(2, 0);
    other->SetFrames(half);
    const XLONG dev = vars.deviation;
    // The landing x is coinX plus xRand(dev), less dev/2. With coinX 300 and dev 40, a draw of 0
    // gives 280 and a draw of 25 gives 305.
    const XLONG home =
        vars.coinX + static_cast<XLONG>(dev > 0 ? xRand(static_cast<XULONG>(dev)) : 0) - dev / 2;
    coinsStarted++;
    // Where the second half of this coin falls.
    coinHome[other->GetId() - 10600] = home;
    other->SetPosition(vars.coinX, -1);
    StartAnimation(other->GetId(), CAnimation::MODE_ONCE);
  }
}

// ---- Wins ----

XLONG CSlotScreen::ShowSingleWin() {
  singleBack = 0;
  PlaySound(9, 0);
  return StartAnimation(10605, CAnimation::MODE_ONCE);
}

// The first end replays the animation backwards at half the delay, so 80 becomes 40 and 1 stays 1.
// The second end restores the delay, hides the animation, restarts the idle parrot and passes
// 10605. a->Start leaves `started` unchanged.
void CSlotScreen::SingleWinEnd() {
  CAnimation* a = GetAnimation(10605);
  if (!a) return;
  if (!singleBack) {
    singleBack = 1;
    singleDelay = a->GetDelay();
    a->SetDelay(std::max<XLONG>(singleDelay / 2, 1));
    a->Start(this, -1, -1, CAnimation::MODE_BACKWARDS);
    return;
  }
  singleBack = 0;
  HideStop(10605);
  a->SetDelay(singleDelay);
  IdleParrotLoop();
  Pass(10605);
}

// The sabre is clipped and the idle parrot and its 10617 and 10618 are stopped. The sabre's
// endless run is left out while skipping.
XLONG CSlotScreen::ShowPairWin() {
  if (CAnimation* sabre = GetAnimation(10614))
    sabre->SetClip(vars.sabreClip[0], vars.sabreClip[1], vars.sabreClip[2], vars.sabreClip[3]);
  HideStop(10607);
  if (IsAnimationStarted(10617)) HideStop(10617);
  if (IsAnimationStarted(10618)) HideStop(10618);
  StartAnimation(10606, CAnimation::MODE_ONCE);
  PlaySound(13, 0);
  if (!skipping) StartAnimation(10614, CAnimation::MODE_ENDLESS);
  return 1;
}

// ---- Bonus items, claw and pirate ----

XLONG CSlotScreen::ShowBonusItem(XLONG id) {
  CAnimation* a = GetAnimation(id);
  // Only ids 10670 to 10672 are accepted, since the flash count and home x are indexed from 10670.
  if (!a || id < 10670 || id > 10672) {
    char text[96];
    snprintf(text, sizeof text,
             "CSlotScreen::ShowBonusItem: Could not get pointer to bonusitem %d !\n",
             static_cast<int>(id));
    return xErrorTxt(text);
  }
  flashCount[id - 10670] = 0;
  a->SetPosition(itemHomeX[id - 10670], -1);
  StartAnimation(id, CAnimation::MODE_ONCE);
  // Items landing together play sound 14 once, because it is not restarted while playing.
  if (!SoundPlaying(14)) PlaySound(14, 0);
  return 1;
}

// Each end toggles visibility and reruns the item, flashTimes times. With 3, the first three ends
// leave the item hidden, shown, then hidden, and the fourth stops it lit and reports 10589.
void CSlotScreen::BonusItemFlash(XLONG id) {
  CAnimation* a = GetAnimation(id);
  if (!a) {
    char text[96];
    snprintf(
        text, sizeof text,
        "CSlotScreen::AnimFinishedCallback: Could not get animation pointer for animNumber %d !\n",
        static_cast<int>(id));
    xErrorTxt(text);
    return;
  }
  XLONG& count = flashCount[id - 10670];
  if (count < vars.flashTimes) {
    a->IsShown() ? a->Hide() : a->Show();
    count++;
    a->Start(this, -1, -1, CAnimation::MODE_ONCE);
    return;
  }
  if (count == vars.flashTimes) {
    // Every count is pushed past flashTimes, so 10589 is reported once per round, and the other
    // items stop lit at their next end. ShowBonusItem resets an item's count.
    for (XLONG& c : flashCount) c = vars.flashTimes + 1;
    // The item stays on its last frame without reporting again.
    a->Stop();
    a->Show();
    Pass(10589);
    return;
  }
  // Another item's flash ended first: this one stops lit, never caught in a dark blink.
  a->Stop();
  a->Show();
}

// Bits 0 to 2 of `mask` select reels, and only items that are shown are taken. The claw's target
// is the last taken reel's point; with mask 5 and items on reels 1 and 3 that is claw[6] and
// claw[7]. Three items use claw[0] and claw[1]. The claw goes last into clawList, so it leaves
// with the items.
XLONG CSlotScreen::HideBonusItem(XLONG mask) {
  clawList.clear();
  CAnimation* claw = GetAnimation(10613);
  CAnimation* glide = GetAnimation(10604);
  if (!claw || !glide) {
    char text[96];
    snprintf(text, sizeof text,
             "CSlotScreen::HideBonusItem: Could not get animation pointer nr %d !\n",
             static_cast<int>(claw ? 10604 : 10613));
    return xErrorTxt(text);
  }
  XLONG taken = 0;
  for (XLONG r = 0; r < 3; r++) {
    if (!(mask & (1 << r)) || !IsBonusItemShown(r)) continue;
    clawList.push_back(GetAnimation(10670 + r));
    clawX = vars.claw[2 + 2 * r];
    clawY = vars.claw[3 + 2 * r];
    taken++;
  }
  // When no selected item is shown, nothing starts and clawList stays empty.
  if (!taken) return 1;
  if (taken == 3) {
    clawX = vars.claw[0];
    clawY = vars.claw[1];
  }
  clawList.push_back(claw);
  claw->SetClip(vars.clawClip[0], vars.clawClip[1], vars.clawClip[2], vars.clawClip[3]);
  claw->SetPosition(vars.clawClip[0] - claw->GetFrameWidth(), clawY);
  StartAnimation(10613, CAnimation::MODE_ONCE);
  // The pirate glides in from one frame width plus 5 beyond the left edge, alongside the claw.
  pirateTarget = -5;
  piratePhase = 0;
  glide->SetPosition(-glide->GetFrameWidth() - 5, -1);
  StartAnimation(10604, CAnimation::MODE_ONCE);
  clawMovingIn = 1;
  return 1;
}

void CSlotScreen::ClearBonusItems() {
  for (XLONG r = 0; r < 3; r++) HideStop(10670 + r);
}

// Moving in, the claw steps right by its dx per end until it reaches clawX, then runs once more
// with moving-in off. Moving out, the claw and every item in clawList step left until the claw is
// a frame width plus 5 past the left edge. Then all are hidden and stopped.
void CSlotScreen::ClawEnd() {
  CAnimation* claw = GetAnimation(10613);
  if (!claw) return;
  // The claw goes by its own move per frame; a zero move would never bring it in.
  const XLONG move = std::max<XLONG>(claw->GetDx(), 1);
  if (clawMovingIn) {
    if (claw->ControlX() < clawX) {
      XLONG x = claw->ControlX() + move;
      // The code passes -1 to SetPosition for a coordinate to keep, so a real x of -1 is nudged to
      // a neighbour.
      if (x == -1) x = 0;
      claw->SetPosition(x, -1);
      claw->Start(this, -1, -1, CAnimation::MODE_ONCE);
    } else {
      clawMovingIn = 0;
      claw->Start(this, -1, -1, CAnimation::MODE_ONCE);
    }
    return;
  }
  if (claw->ControlX() > -claw->GetFrameWidth() - 5) {
    for (CAnimation* a : clawList) {
      XLONG x = a->ControlX() - move;
      if (x == -1) x = -2;
      a->SetPosition(x, -1);
    }
    claw->Start(this, -1, -1, CAnimation::MODE_ONCE);
    return;
  }
  for (CAnimation* a : clawList) HideStop(a->GetId());
  clawList.clear();
  RedrawArea();
}

XLONG CSlotScreen::ShowPirateOnly() {
  CAnimation* glide = GetAnimation(10604);
  if (!glide) {
    char text[96];
    snprintf(text, sizeof text,
             "CSlotScreen::ShowPirateOnly: Could not get animation pointer nr %d !\n", 10604);
    return xErrorTxt(text);
  }
  // The pirate starts and is aimed as in HideBonusItem, but without the claw.
  pirateTarget = -5;
  piratePhase = 0;
  glide->SetPosition(-glide->GetFrameWidth() - 5, -1);
  return StartAnimation(10604, CAnimation::MODE_ONCE);
}

// Phase 0 glides right by glideStep until reaching x -5. Phase 2 digs at that spot, extraDigs + 1
// times; an extraDigs of 2 gives 3 runs. Phase 1 glides left until two frame widths beyond the
// target, then reports 10593 to the machine directly. Phase 2 ignores ends of 10604.
void CSlotScreen::PirateEnd(XLONG id) {
  CAnimation* glide = GetAnimation(10604);
  CAnimation* dig = GetAnimation(10603);
  if (!glide) {
    xErrorTxt(piratePhase == 0 ? "CSlotScreen::HandlePirate: Could not get pirateglide pointer!"
                               : "CSlotScreen::HandlePirate: Could not get piratelaugh pointer!");
    return;
  }
  const XLONG step = std::max<XLONG>(vars.glideStep, 1);
  if (id == 10604 && piratePhase == 0) {
    if (glide->ControlX() < pirateTarget) {
      XLONG x = glide->ControlX() + step;
      if (x == -1) x = -2;
      glide->SetPosition(x, -1);
      glide->Start(this, -1, -1, CAnimation::MODE_ONCE);
      return;
    }
    HideStop(10604);
    piratePhase = 2;
    pirateRuns = 0;
    if (dig) {
      dig->SetPosition(glide->ControlX(), glide->ControlY());
      StartAnimation(10603, CAnimation::MODE_THERE_AND_BACK);
    }
    // The looping sound 10 runs while digging, and each step of the way out stops it.
    RestartSound(10, 1, 1);
    return;
  }
  if (id == 10603) {
    pirateRuns++;
    if (pirateRuns <= vars.extraDigs) {
      dig->Start(this, -1, -1, CAnimation::MODE_THERE_AND_BACK);
      return;
    }
    glide->SetPosition(dig->ControlX(), dig->ControlY());
    HideStop(10603);
    piratePhase = 1;
    StartAnimation(10604, CAnimation::MODE_ONCE);
    return;
  }
  if (id == 10604 && piratePhase == 1) {
    if (glide->ControlX() > pirateTarget - 2 * glide->GetFrameWidth()) {
      StopSound(10, 1);
      glide->SetPosition(glide->ControlX() - step, -1);
      glide->Start(this, -1, -1, CAnimation::MODE_ONCE);
      RedrawArea();
      return;
    }
    HideStop(10604);
    piratePhase = 0;
    RedrawArea();
    if (machine) machine->AnimationCallback(10593);
  }
}

// ---- Parrot ----

void CSlotScreen::ParrotWalksOff() {
  CAnimation* idle = GetAnimation(10607);
  CAnimation* walk = GetAnimation(10609);
  // The guard caps the tries at four, in case IsAnimationStarted stays true.
  for (int guard = 0; guard < 4 && IsAnimationStarted(10607); guard++) HideStop(10607);
  HideStop(10617);
  HideStop(10618);
  if (!walk) return;
  walk->SetClip(vars.parrotWalk[0], vars.parrotWalk[1], vars.parrotWalk[2], vars.parrotWalk[3]);
  // The walk off starts from the idle parrot's current x, or from its own home when there is no
  // idle parrot.
  walk->SetPosition(idle ? idle->ControlX() : walk->GetHomeX(), -1);
  StartAnimation(10609, CAnimation::MODE_ONCE);
}

void CSlotScreen::ParrotWalksBack() {
  HideStop(10607);
  CAnimation* walk = GetAnimation(10608);
  CAnimation* off = GetAnimation(10609);
  if (!walk) return;
  walk->SetClip(vars.parrotWalk[0], vars.parrotWalk[1], vars.parrotWalk[2], vars.parrotWalk[3]);
  // The walk back starts where a running walk off is, or otherwise at the clip's right edge,
  // parrotWalk[2].
  XLONG x = vars.parrotWalk[2];
  if (off && IsAnimationStarted(10609)) {
    x = off->ControlX();
    HideStop(10609);
  }
  walk->SetPosition(x, -1);
  StartAnimation(10608, CAnimation::MODE_ONCE);
  walk->Hide();
  if (position != POS_OFF) walk->Show();
}

// 10609 steps right by parrotWalk[4] until it reaches parrotWalk[2], then goes back to the idle x
// and reports 10609. 10608 steps left until it reaches 10609's home x, then starts the idle parrot
// whether or not the seat is taken, and reports 10608.
void CSlotScreen::ParrotWalkEnd(XLONG id) {
  CAnimation* a = GetAnimation(id);
  if (!a) return;
  const XLONG step = vars.parrotWalk[4];
  if (id == 10609) {
    if (a->ControlX() >= vars.parrotWalk[2]) {
      CAnimation* idle = GetAnimation(10607);
      a->SetPosition(idle ? idle->ControlX() : a->GetHomeX(), -1);
      HideStop(10609);
      Pass(10609);
      return;
    }
    a->SetPosition(a->ControlX() + step, -1);
    a->ShowFrame(0);
    a->Start(this, -1, -1, CAnimation::MODE_ONCE);
    return;
  }
  CAnimation* off = GetAnimation(10609);
  if (a->ControlX() <= (off ? off->GetHomeX() : a->GetHomeX())) {
    HideStop(10608);
    StartAnimation(10607, CAnimation::MODE_ENDLESS);
    Pass(10608);
    return;
  }
  a->SetPosition(a->ControlX() - step, -1);
  a->Start(this, -1, -1, CAnimation::MODE_ONCE);
}

// ---- Bonus game ----

XLONG CSlotScreen::ShowBonusGame(XLONG id) {
  // bonusId is kept for the flying item that BonusDigEnd starts.
  bonusId = id;
  CAnimation* dig = GetAnimation(10673);
  if (!dig) return xErrorTxt("CSlotScreen::ShowBonusGame: Show paytable bonusgame failed");
  digStartY = dig->GetY();
  const XLONG width = dialog ? dialog->width : 800;
  // The dig is clipped to the window's width, or 800 with no dialog, and down to one frame below
  // its start y.
  dig->SetClip(0, 0, width, digStartY + dig->GetFrameHeight());
  PlaySound(11, 1);
  digCount = 0;
  chestEnded = 0;
  StartAnimation(10673, CAnimation::MODE_ONCE);
  HideStop(10607);
  // The parrot walks off from wherever 10609 was left, since its position is not set here.
  if (CAnimation* walk = GetAnimation(10609)) {
    walk->SetClip(vars.parrotWalk[0], vars.parrotWalk[1], vars.parrotWalk[2], vars.parrotWalk[3]);
    StartAnimation(10609, CAnimation::MODE_ONCE);
  }
  HideAnimation(10605);
  paytable.BonusGame();
  return 1;
}

// 10673 runs digs + 1 times, each run moved by digStep in y. With digs 3 and digStep 4 from y 100,
// it runs at 100, 104, 108 and 112, then resets to 100 and starts 10674. The first end of 10674
// returns it home, runs it backwards and starts the flying item; its second end only stops it.
void CSlotScreen::BonusDigEnd(XLONG id) {
  CAnimation* a = GetAnimation(id);
  if (!a) return;
  if (id == 10673) {
    if (digCount < vars.digs) {
      a->ShowFrame(0);
      a->SetPosition(-1, a->GetY() + vars.digStep);
      a->Start(this, -1, -1, CAnimation::MODE_ONCE);
      digCount++;
      return;
    }
    a->SetPosition(-1, digStartY);
    HideStop(10673);
    digCount = 0;
    StartAnimation(10674, CAnimation::MODE_ONCE);
    return;
  }
  if (chestEnded) {
    a->Stop();
    return;
  }
  chestEnded = 1;
  a->SetPosition(a->GetHomeX(), a->GetHomeY());
  a->Start(this, -1, -1, CAnimation::MODE_BACKWARDS);
  flyingItem.Start(bonusId);
}

// ---- Mega jackpot ----

void CSlotScreen::SetWinner(const char* name, const char* location) {
  // Outside text: cut, never a format.
  winnerName.assign(name ? name : "", 0, name ? strnlen(name, 200) : 0);
  winnerLocation.assign(location ? location : "", 0, location ? strnlen(location, 200) : 0);
}

XLONG CSlotScreen::ShowMegaJackpot(XDOUBLE amount) {
  // While the display is up, a second call does nothing and returns 1.
  if (IsAnimationStarted(10622)) return 1;
  if (machine) machine->RedrawCash();
  CFont* font = res ? res->GetFont("mainFont") : nullptr;
  if (!font) return xErrorTxt("CSlotScreen::ShowMegaJackpot(), could not fetch font!");
  TRGBA black(0, 0, 0);
  if (!res->GetCol("black", &black, 0))
    return xErrorTxt("CSlotScreen::ShowMegaJackpot(), could not get color 'black' from res data!");
  CAnimation* a = GetAnimation(10622);
  if (!a)
    return xErrorTxt(
        "CSlotScreen::ShowMegaJackpot(), could not get handle to MegaJackpot animation!");
  CBitmap* sheet = a->GetSheet();
  if (!sheet) return xErrorTxt("CSlotScreen::ShowMegaJackpot(), could not get bitmap!");
  // The copy is owned here until it is stored in megaCopy, and it is deleted if either step fails.
  CBitmap* copy = new CBitmap;
  if (!copy->CreateRGB(sheet->width, sheet->height, sheet->depth, sheet->redBits, sheet->greenBits,
                       sheet->blueBits, sheet->redShift, sheet->greenShift, sheet->blueShift, 1) ||
      !copy->Blt(sheet, 0, 0, 0, 0, sheet->width, sheet->height, 0, 0, 0)) {
    delete copy;
    return xErrorTxt(
        "CSlotScreen::ShowMegaJackpot(), could not create RGB bitmap for the Mega Jackpot check!");
  }
  char amountText[64];
  // A non-finite amount prints as $0.00.
  snprintf(amountText, sizeof amountText, "$%.2f", std::isfinite(amount) ? amount : 0.0);
  char* date = xGetDateString();
  const std::string dateText = date ? date : "";
  if (date) xFreeMem(date, __FILE__, __LINE__);
  struct TLine {
    const char* text;
    XLONG x, y;
    const char* failure;
  };
  // The lines take their positions from megaText in the order amount, name, location, date, using
  // pairs 0-1, 4-5, 6-7 and 2-3.
  const TLine lines[4] = {
      {amountText, vars.megaText[0], vars.megaText[1],
       "CSlotScreen::ShowMegaJackpot(), failed to print text! [amount]"},
      {winnerName.c_str(), vars.megaText[4], vars.megaText[5],
       "CSlotScreen::ShowMegaJackpot(), failed to print text! [name]"},
      {winnerLocation.c_str(), vars.megaText[6], vars.megaText[7],
       "CSlotScreen::ShowMegaJackpot(), failed to print text! [location]"},
      {dateText.c_str(), vars.megaText[2], vars.megaText[3],
       "CSlotScreen::ShowMegaJackpot(), failed to print text! [location]"},
  };
  megaTexts.clear();
  for (const TLine& l : lines) {
    megaTexts.push_back(l.text);
    // Every text is recorded, but empty ones and those placed outside the copy are not drawn. The
    // width runs to the frame's right edge, so a frame 400 wide with x 120 gives 280.
    if (!*l.text) continue;
    const XLONG w = a->GetFrameWidth() - l.x;
    if (l.x < 0 || l.y < 0 || w <= 0 || l.y >= copy->height) continue;
    font->Text(copy, l.text, static_cast<XWORD>(l.x), static_cast<XWORD>(l.y),
               static_cast<XWORD>(w), static_cast<XWORD>(copy->height - l.y), &black, nullptr, 0);
  }
  if (megaSaved) a->SetSheet(megaSaved);
  delete megaCopy;
  megaCopy = copy;
  megaSaved = sheet;
  a->SetSheet(copy);
  StartAnimation(10622, CAnimation::MODE_ONCE);
  a->ShowFrame(0);
  PlaySound(12, 0);
  // The close control is enabled only after the display ends, through MegaJackpotEnd.
  megaWaiting = 0;
  return 1;
}

void CSlotScreen::MegaJackpotEnd() {
  // Only the local seat gets the close control. A second end while waiting changes nothing.
  if (!LocalSeat() || megaWaiting) return;
  if (dialog)
    if (CControlBase* c = dialog->GetCtrl(ID_CLOSE_MJ)) c->SetState(CS_NORMAL);
  megaWaiting = 1;
}

XLONG CSlotScreen::CloseMegaJackpot() {
  // The idle timer restarts even when nothing is waiting to close.
  if (machine) machine->RestartIdleTimer();
  if (!megaWaiting) return 1;
  CAnimation* a = GetAnimation(10622);
  if (!a)
    return xErrorTxt(
        "CSlotScreen::CheckAndHideMJAnim: Could not get the MJ animation pointer in the "
        "CheckAndHideMJAnim!");
  // Hiding 10622 also lets 10591's end pass again, since that pass waits while 10622 is started.
  HideStop(10622);
  if (dialog)
    if (CControlBase* c = dialog->GetCtrl(ID_CLOSE_MJ)) c->SetState(CS_DISABLED);
  RedrawArea();
  if (megaSaved) a->SetSheet(megaSaved);
  megaSaved = nullptr;
  delete megaCopy;
  megaCopy = nullptr;
  megaWaiting = 0;
  // 10588 is reported only after a waiting display is closed.
  if (machine) machine->AnimationCallback(10588);
  return 1;
}

// ---- Fireworks ----

XLONG CSlotScreen::ShowFireWorks() {
  // The sheet and the three animations 10690 to 10692 are made once, at the three points
  // fireworks[5..10], with controls from ID_FIREWORK1. Later calls only reset the pause and call
  // the pay-table.
  if (!fireworkSheet) {
    const char* entry = res ? res->GetResString(10690) : nullptr;
    if (!entry || !res->EnterDataChunk())
      return xErrorTxt("CSlotScreen::ShowFireWorks: Could not enter data chunk in ShowFireWorks");
    res->FirstItem();
    XLONG v[9] = {};
    const char* file = nullptr;
    bool ok = res->FindItem(entry) && (file = res->GetString(0)) != nullptr;
    for (XLONG i = 0; ok && i < 9; i++) ok = res->GetLong(i + 1, &v[i]) != 0;
    char name[201] = {};
    if (ok) snprintf(name, sizeof name, "%s", file);
    if (!res->ExitDataChunk())
      return xErrorTxt(
          "CSlotScreen::ShowFireWorks: Error in exiting datachunk in the ShowFireworks!");
    if (!ok)
      return xErrorTxt("CSlotScreen::ShowFireWorks: Could not read animation STR_FIREWORKS1 info");
    // The sheet is a file of the installation, never one outside it.
    CBitmap* sheet = new CBitmap;
    if (!xCheckOutsidePath(name) || !sheet->Load(name, 0)) {
      delete sheet;
      return xErrorTxt("CSlotScreen::ShowFireWorks: Could not load the fireworks bitmap!");
    }
    if (glb && glb->activeScreen) glb->activeScreen->MakeScreenFormat(sheet, 0);
    // v: two unused, frame width, frame height, per row, delay, dx, dy, rows
    const XLONG fw = v[2], fh = v[3], perRow = v[4], rows = v[8];
    if (fw <= 0 || fh <= 0 || perRow <= 0 || rows <= 0 || sheet->width < fw * perRow ||
        sheet->height < fh * rows) {
      delete sheet;
      return xErrorTxt("CSlotScreen::ShowFireWorks: Could not read animation STR_FIREWORKS1 info");
    }
    fireworkSheet = sheet;
    // Four per row and three rows give 12 frames. The first two animations play the first 6 of
    // them.
    fireworkFrames = rows * perRow;
    static const char* const kCreate[3] = {
        "CSlotScreen::ShowFireWorks: Could not create animation STR_FIREWORKS1!",
        "CSlotScreen::ShowFireWorks: Could not create animation STR_FIREWORKS2!",
        "CSlotScreen::ShowFireWorks: Could not create animation STR_FIREWORKS3!"};
    for (XLONG i = 0; i < 3; i++) {
      auto a = std::make_unique<CAnimation>();
      if (!a->Create(10690 + i, vars.fireworks[5 + 2 * i], vars.fireworks[6 + 2 * i], fw, fh, sheet,
                     perRow, rows, fireworkFrames, v[5], v[6], v[7], dialog, ID_FIREWORK1 + i)) {
        // Animations already pushed and the sheet are dropped, so the next call loads everything
        // again.
        DestroyFireworks();
        return xErrorTxt(kCreate[i]);
      }
      if (i < 2) a->SetFrames(std::max<XLONG>(fireworkFrames / 2, 1));
      extra.push_back(std::move(a));
    }
  }
  // A pause below 1 becomes 1.
  fireworkPause = std::max<XLONG>(vars.fireworks[0], 1);
  fireworkPausing = 0;
  paytable.Fireworks();
  return 1;
}

// 10587 starts 10690 only when the fireworks are loaded. 10690 and 10691 start the next firework
// at the end of their half, and the next end at the full count hides them. The first end of 10692
// hides it and waits fireworkPause; the end after the pause resumes the pay-table.
void CSlotScreen::FireworksEnd(XLONG id) {
  if (id == 10587) {
    if (!fireworkSheet) return;
    PlaySound(8, 0);
    StartAnimation(10690, CAnimation::MODE_ONCE);
    return;
  }
  CAnimation* a = GetAnimation(id);
  if (!a) return;
  if (id == 10692) {
    if (!fireworkPausing) {
      fireworkPausing = 1;
      a->Hide();
      a->Stop();
      a->SetDuration(fireworkPause);
      return;
    }
    // The pause is over: the extra animations go on the next frame, outside their own timers.
    HideStop(10692);
    fireworkPausing = 2;
    paytable.Resume();
    return;
  }
  const XLONG half = std::max<XLONG>(fireworkFrames / 2, 1);
  // The half is the first end; a later end at the full count goes to HideStop below.
  if (a->GetFrames() == half && half < fireworkFrames) {
    a->SetFrames(fireworkFrames);
    PlaySound(8, 0);
    StartAnimation(id + 1, CAnimation::MODE_ONCE);
    return;
  }
  HideStop(id);
}

// The run-time animations are removed from `started` before they are freed, so `started` holds no
// freed pointer. The sheet they draw from goes after them.
void CSlotScreen::DestroyFireworks() {
  for (auto& a : extra) {
    started.erase(std::remove(started.begin(), started.end(), a.get()), started.end());
    a->Stop();
  }
  extra.clear();
  delete fireworkSheet;
  fireworkSheet = nullptr;
  fireworkPausing = 0;
}

// State 2 is set at the end of the fireworks' pause, and DestroyFireworks resets it, so the
// fireworks are freed once.
void CSlotScreen::Tick() {
  if (fireworkPausing == 2) DestroyFireworks();
}
