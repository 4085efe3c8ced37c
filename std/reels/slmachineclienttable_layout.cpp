// The slot client table's screen: the background, the three shown windows, scrolling, the
// player tags, the money shown per window and the insert choices on the panel.
#include <algorithm>
#include <cstdio>

#include "std/main/dialogtext.h"
#include "std/reels/slmachineclienttable.h"
#include "std/table/tablepanel.h"

namespace {
// Indexed by the coin value index, in the same order as GetCoinValue's values.
const char* const kSign[4] = {"Value_25Cent", "Value_50Cent", "Value_1Dollar", "Value_5Dollar"};
}  // namespace

XDOUBLE CSlMachineClientTable::GetCoinValue() {
  static constexpr XDOUBLE kValue[4] = {0.25, 0.5, 1.0, 5.0};
  // Callers take a result below zero as no coin value; most clamp it to 0 before multiplying.
  if (coinValueIndex < 0 || coinValueIndex > 3) {
    dprintf("REELSCLIENT: Error: Invalid coin value!");
    return -1.0;
  }
  return kValue[coinValueIndex];
}

// An unseated player's handle machine follows the view as it scrolls.
XLONG CSlMachineClientTable::GetHandleMachine() {
  const XLONG mine = GetMySlot();
  return mine >= 0 ? mine : view;
}

XLONG CSlMachineClientTable::ComposeBackground(CBitmap* into) const {
  // All five pictures must be loaded, even though each view uses only three of them.
  for (CBitmap* p : pictures)
    if (!p) {
      dprintf("REELSCLIENT: AssembleBackBuffer: Error in bitmap pointers!\n");
      return xErrorTxt("REELSCLIENT: AssembleBackBuffer: Error in bitmap pointers!\n");
    }
  if (!into) return 0;
  // Middle, then left (a pillar at the first seat) and right (a pillar at the last).
  CBitmap* parts[3] = {pictures[0], view == 0 ? pictures[3] : pictures[1],
                       view == SEATS - 1 ? pictures[4] : pictures[2]};
  for (XLONG i = 0; i < 3; i++) {
    // Each part is clipped to both its slot and its picture; a slot of zero size is skipped
    // without error.
    const XLONG w = std::min(slotSize[i][0], parts[i]->width);
    const XLONG h = std::min(slotSize[i][1], parts[i]->height);
    if (w > 0 && h > 0 &&
        !into->Blt(parts[i], 0, 0, slotPos[i][0], slotPos[i][1], w, h, 0, 0, 0)) {
      dprintf("REELSCLIENT: Could not blit to background buffer!\n");
      return xErrorTxt("REELSCLIENT: Could not blit to background buffer!\n");
    }
  }
  // The coin-value sign is drawn only with a known coin value; without one the background has no
  // sign.
  if (coinValueIndex >= 0 && coinValueIndex <= 3) {
    CBitmap* sign = res ? res->GetBm(kSign[coinValueIndex]) : nullptr;
    if (!sign) {
      dprintf("REELSCLIENT: Could not get bitmap for coinvalue %d!\n",
              static_cast<int>(coinValueIndex));
      return xErrorTxt("REELSCLIENT: Could not get bitmap for coinvalue!\n");
    }
    if (!into->Blt(sign, 0, 0, signPos[0], signPos[1], sign->width, sign->height, 0, 0, 0)) {
      dprintf("REELSCLIENT: Could not blit coinvalue bitmap to background buffer!\n");
      return xErrorTxt("REELSCLIENT: Could not blit coinvalue bitmap to background buffer!\n");
    }
  }
  return 1;
}

XLONG CSlMachineClientTable::AssembleBackBuffer() {
  // A missing picture is the composing's error.
  if (!background && pictures[0] && !(background = NewBitmapLike(pictures[0], 800, 600))) {
    dprintf("REELSCLIENT: Could not create the backbuffer bitmap!\n");
    return xErrorTxt("REELSCLIENT: Could not create the backbuffer bitmap!\n");
  }
  if (!ComposeBackground(background)) return 0;
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (screen && activeFlag == 2)
    screen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  return 1;
}

void CSlMachineClientTable::PanSounds() {
  for (XLONG s = 0; s < SEATS; s++) {
    // Each seat pans 64 per seat of distance from the view; with view 1 the seats get -64, 0, 64
    // and 128, the last clamped to 127.
    pans[s] = (s - view) * 64;
    sounds[s].SetPlayValue(std::clamp<XLONG>(pans[s], -128, 127));
  }
}

XLONG CSlMachineClientTable::LayoutWindows() {
  // Every window is first parked at the fourth position pair and hidden, so only the up to three
  // windows placed below stay in sight.
  for (XLONG s = 0; s < SEATS; s++) {
    if (!windows[s] || !machines[s]) continue;
    machines[s]->GetScene().UpDatePosOnScreen(CSlotScreen::POS_OFF, windows[s]);
    windows[s]->SetPos(windowPos[6], windowPos[7]);
    windows[s]->HideWindow();
  }
  auto place = [&](XLONG seat, XLONG slot, XLONG position) {
    CDialog* w = windows[seat];
    // Slot 0, 1 and 2 read the left, middle and right pairs of windowPos.
    w->SetPos(windowPos[2 * slot], windowPos[2 * slot + 1]);
    machines[seat]->GetScene().UpDatePosOnScreen(position, w);
    w->ShowWindow();
  };
  if (windows[view]) {
    place(view, 1, CSlotScreen::POS_MIDDLE);
    ::ShowControl(windows[view], ID_VIEW_MARK, 1);
    ::ShowControl(windows[view], ID_LIGHT_LEFT, 0);
    ::ShowControl(windows[view], ID_LIGHT_RIGHT, 0);
  }
  if (view > 0 && windows[view - 1]) {
    place(view - 1, 0, CSlotScreen::POS_LEFT);
    for (XLONG id : std::initializer_list<XLONG>{ID_VIEW_MARK, ID_LIGHT_LEFT, ID_LIGHT_RIGHT})
      ::ShowControl(windows[view - 1], id, 0);
  }
  if (view < SEATS - 1 && windows[view + 1]) {
    place(view + 1, 2, CSlotScreen::POS_RIGHT);
    for (XLONG id : std::initializer_list<XLONG>{ID_VIEW_MARK, ID_LIGHT_LEFT, ID_LIGHT_RIGHT, 183,
                                                 184, 185, 186})
      ::ShowControl(windows[view + 1], id, 0);
  }
  // Each machine redraws after every window has its new position, parked ones included.
  for (XLONG s = 0; s < SEATS; s++)
    if (machines[s]) machines[s]->GetScene().Replace();
  // The close button stands over the right window's corner.
  if (mainDialog) mainDialog->ToFront();
  return 1;
}

XLONG CSlMachineClientTable::Scroll(XLONG by) {
  const XLONG next = view + by;
  // A scroll past either end does nothing and reports success.
  if (next < 0 || next > SEATS - 1) return 1;
  if (!ShowView(next)) return 0;
  return UpdatePlayers();
}

XLONG CSlMachineClientTable::ShowView(XLONG seat) {
  // View is set first, since the sounds, back buffer, layout and tags all read it.
  view = seat;
  PanSounds();
  if (!AssembleBackBuffer()) {
    dprintf("REELSCLIENT: Error: Could not assemble backbuffer in scrollright!\n");
    return 0;
  }
  LayoutWindows();
  SetScrollButtons();
  SetPlayerTags();
  return 1;
}

XLONG CSlMachineClientTable::ScrollRight() { return Scroll(1); }
XLONG CSlMachineClientTable::ScrollLeft() { return Scroll(-1); }

void CSlMachineClientTable::SetScrollButtons() {
  // A seated player's arrows and seat buttons are left as they are.
  if (IsSeated()) return;
  for (XLONG s = 0; s < SEATS; s++) {
    ::EnableControl(windows[s], 155, 0);
    ::EnableControl(windows[s], 156, 0);
    // Seat buttons are disabled outside the three shown windows; those in sight are set by
    // UpdatePlayers.
    if (s < view - 1 || s > view + 1) ::EnableControl(windows[s], ID_SEAT, 0);
  }
  ::EnableControl(windows[view], 156, view > 0);
  ::EnableControl(windows[view], 155, view < SEATS - 1);
}

void CSlMachineClientTable::SetPlayerTags() {
  TIconSheet layout;
  layout.firstRow = iconsMale;
  layout.secondRow = iconsFemale;
  layout.cellWidth = iconWidth;
  layout.cellHeight = iconHeight;
  const XLONG seats[3] = {view - 1, view, view + 1};
  for (XLONG k = 0; k < 3; k++) {
    // The three tags are rebuilt on each call, since the windows beside the view change with it; a
    // slot with no seat beside the view keeps a null tag.
    delete tags[k];
    tags[k] = nullptr;
    if (!IsSlotSeat(seats[k]) || !windows[seats[k]]) continue;
    CDialog* w = windows[seats[k]];
    // Bubble, icon, tag, name and (in the middle) the seat button of the window's own copies.
    static const XLONG kIds[3][5] = {
        {145, 140, 127, 180, 0}, {147, 142, 129, 182, ID_SEAT}, {146, 141, 128, 181, 0}};
    tags[k] = new CPlayerTag;
    tags[k]->SetControls(w->GetCtrl(kIds[k][0]), w->GetCtrl(kIds[k][1]), w->GetCtrl(kIds[k][2]),
                         nullptr, w->GetCtrl(kIds[k][3]),
                         kIds[k][4] ? w->GetCtrl(kIds[k][4]) : nullptr);
    if (iconSheet) tags[k]->SetIconSheet(iconSheet, layout);
  }
}

XLONG CSlMachineClientTable::UpdatePlayers() {
  const XLONG seats[3] = {view - 1, view, view + 1};
  for (XLONG k = 0; k < 3; k++) {
    if (!tags[k] || !IsSlotSeat(seats[k])) continue;
    CPlayerConnection* c = Seat(seats[k]);
    const bool taken = c && c->IsTaken();
    // A free seat gets an empty name, no bubble and its seat button shown.
    tags[k]->SetName(taken ? GetName(seats[k]) : "");
    tags[k]->SetSeatStatus(taken ? 1 : 0);
    tags[k]->ShowThinkBubble(taken ? GetThinkBubble(seats[k]) : 0);
    if (taken) {
      tags[k]->HideSeatButton();
      ShowPlayerIcon(tags[k], seats[k]);
    } else {
      tags[k]->ShowSeatButton();
    }
  }
  UpdateCashDisplay();
  const XLONG mine = GetMySlot();
  if (mine >= 0) {
    UpdateChipButtons();
    if (machines[mine]) machines[mine]->UpdateButtons();
  }
  auto taken = [&](XLONG s) { return Seat(s) && Seat(s)->IsTaken(); };
  // A taken neighbour lights the arrow on its outer side.
  if (view > 0 && windows[view - 1])
    ::ShowControl(windows[view - 1], ID_LIGHT_LEFT, taken(view - 1));
  if (view < SEATS - 1 && windows[view + 1])
    ::ShowControl(windows[view + 1], ID_LIGHT_RIGHT, taken(view + 1));
  if (windows[view])
    for (XLONG id = 183; id <= 186; id++) ::ShowControl(windows[view], id, taken(view) && mine < 0);
  // A taken machine has no "Sit down" under it: a greyed one would read as a seat still to take.
  // Every free machine in sight takes the player while the seat choice is open.
  for (XLONG s = std::max<XLONG>(view - 1, 0); s <= std::min<XLONG>(view + 1, SEATS - 1); s++) {
    CControlBase* seat = windows[s] ? windows[s]->GetCtrl(ID_SEAT) : nullptr;
    if (!seat) continue;
    if (taken(s))
      seat->SetState(CS_HIDDEN);
    else
      seat->SetState(mine < 0 && seatChoiceOpen ? CS_NORMAL : CS_DISABLED);
  }
  // While a reconnect replays, every taken machine gets its parrot and reel paytable back.
  if (GetReconnect() && IsReconnecting())
    for (XLONG s = 0; s < SEATS; s++)
      if (taken(s) && machines[s]) {
        machines[s]->GetScene().ParrotWalksBack();
        machines[s]->GetScene().GetPaytable().BringUpReelPaytable();
      }
  return 1;
}

void CSlMachineClientTable::ClearNeighbourTag(XLONG seat) {
  // Only the two neighbours of the view have a side tag; any other seat is left alone.
  CPlayerTag* tag = seat == view - 1 ? tags[0] : seat == view + 1 ? tags[2] : nullptr;
  if (!tag) return;
  tag->SetName("");
  tag->SetSeatStatus(0);
  tag->ShowThinkBubble(0);
}

XLONG CSlMachineClientTable::UpdateCashDisplay() {
  const XLONG mine = GetMySlot();
  for (XLONG s = 0; s < SEATS; s++) {
    if (!refresh[s] || !cashKnown[s]) continue;
    CPlayerConnection* c = Seat(s);
    if (!c || !c->IsTaken()) continue;
    // For cash 10, 20 credits and coin 0.25 this is 10 - 5 = 5; it never goes below 0.
    moneyLeft[s] = std::max(
        0.0,
        money[s] - (machines[s] ? machines[s]->GetCredits() * std::max(GetCoinValue(), 0.0) : 0.0));
    // The refresh is used up; a seat shows its money again only after RefreshMoneyLeft or an
    // allocation sets it anew.
    refresh[s] = 0;
    if (s == mine) {
      UpdateChipButtons();
      // The insert button waits for the money left.
      if (machines[s]) machines[s]->UpdateButtons();
    }
  }
  auto write = [&](XLONG seat, XLONG control) {
    if (!IsSlotSeat(seat) || !windows[seat]) return;
    char text[32] = "";
    const XDOUBLE left = moneyLeft[seat];
    // A negative value (unknown) or one of 1e12 and more writes an empty text.
    if (left >= 0.0 && left < 1e12) snprintf(text, sizeof text, "$%6.2f", left);
    CopyControlText(windows[seat], control, text);
  };
  // Control 177 holds the middle window's money, 175 the left's and 176 the right's.
  write(view, 177);
  write(view - 1, 175);
  write(view + 1, 176);
  // A seated player's panel shows his money left beside the machine once it is known.
  if (mine >= 0 && panel && moneyLeft[mine] >= 0.0) panel->ShowCash(moneyLeft[mine]);
  return 1;
}

void CSlMachineClientTable::UpdateChipButtons() {
  CDialog* chips = panel ? panel->GetDialog(CTablePanel::DLG_CHIPS) : nullptr;
  const XLONG mine = GetMySlot();
  auto enable = [&](XLONG chip, bool on) { ::EnableControl(chips, ID_CHIP1 + chip, on); };
  // With no seat, all five chips are disabled and no insert is chosen.
  if (mine < 0) {
    for (XLONG c = 0; c < 5; c++) enable(c, false);
    insertChoice = INSERT_NONE;
    return;
  }
  const XDOUBLE x = moneyLeft[mine];
  // Money not known yet chooses nothing away.
  if (x < 0.0) {
    for (XLONG c = 0; c < 5; c++) enable(c, false);
    return;
  }
  // Chip index c is insert choice c + 1; each too-large choice falls one step, so with $3 left a
  // twenty falls to a five, then to a dollar.
  enable(3, x >= 20);
  if (x < 20 && insertChoice == INSERT_TWENTY) insertChoice = INSERT_FIVE;
  enable(2, x >= 5);
  if (x < 5 && insertChoice == INSERT_FIVE) insertChoice = INSERT_DOLLAR;
  enable(1, x >= 1);
  if (x < 1 && insertChoice == INSERT_DOLLAR) insertChoice = INSERT_QUARTER;
  enable(0, x >= 0.25);
  if (x < 0.25 && insertChoice == INSERT_QUARTER) insertChoice = INSERT_NONE;
  const XDOUBLE coin = GetCoinValue();
  // Coins of $0.50 or $1 take no quarter and a $5 coin no dollar either; a choice below falls to
  // the smallest allowed one, or to none without the money.
  if (coin == 0.5 || coin == 1.0) {
    enable(0, false);
    if (insertChoice < INSERT_DOLLAR) insertChoice = x >= 1 ? INSERT_DOLLAR : INSERT_NONE;
  } else if (coin == 5.0) {
    enable(0, false);
    enable(1, false);
    if (insertChoice < INSERT_FIVE) insertChoice = x >= 5 ? INSERT_FIVE : INSERT_NONE;
  }
  // The fifth chip, the none choice, is never enabled.
  enable(4, false);
  if (panel) {
    if (insertChoice >= INSERT_QUARTER && insertChoice <= INSERT_TWENTY)
      panel->SelectChip(insertChoice);
    // panelChip follows the selection made here, so GameHandler does not read it as the player's
    // own press.
    panelChip = panel->GetSelectedChip();
  }
}

XLONG CSlMachineClientTable::SetActive(XLONG flag) {
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  // Going inactive greys the persistent screen, parks and hides every window and hides the panel
  // and main dialog.
  if (!flag) {
    if (screen) screen->SetScreenToPersistentGrey();
    for (XLONG s = 0; s < SEATS; s++)
      if (machines[s] && windows[s]) {
        machines[s]->GetScene().UpDatePosOnScreen(CSlotScreen::POS_OFF, windows[s]);
        machines[s]->GetScene().Replace();
        windows[s]->SetPos(windowPos[6], windowPos[7]);
        windows[s]->HideWindow();
      }
    if (panel) panel->Hide();
    if (mainDialog) mainDialog->HideWindow();
    activeFlag = 0;
    return 1;
  }
  // A second activation while already active (2) does nothing, so the ticker text is not added
  // twice.
  if (activeFlag == 2) return 1;
  for (CTableSound& s : sounds) s.SetSoundOn(1);
  activeFlag = 2;
  if (screen && background) screen->DrawBitmapPersistent(background, 0, 0, 0, 0, 800, 600, 0, 0);
  LayoutWindows();
  SetPlayerTags();
  UpdatePlayers();
  SetScrollButtons();
  if (panel) panel->Show();
  if (mainDialog) mainDialog->ShowWindow();
  ticker.AddText(ResString(10200));
  return 1;
}

// Seat allocation is blocked while the player already holds a seat.
XLONG CSlMachineClientTable::SlotAllocBlocked() { return IsSeated() ? 1 : 0; }

XLONG CSlMachineClientTable::EnableSlotAllocButtons() {
  if (panel) panel->Show();
  // The seat choice starts with no insert choice; seatChoiceOpen lets UpdatePlayers enable the
  // free seats in sight.
  insertChoice = INSERT_NONE;
  seatChoiceOpen = 1;
  if (windows[view])
    ::EnableControl(windows[view], ID_SEAT, !(Seat(view) && Seat(view)->IsTaken()));
  return UpdatePlayers();
}

XLONG CSlMachineClientTable::DisableSlotAllocButtons() {
  // Closing the choice disables the middle window's arrows and every window's seat button.
  seatChoiceOpen = 0;
  if (windows[view])
    for (XLONG id : std::initializer_list<XLONG>{155, 156})
      ::EnableControl(windows[view], id, 0);
  for (CDialog* w : windows)
    if (w) ::EnableControl(w, ID_SEAT, 0);
  return 1;
}

XLONG CSlMachineClientTable::BetTimeOut() {
  // Timeouts for a player with no seat are ignored.
  if (!IsSeated()) return 1;
  timedOut = 1;
  GreyFinalBet();
  return 1;
}

void CSlMachineClientTable::GreyFinalBet() {
  // Every spin is started by the machine's own buttons and no betting time runs out, so the
  // panel's final bet has nothing to close: it stands greyed, not lit for a press that does
  // nothing. The panel may come lit from another game's table.
  if (panel && panel->GetDialog(CTablePanel::DLG_BETS))
    ::EnableControl(panel->GetDialog(CTablePanel::DLG_BETS), CTablePanel::ID_FINAL_BET, 0);
}
