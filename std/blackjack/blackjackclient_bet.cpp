// The blackjack client table's betting: chips placed and taken with the mouse, rebet, the bets
// sent to the server and checked first against the table limits and the player's money.
#include <cmath>
#include <cstdio>

#include "corvex/gui/dialog.h"
#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"
#include "std/table/tablepanel.h"

XDOUBLE CBlackJackClientTable::UserStake(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  if (!c || !c->userId) return 0.0;
  XDOUBLE sum = 0.0;
  // A stake whose result is booked and shown is in the cash already.
  for (XLONG s = 0; s < SEATS; s++)
    if (Seat(s)->userId == c->userId && !hands[s].booked) sum += hands[s].stakeOnTable;
  return sum;
}

XLONG CBlackJackClientTable::OnPlayerMoney(XLONG seat) {
  if (seat >= 0 && seat < SEATS) cashCame[seat] = 1;
  return 1;
}

void CBlackJackClientTable::ShowBooked(XLONG seat) {
  CBlackJackHand& h = hands[seat];
  CPlayerConnection* c = Seat(seat);
  if (h.booked || !h.settled || !c) return;
  h.booked = 1;
  // The server sends the cash at the next round: until then the table books the result into
  // what it knows, unless a reconnect's replay or a cash come since the play began holds it.
  if (!c->userId || IsReconnecting()) return;
  const XDOUBLE net = h.BookedNet();
  for (XLONG s = 0; s < SEATS; s++)
    if (Seat(s)->userId == c->userId && !cashCame[s]) money[s] += net;
}

XDOUBLE CBlackJackClientTable::FreeMoney(XLONG seat) { return GetMoney(seat) - UserStake(seat); }

XDOUBLE CBlackJackClientTable::GetMyBetTotal() {
  for (XLONG s = 0; s < SEATS; s++)
    if (IsMine(s)) return UserStake(s);
  return 0.0;
}

XDOUBLE CBlackJackClientTable::RemoveChip(XDOUBLE bet) {
  const XLONG whole = static_cast<XLONG>(bet);
  for (XLONG chip : {500, 100, 25, 5})
    if (whole >= chip && whole % chip == 0) return bet - chip;
  return bet >= 1.0 ? bet - 1.0 : bet;
}

XLONG CBlackJackClientTable::SendBet(XLONG seat, XLONG final) {
  CCommNode* node = GetTableNode();
  CPlayerConnection* c = Seat(seat);
  if (!c || !node->SendInit()) return 0;
  CKCBL* doc = &node->SendDocument();
  if (!SendEnterPrivatePlayerData(doc, "TwentyonePlayerBet", c->userId, seat)) return 0;
  if (!doc->NewItem("Bet", KDOUBLE, hands[seat].bet, KEND)) return 0;
  if (!doc->NewItem("finalFlag", KLONG, final, KEND)) return 0;
  if (!SendExitPlayerData(doc)) return 0;
  return node->SendKCBLPacket();
}

void CBlackJackClientTable::UpdateBetButton() {
  bool any = false;
  XLONG shortSeat = -1;
  for (XLONG s = 0; s < SEATS; s++) {
    if (betsClosed || finalDue || !IsMine(s)) continue;
    if (hands[s].bet >= minTable) any = true;
    else if (hands[s].bet > 0) shortSeat = s;
  }
  betButton = any ? 1 : 0;
  // Final bet stays dark while every stake is below the minimum: the player is told why as his
  // stake comes to that, not first at the close, and once until a stake reaches it.
  const bool allShort = !any && shortSeat >= 0;
  if (allShort && !stakesShort && !IsReconnecting()) {
    char message[CBlackJackBetChecker::TEXT_SIZE];
    checker.Check(hands[shortSeat].bet, GetMoney(shortSeat), minTable, maxTable, 1, message,
                  sizeof message);
    char line[CBlackJackBetChecker::TEXT_SIZE + 16];
    snprintf(line, sizeof line, "<Dealer> %s", message);
    AddChatLine(line);
  }
  stakesShort = allShort ? 1 : 0;
  if (CTablePanel* p = GetPanel())
    ::EnableControl(p->GetDialog(CTablePanel::DLG_BETS), CTablePanel::ID_FINAL_BET, betButton);
  UpdateRebetButton();
}

void CBlackJackClientTable::UpdateRebetButton() {
  // Rebet offers nothing until a seat of the player's has a bet that played to repeat, nothing
  // outside the open bets, where it is refused, and nothing while he has a stake placed: a
  // stake placed and taken back again leaves it to offer.
  const bool open = clientState == STATE_BETTING && !betsClosed && !StakePlaced();
  bool again = false;
  for (XLONG s = 0; s < SEATS; s++)
    if (open && IsMine(s) && hands[s].previousBet > 0) again = true;
  ::EnableControl(dialog, ID_REBET, again ? 1 : 0);
}

bool CBlackJackClientTable::StakePlaced() {
  for (XLONG s = 0; s < SEATS; s++)
    if (IsMine(s) && (hands[s].bet > 0 || pendingStake[s])) return true;
  return false;
}

void CBlackJackClientTable::ShowStake() {
  stakeShown = GetMyBetTotal();
  if (CTablePanel* p = GetPanel(); p && p->IsReady()) p->ShowCash(stakeShown);
}

XDOUBLE CBlackJackClientTable::ChipMoneyLeft() {
  // Without a seat the table knows none of his money: the limits alone apply, and the server
  // checks the stake against his cash when it comes.
  return IsSeated() ? GetMyMoneyLeft() : maxTable;
}

void CBlackJackClientTable::OfferSeatChips() {
  CTablePanel* p = GetPanel();
  if (!p || !p->IsReady() || IsSeated()) return;
  p->SetChipColour(0);
  p->UpdateChips();
  LightChipForMinimum();
}

void CBlackJackClientTable::LightChipForMinimum() {
  // A lone chip below the minimum would take the seat with a stake voided at the close.
  CTablePanel* p = GetPanel();
  if (!minimumChipDue || !limitsKnown || !p || !p->GetSelectedChip()) return;
  minimumChipDue = 0;
  LightChipMeeting(minTable);
}

XLONG CBlackJackClientTable::BetsOpened() {
  UpdateRebetButton();
  if (IsReconnecting()) return 1;
  // The stake field leaves the last round's total (its splits and doubles) for what stands now,
  // and the chips wake with the chosen one lit before the first click.
  ShowStake();
  return UpdateCashDisplay();
}

XLONG CBlackJackClientTable::UpdateCashDisplay() {
  if (pendingHidden && !IsReconnecting()) return 1;
  for (XLONG s = 0; s < SEATS; s++) {
    CPlayerConnection* c = Seat(s);
    if (!c) continue;
    snprintf(cashTexts[s], sizeof cashTexts[s], "$%6.2f", c->IsTaken() ? FreeMoney(s) : 0.0);
    CopyControlText(dialog, ID_CASH + s, c->IsTaken() ? cashTexts[s] : "");
  }
  // The chips the money left covers, once a seat's cash has come: before it the panel would
  // drop the chosen chip and then take the largest.
  const XLONG first = GetMySlot();
  if (first >= 0 && GetMoney(first) > 0 && GetPanel() && GetPanel()->IsReady() &&
      clientState == STATE_BETTING && !betsClosed)
    GetPanel()->UpdateChips();
  return 1;
}

XLONG CBlackJackClientTable::PlaceBet(XDOUBLE amount, XLONG seat, XLONG send, XLONG doubling) {
  if (seat < 0 || seat >= SEATS) return 0;
  CBlackJackHand& h = hands[seat];
  XDOUBLE& handBet = h.split && h.currentHand == 2 ? h.betHand2 : h.bet;
  const XDOUBLE sum = handBet + amount;
  char message[CBlackJackBetChecker::TEXT_SIZE];
  // A double or a split is already the server's: it is placed as it stands.
  if (!doubling && !checker.Check(sum, FreeMoney(seat) + handBet, minTable, maxTable, 0, message,
                                  sizeof message)) {
    char line[CBlackJackBetChecker::TEXT_SIZE + 16];
    snprintf(line, sizeof line, "<Dealer> %s", message);
    AddChatLine(line);
    return 0;
  }
  handBet = sum;
  h.stakeOnTable = h.Staked();
  PlaySample(10);
  if (send) UpdateBetButton();
  UpdateCashDisplay();
  ShowStake();
  if (send && !SendBet(seat, 0)) return 0;
  betChanged = 1;
  RebuildChips();
  return 1;
}

void CBlackJackClientTable::PointAt(XLONG seat) {
  if (!glb || !glb->mouse) return;
  if (!IsMine(seat) && (MySeatCount() >= scene.maxHands || Seat(seat)->IsTaken())) return;
  // The windowed screen shows the finger as the system's hand.
  glb->mouse->SetFingerResourceId(XCURSOR_FINGER);
  glb->mouse->SetCursor(XCURSOR_FINGER, 0);
}

const CWindowBase* CBlackJackClientTable::TableWindow() const { return dialog; }

XLONG CBlackJackClientTable::MouseBet(XLONG x, XLONG y, XLONG buttons) {
  if (!areaMap || x < 0 || y < 0 || x / 2 >= areaMap->width || y / 2 >= areaMap->height) {
    if (!buttons) mouseLatch = 0;
    return 1;
  }
  XLONG value = areaMap->pixels[(y / 2) * areaMap->pitch + (x / 2) * areaMap->bytesPerPixel];
  // Values above the five seats name no seat.
  if (value < 1 || value > SEATS) value = 0;
  if (value) PointAt(value - 1);
  if (!buttons) {
    mouseLatch = 0;
    return 1;
  }
  if (mouseLatch) return 1;
  mouseLatch = 1;
  if (!value) return 1;
  const XLONG seat = value - 1;
  char message[CBlackJackBetChecker::TEXT_SIZE];
  char line[CBlackJackBetChecker::TEXT_SIZE + 16];
  // A stake chosen with the seat waits for its answer or for the bets: a chip clicked on
  // meanwhile joins it, as the seat is not yet his to bet on.
  const bool waiting = pendingStake[seat] != 0;
  if (IsMine(seat) && !waiting) {
    CBlackJackHand& h = hands[seat];
    const XDOUBLE bet = buttons & 1 ? h.bet + GetChipValue() : RemoveChip(h.bet);
    if (!checker.Check(bet, FreeMoney(seat) + h.bet, minTable, maxTable, 0, message,
                       sizeof message)) {
      snprintf(line, sizeof line, "<Dealer> %s", message);
      return AddChatLine(line);
    }
    h.bet = bet;
    h.stakeOnTable = h.bet + h.betHand2;
    betChanged = 1;
    PlaySample(10);
    UpdateBetButton();
  } else if (waiting || !Seat(seat)->IsTaken()) {
    if (!waiting && MySeatCount() >= scene.maxHands) {
      // The circle stays dark: the player is told why it takes no chip.
      snprintf(line, sizeof line, "<Dealer> %s %ld %s", ResString(10214),
               static_cast<long>(scene.maxHands), ResString(10215));
      return AddChatLine(line);
    }
    // After Final bet a circle clicked still takes its seat: the close waits for it as well.
    if (GetChipValue() <= 0 || !(buttons & 1)) return 1;
    XLONG first = -1;
    for (XLONG s = 0; s < SEATS && first < 0; s++)
      if (IsMine(s)) first = s;
    // Without a seat the table knows no money of the player's yet: the limits alone apply, and
    // the server checks the stake against his cash when it comes.
    const XDOUBLE money = first >= 0 ? FreeMoney(first) : maxTable;
    const XLONG stake = pendingStake[seat] + GetChipValue();
    if (!checker.Check(stake, money, minTable, maxTable, 0, message, sizeof message)) {
      snprintf(line, sizeof line, "<Dealer> %s", message);
      return AddChatLine(line);
    }
    pendingStake[seat] = stake;
    AskForWaitingSeat();
    PlaySample(10);
    return 1;
  } else {
    return 1;
  }
  UpdateCashDisplay();
  ShowStake();
  if (!SendBet(seat, 0)) return 0;
  return RebuildChips();
}

XLONG CBlackJackClientTable::HandleBet() {
  if (betsClosed) return 1;
  // A stake chosen with the seat waits for the bets to open.
  for (XLONG s = 0; s < SEATS; s++)
    if (pendingStake[s] && IsMine(s) && clientState == STATE_BETTING) {
      const XDOUBLE stake = pendingStake[s];
      pendingStake[s] = 0;
      PlaceBet(stake, s, 1);  // a refusal is the dealer's line in the chat
    }
  return MouseBetSteps();
}

XLONG CBlackJackClientTable::SetOldBet() {
  // Outside the open bets a stake sent would reach no betting at the server.
  if (StakePlaced() || !IsSeated() || betsClosed || clientState != STATE_BETTING) return 1;
  for (XLONG s = 0; s < SEATS; s++) {
    if (!IsMine(s)) continue;
    CBlackJackHand& h = hands[s];
    if (FreeMoney(s) + h.stakeOnTable >= h.previousBet) {
      h.bet = h.previousBet;
      h.stakeOnTable = h.bet;
    }
    if (!SendBet(s, 0)) return xErrorTxt("CBlackJackClientTable::SetOldBet: Send Bet Data failed");
  }
  betChanged = 1;
  RebuildChips();
  UpdateBetButton();
  // The stake leaves the shown balance at once, as a chip placed by hand does.
  UpdateCashDisplay();
  ShowStake();
  return 1;
}

void CBlackJackClientTable::AskForWaitingSeat() {
  // One wish at a time reaches the seat requests: a circle clicked before the last wish went
  // out is asked for when that seat's answer comes.
  if (wantedSeat || wantsReserve) return;
  for (XLONG s = 0; s < SEATS; s++)
    if (pendingStake[s] && !IsMine(s) && !seatAsked[s]) {
      seatAsked[s] = SetWantToAllocSlot(s + 1);
      return;
    }
}

bool CBlackJackClientTable::SeatBeingTaken() {
  for (XLONG s = 0; s < SEATS; s++)
    if (pendingStake[s] && !IsMine(s)) return true;
  return false;
}

XLONG CBlackJackClientTable::BetTimeOut() {
  // Final bet pressed while a circle's seat is still being taken: the bets close once it is his
  // with its stake, so that the stake plays with the others (the time running out closes them).
  if (!betsClosed && SeatBeingTaken() && GetTimeLeft() > 0) {
    finalDue = 1;
    UpdateBetButton();
    return 1;
  }
  finalDue = 0;
  bool anyRefused = false, anyStake = false, minimumSaid = false;
  for (XLONG s = 0; s < SEATS; s++) {
    refused[s] = 0;
    if (!IsMine(s)) continue;
    CBlackJackHand& h = hands[s];
    char message[CBlackJackBetChecker::TEXT_SIZE];
    if (!checker.Check(h.bet, GetMoney(s), minTable, maxTable, 1, message, sizeof message)) {
      // A seat without a stake sits the round out: it is no stake refused, and nothing is said.
      // A stake taken away is always explained, the minimum once for all the seats at one
      // close.
      const bool minimum = h.bet < minTable;
      if (h.bet > 0 && (!minimum || !minimumSaid)) {
        char line[CBlackJackBetChecker::TEXT_SIZE + 16];
        snprintf(line, sizeof line, "<Dealer> %s", message);
        AddChatLine(line);
        minimumSaid = minimumSaid || minimum;
      }
      refused[s] = 1;
      anyRefused = true;
      h.settledBet = 0;
    } else {
      h.settledBet = h.bet;
      anyStake = anyStake || h.bet > 0;
    }
    if (!SendBet(s, 1)) return xErrorTxt("CBlackJackClientTable::BetTimeOut: SendBet failed");
    // Rebet repeats the last bet that played, not a round sat out or a stake refused.
    if (!refused[s]) h.previousBet = h.bet;
    h.stakeOnTable = refused[s] ? 0 : h.bet;
    satOut[s] = !refused[s]                           ? 0
                : h.bet > 0 && h.bet < minTable ? SAT_OUT_SHORT
                                                : SAT_OUT_BARE;
  }
  SetBetSent(1);
  betsClosed = 1;
  UpdateBetButton();  // closed bets leave no stake to close
  if (CTablePanel* p = GetPanel(); p && p->IsReady() && IsSeated()) p->DisableChips();
  for (XLONG s = 0; s < SEATS; s++) spots.Off(s);
  betChanged = 1;
  RebuildChips();
  // A stake plays: the betting window and the seat strip slide away until the next bets. Without
  // one they wait for the round to start, as the next bets may follow at once.
  if (anyStake) {
    ShowPanelPage(CTablePanel::PAGE_USERS);
    SlideSeatStrip(0);
  }
  if (anyRefused) BeginAnimation(16);
  return 1;
}

XLONG CBlackJackClientTable::RecvTableInfo() {
  const XLONG a = TakeGamePacket(true);
  if (a <= 0)
    return a < 0 ? xErrorTxt("CBlackJackClientTable::RecvTableInfo: Can't enter data chunk") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  // Anything else that reaches the betting table is not the bets' business.
  if (!doc.FindSubChunk("PlayerData", "TwentyonePlayerTableInfo")) {
    node->RecvKCBLFree();
    return 1;
  }
  doc.MainChunk();
  doc.FirstItem();
  XLONG ok = 2;
  for (;;) {
    XLONG seat = -1;
    XULONG user = 0;
    if (!RecvEnterPlayerData(node, seat, user, "TwentyonePlayerTableInfo")) {
      ok = xErrorTxt("CBlackJackClientTable::RecvTableInfo: Can't enter data chunk");
      break;
    }
    if (seat < 0) break;
    XDOUBLE bet = 0, bet2 = 0;
    const bool read = doc.GetItem("Bet", KDOUBLE, &bet, KEND) &&
                      (doc.FirstItem(), doc.GetItem("BetHand2", KDOUBLE, &bet2, KEND));
    RecvExitPlayerData(node);
    if (!read) {
      ok = xErrorTxt("CBlackJackClientTable::RecvTableInfo: Wrong data! (1)");
      break;
    }
    if (!std::isfinite(bet) || bet < 0 || !std::isfinite(bet2) || bet2 < 0) {
      ok = xErrorTxt("CBlackJackClientTable::RecvTableInfo: Wrong data! (2)");
      break;
    }
    if (user == userId || (IsReconnecting() && reconnectMode)) {
      CBlackJackHand& h = hands[seat];
      if (h.bet != bet || h.betHand2 != bet2) {
        h.bet = bet;
        h.betHand2 = bet2;
        h.stakeOnTable = h.Staked();
        betChanged = 1;
        RebuildChips();
        UpdateCashDisplay();
      }
    }
    if (!doc.NextItem(0)) break;
  }
  node->RecvKCBLFree();
  return ok;
}

XLONG CBlackJackClientTable::HandleAllocate(XLONG seat, XULONG user, XLONG answer) {
  if (user != userId || seat < 0 || seat >= SEATS) return 1;
  if (answer == -1) {
    pendingStake[seat] = seatAsked[seat] = 0;
    AskForWaitingSeat();
    return CloseDueBets();
  }
  if (answer != 1) return 1;
  satOut[seat] = seatAsked[seat] = 0;
  // The dealer greets the player at his first seat: the first step's line is done with.
  const char* sit = ResString(10208);
  const char* luck = ResString(10209);
  if (MySeatCount() == 1 && !reconnectMode && !IsReconnecting() && sit && luck) {
    char line[200];
    snprintf(line, sizeof line, "<Dealer> %s %lu. %s", sit,
             static_cast<unsigned long>(GetTableId() % 1000), luck);
    AddChatLine(line);
  }
  if (MySeatCount() == 1 && seat != cameraSeat && !SetCameraPosition(seat)) return 0;
  // A seat taken while the bets are open plays this round.
  if (clientState == STATE_BETTING && !betsClosed) Seat(seat)->playing = 1;
  // The new seat's cash is the player's, as his other seats know it.
  for (XLONG s = 0; s < SEATS; s++)
    if (s != seat && IsMine(s)) money[seat] = money[s];
  if (!roundRunning) {
    if (CTablePanel* p = GetPanel(); p && p->IsReady()) p->SetChipColour(0);
    ShowPanelPage(CTablePanel::PAGE_BETS);
    UpdateBetButton();
  }
  // Holding all the seats he may, the player has no seat left to choose.
  if (MySeatCount() >= scene.maxHands) SlideSeatStrip(0);
  if (pendingStake[seat] && clientState == STATE_BETTING && !betsClosed) {
    const XDOUBLE stake = pendingStake[seat];
    pendingStake[seat] = 0;
    hands[seat].bet = 0;
    PlaceBet(stake, seat, 1);  // a refusal is the dealer's line in the chat
  }
  // Outside the bets the stake waits for them (HandleBet places it).
  AskForWaitingSeat();
  return CloseDueBets();
}

XLONG CBlackJackClientTable::CloseDueBets() {
  if (!finalDue || betsClosed || SeatBeingTaken()) return 1;
  return BetTimeOut();
}

XLONG CBlackJackClientTable::HandleDeallocate(XLONG seat, XULONG user) {
  if (seat < 0 || seat >= SEATS) return 1;
  if (user == userId && !IsSeated() && infoWindow) infoWindow->SetPos(0, 600);
  // The server gives up a seat the player holds, once its bets closed without a stake on it,
  // unasked: he is told which and why, once. A stake voided below the minimum was a stake.
  const char* seatWord = ResString(10212);
  const char* givenUp = ResString(satOut[seat] == SAT_OUT_SHORT ? 10216 : 10213);
  if (user == userId && satOut[seat] && betsClosed && !IsLeaving() && !IsReconnecting() &&
      *seatWord && *givenUp) {
    char line[200];
    snprintf(line, sizeof line, "<Dealer> %s %ld %s", seatWord, static_cast<long>(seat + 1),
             givenUp);
    AddChatLine(line);
  }
  satOut[seat] = 0;
  // A stake chosen with the seat and still waiting for bets goes with it: left behind, it marks
  // the circle as being taken, so that a click on it asks for no seat and Final bet waits.
  if (user == userId) pendingStake[seat] = seatAsked[seat] = 0;
  hands[seat].Reset();
  ClearChips(seat);
  // The seat is free at once: its tag empties and its button is offered as any free seat's.
  UpdatePlayers();
  OfferSeatChips();
  UpdateRebetButton();
  return 1;
}
