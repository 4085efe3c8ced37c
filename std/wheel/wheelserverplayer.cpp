/*
 * Keeps one seat's bets for the round and turns the seat's bet chunks into changes to them,
 * answering each change with a table chunk. At the spin it pays the seat and books the money. Bets
 * arrive in one of two forms: a single spot with its amount, or the whole encoded table with a
 * final flag. Every call reaches the seat's connection, node, limits and database through `table`,
 * so SetTable must run first. StoreBets and RestoreBets must keep one order.
 */
#include "std/wheel/wheelserverplayer.h"

#include <cstring>

#include "corvex/core/error.h"
#include "std/wheel/wheellayout.h"
#include "std/wheel/wheelservertable.h"

namespace {
constexpr const char* kBetDbError =
    "CRouletteServerPlayer::GetIncomingBets: db call returned error:%s";
constexpr const char* kSpinDbError = "CRouletteServerPlayer::Spin: db call returned error:%s";
constexpr XLONG kReasonStake = 100;
constexpr XLONG kReasonWin = 101;
}  // namespace

// Zeroes every spot and the final flag. The constructor calls this, and so does the table whenever
// it creates, deletes or zeroes a seat's game.
void CRouletteServerPlayer::Clear() {
  memset(bets, 0, sizeof bets);
  betFlag = 0;
}

XDOUBLE CRouletteServerPlayer::GetPendingCash() const {
  XDOUBLE sum = 0;
  // The sum of all spots' amounts. The table reports it as the user's pending cash.
  for (XDOUBLE amount : bets) sum += amount;
  return sum;
}

XLONG CRouletteServerPlayer::ReadCash(XULONG user, XDOUBLE& cash, const char* format) {
  CDBConnBase* db = table->GetDatabase();
  XLONG found = 0;
  // There are three ways to fail: no database, a failed call, or an unknown user. Each one drains
  // the database's texts under `format` and gives 0.
  if (!db || !db->GetUserCash(user, cash, found) || !found) {
    table->DrainDbErrors(format);
    return 0;
  }
  return 1;
}

XLONG CRouletteServerPlayer::GetIncomingBets() {
  CPlayerConnection* c = table->Seat(seat);
  if (!c) return 0;
  CKCBL& doc = table->GetTableNode()->RecvDocument();
  // An "index" item marks the one-spot form; without it the chunk is a whole table. A 0 from the
  // chosen form makes CheckIncomingBetData crash the user.
  const XLONG spotForm = doc.FindItem("index");
  doc.FirstItem();
  return spotForm ? SpotBet(c->userId) : TableBet(c->userId);
}

XLONG CRouletteServerPlayer::SpotBet(XULONG user) {
  CKCBL& doc = table->GetTableNode()->RecvDocument();
  XLONG index = 0;
  XDOUBLE amount = 0;
  if (!doc.GetItem("index", KLONG, &index, KEND))
    return xErrorTxt("CRouletteServerPlayer::GetIncomingBets: Couldn't get index");
  if (!doc.GetItem("bet", KDOUBLE, &amount, KEND))
    return xErrorTxt("CRouletteServerPlayer::GetIncomingBets:Couldn't get bet");
  // Spots below the layout are never charged or paid: a bet there would be phantom money.
  if (index < WHEEL_FIRST_SPOT || index >= WHEEL_NUM_SPOTS) {
    // An illegal index is logged and gets no answer. Returning 1 keeps the user at the table.
    table->Message("Index illegal in bet from player");
    return 1;
  }
  XDOUBLE cash = 0;
  if (!ReadCash(user, cash, kBetDbError)) return 0;
  // The new amount goes in tentatively so CheckBets judges the whole table with it, not as final.
  // On refusal the old amount returns, and the answer carries success 0 with that amount. For
  // example, a raise to 500 refused on a spot holding 10 is answered with 10.
  const XDOUBLE old = bets[index];
  bets[index] = amount;
  XDOUBLE total = 0;
  const char* text = nullptr;
  if (!checker.CheckBets(bets, cash, table->GetLimits(), &total, 0, &text)) {
    table->Message(text);
    bets[index] = old;
    return SendTableToPlayers(1, 0, index);
  }
  return SendTableToPlayers(1, 1, index);
}

XLONG CRouletteServerPlayer::TableBet(XULONG user) {
  CKCBL& doc = table->GetTableNode()->RecvDocument();
  char text[WHEEL_TABLE_TEXT_SIZE];
  XLONG length = 0;
  XLONG final = 0;
  if (!doc.GetItem("bet", KSTRING, WHEEL_TABLE_MAXLEN, text, KEND))
    return xErrorTxt("CrouletteServerPlayer::GetIncomingBets:Corrupt message");
  if (!doc.GetItem("TableLen", KLONG, &length, KEND)) return xErrorTxt("Wrong data! (3)");
  if (!doc.GetItem("finalFlag", KLONG, &final, KEND))
    return xErrorTxt(
        "CRouletteServerPlayer::GetIncomingBets:Corrupt message (missing finalbet flag)");
  XDOUBLE work[WHEEL_NUM_SPOTS] = {};
  // The decoded table must fill every spot exactly; a table that does not is treated as an error.
  if (DecodeBetTable(work, text, length) != WHEEL_NUM_SPOTS)
    return xErrorTxt("CRouletteServerPlayer::GetIncomingBets:Unable to get all bet positions");
  XDOUBLE cash = 0;
  if (!ReadCash(user, cash, kBetDbError)) return 0;
  XDOUBLE total = 0;
  const char* refusal = nullptr;
  const SWheelLimits& limits = table->GetLimits();
  // The table is first tried as sent. On refusal, ClearInvalidBets strips the bets it finds
  // invalid and the table is tried once more. A table refused twice is still kept in its stripped
  // form, but its final flag is cleared at the seat and at the table, and the answer has success
  // 0.
  if (checker.CheckBets(work, cash, limits, &total, final, &refusal))
    return AcceptTable(work, final);
  checker.ClearInvalidBets(work, limits, &total, &refusal);
  if (checker.CheckBets(work, cash, limits, &total, final, &refusal))
    return AcceptTable(work, final);
  memcpy(bets, work, sizeof bets);
  table->Message(refusal);
  betFlag = 0;
  table->SetBetFlag(seat, 0);
  return SendTableToPlayers(1, 0);
}

XLONG CRouletteServerPlayer::AcceptTable(const XDOUBLE work[WHEEL_NUM_SPOTS], XLONG final) {
  // The seat's final flag and the table's copy of it are set together, so the two never disagree.
  memcpy(bets, work, sizeof bets);
  betFlag = final;
  table->SetBetFlag(seat, final);
  return SendTableToPlayers(1, 1);
}

XLONG CRouletteServerPlayer::SendTableToPlayers(XLONG send, XLONG success) {
  return SendTableChunk(send, success, -1);
}

XLONG CRouletteServerPlayer::SendTableToPlayers(XLONG send, XLONG success, XLONG spot) {
  // Rejects a spot outside the table before anything is written to the node.
  if (spot < 0 || spot >= WHEEL_NUM_SPOTS) return 0;
  return SendTableChunk(send, success, spot);
}

// With `send` 0 the chunk is added to the send document the caller already began, with no SendInit
// and no packet of its own. Spot -1 carries the whole encoded table; any other spot carries only
// its index and amount.
XLONG CRouletteServerPlayer::SendTableChunk(XLONG send, XLONG success, XLONG spot) {
  CPlayerConnection* c = table->Seat(seat);
  CCommNode* node = table->GetTableNode();
  if (!c || !node) return 0;
  if (send && !node->SendInit())
    return xErrorTxt("CRouletteServerPlayer::SendTableToPlayers: SendInit failed");
  CKCBL* doc = &node->SendDocument();
  if (!CTableBase::SendEnterPlayerData(doc, "WheelPlayerTableInfo", c->userId, seat))
    return xErrorTxt("CRouletteServerPlayer::SendTableToPlayers: SendEnterPlayerData failed");
  if (!doc->NewItem("SuccessFlag", KLONG, success, KEND))
    return xErrorTxt("CRouletteServerPlayer::SendTableToPlayers:  NewItem 'SuccessFlag' failed");
  if (spot >= 0) {
    if (!doc->NewItem("index", KLONG, spot, KDOUBLE, bets[spot], KEND))
      return xErrorTxt("CRouletteServerPlayer::SendTableToPlayers:  NewItem 'index' failed");
  } else {
    char text[WHEEL_TABLE_TEXT_SIZE];
    const XLONG length = EncodeBetTable(bets, text);
    if (!doc->NewItem("Table", KSTRING, text, KEND) ||
        !doc->NewItem("TableLen", KLONG, length, KEND))
      return xErrorTxt("CRouletteServerPlayer::SendTableToPlayers:  NewItem 'Table' failed");
  }
  if (!CTableBase::SendExitPlayerData(doc))
    return xErrorTxt("CRouletteServerPlayer::SendTableToPlayers:  SendExitPlayerData failed");
  if (send && !node->SendKCBLPacket())
    return xErrorTxt("CRouletteServerPlayer::SendTableToPlayers: SendKCBLPacket failed");
  return 1;
}

XLONG CRouletteServerPlayer::Spin(XLONG number) {
  CPlayerConnection* c = table->Seat(seat);
  // Empty seats and numbers outside 0-36 give 0 without touching money.
  if (!c || number < 0 || number >= WHEEL_NUMBERS) return 0;
  const XULONG user = c->userId;
  XDOUBLE cash = 0;
  if (!ReadCash(user, cash, kSpinDbError)) return 0;
  XDOUBLE stake = 0;
  const char* refusal = nullptr;
  // The bets are checked again as final against the cash the user has now. A refusal means nothing
  // is paid or booked.
  if (!checker.CheckBets(bets, cash, table->GetLimits(), &stake, 1, &refusal))
    return xErrorTxt(refusal);

  XDOUBLE won[WHEEL_NUM_SPOTS] = {};
  XDOUBLE win = 0;
  // Walks the number's winners until the closing 0. `won` records the amount on each winning spot,
  // and `win` includes the stake: 10 on a straight (odds 35) pays 360, and 10 on red (odds 1) pays
  // 20.
  for (XULONG spot : wheelWinningSpots[number]) {
    if (!spot) break;
    won[spot] = bets[spot];
    win += (wheelOdds[spot] + 1) * bets[spot];
  }

  // A stake that was not taken is never paid, and no chunk tells of a win that was not booked.
  // The stake and the win are one step: stored together or not at all.
  CDBConnBase* db = table->GetDatabase();
  CDbBookingStep step(db);
  XLONG result = 0;
  // A zero stake books no debit, just as a zero win books no credit.
  if (stake > 0 && (!db->DecUserCash(user, stake, kReasonStake, result) || !result)) {
    table->DrainDbErrors(kSpinDbError);
    return xErrorf("CRouletteServerPlayer::Spin: the stake of user %lu was not taken",
                   static_cast<unsigned long>(user));
  }
  if (win > 0 && (!db->IncUserCash(user, win, kReasonWin, result) || !result)) {
    step.Commit();
    table->DrainDbErrors(kSpinDbError);
    return xErrorf("CRouletteServerPlayer::Spin: the win of user %lu was not paid",
                   static_cast<unsigned long>(user));
  }
  // No chunk is written unless the bookings are committed.
  if (!step.Commit()) {
    table->DrainDbErrors(kSpinDbError);
    return xErrorf("CRouletteServerPlayer::Spin: the bookings of user %lu were not stored",
                   static_cast<unsigned long>(user));
  }

  // Adds to the packet the table began in its own Spin; this code does no SendInit and sends
  // nothing itself.
  CKCBL* doc = &table->GetTableNode()->SendDocument();
  if (!CTableBase::SendEnterPlayerData(doc, "WheelPlayerSpin", user, seat))
    return xErrorTxt("CRouletteServerPlayer::Spin: SendEnterPlayerData failed");
  if (!doc->NewItem("WinAmount", KDOUBLE, win, KEND))
    return xErrorTxt("CRouletteServerPlayer::Spin: NewItem 'WinAmount' failed");
  char text[WHEEL_TABLE_TEXT_SIZE];
  const XLONG length = EncodeBetTable(won, text);
  if (!doc->NewItem("Table", KSTRING, text, KEND))
    return xErrorTxt("CRouletteServerPlayer::Spin: NewItem 'Table' failed");
  if (!doc->NewItem("TableLen", KLONG, length, KEND))
    return xErrorTxt("CRouletteServerPlayer::Spin: NewItem 'TableLen' failed");
  if (!CTableBase::SendExitPlayerData(doc))
    return xErrorTxt("CRouletteServerPlayer::Spin: SendExitPlayerData failed");
  return 1;
}

XLONG CRouletteServerPlayer::StoreBets() {
  // Writes every spot, then the final flag. RestoreBets reads them back in the same order. The
  // table calls both seat by seat, before its own limits.
  for (XDOUBLE amount : bets)
    if (!table->SSPutDouble(amount)) return 0;
  return table->SSPutLong(betFlag);
}

XLONG CRouletteServerPlayer::RestoreBets() {
  for (XDOUBLE& amount : bets)
    if (!table->SSGetDouble(amount)) return 0;
  return table->SSGetLong(betFlag);
}
