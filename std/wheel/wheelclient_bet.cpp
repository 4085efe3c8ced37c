// The roulette client table's betting: chips placed and taken by mouse, the final bet, the old
// bet, the other seats' bets from the table node, and the seats' money.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "corvex/gui/dialog.h"
#include "std/main/dialogtext.h"
#include "std/table/tablepanel.h"
#include "std/wheel/wheelclient.h"
#include "std/wheel/wheellayout.h"

// Every chunk from the table node is taken; a chunk from any other node is left to the base
// class's rule.
bool CRouletteClientTable::ChunkAllowed(CCommNode* node, XULONG user, XLONG seat) {
  return node == GetTableNode() || CClientTableBase::ChunkAllowed(node, user, seat);
}

// The bet is rounded down to whole dollars, and the first denomination that divides it is
// returned. For example, 50 gives 25, 37.5 gives 1 (37 fits none of the others), 1000 gives 500,
// and 0.5 or NaN gives 0.
XDOUBLE CRouletteClientTable::ChipToTake(XDOUBLE amount) {
  if (!(amount >= 1)) return 0;
  const XDOUBLE whole = std::floor(amount);
  for (XDOUBLE chip : {500.0, 100.0, 25.0, 5.0})
    if (whole >= chip && std::fmod(whole, chip) == 0) return chip;
  return 1;
}

// The result is 0 when the player holds no seat.
XDOUBLE CRouletteClientTable::GetMyBetTotal() {
  const XLONG seat = GetMySlot();
  return seat >= 0 && seat < SEATS ? seats[seat].betTotal : 0.0;
}

XLONG CRouletteClientTable::HandleBet() { return MouseBetSteps(); }

const CWindowBase* CRouletteClientTable::TableWindow() const { return dialog; }

// The spot map is at half the screen's scale. A click at (301, 120) reads the map's byte at row
// 60, column 150. Once the bet is sent, or outside the map, the mouse is ignored and 1 is
// returned; without a seat the result is 0.
XLONG CRouletteClientTable::MouseBet(XLONG x, XLONG y, XLONG buttons) {
  if (betSent) return 1;
  const XLONG seat = GetMySlot();
  if (seat < 0 || seat >= SEATS) return 0;
  if (!spotMap || x < 0 || y < 0 || x >= 2 * spotMap->width || y >= 2 * spotMap->height)
    return 1;
  XLONG spot = spotMap->pixels[(y / 2) * spotMap->pitch + (x / 2) * spotMap->bytesPerPixel];
  // Only the layout's own spots take chips: no other value indexes the bets.
  if (!WheelSpotPlaceable(spot)) spot = 0;
  // The finger cursor shows over any placeable spot, even without a button pressed.
  if (spot && glb && glb->mouse) glb->mouse->SetCursor(XCURSOR_FINGER, 0);
  // Releasing every button frees the latch, so one press makes one change and holding a button
  // down does not repeat it.
  if (!(buttons & 3)) {
    clickLatch = 0;
    return 1;
  }
  if (clickLatch) return 1;
  clickLatch = 1;
  if (!spot) return 1;
  const XDOUBLE old = seats[seat].bets[spot];
  XDOUBLE amount;
  // A left press adds the selected chip. A right press takes ChipToTake's chip off the spot: with
  // 30 on a spot it takes 5, leaving 25. With both buttons down, the left press wins.
  if (buttons & 1) {
    if (GetChipValue() <= 0) return 1;
    amount = old + GetChipValue();
  } else {
    const XDOUBLE chip = ChipToTake(old);
    if (chip <= 0) return 1;
    amount = old - chip;
  }
  return BetChange(seat, spot, amount);
}

// The new amount is stored first so the checker can judge the seat's whole layout against its
// money and the limits. If the checker refuses, the old amount is put back and its reason goes to
// chat. If it accepts, the total, the buttons and the cash are updated, the spot is sent to the
// table node, and only that spot is redrawn.
XLONG CRouletteClientTable::BetChange(XLONG seat, XLONG spot, XDOUBLE amount) {
  SWheelSeat& s = seats[seat];
  const XDOUBLE old = s.bets[spot];
  s.bets[spot] = amount;
  XDOUBLE total = 0;
  const char* text = nullptr;
  if (!checker.CheckBets(s.bets, GetMoney(seat), limits, &total, 0, &text)) {
    PlaySample(SAMPLE_REFUSED);
    s.bets[spot] = old;
    char line[300];
    snprintf(line, sizeof line, "<Dealer> %s", text ? text : "");
    return AddChatLine(line);
  }
  s.betTotal = total;
  PlaySample(SAMPLE_CHIP);
  // A chip placed by hand uses up this round's Rebet: UpdateBetButton greys it, and SetOldBet
  // returns at once.
  oldBetUsed = 1;
  UpdateBetButton();
  UpdateCashDisplay();
  ShowBetTotal();
  if (!SendSpot(spot)) return 0;
  redrawNeeded = 1;
  RedrawSpots(spot, 0);
  if (panel) panel->UpdateChips();
  return 1;
}

// Sends one spot's new amount, from this seat's record, as a WheelPlayerBet chunk with index and
// bet items. It fails without a seat or a table node, or when any step of the send fails.
XLONG CRouletteClientTable::SendSpot(XLONG spot) {
  const XLONG seat = GetMySlot();
  CCommNode* node = GetTableNode();
  if (seat < 0 || !node || !node->SendInit())
    return xErrorTxt("CRouletteClientTable::SendSpot: SendInit failed");
  CKCBL* doc = &node->SendDocument();
  if (!SendEnterPrivatePlayerData(doc, "WheelPlayerBet", userId, seat) ||
      !doc->NewItem("index", KLONG, spot, KEND) ||
      !doc->NewItem("bet", KDOUBLE, seats[seat].bets[spot], KEND) || !SendExitPlayerData(doc) ||
      !node->SendKCBLPacket())
    return xErrorTxt("CRouletteClientTable::SendSpot: Send Bet Data failed");
  return 1;
}

// Sends the whole layout as encoded text, with its length and finalFlag. BetTimeOut sends it with
// 1, and SetOldBet sends a restored bet with 0.
XLONG CRouletteClientTable::SendTable(XLONG final) {
  const XLONG seat = GetMySlot();
  CCommNode* node = GetTableNode();
  if (seat < 0 || !node || !node->SendInit())
    return xErrorTxt("CRouletteClientTable::SendTable: SendInit failed");
  char text[WHEEL_TABLE_TEXT_SIZE];
  const XLONG length = EncodeBetTable(seats[seat].bets, text);
  dprintf("%s\n", text);
  CKCBL* doc = &node->SendDocument();
  if (!SendEnterPrivatePlayerData(doc, "WheelPlayerBet", userId, seat) ||
      !doc->NewItem("bet", KSTRING, text, KEND) || !doc->NewItem("TableLen", KLONG, length, KEND) ||
      !doc->NewItem("finalFlag", KLONG, final, KEND) || !SendExitPlayerData(doc) ||
      !node->SendKCBLPacket())
    return xErrorTxt("CRouletteClientTable::SendTable: Send Bet Data failed");
  return 1;
}

// Runs at most once per taken seat, and only once the panel has a chip selected; then it lights
// the chip that meets limits.minTable.
void CRouletteClientTable::LightChipForMinimum() {
  // The panel lights the smallest chip the money covers once it is known.
  if (!minimumChipDue || !panel || !panel->GetSelectedChip()) return;
  minimumChipDue = 0;
  LightChipMeeting(limits.minTable);
}

// The final-bet button uses the checker with the flag 1 that BetTimeOut uses, where BetChange
// passes 0. Rebet does not look at the money, so a press with too little can still tell the player
// why.
void CRouletteClientTable::UpdateBetButton() {
  const XLONG seat = GetMySlot();
  XDOUBLE total = 0;
  const char* text = nullptr;
  betButton = seat >= 0 && seat < SEATS && !betSent &&
              checker.CheckBets(seats[seat].bets, GetMoney(seat), limits, &total, 1, &text);
  if (panel) ::EnableControl(panel->GetDialog(CTablePanel::DLG_BETS), CTablePanel::ID_FINAL_BET,
                           betButton);
  // Rebet is greyed whenever a press could place nothing; too little money still hears why.
  const bool rebet = seat >= 0 && seat < SEATS && !betSent && !spinReceived && !oldBetUsed &&
                     seats[seat].previousBetTotal != 0;
  ::EnableControl(dialog, ID_OLD_BET, rebet);
}

// When time runs out without a sent bet, an invalid layout is explained, then cut down by
// ClearInvalidBets and redrawn. The table is then sent as final, even if nothing is left on it.
XLONG CRouletteClientTable::BetTimeOut() {
  const XLONG seat = GetMySlot();
  if (seat < 0 || seat >= SEATS || betSent) return 1;
  SWheelSeat& s = seats[seat];
  XDOUBLE total = 0;
  const char* text = nullptr;
  if (!checker.CheckBets(s.bets, GetMoney(seat), limits, &total, 1, &text)) {
    // Bets taken away are always explained; a round sat out names the minimum only while this
    // seat has not heard it yet, whether at a round sat out or at bets below it.
    const bool sitsOut = s.betTotal == 0;
    // Two cases, traced: a seat sitting out with minimumTold 0 hears the reason and sets
    // minimumTold, so sitting out again stays silent. Bets below the minimum are always explained,
    // and they set minimumTold when the reason begins with the minimum text.
    const char* minimum = CBetChecker::defaultTexts[CBetChecker::TEXT_MINTABLE];
    if (!sitsOut || !minimumTold) {
      char line[300];
      snprintf(line, sizeof line, "<Dealer> %s", text ? text : "");
      AddChatLine(line);
    }
    if (sitsOut || (text && !strncmp(text, minimum, strlen(minimum)))) minimumTold = 1;
    checker.ClearInvalidBets(s.bets, limits, &total, &text);
    ClearLayout();
    redrawNeeded = 1;
    RedrawSpots(-1, 0);
    s.betTotal = 0;
    // The total is summed again from the spots that are left, rather than taken from the checker's
    // total.
    for (XLONG k = WHEEL_FIRST_SPOT; k < WHEEL_NUM_SPOTS; k++) s.betTotal += s.bets[k];
    UpdateCashDisplay();
    ShowBetTotal();
    PlaySample(SAMPLE_CORRECTED);
  }
  if (!SendTable(1)) return 0;
  betSent = 1;
  UpdateBetButton();
  // A round sat out keeps the last round played for Rebet.
  if (s.betTotal != 0) s.Save();
  return 1;
}

// Each guard returns 1 without doing anything. oldBetUsed is set before the money check, so a
// round allows one attempt. When the money falls short, the bets are not restored; a previous
// total of 120 is told as "$120.00".
XLONG CRouletteClientTable::SetOldBet() {
  const XLONG seat = GetMySlot();
  if (seat < 0 || seat >= SEATS || oldBetUsed || betSent || spinReceived) return 1;
  SWheelSeat& s = seats[seat];
  char line[300];
  if (s.previousBetTotal == 0)
    return AddChatLine("<Dealer> There is no earlier bet to place again.");
  oldBetUsed = 1;
  if (!(s.previousBetTotal <= GetMoney(seat))) {
    UpdateBetButton();
    char amount[32];
    FormatAmount(amount, sizeof amount, "", s.previousBetTotal, "");
    snprintf(line, sizeof line, "<Dealer> Your last bet of %s is more than you have.", amount);
    return AddChatLine(line);
  }
  // The restored layout is sent as a bet that is not final yet, then redrawn, and the buttons,
  // cash and total are updated.
  s.Restore();
  if (!SendTable(0)) return xErrorTxt("CRouletteClientTable::SetOldBet: Send Bet Data failed");
  ClearLayout();
  redrawNeeded = 1;
  RedrawSpots(-1, 0);
  UpdateBetButton();
  UpdateCashDisplay();
  ShowBetTotal();
  PlayButtonSound();
  return 1;
}

// RecvTableInfo returns 1 both when there is no packet and after a good read, so this returns 0
// only when receiving or reading fails.
XLONG CRouletteClientTable::CheckIncomingBetData() {
  // A watcher's clicks, the one that took the seat among them, are no bets once he plays.
  if (!IsPlaying()) SkipPointerSteps();
  return RecvTableInfo() > 0 ? 1 : 0;
}

// Each player chunk in the packet is read in turn, and a negative seat ends the loop. This
// player's own chunks are skipped, since its bets are already local, except while reconnecting in
// reconnect mode. The received document is freed on every path once a packet was taken.
XLONG CRouletteClientTable::RecvTableInfo() {
  const XLONG a = TakeGamePacket();
  if (a <= 0) return a < 0 ? xErrorTxt("CRouletteClientTable::RecvTableInfo: Recv failed") : 1;
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  XLONG ok = 1;
  for (;;) {
    XLONG seat = -1;
    XULONG user = 0;
    if (!RecvEnterPlayerData(node, seat, user, "WheelPlayerTableInfo")) {
      ok = 0;
      break;
    }
    if (seat < 0) break;
    const bool take = !IsMine(seat) || (reconnectMode && IsReconnecting());
    const XLONG read = take ? ReadTableInfo(seat, user) : 1;
    // The chunk is exited before its read result is checked, so a failed read never leaves the
    // document inside a player chunk.
    RecvExitPlayerData(node);
    if (!read) {
      ok = 0;
      break;
    }
    if (!doc.NextItem(0)) break;
  }
  node->RecvKCBLFree();
  return ok;
}

// A chunk without a Table item carries one spot's index and amount; a chunk with one carries a
// whole encoded layout. A single spot adjusts betTotal by the difference: a spot going from 5 to
// 25 adds 20.
XLONG CRouletteClientTable::ReadTableInfo(XLONG seat, XULONG) {
  CKCBL& doc = GetTableNode()->RecvDocument();
  SWheelSeat& s = seats[seat];
  doc.FirstItem();
  if (!doc.FindItem("Table")) {
    XLONG spot = 0;
    XDOUBLE amount = 0;
    doc.FirstItem();
    if (!doc.GetItem("index", KLONG, &spot, KDOUBLE, &amount, KEND))
      return xErrorTxt("CRouletteClientTable::RecvTableInfo: Couldn't get index");
    // A spot or amount no bet can have is a chunk that cannot be read.
    if (spot < WHEEL_FIRST_SPOT || spot >= WHEEL_NUM_SPOTS || !CBetChecker::IsValidAmount(amount))
      return xErrorTxt("CRouletteClientTable::RecvTableInfo: Wrong spot data");
    // An unchanged amount plays no sound and draws nothing.
    if (s.bets[spot] != amount) {
      s.betTotal += amount - s.bets[spot];
      s.bets[spot] = amount;
      PlaySample(SAMPLE_CHIP);
      redrawNeeded = 1;
      RedrawSpots(spot, 0);
      UpdateCashDisplay();
    }
    return 1;
  }
  char text[WHEEL_TABLE_TEXT_SIZE] = {};
  XLONG length = 0;
  doc.FirstItem();
  if (!doc.GetItem("Table", KSTRING, WHEEL_TABLE_MAXLEN, text, KEND))
    return xErrorTxt("CRouletteClientTable::RecvTableInfo: Couldn't get table");
  doc.FirstItem();
  if (!doc.GetItem("TableLen", KLONG, &length, KEND))
    return xErrorTxt("CRouletteClientTable::RecvTableInfo: Couldn't get table length");
  XDOUBLE table[WHEEL_NUM_SPOTS] = {};
  // A layout is taken only when it decodes to every spot, and a partial decode is a failure.
  if (DecodeBetTable(table, text, length) != WHEEL_NUM_SPOTS)
    return xErrorTxt("CRouletteClientTable::RecvTableInfo: Couldn't get all bet positions");
  XLONG changed = 0;
  XDOUBLE total = 0;
  for (XLONG k = WHEEL_FIRST_SPOT; k < WHEEL_NUM_SPOTS; k++) {
    total += table[k];
    if (table[k] != s.bets[k]) changed = 1;
  }
  memcpy(s.bets, table, sizeof table);
  s.betTotal = total;
  // The bets and the total are always replaced, but the layout is cleared and redrawn, and the
  // chip sound played, only when some spot differs.
  if (changed) {
    ClearLayout();
    redrawNeeded = 1;
    RedrawSpots(-1, 0);
    PlaySample(SAMPLE_CHIP);
    UpdateCashDisplay();
  }
  return 1;
}

// A seat's cash is its money less the bets on the layout: money 200 with bets of 35 shows
// "$165.00". Once the spin is received, a seat with bets keeps the text it had, and an empty seat
// shows nothing. The panel's chips are updated only before the spin, and only while seated.
XLONG CRouletteClientTable::UpdateCashDisplay() {
  if (!dialog) return 1;
  for (XLONG s = 0; s < SEATS; s++) {
    if (spinReceived && seats[s].betTotal != 0) continue;
    if (Seat(s) && Seat(s)->IsTaken())
      FormatAmount(cashTexts[s], sizeof cashTexts[s], "", GetMoney(s) - seats[s].betTotal, "");
    else
      cashTexts[s][0] = 0;
    CopyControlText(dialog, ID_CASH + s, cashTexts[s]);
  }
  if (!spinReceived && GetMySlot() >= 0 && panel) {
    panel->UpdateChips();
    LightChipForMinimum();
  }
  return 1;
}

// The meter counts down: a total of 20000 with 5000 elapsed shows 15000.
XLONG CRouletteClientTable::SetTimeOutMeter(XLONG total, XLONG elapsed) {
  CControlBase* meter = dialog ? dialog->GetCtrl(ID_METER) : nullptr;
  if (!meter) return 1;
  // The meter shows the time left, as every later frame's ShowTimeLeft does.
  static_cast<CProgress*>(meter)->SetRange(0, total);
  static_cast<CProgress*>(meter)->SetValue(total - elapsed);
  return 1;
}

// The ball starts once, when the time left falls below the script's SPINSTARTTIME, and the
// three-second warning plays once. Both are latched by flags that ClientInit clears.
XLONG CRouletteClientTable::ShowTimeLeft(XLONG ms) {
  if (CControlBase* meter = dialog ? dialog->GetCtrl(ID_METER) : nullptr)
    static_cast<CProgress*>(meter)->SetValue(ms);
  if (ms < spinStartTime && !ballStarted) {
    ballStarted = 1;
    ball.StartBall();
  }
  if (ms < 3000 && !timeWarned) {
    timeWarned = 1;
    PlaySample(SAMPLE_THREE_SECONDS);
  }
  return 1;
}

// A seated player with bets on the layout cannot leave unless storeAndRelease is set; the dealer
// says why instead, and the seat is not released.
XLONG CRouletteClientTable::UserWantsToQuit() {
  const XLONG seat = GetMySlot();
  if (!storeAndRelease && seat >= 0 && seat < SEATS && seats[seat].betTotal != 0) {
    char line[300];
    snprintf(line, sizeof line, "<Dealer> %s", ResString(10210));
    return AddChatLine(line);
  }
  return SendDeAllocateSlot();
}
