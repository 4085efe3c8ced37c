// A seat of the blackjack server table: cards and totals, bets, insurance and settlement.
#include "std/blackjack/blackjackserverplayer.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

#include "corvex/core/error.h"
#include "std/blackjack/blackjackserver.h"

namespace {
// Shared by Book and by the commit failure in SendWin, so the database texts drained there are
// recorded under SendWin's name.
constexpr const char* kSendWinDb = "CBlackJackServerPlayer::SendWin: db call returned error:%s";

// A stored amount: finite, and whole cents of `unit` (half cents for the ones holding half a
// bet); signed only where `negative` allows it.
bool StoredAmountOk(XDOUBLE amount, XDOUBLE unit, bool negative) {
  // NaN and infinities are refused before the cent test multiplies them; a negative amount passes
  // only when `negative` is set, and then its magnitude is tested.
  if (!std::isfinite(amount) || (!negative && amount < 0.0)) return false;
  // With unit 2.0 a half-cent value is doubled first, for example 0.005 becomes 0.01, so the
  // halves of a bet pass.
  return CBlackJackBetChecker::IsCentAmount(std::fabs(amount) * unit);
}
}  // namespace

void CBlackJackServerPlayer::Attach(CBlackJackServerTable* owner, XLONG seatNumber) {
  table = owner;
  seat = seatNumber;
}

void CBlackJackServerPlayer::Reset() {
  bet = betHand2 = stake = insuranceResult = 0.0;
  doubled1 = doubled2 = split = finalFlag = 0;
  count1 = count2 = insured = insuranceAnswered = closed1 = closed2 = 0;
  memset(cards1, 0, sizeof(cards1));
  memset(cards2, 0, sizeof(cards2));
  // IsOnHand2 also needs `split`, so an unsplit seat still deals into and reads hand 1 despite
  // this 2.
  currentHand = 2;
}

XULONG CBlackJackServerPlayer::User() const {
  // User 0 is returned before Attach or when the seat has no connection.
  CPlayerConnection* c = table ? table->Seat(seat) : nullptr;
  return c ? c->userId : 0;
}

// ---- Cards ----

XLONG CBlackJackServerPlayer::AddCard(XLONG card) {
  // Hand 2 is used only while split with current hand 2; otherwise every card goes to hand 1.
  if (IsOnHand2()) {
    // The count is tested before the write, so the index stays below MAX_CARDS (20).
    if (count2 >= MAX_CARDS)
      return xErrorTxt("CBlackJackServerPlayer::AddCard: To many cards (hand2)");
    cards2[count2++] = card;
    return 1;
  }
  if (count1 >= MAX_CARDS)
    return xErrorTxt("CBlackJackServerPlayer::AddCard: To many cards (hand1)");
  cards1[count1++] = card;
  return 1;
}

XLONG CBlackJackServerPlayer::GetCardValue(XLONG n) const {
  // Always reads hand 1, whatever the current hand. For example, n = 1 with cards1[0] = 14 gives
  // 14 % 13 = 1; n = 0 or n > count1 gives -1.
  return n >= 1 && n <= count1 ? cards1[n - 1] % 13 : -1;
}

XLONG CBlackJackServerPlayer::GetCardCount() const { return IsOnHand2() ? count2 : count1; }

void CBlackJackServerPlayer::GetTotals(XLONG& soft, XLONG& hard) const {
  BlackJackTotals(IsOnHand2() ? cards2 : cards1, GetCardCount(), soft, hard);
}

XLONG CBlackJackServerPlayer::HasBlackjack() const {
  // A split hand never counts as blackjack, so a two-card 21 after a split is settled in SendWin
  // as an ordinary 21.
  if (split || GetCardCount() != 2) return 0;
  XLONG soft = 0, hard = 0;
  GetTotals(soft, hard);
  return soft == 21 ? 1 : 0;
}

XLONG CBlackJackServerPlayer::CanSplit() const {
  // Compares BlackJackCardValue of the two cards, not their raw numbers, and only once per seat
  // since `split` is tested.
  return !split && count1 == 2 && BlackJackCardValue(cards1[0]) == BlackJackCardValue(cards1[1]);
}

XLONG CBlackJackServerPlayer::Split() {
  split = 1;
  cards2[0] = cards1[1];
  // The second card moves to hand 2 and its old slot is zeroed; each hand then holds one card.
  cards1[1] = 0;
  count1 = count2 = 1;
  // Value index 0 is taken as the ace here: cards 0 and 13 both give 0, so such a pair returns 1.
  return cards1[0] % 13 == 0 && cards2[0] % 13 == 0 ? 1 : 0;
}

void CBlackJackServerPlayer::SetDoubled(XLONG hand) { (hand == 2 ? doubled2 : doubled1) = 1; }

void CBlackJackServerPlayer::CloseHand() { (IsOnHand2() ? closed2 : closed1) = 1; }

// After a split both hands must be closed: closed1 = 1 with closed2 = 0 gives 0.
XLONG CBlackJackServerPlayer::IsClosed() const { return split ? closed1 && closed2 : closed1; }

// ---- Money ----

XDOUBLE CBlackJackServerPlayer::GetStake() {
  // The insurance is half the bet it was taken on: once settled as lost it is that amount, even
  // when the hand is doubled after it.
  const XDOUBLE insurance = !insured ? 0.0 : insuranceResult < 0.0 ? -insuranceResult : bet * 0.5;
  // Cached in `stake`, which SaveVariables writes. Example: bet 10, unsettled insurance gives 10 +
  // 0 + 5 = 15; after insuranceResult became -5 it is still 15.
  stake = bet + betHand2 + insurance;
  return stake;
}

bool CBlackJackServerPlayer::ReadCash(XDOUBLE& cash, const char* format) {
  CDBConnBase* db = table->GetDatabase();
  XLONG result = 0;
  cash = 0.0;
  // Success needs both the call and its result flag; on failure cash is zeroed again so a partial
  // value is never used.
  if (db && db->GetUserCash(User(), cash, result) && result) return true;
  table->DrainDbErrors(format);
  cash = 0.0;
  return false;
}

XLONG CBlackJackServerPlayer::GetIncomingBets() {
  CKCBL& doc = table->GetTableNode()->RecvDocument();
  XDOUBLE wanted = 0.0;
  XLONG final = 0;
  if (!doc.GetItem("Bet", KDOUBLE, &wanted, KEND))
    return xErrorTxt("CBlackJackServerPlayer::GetIncomingBets: GetItem 'Bet' failed");
  if (!doc.GetItem("finalFlag", KLONG, &final, KEND))
    return xErrorTxt("CBlackJackServerPlayer::GetIncomingBets: GetItem 'finalFlag' failed");
  XDOUBLE cash = 0.0;
  // A 0 here, per the header, makes the table crash the user.
  if (!ReadCash(cash, "CBlackJackServerPlayer::GetIncomingBets: db call returned error:%s"))
    return 0;
  // What the user has at stake on his other seats of this table.
  const XDOUBLE available = cash - (table->GetUserStake(User()) - GetStake());
  char message[CBlackJackBetChecker::TEXT_SIZE];
  if (!checker.Check(wanted, available, 0.0, table->GetMaxTable(), final, message,
                     sizeof(message))) {
    // A refused bet is cleared and the seat's info still goes out with SuccessFlag 0.
    bet = 0.0;
    return SendTableToPlayers(1, 0);
  }
  bet = wanted;
  finalFlag = final ? 1 : 0;
  // The table's bet flag mirrors finalFlag normalised to 0 or 1.
  table->SetBetFlag(seat, finalFlag);
  return SendTableToPlayers(1, 1);
}

XLONG CBlackJackServerPlayer::SendTableToPlayers(XLONG send, XLONG success) {
  CCommNode* node = table->GetTableNode();
  // With send 0 the chunk only joins a document the caller has begun and sends; with send 1 it is
  // a packet of its own.
  if (send && !node->SendInit())
    return xErrorTxt("CBlackJackServerPlayer::SendTableToPlayers: SendInit failed");
  CKCBL* doc = &node->SendDocument();
  if (!CTableBase::SendEnterPlayerData(doc, "TwentyonePlayerTableInfo", User(), seat))
    return xErrorTxt("CBlackJackServerPlayer::SendTableToPlayers: SendEnterPlayerData failed");
  if (!doc->NewItem("SuccessFlag", KLONG, success, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendTableToPlayers: NewItem 'SuccessFlag' failed");
  if (!doc->NewItem("Bet", KDOUBLE, bet, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendTableToPlayers: NewItem 'bet' failed");
  if (!doc->NewItem("BetHand2", KDOUBLE, betHand2, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendTableToPlayers: NewItem 'betHand2' failed");
  if (!CTableBase::SendExitPlayerData(doc))
    return xErrorTxt("CBlackJackServerPlayer::SendTableToPlayers: SendExitPlayerData failed");
  if (send && !node->SendKCBLPacket())
    return xErrorTxt("CBlackJackServerPlayer::SendTableToPlayers: SendKCBLPacket failed");
  return 1;
}

void CBlackJackServerPlayer::SetInsurance(XLONG wanted) {
  insuranceAnswered = 1;
  XDOUBLE cash = 0.0;
  ReadCash(cash, "CBlackJackServerPlayer::SetInsurance: db call returned error:%s");
  // Half the bet must fit in cash minus everything the user has at stake at the table. Example:
  // bet 20, cash 50, table stake 45: 10 <= 5 fails. A failed cash read leaves 0, refusing any
  // positive bet.
  insured = wanted && bet * 0.5 <= cash - table->GetUserStake(User()) ? 1 : 0;
}

XLONG CBlackJackServerPlayer::SendInsurance(XLONG pays) {
  XDOUBLE win = 0.0;
  if (insuranceAnswered && insured) {
    // The half-bet insurance stake pays 2 to 1.
    insuranceResult = pays ? bet : -0.5 * bet;
    win = pays ? bet : 0.0;
  }
  // No SendInit here: the chunk is added to the document the caller sends.
  CKCBL* doc = &table->GetTableNode()->SendDocument();
  if (!CTableBase::SendEnterPlayerData(doc, "TwentyoneInsuranceWin", User(), seat))
    return xErrorTxt("CBlackJackServerPlayer::SendInsurance: SendEnterPlayerData failed");
  if (!doc->NewItem("WinAmount", KDOUBLE, win, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendInsurance: NewItem 'WinAmount' failed");
  if (!CTableBase::SendExitPlayerData(doc))
    return xErrorTxt("CBlackJackServerPlayer::SendInsurance: SendExitPlayerData failed");
  return 1;
}

bool CBlackJackServerPlayer::Book(bool credit, XDOUBLE amount, XLONG reason) {
  CDBConnBase* db = table->GetDatabase();
  XLONG result = 0;
  const XLONG ok = credit ? db->IncUserCash(User(), amount, reason, result)
                          : db->DecUserCash(User(), amount, reason, result);
  // Both the call and its result flag must be nonzero; otherwise the database texts are drained.
  if (ok && result) return true;
  table->DrainDbErrors(kSendWinDb);
  return false;
}

namespace {
// Final total of a hand and whether it is a blackjack (a two-card 21 of an unsplit hand).
XLONG FinalTotal(XLONG soft, XLONG hard, XLONG cards, bool unsplit, bool& blackjack) {
  blackjack = unsplit && cards == 2 && soft == 21;
  // A soft total over 21 falls back to the hard one: A, 6, 9 gives soft 26, so 16.
  return soft > 21 ? hard : soft;
}
}  // namespace

// Only the current hand is settled; a split seat's other hand needs its own call with the current
// hand changed.
XLONG CBlackJackServerPlayer::SendWin(XLONG dealerSoft, XLONG dealerHard, XLONG dealerCards) {
  XLONG soft = 0, hard = 0;
  GetTotals(soft, hard);
  const XLONG cards = GetCardCount();
  bool blackjack = false, dealerBlackjack = false;
  const XLONG total = FinalTotal(soft, hard, cards, !split, blackjack);
  // The dealer is always treated as unsplit, so his two-card 21 is a blackjack.
  const XLONG dealerTotal = FinalTotal(dealerSoft, dealerHard, dealerCards, true, dealerBlackjack);
  const bool hand2 = IsOnHand2();
  const XDOUBLE handStake = hand2 ? betHand2 : bet;
  const XLONG splitItem = split ? (hand2 ? 2 : 1) : 0;

  XDOUBLE payout = 0.0;
  XLONG condition = LOST;
  // Branch order matters: a mutual blackjack is a push, and dealer blackjack or a player bust
  // loses even when the dealer busts, since it is tested before the dealer's total.
  if (blackjack && dealerBlackjack) {
    payout = handStake;
    condition = PUSH;
  } else if (blackjack) {
    // Stake plus 3 to 2: a stake of 10 pays 25.
    payout = 2.5 * handStake;
    condition = BLACKJACK;
  } else if (dealerBlackjack || total > 21) {
  } else if (dealerTotal < total || dealerTotal > 21) {
    // A stake of 10 pays 20; a dealer bust wins whenever the player did not bust.
    payout = 2.0 * handStake;
    condition = WON;
  } else if (dealerTotal == total) {
    payout = handStake;
    condition = PUSH;
  }

  // Debits before credits: a stake that could not be taken is never paid out.
  const XDOUBLE insurance = insuranceResult;
  // Cleared at once so the second hand of a split does not book the insurance again.
  insuranceResult = 0.0;
  struct SBooking {
    bool credit;
    XDOUBLE amount;
    XLONG reason;
  } bookings[5];
  int n = 0;
  if (insurance < 0.0) bookings[n++] = {false, -insurance, REASON_INSURANCE};
  const bool doubledHand = IsDoubled(hand2 ? 2 : 1) != 0;
  const XLONG stakeReason = hand2 ? REASON_STAKE_HAND2 : REASON_STAKE_HAND1;
  if (doubledHand) {
    // The doubled hand's stake already holds the double: 20 is booked as 10 stake and 10 double.
    bookings[n++] = {false, handStake / 2, stakeReason};
    bookings[n++] = {false, handStake / 2, hand2 ? REASON_DOUBLE_HAND2 : REASON_DOUBLE_HAND1};
  } else {
    bookings[n++] = {false, handStake, stakeReason};
  }
  if (insurance > 0.0) bookings[n++] = {true, insurance, REASON_INSURANCE};
  if (payout > 0.0)
    bookings[n++] = {true, payout, hand2 ? REASON_PAYOUT_HAND2 : REASON_PAYOUT_HAND1};
  // The hand's bookings are stored together or not at all (with the other hand's, when the
  // table groups both).
  CDbBookingStep step(table->GetDatabase());
  bool debited = true;
  // The loop stops at the first debit that fails; a failed credit is skipped and the rest still
  // booked.
  for (int i = 0; i < n && debited; i++) {
    if (Book(bookings[i].credit, bookings[i].amount, bookings[i].reason)) continue;
    if (bookings[i].credit) continue;
    debited = false;
    XDOUBLE debits = 0.0, credits = 0.0;
    // Sums the failed debit and every entry after it, for the error text.
    for (int j = i; j < n; j++) (bookings[j].credit ? credits : debits) += bookings[j].amount;
    xErrorf("CBlackJackServerPlayer::SendWin: user %" PRIu32 " seat %ld hand %ld: debits of %.2f "
            "and credits of %.2f not booked",
            User(), static_cast<long>(seat), static_cast<long>(hand2 ? 2 : 1), debits, credits);
  }
  if (!step.Commit()) {
    table->DrainDbErrors(kSendWinDb);
    // A failed commit also marks the hand unbooked, so WinAmount reports 0.
    debited = false;
    xErrorf("CBlackJackServerPlayer::SendWin: user %" PRIu32 " seat %ld: bookings not stored",
            User(), static_cast<long>(seat));
  }
  // The gain only: payout 25 on stake 10 gives 15; a push, a loss or failed bookings give 0.
  const XDOUBLE win = debited && payout - handStake > 0.0 ? payout - handStake : 0.0;
  table->AddSettledCards(cards);

  CKCBL* doc = &table->GetTableNode()->SendDocument();
  if (!CTableBase::SendEnterPlayerData(doc, "TwentyonePlayerWin", User(), seat))
    return xErrorTxt("CBlackJackServerPlayer::SendWin: SendEnterPlayerData failed");
  if (!doc->NewItem("WinAmount", KDOUBLE, win, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendWin: NewItem 'WinAmount' failed");
  if (!doc->NewItem("WinCondition", KLONG, condition, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendWin: NewItem 'WinCondition' failed");
  if (!doc->NewItem("Bet", KDOUBLE, bet, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendWin: NewItem 'bet' failed");
  if (!doc->NewItem("BetHand2", KDOUBLE, betHand2, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendWin: NewItem 'betHand2' failed");
  if (!doc->NewItem("Split", KLONG, splitItem, KEND))
    return xErrorTxt("CBlackJackServerPlayer::SendWin: NewItem 'split' failed");
  if (!CTableBase::SendExitPlayerData(doc))
    return xErrorTxt("CBlackJackServerPlayer::SendWin: SendExitPlayerData failed");
  return 1;
}

// ---- Reconnect store ----

XLONG CBlackJackServerPlayer::SaveVariables() {
  // Refreshes the cached stake before writing it.
  GetStake();
  // LoadVariables reads this exact order (three doubles, eight longs, one double, then the cards);
  // a change here must be mirrored there.
  XLONG ok = table->SSPutDouble(bet) && table->SSPutDouble(betHand2) &&
             table->SSPutDouble(stake) && table->SSPutLong(split) &&
             table->SSPutLong(currentHand) && table->SSPutLong(seat) &&
             table->SSPutLong(finalFlag) && table->SSPutLong(count1) &&
             table->SSPutLong(count2) && table->SSPutLong(insured) &&
             table->SSPutLong(insuranceAnswered) && table->SSPutDouble(insuranceResult);
  for (XLONG i = 0; i < MAX_CARDS && ok; i++)
    ok = table->SSPutLong(cards1[i]) && table->SSPutLong(cards2[i]);
  return ok ? 1 : xErrorTxt("CBlackJackServerPlayer::SaveVariables: the store is full");
}

XLONG CBlackJackServerPlayer::LoadVariables() {
  XDOUBLE amounts[3] = {}, insurance = 0.0;
  // Order of `longs`: split, current hand, seat, finalFlag, count1, count2, insured,
  // insuranceAnswered.
  XLONG longs[8] = {};
  XLONG ok = table->SSGetDouble(amounts[0]) && table->SSGetDouble(amounts[1]) &&
             table->SSGetDouble(amounts[2]);
  for (XLONG& v : longs) ok = ok && table->SSGetLong(v);
  ok = ok && table->SSGetDouble(insurance);
  XLONG hand1[MAX_CARDS] = {}, hand2[MAX_CARDS] = {};
  for (XLONG i = 0; i < MAX_CARDS && ok; i++)
    ok = table->SSGetLong(hand1[i]) && table->SSGetLong(hand2[i]);
  // Nothing has been assigned yet, so a short record leaves the object as it was.
  if (!ok) return xErrorTxt("CBlackJackServerPlayer::LoadVariables: the record is cut short");

  // The record comes from storage: every field must be one this seat could have written.
  const char* fault = nullptr;
  auto flag = [](XLONG v) { return v == 0 || v == 1; };
  // The stake is tested in half cents since it may hold half the bet; only the insurance result
  // may be negative.
  if (!StoredAmountOk(amounts[0], 1.0, false) || !StoredAmountOk(amounts[1], 1.0, false) ||
      !StoredAmountOk(amounts[2], 2.0, false) || !StoredAmountOk(insurance, 2.0, true))
    fault = "an amount";
  else if (!flag(longs[0]) || !flag(longs[3]) || !flag(longs[6]) || !flag(longs[7]))
    fault = "a flag";
  else if (longs[1] != 1 && longs[1] != 2)
    fault = "the current hand";
  else if (longs[2] != seat)
    fault = "the seat";
  else if (longs[4] < 0 || longs[4] > MAX_CARDS || longs[5] < 0 || longs[5] > MAX_CARDS)
    fault = "a card count";
  for (XLONG i = 0; i < MAX_CARDS && !fault; i++)
    if (hand1[i] < 0 || hand1[i] > 51 || hand2[i] < 0 || hand2[i] > 51) fault = "a card";
  if (fault) {
    // Reset keeps `seat` and `table`, so the seat stays attached.
    Reset();
    return xErrorf("CBlackJackServerPlayer::LoadVariables: seat %ld: %s is out of range",
                   static_cast<long>(seat), fault);
  }
  // Every check passed before this first assignment, so the object is updated wholly or not at
  // all.
  bet = amounts[0];
  betHand2 = amounts[1];
  stake = amounts[2];
  split = longs[0];
  currentHand = longs[1];
  finalFlag = longs[3];
  count1 = longs[4];
  count2 = longs[5];
  insured = longs[6];
  insuranceAnswered = longs[7];
  insuranceResult = insurance;
  memcpy(cards1, hand1, sizeof(cards1));
  memcpy(cards2, hand2, sizeof(cards2));
  return 1;
}
