/*
 * Rolls the blind with up to three timers, told apart by interval: a roll timer of rollMs, a pause
 * that holds an open panel, and a start delay. On each roll tick, the height of the panel that
 * `step` names changes by that panel's step size. When a roll ends, `followUp` picks what comes
 * next: the idle swap alternates title and reel pay-table, while the shows close the reel
 * pay-table and report to the scene. After each change, Cut redraws the moving panel, the lit lamp
 * and the roller at the current height.
 */
#include "std/reels/paytable.h"

#include <algorithm>

#include "std/main/dialogtext.h"
#include "std/reels/slotres.h"
#include "std/reels/slotscreen.h"

// Returns 0 on any failure; no timer starts here, and the title is left as the moving panel at one
// row.
XLONG CPaytable::Create(CResData* res, CSlotScreen* owner, CDialog* window) {
  scene = owner;
  dialog = window;
  if (!res || !res->EnterDataChunk()) {
    dprintf("REELSCLIENT: Error: Could not enter data chunk in resdata in paytable create!\n");
    return 0;
  }
  XLONG v[6] = {-1, -1, -1, -1, -1, -1};
  const bool found = xSlotReadLongs(*res, "ReelPayTable", v, 6);
  if (!res->ExitDataChunk())
    dprintf("REELSCLIENT: Error in exiting the datachunk in the Paytable:: Create!\n");
  if (!found) {
    dprintf("REELSCLIENT: Error: Could get info on the reel paytable!\n");
    return 0;
  }
  // Steps of 0 would never reach a panel's end.
  if (v[0] <= 0 || v[1] <= 0 || v[2] < 0 || v[3] <= 0 || v[4] <= 0 || v[5] <= 0) {
    dprintf("REELSCLIENT: Error in paytablecreate: Error in receiving vars!\n");
    return 0;
  }
  rollMs = v[0];
  reelStep = v[1];
  rollerOffset = v[2];
  bonusStep = v[3];
  titleStep = v[4];
  pauseMs = v[5];
  roller = dialog ? dialog->GetCtrl(ID_ROLLER) : nullptr;
  if (!roller) {
    dprintf("REELSCLIENT: Error: Could not get LowerRoller pointer!\n");
    return 0;
  }
  static const char* const kPanel[3] = {
      "REELSCLIENT: Error: Could not get ReelPaytable pointer!\n",
      "REELSCLIENT: Error: Could not get TitlePaytable pointer!\n",
      "REELSCLIENT: Error: Could not get BonusPaytable pointer!\n"};
  for (XLONG i = 0; i < 3; i++) {
    panels[i] = dialog->GetCtrl(ID_REEL + i);
    if (!panels[i]) {
      dprintf("%s", kPanel[i]);
      return 0;
    }
    XLONG w = 0;
    // A panel's height as laid out in the dialog is its full height, where an opening roll stops.
    panels[i]->GetSize(w, full[i]);
  }
  XLONG x = 0;
  panels[0]->GetPos(x, panelTop);
  static const char* const kLamp[4] = {"REELSCLIENT: Error: Could not get Uplight1 pointer!\n",
                                       "REELSCLIENT: Error: Could not get Uplight2 pointer!\n",
                                       "REELSCLIENT: Error: Could not get Uplight3 pointer!\n",
                                       "REELSCLIENT: Error: Could not get Uplight4 pointer!\n"};
  for (XLONG i = 0; i < 4; i++) {
    lamps[i] = dialog->GetCtrl(ID_LAMP1 + i);
    if (!lamps[i]) {
      dprintf("%s", kLamp[i]);
      return 0;
    }
    XLONG w = 0;
    lamps[i]->GetSize(w, lampHeight[i]);
    lamps[i]->SetState(CS_HIDDEN);
  }
  step = STEP_OPEN_TITLE;
  followUp = FOLLOW_IDLE;
  height = 1;
  SetPanel(ID_REEL, 0, 0);
  SetPanel(ID_BONUS, 0, 0);
  SetPanel(ID_TITLE, 0, 1);
  roller->SetState(visible ? CS_NORMAL : CS_HIDDEN);
  Cut();
  return 1;
}

XULONG CPaytable::Distinct(XLONG ms) const {
  // The object's timers are told apart by their intervals.
  XLONG v = ms > 0 ? ms : 1;
  // With rollMs 20, a request for 20 gives 21; a request of 0 or less starts from 1.
  while (v == rollMs || (pauseTimer && static_cast<XULONG>(v) == pauseTimer) ||
         (startTimer && static_cast<XULONG>(v) == startTimer))
    v++;
  return static_cast<XULONG>(v);
}

XLONG CPaytable::PanelHeight(XLONG panel) const {
  XLONG w = 0, h = 0;
  if (Panel(panel)) Panel(panel)->GetSize(w, h);
  return h;
}

XLONG CPaytable::IsPanelShown(XLONG panel) const {
  return Panel(panel) && Panel(panel)->GetState() != CS_HIDDEN;
}

void CPaytable::SetPanel(XLONG id, XLONG h, XLONG show) {
  CControlBase* p = Panel(id);
  if (!p) return;
  XLONG w = 0, old = 0;
  p->GetSize(w, old);
  // A height of 0 hides the panel; the control keeps at least one row.
  UncoverControl(p);
  p->SetSize(w, std::max<XLONG>(h, 1));
  p->SetState(show && visible && h > 0 ? CS_NORMAL : CS_HIDDEN);
  if (dialog) dialog->Validate();
}

XLONG CPaytable::MovingPanel() const {
  switch (step) {
    case STEP_CLOSE_BONUS:
    case STEP_OPEN_BONUS:
      return ID_BONUS;
    case STEP_OPEN_TITLE:
    case STEP_CLOSE_TITLE:
      return ID_TITLE;
    default:
      return ID_REEL;
  }
}

void CPaytable::Cut() {
  const XLONG moving = MovingPanel();
  // The lamp and the roller, as the blind, leave the machine's background behind them.
  if (litLamp >= 1 && litLamp <= 4) UncoverControl(lamps[litLamp - 1]);
  UncoverControl(roller);
  SetPanel(moving, height, 1);
  if (litLamp >= 1 && litLamp <= 4 && lamps[litLamp - 1]) {
    XLONG w = 0, h = 0;
    lamps[litLamp - 1]->GetSize(w, h);
    lamps[litLamp - 1]->SetSize(w, std::clamp<XLONG>(height, 1, lampHeight[litLamp - 1]));
    lamps[litLamp - 1]->Validate();
  }
  if (roller) {
    XLONG x = 0, y = 0;
    roller->GetPos(x, y);
    // The roller rides rollerOffset above the blind's edge but never above the panels' top: with
    // panelTop 100 and offset 10, height 50 gives 140 and height 5 gives 100.
    roller->SetPos(x, std::max(panelTop, panelTop + height - rollerOffset));
    roller->Validate();
  }
}

void CPaytable::LampsOff() {
  for (CControlBase* l : lamps)
    if (l) l->SetState(CS_HIDDEN);
  litLamp = 0;
}

void CPaytable::ShowCoins(XLONG n) {
  if (n <= 0 || n > 4) return;
  coins = n;
  LampsOff();
  // The lamps stay dark while the idle swap runs.
  if (followUp == FOLLOW_IDLE) return;
  // Cut sizes the new lamp to the blind's height, held within 1 and the lamp's own height.
  litLamp = n;
  if (visible) lamps[n - 1]->SetState(CS_NORMAL);
  Cut();
}

void CPaytable::StartRoller() {
  // The rolling flag keeps a second roll timer of the same interval from being added.
  if (!rolling) AddTimer(static_cast<XULONG>(rollMs));
  rolling = 1;
}

void CPaytable::StopRoller() {
  RemoveTimer(static_cast<XULONG>(rollMs));
  rolling = 0;
}

void CPaytable::StartPause() {
  StopRoller();
  pauseTimer = Distinct(pauseMs);
  AddTimer(pauseTimer);
}

void CPaytable::Report(XLONG id) {
  if (scene) scene->AnimFinishedCallback(id);
}

void CPaytable::RestartIdle() {
  swapAfterShow = 0;
  RemoveAllTimers();
  rolling = 0;
  pauseTimer = startTimer = 0;
  LampsOff();
  step = STEP_OPEN_TITLE;
  followUp = FOLLOW_IDLE;
  SetPanel(ID_REEL, 0, 0);
  SetPanel(ID_BONUS, 0, 0);
  height = 1;
  SetPanel(ID_TITLE, 0, 1);
  // Both old timers are cleared first, so only rollMs can shift the start interval.
  startDelay = static_cast<XLONG>(xRand(MAX_START_DELAY));
  startTimer = Distinct(startDelay);
  AddTimer(startTimer);
}

void CPaytable::RestartNoDelay() {
  swapAfterShow = 0;
  RemoveAllTimers();
  rolling = 0;
  pauseTimer = startTimer = 0;
  // A freed machine shows no coins bet: its lamp goes out with the swap that starts now.
  LampsOff();
  step = STEP_CLOSE_REEL;
  followUp = FOLLOW_IDLE;
  // The reel pay-table closes from its current height; FOLLOW_IDLE then opens the title.
  height = PanelHeight(ID_REEL);
  StartRoller();
}

void CPaytable::BringUpReelPaytable() {
  swapAfterShow = 0;
  // While the scene skips, the reel pay-table is put up at full height at once, with no roll and
  // no 10594 report.
  if (scene && scene->IsSkipping()) {
    RemoveAllTimers();
    rolling = 0;
    pauseTimer = startTimer = 0;
    followUp = FOLLOW_BONUS_END;
    step = STEP_STOPPED;
    SetPanel(ID_TITLE, 0, 0);
    SetPanel(ID_BONUS, 0, 0);
    height = full[0];
    SetPanel(ID_REEL, height, 1);
    if (roller) roller->SetState(visible ? CS_NORMAL : CS_HIDDEN);
    Cut();
    return;
  }
  followUp = FOLLOW_BRING_UP;
  switch (step) {
    case STEP_OPEN_REEL:
      // An already full reel pay-table reports at once, since no roll may be running to reach the
      // top.
      if (height >= full[0]) {
        StopRoller();
        Report(10594);
      }
      break;
    case STEP_CLOSE_REEL:
      step = STEP_OPEN_REEL;
      break;
    case STEP_STOPPED:
      // The pause ends at once: the title closes, then the reel pay-table opens.
      if (pauseTimer) RemoveTimer(pauseTimer);
      pauseTimer = 0;
      if (startTimer) RemoveTimer(startTimer);
      startTimer = 0;
      step = STEP_CLOSE_TITLE;
      height = PanelHeight(ID_TITLE);
      StartRoller();
      break;
    case STEP_OPEN_TITLE:
      if (startTimer) RemoveTimer(startTimer);
      startTimer = 0;
      if (pauseTimer) RemoveTimer(pauseTimer);
      pauseTimer = 0;
      step = STEP_CLOSE_TITLE;
      // Stopping first clears the rolling flag so that StartRoller adds the timer again; the title
      // closes from its current height.
      StopRoller();
      StartRoller();
      break;
    default:
      break;
  }
}

void CPaytable::TakeOverForShow() {
  // A show over the idle swap resumes the swap afterwards, and one over a bring-up does not; other
  // follow-ups leave the flag as it was.
  if (followUp == FOLLOW_IDLE) swapAfterShow = 1;
  if (followUp == FOLLOW_BRING_UP) swapAfterShow = 0;
  if (pauseTimer) RemoveTimer(pauseTimer);
  if (startTimer) RemoveTimer(startTimer);
  pauseTimer = startTimer = 0;
  // A title caught mid-swap goes at once: the show rolls the reel pay-table, which would close
  // over it and leave it standing behind the show's panels.
  SetPanel(ID_TITLE, 0, 0);
}

void CPaytable::EndShow() {
  // The pause that follows closes the reel pay-table if it is open, or the title otherwise.
  if (swapAfterShow) {
    swapAfterShow = 0;
    followUp = FOLLOW_IDLE;
    // The lamps stay dark while the swap runs, as before the show.
    LampsOff();
    StartPause();
    return;
  }
  step = STEP_STOPPED;
  StopRoller();
}

void CPaytable::BonusGame() {
  TakeOverForShow();
  // After the reel closes, FOLLOW_BONUS opens the bonus pay-table, which stops there and reports
  // 10598.
  height = PanelHeight(ID_REEL);
  step = STEP_CLOSE_REEL;
  followUp = FOLLOW_BONUS;
  LampsOff();
  StartRoller();
}

void CPaytable::EndBonusGame() {
  // The bonus pay-table closes and the reel pay-table opens; at its top, EndShow runs and 10596 is
  // reported.
  height = PanelHeight(ID_BONUS);
  step = STEP_CLOSE_BONUS;
  followUp = FOLLOW_BONUS_END;
  StartRoller();
}

void CPaytable::ThreeItemLoss() {
  TakeOverForShow();
  // Unlike the other shows, the loss rolls from the reel pay-table's full height, not its current
  // one.
  height = full[0];
  step = STEP_CLOSE_REEL;
  followUp = FOLLOW_LOSS;
  LampsOff();
  StartRoller();
}

void CPaytable::Fireworks() {
  TakeOverForShow();
  height = PanelHeight(ID_REEL);
  step = STEP_CLOSE_REEL;
  followUp = FOLLOW_FIREWORKS;
  LampsOff();
  StartRoller();
}

void CPaytable::Resume() {
  // After a loss or fireworks, the height left is one row, so the reel pay-table opens from there;
  // at its top, EndShow runs and 10591 is reported.
  step = STEP_OPEN_REEL;
  followUp = FOLLOW_RESUME;
  StartRoller();
}

void CPaytable::SetVisible(XLONG on) {
  visible = on;
  const XLONG moving = MovingPanel();
  for (XLONG id = ID_REEL; id <= ID_BONUS; id++) {
    const bool belongs =
        on && (id == moving || (step == STEP_STOPPED && id == ID_REEL && PanelHeight(ID_REEL) > 1));
    if (Panel(id)) Panel(id)->SetState(belongs ? CS_NORMAL : CS_HIDDEN);
  }
  if (roller) roller->SetState(on ? CS_NORMAL : CS_HIDDEN);
  // Only the lamp ShowCoins lit comes back; during the idle swap, none is lit.
  for (XLONG i = 0; i < 4; i++)
    if (lamps[i]) lamps[i]->SetState(on && litLamp == i + 1 ? CS_NORMAL : CS_HIDDEN);
}

void CPaytable::TimerHandler(XULONG interval) {
  // The delay has ended; step is still OPEN_TITLE as RestartIdle left it, so the title opens.
  if (startTimer && interval == startTimer) {
    RemoveAllTimers();
    startTimer = pauseTimer = 0;
    rolling = 0;
    StartRoller();
    return;
  }
  if (pauseTimer && interval == pauseTimer) {
    RemoveTimer(pauseTimer);
    pauseTimer = 0;
    // A pause on the reel pay-table closes it, and any other pause closes the title, each from the
    // panel's current height.
    step = step != STEP_OPEN_REEL ? STEP_CLOSE_TITLE : STEP_CLOSE_REEL;
    if (step == STEP_CLOSE_REEL) height = PanelHeight(ID_REEL);
    if (step == STEP_CLOSE_TITLE) height = PanelHeight(ID_TITLE);
    StartRoller();
    return;
  }
  if (!rolling || interval != static_cast<XULONG>(rollMs)) return;
  switch (step) {
    case STEP_OPEN_REEL:
      height += reelStep;
      break;
    case STEP_OPEN_BONUS:
      height += bonusStep;
      break;
    case STEP_OPEN_TITLE:
      height += titleStep;
      break;
    case STEP_CLOSE_REEL:
      height -= reelStep;
      break;
    case STEP_CLOSE_BONUS:
      height -= bonusStep;
      break;
    case STEP_CLOSE_TITLE:
      height -= titleStep;
      break;
    default:
      break;
  }
  const XLONG moving = MovingPanel();
  const XLONG top = full[moving - ID_REEL];
  // With a full height of 120 and a step of 4, opening from 1 reaches 121 on tick 30 and is
  // clamped to 120.
  if (height >= top &&
      (step == STEP_OPEN_REEL || step == STEP_OPEN_BONUS || step == STEP_OPEN_TITLE)) {
    height = top;
    Cut();
    if (step == STEP_OPEN_REEL) {
      switch (followUp) {
        case FOLLOW_BONUS_END:
          EndShow();
          Report(10596);
          break;
        // The open reel pay-table is held for a pause, after which the pause branch closes it; a
        // full title is held the same way below.
        case FOLLOW_IDLE:
          StartPause();
          break;
        case FOLLOW_BRING_UP:
          StopRoller();
          Report(10594);
          break;
        case FOLLOW_RESUME:
          EndShow();
          Report(10591);
          break;
        default:
          break;
      }
    } else if (step == STEP_OPEN_BONUS) {
      step = STEP_STOPPED;
      StopRoller();
      Report(10598);
    } else {
      StartPause();
    }
    return;
  }
  if (height <= 0) {
    // A closed panel keeps one row, the height the next opening starts from.
    height = 1;
    if (step == STEP_CLOSE_REEL) {
      switch (followUp) {
        case FOLLOW_BONUS:
          SetPanel(ID_REEL, 0, 0);
          step = STEP_OPEN_BONUS;
          break;
        case FOLLOW_IDLE:
          SetPanel(ID_REEL, 0, 0);
          step = STEP_OPEN_TITLE;
          break;
        case FOLLOW_LOSS:
        // These end with every timer removed and nothing shown, the height at one row.
        case FOLLOW_FIREWORKS:
          SetPanel(ID_TITLE, 0, 0);
          SetPanel(ID_REEL, 0, 0);
          step = STEP_STOPPED;
          StopRoller();
          RemoveAllTimers();
          Report(followUp == FOLLOW_LOSS ? 10592 : 10587);
          return;
        default:
          break;
      }
    } else if (step == STEP_CLOSE_BONUS) {
      // Closing the bonus pay-table or the title always leads to opening the reel pay-table, with
      // the follow-up unchanged.
      SetPanel(ID_BONUS, 0, 0);
      step = STEP_OPEN_REEL;
    } else if (step == STEP_CLOSE_TITLE) {
      SetPanel(ID_TITLE, 0, 0);
      step = STEP_OPEN_REEL;
    }
  }
  // Cut draws the new height on every tick, including after a step changes on reaching 0.
  Cut();
}
