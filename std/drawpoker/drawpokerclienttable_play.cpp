// The video-poker client table in play: broadcasts to the machines, the main window's clicks,
// the view and its scrolling, seats, money and the panel's chips.
#include <cmath>
#include <cstdio>

#include "std/drawpoker/drawpokerclienttable.h"
#include "std/drawpoker/drawpokerwire.h"
#include "std/main/dialogtext.h"
#include "std/table/persistentareas.h"
#include "std/table/tablepanel.h"

namespace {
// Every control a machine action goes through.
constexpr XLONG kMachineControls[] = {150, 151, 152, 123, 157, 158, 190, 191, 192, 193,
                                      194, 195, 196, 197, 198, 199};
}  // namespace

// Resets the seat's machine if the seat has one, whatever the user; an out-of-range seat does
// nothing, and the call still returns 1.
XLONG CDrawpokerClientTable::CreatePlayerGame(XLONG seat, XULONG) {
  if (CDrawpokerClientMachine* m = Machine(seat)) m->ResetMachine();
  return 1;
}

// Freeing a seat's game resets its machine just as creating one does.
XLONG CDrawpokerClientTable::DeletePlayerGame(XLONG seat) { return CreatePlayerGame(seat, 0); }

// Resets all four machines, keeps the panel's final-bet button disabled, and marks the local
// player's seat as playing when Seat returns a connection for it.
XLONG CDrawpokerClientTable::ZeroTable() {
  for (XLONG s = 0; s < SEATS; s++)
    if (CDrawpokerClientMachine* m = Machine(s)) m->ResetMachine();
  ShowFinalBet();
  const XLONG mine = GetMySlot();
  if (CPlayerConnection* c = Seat(mine)) c->playing = 1;
  return 1;
}

// ---- Controls ----

CDialog* CDrawpokerClientTable::WindowOf(XLONG control) const {
  // The buttons window is asked first. Any control it lacks, and every control when that window is
  // missing, is looked up in the main window, even if the main window lacks it too.
  return buttonsWindow && buttonsWindow->GetCtrl(control) ? buttonsWindow : mainWindow;
}

// Shows or hides a control in whichever window holds it; a control held by neither window records
// an error and returns that result instead of 1.
XLONG CDrawpokerClientTable::SetControlAppearance(XLONG control, XLONG on) {
  CDialog* w = WindowOf(control);
  if (!w || !w->GetCtrl(control))
    return xErrorTxt("CDrawpokerClientTable::SetControlAppearance(), illegal cntrl id nr!");
  ShowControl(w, control, on);
  return 1;
}

// Unlike SetControlAppearance, this does not check that the window holds the control.
void CDrawpokerClientTable::EnableControlOf(XLONG control, XLONG on) {
  ::EnableControl(WindowOf(control), control, on ? 1 : 0);
}

XLONG CDrawpokerClientTable::IsControlEnabled(XLONG control) {
  CDialog* w = WindowOf(control);
  CControlBase* c = w ? w->GetCtrl(control) : nullptr;
  // A control counts as enabled only when it exists and is neither disabled nor hidden.
  return c && c->GetState() != CS_DISABLED && c->GetState() != CS_HIDDEN;
}

XLONG CDrawpokerClientTable::IsControlShown(XLONG control) {
  CDialog* w = WindowOf(control);
  CControlBase* c = w ? w->GetCtrl(control) : nullptr;
  // Shown means present and not hidden, so a disabled control still counts as shown.
  return c && c->GetState() != CS_HIDDEN;
}

void CDrawpokerClientTable::DisableMachineControls() {
  // The sixteen ids are deal, bet one, bet max, repeat, insert, cash out, and both rows of hold
  // buttons (190-199).
  for (XLONG id : kMachineControls) EnableControlOf(id, 0);
}

// The data pointer carries the table. Only a button's release is acted on, so a press and its
// release make one action.
void CDrawpokerClientTable::VideoPokerWinCallback(XLONG msg, XLONG, XLONG control, XLONG,
                                                  void* data) {
  if (msg == GUIMSG_RELEASED && data) static_cast<CDrawpokerClientTable*>(data)->OnControl(control);
}

// Leave, seat, scroll and hide are the table's own and return early; every other known control is
// an action on the local player's own machine.
void CDrawpokerClientTable::OnControl(XLONG control) {
  CDrawpokerClientMachine* mine = Machine(GetMySlot());
  auto click = [this]() { PlayButtonSound(); };
  switch (control) {
    case ID_LEAVE:
      click();
      UserWantsToQuit();
      return;
    case ID_SEAT:
      click();
      // The request passes view + 1, so with view 2 it carries 3.
      SetWantToAllocSlot(view + 1);
      return;
    case ID_SCROLL_LEFT:
    case ID_SCROLL_RIGHT:
      // Both scroll buttons share this path: ScrollLeft raises view by one and ScrollRight lowers
      // it.
      click();
      if (!(control == ID_SCROLL_LEFT ? ScrollLeft() : ScrollRight()))
        dprintf("REELSCLIENT: Scrollright click failed!\n");
      return;
    case ID_HIDE:
      click();
      // The buttons go below the screen; the machines, their lamps and marks stay in view.
      if (buttonsWindow) {
        XLONG x = 0, y = 0;
        buttonsWindow->GetPos(x, y);
        // Only y changes and x is kept, so PanelSwitched can later put the window back at
        // buttonsY.
        buttonsWindow->SetPos(x, 600);
      }
      hiddenLine = "<Casino> The machine's buttons are hidden: the Bets or Players tab below brings "
                   "them back.";
      // The line is kept in hiddenLine even when the panel is not ready to show it.
      if (CTablePanel* p = GetPanel(); p && p->IsReady()) p->AddChatText(hiddenLine.c_str());
      return;
    default:
      break;
  }
  // Hold ids run from 190 to 199: two rows of five that address the same five cards.
  const bool hold = control >= ID_HOLD_A && control < ID_HOLD_B + 5;
  const bool known = hold || control == ID_REPEAT || control == ID_DEAL ||
                     control == ID_BET_ONE || control == ID_BET_MAX || control == ID_INSERT ||
                     control == ID_CASHOUT;
  if (!known) {
    dprintf("Warning: VideoPokerWinCallback() recieved unknown button click [%d]\n",
            static_cast<int>(control));
    return;
  }
  // Machine actions are the local player's, on his own machine.
  if (!mine) return;
  // Repeat clicks only when RepeatBet succeeds; every other action clicks before it runs.
  if (control != ID_REPEAT) click();
  XLONG ok = 1;
  // Each row maps to cards 0-4 by the remainder: 197 gives (197 - 190) % 5 = 2, the third card,
  // the same as 192. Deal, bet max and repeat leave ok at 1, so only hold, bet one, insert and
  // cash out can report a failure.
  if (hold)
    ok = mine->HoldClick((control - ID_HOLD_A) % 5);
  else if (control == ID_REPEAT && mine->RepeatBet())
    click();
  else if (control == ID_DEAL)
    mine->DealClick();
  else if (control == ID_BET_ONE)
    ok = mine->BetOneClick();
  else if (control == ID_BET_MAX)
    mine->BetMaxClick();
  else if (control == ID_INSERT)
    ok = mine->MoneyInsertedLocal();
  else if (control == ID_CASHOUT)
    ok = mine->CashOutClick();
  if (!ok) dprintf("VideoPokerWinCallback: a machine action failed\n");
}

// The click plays on the viewed seat's sound, panned by PanSounds, and stays silent while
// reconnecting.
XLONG CDrawpokerClientTable::PlayButtonSound() {
  if (CTableSound* s = GetSeatSound(GetViewedSeat()))
    if (!IsReconnecting()) s->Play(CDrawpokerScreen::SOUND_CLICK, 0);
  return 1;
}

// ---- Broadcasts ----

XLONG CDrawpokerClientTable::Chain(const char* text) {
  // The cause stays named behind the handler's own text.
  CErrorBase* e = xGetErrorObject();
  // The previous error's text, up to 399 characters, is copied out before xErrorf records the new
  // error. For example, text "A" after cause "B" records "A (B)"; with no earlier error the
  // brackets stay empty.
  char cause[400] = {};
  if (e && e->GetError(nullptr)) xStrncpy(cause, e->GetError(nullptr), sizeof(cause) - 1);
  return xErrorf("%s (%s)", text, cause);
}

// Anything that arrives on the table node passes, whatever user or seat it names, so every machine
// gets its broadcasts; other nodes keep the base rule.
bool CDrawpokerClientTable::ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) {
  // Every seat's machine broadcasts are shown; the other chunks stay this user's only.
  return node == GetTableNode() || CClientTableBase::ChunkAllowed(node, user, seat);
}

XLONG CDrawpokerClientTable::ProcessIncommingData() {
  CCommNode* node = GetTableNode();
  // Having nothing waiting counts as success. At most one packet is handled per call, so a backlog
  // drains over several GameHandler calls.
  if (!node || !node->IsDataAvailable()) return 1;
  if (!node->RecvKCBLPacket())
    return xErrorTxt("CDrawpokerClientTable::ProcessIncommingData(), unable to recieve pending "
                     "KCBL packet!");
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  XLONG ok = 1;
  XLONG user = 0, seat = -1;
  // Only a PlayerData chunk with the user in item 2 and the seat in item 3 reaches a machine; any
  // other packet is received and freed unused.
  if (doc.FindSubChunk("PlayerData") && doc.GetLong(2, &user) && doc.GetLong(3, &seat)) {
    // A broadcast for no seat of the table, or without a user, is not a machine's.
    CDrawpokerClientMachine* m = user > 0 ? Machine(seat) : nullptr;
    if (m && !m->ProcessMessage(doc))
      ok = Chain("CDrawpokerClientTable::ProcessIncommingData(), machine didn't process message "
                 "correct!");
  }
  // The packet is freed after a machine's success and after its failure alike; a failed receive
  // has already returned before this point.
  node->RecvKCBLFree();
  return ok;
}

XLONG CDrawpokerClientTable::GameHandler() {
  // Incoming broadcasts are applied before the machines tick, so each tick sees the latest state;
  // any failure ends the frame with its cause chained.
  if (!ProcessIncommingData())
    return Chain("CDrawpokerClientTable::GameHandler(), unable to process incoming data!");
  for (XLONG s = 0; s < SEATS; s++)
    if (CDrawpokerClientMachine* m = Machine(s); m && !m->Tick())
      return Chain("CDrawpokerClientTable::GameHandler(), call to MachineHandler() failed!");
  // Only a player without a seat checks for pending server messages here.
  if (!IsSeated() && !ShowPendingServerMsg())
    return xErrorTxt("CDrawpokerClientTable::GameHandler(), error in checking for messages from "
                     "server!");
  // The cash display is refreshed every frame, and that refresh is where a newly taken seat's
  // money is picked up.
  UpdateCashDisplay();
  return 1;
}

XLONG CDrawpokerClientTable::RecvGameSpecData() {
  CKCBL& doc = GetPlayerNode()->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  XLONG choice = 0;
  // The coin choice is item 0 of the coin-value item and replaces any earlier choice;
  // GetCoinValueInDollars maps 0-3 to 0.25, 0.5, 1.0 and 5.0 dollars.
  if (!doc.FindItem(drawpoker::kCoinValue) || !doc.GetLong(0, &choice))
    return xErrorTxt("CDrawpokerClientTable::RecvGameSpecData(), unable to get new coin val in "
                     "kcbl packet!");
  coinChoice = choice;
  // Only the first game-spec data, and not while leaving, builds the background, lays it on the
  // persistent layer and redraws every machine's card faces and logos over it.
  if (!gameSpecSeen && !IsLeaving()) {
    gameSpecSeen = 1;
    if (!AssembleBackBuffer())
      return xErrorTxt("CDrawpokerClientTable::RecvGameSpecData(), unable to assemble backbuffer!");
    if (glb && glb->activeScreen && background)
      glb->activeScreen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
    for (XLONG s = 0; s < SEATS; s++) {
      machines[s]->GetScreen()->GetCards().RedrawFaces();
      machines[s]->GetScreen()->InitLogos();
    }
  }
  // While reconnecting, seats held by other users are made ready here; the local player's seat
  // waits for HandleReconnectEnd.
  if (IsReconnecting())
    for (XLONG s = 0; s < SEATS; s++) {
      CPlayerConnection* c = Seat(s);
      if (c && c->userId && c->userId != userId) machines[s]->SetReady();
    }
  return 1;
}

// ---- Seats ----

XLONG CDrawpokerClientTable::HandleAllocate(XLONG seat, XULONG user, XLONG) {
  CDrawpokerClientMachine* m = Machine(seat);
  // A seat with no machine is ignored but still counts as handled.
  if (!m) return 1;
  m->SetReady();
  if (CPlayerConnection* c = Seat(seat)) c->playing = 1;
  // justTaken lets UpdateCashDisplay start the seat's virtual money once its money becomes known.
  justTaken[seat] = 1;
  // For the local player's own seat, both arrows are hidden first, and then one is shown again if
  // his seat neighbours the view; PlaceMachines then moves the view onto his seat.
  if (user == userId) {
    SetControlAppearance(ID_ARROW_LEFT, 0);
    SetControlAppearance(ID_ARROW_RIGHT, 0);
    if (seat == view - 1) SetControlAppearance(ID_ARROW_LEFT, 1);
    if (seat == view + 1) SetControlAppearance(ID_ARROW_RIGHT, 1);
    PlaceMachines();
  }
  // 0.0 becomes -1.0 (unknown), so UpdateCashDisplay waits for the real money instead of starting
  // from zero.
  if (money[seat] == 0.0) money[seat] = -1.0;
  UpdatePlayers();
  return 1;
}

XLONG CDrawpokerClientTable::HandleDeallocate(XLONG seat, XULONG user) {
  CDrawpokerClientMachine* m = Machine(seat);
  if (!m) return 1;
  m->ClearMachine();
  // Only when the local player has lost his last seat do the machine controls go off and the seat
  // buttons return.
  if (user == userId && !IsSeated()) {
    DisableMachineControls();
    // A player who cashed out may take a machine again at once: the seat buttons come back as
    // before his first seat (no chips until seated).
    EnableSlotAllocButtons();
  }
  // The arrow pointing toward a freed neighbour is hidden.
  if (seat == view - 1) SetControlAppearance(ID_ARROW_LEFT, 0);
  if (seat == view + 1) SetControlAppearance(ID_ARROW_RIGHT, 0);
  // The seat's money is wiped everywhere: the table's virtual money, the machine's copy and the
  // pending take, while the node money goes back to unknown.
  virtualMoney[seat] = 0.0;
  m->SetVirtualMoney(0.0);
  justTaken[seat] = 0;
  money[seat] = -1.0;
  return 1;
}

XLONG CDrawpokerClientTable::HandleReconnectEnd() {
  OpenTableTune();
  const XDOUBLE coin = GetCoinValueInDollars();
  for (XLONG s = 0; s < SEATS; s++) {
    CPlayerConnection* c = Seat(s);
    if (!c || !c->userId) continue;
    CDrawpokerClientMachine* m = Machine(s);
    m->SetReady();
    // Virtual money is rebuilt as node money less what sits on the machine. For example, money
    // 100.00, a 0.25 coin, 40 credits and a dealt bet of 5 give 100 - 10 - 1.25 = 88.75.
    XDOUBLE vm = money[s] - coin * m->GetCredits();
    if (m->GetState() == CDrawpokerClientMachine::STATE_DEALT) vm -= coin * m->GetBet();
    SetVirtualMoney(s, vm);
    c->playing = 1;
  }
  // A seated player whose table is still being created gets the view on his own seat and the whole
  // screen rebuilt: first the background, then each machine's faces, win, bet column and hold
  // marks.
  if (creating && IsSeated()) {
    view = GetMySlot();
    PlaceMachines();
    AssembleBackBuffer();
    if (glb && glb->activeScreen && background)
      glb->activeScreen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
    RedrawMachines();
  }
  return 1;
}

XLONG CDrawpokerClientTable::UserWantsToQuit() {
  CDrawpokerClientMachine* m = Machine(GetMySlot());
  // Leaving goes ahead only when there is no machine or its credits are zero.
  if (!m || m->GetCredits() == 0) return CClientTableBase::UserWantsToQuit();
  // Credits left on the machine: the player cashes out first.
  char line[300];
  // Otherwise the refusal text is shown in the chat when the panel is ready and kept in
  // lastQuitRefusal, and 1 is returned without leaving.
  snprintf(line, sizeof line, "<Casino> %s", ResString(10210));
  if (CTablePanel* p = GetPanel(); p && p->IsReady()) p->AddChatText(line);
  lastQuitRefusal = line;
  return 1;
}

XLONG CDrawpokerClientTable::SendLeaveMachine() {
  // The request goes out on the slot-allocation node as a DeAllocateSlot block naming the user and
  // his slot, with a Slot item inside; each failed step returns its own error.
  CCommNode* node = GetSlotAllocNode();
  if (!node || !node->SendInit())
    return xErrorTxt(
        "CDrawpokerClientTable::SendLeaveMachine(), unable to init packet on slotAllocNode!");
  CKCBL& doc = node->SendDocument();
  if (!SendEnterPrivatePlayerData(&doc, "DeAllocateSlot", userId, GetMySlot()))
    return xErrorTxt(
        "CDrawpokerClientTable::SendLeaveMachine(), unable to enter private player data!");
  if (!doc.NewItem("Slot", KLONG, GetMySlot(), KEND))
    return xErrorTxt("CDrawpokerClientTable::SendLeaveMachine(), unable to create new item 'SLOTNR'!");
  if (!SendExitPlayerData(&doc))
    return xErrorTxt(
        "CDrawpokerClientTable::SendLeaveMachine(), unable to exit private player data!");
  if (!node->SendKCBLPacket())
    return xErrorTxt("CDrawpokerClientTable::SendLeaveMachine(), unable to send KCBL packet!");
  return 1;
}

XLONG CDrawpokerClientTable::BetTimeOut() {
  // A timeout matters only to a seated player. It is recorded, and the final-bet button stays
  // disabled.
  if (!IsSeated()) return 1;
  betTimedOut = 1;
  ShowFinalBet();
  return 1;
}

void CDrawpokerClientTable::ShowFinalBet() {
  // Each hand is dealt by the machine's own buttons and no betting time runs out, so the
  // panel's final bet has nothing to close: it stands, drawn disabled.
  if (CTablePanel* p = GetPanel())
    if (CDialog* d = p->GetDialog(CTablePanel::DLG_BETS))
      ::EnableControl(d, CTablePanel::ID_FINAL_BET, 0);
}

XLONG CDrawpokerClientTable::EnableSlotAllocButtons() {
  // Chips are disabled while the seat button is offered; PlaceMachines shows the scroll arrows
  // again for a player without a seat.
  if (CTablePanel* p = GetPanel()) p->DisableChips();
  EnableControlOf(ID_SEAT, 1);
  PlaceMachines();
  return UpdatePlayers();
}

XLONG CDrawpokerClientTable::DisableSlotAllocButtons() {
  EnableControlOf(ID_SEAT, 0);
  // The scroll buttons are always disabled here, but hidden only for a player who holds a seat.
  for (XLONG id : {static_cast<XLONG>(ID_SCROLL_LEFT), static_cast<XLONG>(ID_SCROLL_RIGHT)}) {
    EnableControlOf(id, 0);
    if (GetMySlot() >= 0) ShowControl(mainWindow, id, 0);
  }
  return 1;
}

XLONG CDrawpokerClientTable::ComposeInto(CBitmap& into) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (!screen || !screen->persistent || !background || !machines)
    return xErrorTxt("CDrawpokerClientTable::ComposeInto(), no table to compose!");
  // kept is taken before the layer is swapped and restored after the screen's own layer is back,
  // so composing leaves the screen as it found it.
  const TPersistentAreas kept(*screen);
  CBitmap* layer = screen->persistent;
  // Persistent drawing now lands in into, clipped to its size, so the real layer is never touched.
  screen->persistent = &into;
  screen->PushClip();
  screen->SetClip(0, 0, into.width - 1, into.height - 1);
  screen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  for (XLONG s = 0; s < SEATS; s++) machines[s]->GetScreen()->GetCards().DrawStill(screen);
  screen->PopClip();
  screen->persistent = layer;
  kept.Restore(*screen);
  return 1;
}

XLONG CDrawpokerClientTable::SetActive(XLONG flag) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  // Going inactive greys the screen, hides every machine, the panel and both windows, and sets
  // activeFlag to 0.
  if (!flag) {
    if (screen) screen->SetScreenToPersistentGrey();
    for (XLONG s = 0; s < SEATS; s++)
      if (CDrawpokerClientMachine* m = Machine(s)) m->SetPosition(CDrawpokerScreen::POS_HIDDEN);
    if (CTablePanel* p = GetPanel()) p->Hide();
    for (CDialog* w : {mainWindow, buttonsWindow})
      if (w) w->HideWindow();
    activeFlag = 0;
    return 1;
  }
  // When the flag is not 2, the background, panel, windows and machine places are restored, and
  // the flag is then set to 2.
  if (activeFlag == 2) return 1;  // shown already
  if (screen && background) screen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  if (CTablePanel* p = GetPanel()) p->Show();
  for (CDialog* w : {mainWindow, buttonsWindow})
    if (w) w->ShowWindow();
  PlaceMachines();
  activeFlag = 2;
  return 1;
}

XLONG CDrawpokerClientTable::PanelSwitched() {
  // Switching panel tabs stops the cash-out display on the right-hand neighbour's screen (seat
  // view + 1).
  if (CDrawpokerClientMachine* m = Machine(view + 1)) m->GetScreen()->StopCashOut();
  // The panel stays in its place below the machines, so its tabs are the player's way back to
  // the buttons he hid.
  if (buttonsWindow) {
    XLONG x = 0, y = 0;
    buttonsWindow->GetPos(x, y);
    // The window is moved back only when it has moved, for example after Hide took it to y 600.
    if (y != buttonsY) buttonsWindow->SetPos(x, buttonsY);
  }
  return 1;
}

// ---- View ----

void CDrawpokerClientTable::BringIntoView(XLONG seat) {
  // Only a seat one window away is scrolled into the middle; farther seats leave the view
  // unchanged.
  if (GetMySlot() >= 0) return;
  if (seat == view + 1)
    ScrollLeft();
  else if (seat == view - 1)
    ScrollRight();
}

XLONG CDrawpokerClientTable::GetViewedSeat() {
  const XLONG mine = GetMySlot();
  return mine >= 0 ? mine : view;
}

XLONG CDrawpokerClientTable::GetMachinePosition(XLONG seat) {
  CDrawpokerClientMachine* m = Machine(seat);
  // Returns -1 when the seat has no machine.
  return m ? m->GetScreen()->GetPosition() : -1;
}

void CDrawpokerClientTable::PanSounds() {
  // Each seat's sound is panned by its distance from the view: with view 1, seats 0-3 get -64, 0,
  // 64 and 128.
  for (XLONG s = 0; s < SEATS; s++) sounds[s].SetPlayValue((s - view) * 64);
}

void CDrawpokerClientTable::PlaceMachines() {
  const XLONG mine = GetMySlot();
  // A seated player's view is his own machine: the arrows, of no use to him, are not shown.
  ShowControl(mainWindow, ID_SCROLL_LEFT, mine < 0);
  ShowControl(mainWindow, ID_SCROLL_RIGHT, mine < 0);
  // A seated player's view is forced onto his own seat. Without a seat, ScrollRight (which lowers
  // view) needs view > 0, and ScrollLeft needs view < 3.
  if (mine >= 0) {
    view = mine;
  } else {
    EnableControlOf(ID_SCROLL_RIGHT, view > 0);
    EnableControlOf(ID_SCROLL_LEFT, view < SEATS - 1);
  }
  if (!machines) return;
  // Every machine and a fixed set of controls are hidden first. Only the middle machine and its
  // existing neighbours are placed back, so with seat 0 in the middle the left window stays empty.
  for (XLONG s = 0; s < SEATS; s++) machines[s]->SetPosition(CDrawpokerScreen::POS_HIDDEN);
  for (XLONG id : {351, 352, 353, 167, 168, 169, 170, 171, 172}) SetControlAppearance(id, 0);
  machines[view]->SetPosition(CDrawpokerScreen::POS_MIDDLE);
  if (view > 0) machines[view - 1]->SetPosition(CDrawpokerScreen::POS_LEFT);
  if (view < SEATS - 1) machines[view + 1]->SetPosition(CDrawpokerScreen::POS_RIGHT);
  // The counters are redrawn on every machine, and the sounds are re-panned for the new view.
  for (XLONG s = 0; s < SEATS; s++) machines[s]->UpDateCounters(0);
  PanSounds();
}

void CDrawpokerClientTable::RedrawMachines() {
  // Restores each machine's faces, win, bet column and hold marks from its own state, for use
  // after the background has been drawn over them.
  for (XLONG s = 0; s < SEATS; s++) {
    CDrawpokerScreen* sc = machines[s]->GetScreen();
    sc->GetCards().RedrawFaces();
    sc->ShowWin(machines[s]->GetWinId());
    sc->SetBetColumn(machines[s]->GetBet());
    sc->ShowHoldMarks(machines[s]->GetHoldFlags());
  }
}

XLONG CDrawpokerClientTable::Scroll(XLONG by, const char* text, const char* assembleText) {
  // Win flashes stop before the view moves, so none keeps flashing in a window that now shows
  // another seat.
  for (XLONG s = 0; s < SEATS; s++) machines[s]->GetScreen()->StopWinFlash();
  XLONG ok = 1;
  view += by;
  // An out-of-range view is clamped and the error becomes the result, yet the machines are still
  // placed and redrawn. For example, view 3 with ScrollLeft gives 4, which is clamped back to 3.
  if (view < 0 || view > SEATS - 1) {
    view = view < 0 ? 0 : SEATS - 1;
    ok = xErrorTxt(text);
  }
  PlaceMachines();
  // The back buffer is assembled again because the windows now show other seats; if that fails,
  // the call returns before any redraw.
  if (!AssembleBackBuffer()) return xErrorTxt(assembleText);
  if (glb && glb->activeScreen && background)
    glb->activeScreen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  RedrawMachines();
  UpdatePlayers();
  return ok;
}

// Raises the view by one, bringing the right-hand machine to the middle.
XLONG CDrawpokerClientTable::ScrollLeft() {
  return Scroll(1, "CDrawpokerClientTable::ScrollLeft(), tried to scroll to non existing machine!",
                "CDrawpokerClientTable::ScrollLeft(), could not assemble backbuffer!");
}

// Lowers the view by one, bringing the left-hand machine to the middle.
XLONG CDrawpokerClientTable::ScrollRight() {
  return Scroll(-1,
                "CDrawpokerClientTable::ScrollRight(), tried to scroll to non existing machine!",
                "CDrawpokerClientTable::ScrollRight(), could not assemble backbuffer!");
}

XLONG CDrawpokerClientTable::UpdatePlayers() {
  // The three tags show seats view - 1, view and view + 1; a seat for which Seat returns no taken
  // connection gets an empty tag.
  const XLONG seats[WINDOWS] = {view - 1, view, view + 1};
  for (XLONG w = 0; w < WINDOWS; w++) {
    if (!tags[w]) continue;
    CPlayerConnection* c = Seat(seats[w]);
    if (!c || !c->IsTaken()) {
      tags[w]->SetName("");
      tags[w]->SetSeatStatus(0);
      tags[w]->ShowThinkBubble(0);
      continue;
    }
    tags[w]->SetName(GetName(seats[w]));
    tags[w]->SetSeatStatus(1);
    tags[w]->ShowThinkBubble(GetThinkBubble(seats[w]));
    ShowPlayerIcon(tags[w], seats[w]);
  }
  const XLONG mine = GetMySlot();
  if (mine >= 0) {
    // Insert is enabled only when the virtual money covers one coin: with a 1.00 coin, 0.75 leaves
    // it off. The chips are then refiltered, and the seat button stays off.
    EnableControlOf(ID_INSERT, virtualMoney[mine] >= GetCoinValueInDollars());
    UpdateChipButtons();
    EnableControlOf(ID_SEAT, 0);
  }
  return 1;
}

// ---- Money ----

XDOUBLE CDrawpokerClientTable::GetCoinValueInDollars() {
  // Only choices 0-3 are valid; any other value, including -1 before game-spec data arrives,
  // records an error and gives 0.0.
  switch (coinChoice) {
    case 0: return 0.25;
    case 1: return 0.5;
    case 2: return 1.0;
    case 3: return 5.0;
    default:
      xErrorTxt("CDrawpokerClientTable::GetCoinValueInDollars(), unable to determine coin value "
                "in dollars!");
      return 0.0;
  }
}

XLONG CDrawpokerClientTable::SetVirtualMoney(XLONG seat, XDOUBLE dollars) {
  if (seat < 0 || seat >= SEATS)
    return xErrorTxt("CDrawpokerClientTable::SetVirtualMoney(), illegal number!");
  // Keeps the table's array and the machine's copy in step.
  virtualMoney[seat] = dollars;
  if (CDrawpokerClientMachine* m = Machine(seat)) m->SetVirtualMoney(dollars);
  return 1;
}

XDOUBLE CDrawpokerClientTable::GetChipDollars() {
  CTablePanel* p = GetPanel();
  const XLONG chip = p ? p->GetSelectedChip() : 0;
  // Chips 1-4 map to 0.25, 1, 5 and 20 dollars; the fifth chip, or no selection, gives 0.0.
  return chip >= 1 && chip <= 5 ? CHIP_DOLLARS[chip - 1] : 0.0;
}

void CDrawpokerClientTable::UpdateChipButtons() {
  CTablePanel* p = GetPanel();
  // Nothing happens until the panel is ready; a player without a seat only has his selection
  // cleared.
  if (!p || !p->IsReady()) return;
  const XLONG mine = GetMySlot();
  if (mine < 0) {
    p->ClearChipSelection();
    return;
  }
  const XDOUBLE left = virtualMoney[mine];
  bool on[5] = {};
  // A chip is on when the virtual money covers it; the fifth chip is never enabled.
  for (XLONG c = 0; c < 4; c++) on[c] = left >= CHIP_DOLLARS[c];
  // Coins of 0.50 and 1.00 take no quarter; a 5.00 coin takes neither quarter nor dollar.
  if (coinChoice == 1 || coinChoice == 2) on[0] = false;
  if (coinChoice == 3) on[0] = on[1] = false;
  XLONG selected = p->GetSelectedChip();
  // The fifth chip counts as no selection, and any other selection steps down to the nearest
  // enabled chip.
  if (selected == 5) selected = 0;
  while (selected > 0 && !on[selected - 1]) selected--;
  // The smallest chip the coin takes: a selection below it moves up to it when affordable.
  const XLONG smallest = coinChoice == 3 ? 3 : coinChoice == 1 || coinChoice == 2 ? 2 : 0;
  // For example, a 5.00 coin and 30 dollars enable only the 5 and 20 chips. A selected dollar chip
  // (2) steps down to 0 and then moves up to the 5 chip (3); under 5 dollars, nothing stays
  // selected.
  if (smallest && selected < smallest) selected = on[smallest - 1] ? smallest : 0;
  CDialog* chips = p->GetDialog(CTablePanel::DLG_CHIPS);
  // All chips are cleared and disabled before the allowed ones are enabled again, so no stale
  // selection or colour survives.
  p->DisableChips();
  p->ClearChipSelection();
  p->SetChipColour(0);
  for (XLONG c = 0; c < 5; c++) ::EnableControl(chips, CHIP_BUTTON + c, on[c] ? 1 : 0);
  if (selected > 0) p->SelectChip(selected);
}

const char* CDrawpokerClientTable::MoneyText(XLONG control) {
  // Returns empty text when there is no main window.
  return mainWindow ? ControlText(mainWindow, control) : "";
}

XLONG CDrawpokerClientTable::UpdateCashDisplay() {
  for (XLONG s = 0; s < SEATS; s++) {
    // A seat waits here until it has just been taken, still has no virtual money, and its node
    // money is known.
    if (!justTaken[s] || virtualMoney[s] != 0.0 || money[s] == -1.0) continue;
    // The seat's money is known now: its virtual money starts there.
    justTaken[s] = 0;
    SetVirtualMoney(s, money[s]);
    // For the local player, the default chip is selected first and then filtered by
    // UpdateChipButtons, and the machine's buttons are refreshed for the new money.
    if (s == GetMySlot()) {
      if (CTablePanel* p = GetPanel()) p->SelectChip(defaultChip);
      UpdateChipButtons();
      if (CDrawpokerClientMachine* m = Machine(s)) m->UpDateButtons();
    }
  }
  // Every machine is handed its virtual money each frame.
  for (XLONG s = 0; s < SEATS; s++)
    if (CDrawpokerClientMachine* m = Machine(s)) m->SetVirtualMoney(virtualMoney[s]);
  const XLONG seats[WINDOWS] = {view - 1, view, view + 1};
  const XLONG controls[WINDOWS] = {ID_CASH_LEFT, ID_CASH_MIDDLE, ID_CASH_RIGHT};
  for (XLONG w = 0; w < WINDOWS; w++) {
    char text[16] = "";
    // Only seats in range that are taken get text; for example, 88.75 shows as "$ 88.75".
    if (seats[w] >= 0 && seats[w] < SEATS && Seat(seats[w]) && Seat(seats[w])->IsTaken())
      snprintf(text, sizeof text, "$%6.2f", virtualMoney[seats[w]]);
    // The field is rewritten only when its text has changed.
    if (xStrcmp(MoneyText(controls[w]), text) != 0) CopyControlText(mainWindow, controls[w], text);
  }
  return 1;
}
