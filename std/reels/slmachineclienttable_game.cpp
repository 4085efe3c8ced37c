// The slot client table's play: the server's packets routed to the machines, the seats taken
// and left, the player's buttons, and the windows' jackpot counters.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "std/main/dialogtext.h"
#include "std/reels/slmachineclienttable.h"
#include "std/table/tablepanel.h"

XLONG CSlMachineClientTable::RecvGameSpecData() {
  CKCBL& doc = GetPlayerNode()->RecvDocument();
  XLONG index = 0;
  doc.FirstItem();
  // A missing CoinValue item counts as index 0, the first of the four coin values.
  if (!doc.GetItem("CoinValue", KLONG, &index, KEND)) index = 0;
  // An index outside the four coin values is no coin value.
  coinValueIndex = index >= 0 && index <= 3 ? index : -1;
  // With no valid index the machines are still given -1 below, and GetCoinValue then reports -1.
  if (coinValueIndex < 0) dprintf("REELSCLIENT: Error: Invalid coin value!");
  for (XLONG s = 0; s < SEATS; s++)
    if (machines[s]) machines[s]->SetCoinValue(coinValueIndex);
  // The background and the jackpot counters are built only on the first game data; later packets
  // only pass the coin value on and redo the layout.
  if (!gameSpecSeen) {
    gameSpecSeen = 1;
    if (!FinishScreenSetUp()) return 0;
  }
  const XLONG mine = GetMySlot();
  // Outside a reconnect, each machine's idle paytable restarts, and, while reconnecting, other
  // players' taken machines get their parrot back and the reel paytable raised.
  if (!GetReconnect()) {
    if (IsReconnecting())
      for (XLONG s = 0; s < SEATS; s++) {
        if (!machines[s]) continue;
        machines[s]->GetScene().GetPaytable().RestartIdle();
        if (s != mine && Seat(s) && Seat(s)->IsTaken()) {
          machines[s]->GetScene().ParrotWalksBack();
          machines[s]->GetScene().GetPaytable().BringUpReelPaytable();
        }
      }
  } else {
    // On a reconnect, free machines restart their idle, and every window's seat button and both
    // controls 155 and 156 are disabled; the insert choice falls back to the default chip.
    for (XLONG s = 0; s < SEATS; s++) {
      if (machines[s] && !(Seat(s) && Seat(s)->IsTaken()))
        machines[s]->GetScene().GetPaytable().RestartIdle();
      for (XLONG id : std::initializer_list<XLONG>{ID_SEAT, 156, 155})
        ::EnableControl(windows[s], id, 0);
    }
    insertChoice = defaultChip;
  }
  // A player with no seat, or one reconnecting, gets the view laid out here; a seated player's
  // view is moved by HandleAllocate or HandleReconnectEnd.
  if (mine < 0 || GetReconnect()) {
    LayoutWindows();
    SetPlayerTags();
    UpdatePlayers();
    SetScrollButtons();
  }
  return 1;
}

XLONG CSlMachineClientTable::FinishScreenSetUp() {
  if (!AssembleBackBuffer()) return 0;
  // AssembleBackBuffer has just composed the background; it goes on the screen only while the
  // table is active (activeFlag 2).
  if (glb && glb->activeScreen && background && activeFlag == 2)
    glb->activeScreen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  // The counters start once for the table's life; a counter whose first timer cannot be added
  // fails the whole setup.
  if (!countersStarted) {
    countersStarted = 1;
    for (XLONG s = 0; s < SEATS; s++)
      if (!counters[s].Start())
        return xErrorTxt("CSlMachineClientTable::ClientInit(), unable to init jackpot counter!");
  }
  return 1;
}

XLONG CSlMachineClientTable::GameHandler() {
  // While leaving, neither packets nor frames are handled.
  if (IsLeaving()) return 1;
  if (!ProcessIncommingData()) return 0;
  for (XLONG s = 0; s < SEATS; s++)
    if (refresh[s] && cashKnown[s]) {
      UpdateCashDisplay();
      break;
    }
  // A chip chosen on the panel is the insert choice.
  if (panel && panel->GetSelectedChip() != panelChip) {
    // Only a change of the panel's selection is acted on; a selection outside 1 to 4 is remembered
    // but leaves the insert choice as it was.
    panelChip = panel->GetSelectedChip();
    if (panelChip >= 1 && panelChip <= 4) insertChoice = panelChip;
    const XLONG mine = GetMySlot();
    if (mine >= 0 && machines[mine]) machines[mine]->UpdateButtons();
  }
  for (XLONG s = 0; s < SEATS; s++) {
    if (!machines[s]) continue;
    // During a reconnect the machines skip their animations so the replayed state is reached at
    // once.
    machines[s]->GetScene().SetSkipping(IsReconnecting() && GetReconnect());
    // A machine whose frame fails stops the handler, and the counters of later seats skip their
    // scroll follow for this frame.
    if (!machines[s]->Frame()) return 0;
    counters[s].FollowScroll();
  }
  // Server messages are checked here only while the player has no seat.
  if (!IsSeated() && !ShowPendingServerMsg())
    return xErrorTxt(
        "CSlMachineClientTable::GameHandler(), error in checking for messages from server!");
  return 1;
}

XLONG CSlMachineClientTable::ProcessIncommingData() {
  CCommNode* node = GetTableNode();
  // No pending data is not an error: the handler goes on with its frame.
  if (!node || !node->IsDataAvailable()) return 1;
  // A failed receive returns without RecvKCBLFree, since no packet was taken.
  if (!node->RecvKCBLPacket())
    return xErrorTxt(
        "CSlMachineClientTable::ProcessIncommingData(), could not receive pending KCBL packet!");
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  // Packets without a PlayerData chunk are dropped, freed first.
  if (!doc.FindSubChunk("PlayerData", nullptr)) {
    node->RecvKCBLFree();
    return 1;
  }
  char packet[64] = {};
  const char* name = doc.GetString(1);
  // The packet's name is copied, cut to 63 characters, and left empty when the item is missing, so
  // the comparisons below always get a string.
  snprintf(packet, sizeof packet, "%s", name ? name : "");
  XLONG user = 0, seat = -1;
  if (!doc.EnterChunk()) {
    node->RecvKCBLFree();
    return xErrorTxt(
        "CSlMachineClientTable::ProcessIncommingData(), unable to enter playerData chunk in "
        "received message!");
  }
  // The chunk is entered only to check it can be; the user and seat are read from the outer level,
  // items 2 and 3, before the chunk is entered again for the packet's body.
  doc.ExitChunk();
  doc.GetLong(2, &user);
  doc.GetLong(3, &seat);
  doc.EnterChunk();
  if (!strcmp(packet, "MegaJackpotSize")) {
    XDOUBLE size = 0.0;
    doc.FirstItem();
    if (!doc.GetItem("JackPotSize", KDOUBLE, &size, KEND)) {
      node->RecvKCBLFree();
      return xErrorTxt(
          "CSlMachineClientTable::ProcessIncommingData(), unable to receive newJPsize!");
    }
    if (!doc.ExitChunk()) {
      node->RecvKCBLFree();
      return xErrorTxt("CSlMachineClientTable::ProcessIncommingData(), unable to exit playerdata!");
    }
    // The packet is freed before the size is checked, so every return below leaves nothing held.
    node->RecvKCBLFree();
    // A size that is no number is no size.
    if (!std::isfinite(size)) size = -1.0;
    // -1 is the one size reported as the server's error; any other negative size is ignored
    // without an error.
    if (size == -1.0)
      return xErrorTxt(
          "CSlMachineClientTable::ProcessIncommingData(), error in receiving new MegaJackpot size "
          "from server! ( =-1 )");
    if (size < 0.0) return 1;
    // Every window's counter and every machine get the new size, whether or not the seat is taken.
    for (XLONG s = 0; s < SEATS; s++) {
      counters[s].NewSize(size);
      if (machines[s]) machines[s]->SetPendingJackpot(size);
    }
    return 1;
  }
  XLONG ok = 1;
  // Other packets go to the machine of their seat only when the seat is in range, a user is named
  // and the machine exists; the rest are dropped silently but still freed.
  if (IsSlotSeat(seat) && user != 0 && machines[seat]) {
    if (!machines[seat]->ProcessPacket(doc, packet))
      ok = xErrorTxt(
          "CSlMachineClientTable::ProcessIncommingData(), error in machinespecific message "
          "processing!");
  }
  node->RecvKCBLFree();
  return ok;
}

// ---- Seats ----

XLONG CSlMachineClientTable::HandleAllocate(XLONG seat, XULONG user, XLONG answer) {
  // Seats out of range or without a machine are ignored with success.
  if (!IsSlotSeat(seat) || !machines[seat]) return 1;
  ShowPendingServerMsg();
  const XLONG mine = GetMySlot();
  // A seat taken by someone else gets its parrot back and its reel paytable raised.
  if (mine < 0 || mine != seat) {
    machines[seat]->GetScene().ParrotWalksBack();
    machines[seat]->GetScene().GetPaytable().BringUpReelPaytable();
  }
  // Only the player's own granted request activates the machine, lights the arrow on the side the
  // seat lies from the old view, and moves the view to that seat.
  if (user == userId && answer == 1) {
    machines[seat]->SetActive(1);
    machines[seat]->SetCoinValue(coinValueIndex);
    if (seat < view) ::ShowControl(windows[seat], ID_LIGHT_LEFT, 1);
    if (seat > view) ::ShowControl(windows[seat], ID_LIGHT_RIGHT, 1);
    insertChoice = defaultChip;
    if (seat != view) {
      view = seat;
      PanSounds();
      AssembleBackBuffer();
      LayoutWindows();
      SetPlayerTags();
    }
    // Once seated, no window offers 155, 156 or the seat button any more.
    for (XLONG s = 0; s < SEATS; s++)
      for (XLONG id : std::initializer_list<XLONG>{155, 156, ID_SEAT})
        ::EnableControl(windows[s], id, 0);
  }
  // A zero left from before becomes -1, so the window shows nothing rather than $0.00 until this
  // sitter's cash is known.
  if (moneyLeft[seat] == 0.0) moneyLeft[seat] = -1.0;
  refresh[seat] = 1;
  // UpdateCashDisplay waits for OnPlayerMoney to set cashKnown again, so money left is only worked
  // out from the new sitter's cash.
  cashKnown[seat] = 0;
  return UpdatePlayers();
}

XLONG CSlMachineClientTable::HandleDeallocate(XLONG seat, XULONG user) {
  if (!IsSlotSeat(seat) || !machines[seat]) return 1;
  CClientMachine& m = *machines[seat];
  // The machine is cleared for the next sitter whoever left it: counters redrawn, paytable
  // restarted, idle timer stopped and the parrot walked off.
  m.Reset();
  m.UpdateCounters(1);
  m.GetScene().GetPaytable().RestartNoDelay();
  m.StopIdleTimer();
  m.GetScene().ParrotWalksOff();
  // The machine's state starts again with no items; the next sitter's spins show what the
  // machine still holds.
  m.GetScene().ClearBonusItems();
  if (user == userId) {
    m.SetActive(0);
    // The player who left his own seat and holds no other gets the unseated view back: tags, chips
    // disabled, the middle window's playing controls disabled and the scroll arrows set.
    if (!IsSeated()) {
      UpdatePlayers();
      UpdateChipButtons();
      for (XLONG id : {150, 151, 152, 159, 190, 157, 158}) ::EnableControl(windows[view], id, 0);
      SetScrollButtons();
      // The cash-out's credits are back on the account: the server sent its cash with the
      // cash-out, so the panel shows the account, not the money left beside the machine.
      if (panel && cashKnown[seat] && money[seat] >= 0.0) panel->ShowCash(money[seat]);
    }
  }
  ::ShowControl(windows[seat], ID_LIGHT_LEFT, 0);
  ::ShowControl(windows[seat], ID_LIGHT_RIGHT, 0);
  // -1 blanks the seat's money in its window.
  moneyLeft[seat] = -1.0;
  // Another player's seat given up (after his cash-out): his tag and money leave his window.
  if (user != userId) return UpdatePlayers();
  return 1;
}

XLONG CSlMachineClientTable::HandleReconnectEnd() {
  OpenTableTune();
  if (!GetReconnect()) return UpdatePlayers();
  for (XLONG s = 0; s < SEATS; s++) {
    CPlayerConnection* c = Seat(s);
    if (!c || !c->IsTaken() || !machines[s]) continue;
    // An unknown coin value (-1) is taken as 0, so the money left is then the whole cash; for cash
    // 20, coin 0.25 and 12 credits it is 20 - 3 = 17.
    const XDOUBLE coin = std::max(GetCoinValue(), 0.0);
    moneyLeft[s] = money[s] - coin * machines[s]->GetCredits();
    refresh[s] = 1;
  }
  const XLONG mine = GetMySlot();
  if (mine >= 0 && machines[mine]) {
    machines[mine]->SetActive(1);
    // The own machine is brought to the middle; a failed back buffer stops the reconnect's end.
    if (!ShowView(mine)) return 0;
    machines[mine]->UpdateButtons();
  }
  return UpdatePlayers();
}

// ---- Controls ----

void CSlMachineClientTable::OnControl(XLONG window, XLONG control) {
  const XLONG mine = GetMySlot();
  CClientMachine* m = Machine(mine);
  // Machine buttons act only for a seated player and only when pressed in his own machine's
  // window; presses in other windows are ignored.
  const bool own = m && window == FIRST_WINDOW + mine;
  switch (control) {
    case CClientMachine::ID_SPIN:
      if (own) {
        m->GetScene().PlaySound(1, 0);
        m->SpinClick(0);
      }
      break;
    case CClientMachine::ID_BET_ONE:
      if (own) {
        m->GetScene().PlaySound(1, 0);
        m->BetOneClick();
      }
      break;
    case CClientMachine::ID_BET_MAX:
      if (own) {
        m->GetScene().PlaySound(1, 0);
        m->BetMaxClick();
      }
      break;
    case CClientMachine::ID_INSERT:
      if (own) m->MoneyInsert();
      break;
    case CClientMachine::ID_HANDLE:
      if (own) {
        // The handle pull plays its lever animation and sound, then spins like the spin button
        // with 1 in place of 0.
        m->GetScene().StartAnimation(10602, CAnimation::MODE_ONCE);
        m->GetScene().PlaySound(5, 0);
        m->SpinClick(1);
      }
      break;
    case CClientMachine::ID_CASH_OUT:
      if (own) m->CashOutPress();
      break;
    case CClientMachine::ID_REBET:
      // The click sound plays only when the re-bet was accepted.
      if (own && m->ReBetClick()) m->GetScene().PlaySound(1, 0);
      break;
    case CClientMachine::ID_SCROLL_RIGHT:
      // Scrolling works for every player, seated or not.
      PlayButtonSound();
      if (!ScrollRight()) dprintf("REELSCLIENT: Scrollright click failed!\n");
      break;
    case CClientMachine::ID_SCROLL_LEFT:
      PlayButtonSound();
      if (!ScrollLeft()) dprintf("REELSCLIENT: Scrollright click failed!\n");
      break;
    case ID_CLOSE_MJ:
      if (own) m->GetScene().CloseMegaJackpot();
      break;
    case ID_CLOSE:
      PlayButtonSound();
      xSetUserWantToQuit(1);
      break;
    case ID_SEAT: {
      PlayButtonSound();
      // A neighbour's "Sit down" brings that machine to the middle, then takes its seat.
      const XLONG seat = window - FIRST_WINDOW;
      // A seat button in the middle window, or in a window not beside the view, scrolls nothing;
      // after any scroll the request carries view + 1, one more than the seat's index.
      if (IsSlotSeat(seat) && (seat == view - 1 || seat == view + 1)) Scroll(seat - view);
      SetWantToAllocSlot(view + 1);
      break;
    }
    case ID_INFO_CLOSE:
      PlayButtonSound();
      break;
    default:
      break;
  }
}

// ---- Jackpot counter ----

void CJackpotCounter::Init(CSlMachineClientTable* owner, CDialog* w, XLONG n, XLONG update,
                           XLONG scroll) {
  // Zero or negative settings are raised to 1, so NewSize never divides by zero steps.
  table = owner;
  window = w;
  steps = n < 1 ? 1 : n;
  updateMs = update < 1 ? 1 : update;
  scrollMs = scroll < 1 ? 1 : scroll;
}

CScrollText* CJackpotCounter::Banner() const {
  // The banner is used only when control ID_BANNER of the window is a scroll text; otherwise every
  // banner step is skipped.
  const TGuiCtrl* entry = window ? window->GetGuiCtrl(CSlMachineClientTable::ID_BANNER) : nullptr;
  if (!entry || entry->type != XGUI_SCROLLTEXT) return nullptr;
  return static_cast<CScrollText*>(entry->control);
}

XLONG CJackpotCounter::Start() {
  on = 1;
  if (CScrollText* banner = Banner()) banner->Stop();
  // The first scroll comes after scrollMs plus twice a random extra, so the windows' titles do not
  // all start together.
  const XULONG extra = xRand(static_cast<XULONG>(scrollMs));
  firstScroll = static_cast<XULONG>(scrollMs) + 2 * extra;
  // The step timer and the scroll are told apart by their intervals.
  if (firstScroll == static_cast<XULONG>(scrollMs)) firstScroll++;
  return AddTimer(firstScroll);
}

void CJackpotCounter::WriteLine() {
  char amount[32];
  // The amount is right-aligned in twelve places after "Jackpot:", for example "$1234.50" padded
  // to the field.
  snprintf(amount, sizeof amount, "$%6.2f", shown);
  snprintf(line, sizeof line, "   Jackpot:%12s", amount);
  if (window) CopyControlText(window, CSlMachineClientTable::ID_JACKPOT_LINE, line);
}

void CJackpotCounter::NewSize(XDOUBLE size) {
  // Any step run still going is stopped first; its partial count is dropped and a new run starts
  // from the amount shown.
  if (stepMs) RemoveTimer(static_cast<XULONG>(stepMs));
  // The very first size and any size not above the shown one are written at once; only a rise
  // after the first value counts up.
  if (size > shown && !firstValue) {
    stepCount = 0;
    // For shown 100, size 160 and 6 steps, each step adds 10 and runs every 7000 / 6 = 1166 ms by
    // default.
    step = (size - shown) / steps;
    stepMs = updateMs / steps;
    // The step interval is moved off the scroll intervals, since TimerHandler tells the three
    // timers apart by interval alone.
    while (stepMs == scrollMs || (firstScroll && static_cast<XULONG>(stepMs) == firstScroll))
      stepMs++;
    // An update time shorter than the step count gives 0 here, raised to 1 ms.
    if (stepMs < 1) stepMs = 1;
    target = size;
    AddTimer(static_cast<XULONG>(stepMs));
    return;
  }
  stepMs = 0;
  shown = size;
  firstValue = 0;
  WriteLine();
}

void CJackpotCounter::TimerHandler(XULONG interval) {
  // The first scroll timer fires once and is replaced by the regular scroll timer.
  if (firstScroll && interval == firstScroll) {
    RemoveTimer(firstScroll);
    firstScroll = 0;
    AddTimer(static_cast<XULONG>(scrollMs));
    return;
  }
  if (stepMs && interval == static_cast<XULONG>(stepMs)) {
    shown += step;
    stepCount++;
    // The last step snaps to the target, so division rounding never leaves the shown sum off the
    // size.
    if (stepCount >= steps) {
      shown = target;
      RemoveTimer(static_cast<XULONG>(stepMs));
      stepMs = 0;
    }
    WriteLine();
    return;
  }
  if (interval != static_cast<XULONG>(scrollMs)) return;
  CScrollText* banner = Banner();
  if (!banner) return;
  // Every tick hides the strip; only a title that starts now shows it again.
  banner->SetState(CS_HIDDEN);
  // A title already running, or a jackpot not yet above zero, leaves the strip hidden for this
  // tick.
  if (banner->IsScrolling() || shown <= 0.0) return;
  // The title runs across once; its end code stops it.
  char title[] = "Lagoonia II\a";
  if (!banner->SetText(title) || !banner->Start(SCROLL_TICK_MS)) return;
  banner->SetState(CS_NORMAL);
  titleRunning = 1;
}

void CJackpotCounter::FollowScroll() {
  if (!titleRunning) return;
  CScrollText* banner = Banner();
  if (banner && banner->IsScrolling()) {
    // The text runs over the machine's picture: what it passed is drawn again beneath it.
    UncoverControl(banner);
    return;
  }
  titleRunning = 0;
  if (banner) banner->SetState(CS_HIDDEN);
}
