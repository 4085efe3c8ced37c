/*
 * Keeps one seat's or the dealer's blackjack hand over the card stacks of a 3D card table, and
 * Bind must run first, since Stack returns null until a table is set. Stack maps hand 0 to the
 * seat's own stack (the dealer's only one) and hands 1 and 2 to the split stacks. Cards, Bust and
 * Count read card values through it, Split moves cards into the split stacks, and the net methods
 * turn the settled fields into money.
 */
#include "std/blackjack/blackjackclient.h"
#include "std/table/cardstack3d.h"

void CBlackJackHand::Bind(CCardTable3D* cards, XLONG seatNumber, XLONG isDealer) {
  table = cards;
  seat = seatNumber;
  dealer = isDealer;
  // Each seat's two split stacks follow the first five, so seat 0 gets 6 and 7 and seat 4 gets 14
  // and 15. Stack never reads these for the dealer.
  stack1 = isDealer ? 0 : 5 + seatNumber * 2 + 1;
  stack2 = isDealer ? 0 : 5 + seatNumber * 2 + 2;
}

void CBlackJackHand::Reset() {
  bet = betHand2 = settledBet = settledBetHand2 = 0;
  win1 = win2 = insuranceWin = insuranceStake = stakeOnTable = 0;
  condition1 = condition2 = 0;
  insured = blackjackPaid = doubled1 = doubled2 = split = 0;
  resultShown[0] = resultShown[1] = resultShown[2] = 0;
  winLanded[0] = winLanded[1] = winLanded[2] = insuranceLanded = 0;
  settled = booked = 0;
  currentHand = 1;
  for (XLONG h = 0; h < (dealer ? 1 : 3); h++)
    if (CCardStack3D* s = Stack(h)) s->Clear();
}

CCardStack3D* CBlackJackHand::Stack(XLONG hand) const {
  if (!table) return nullptr;
  if (dealer || hand == 0) return table->GetStack(seat);
  return table->GetStack(hand == 1 ? stack1 : stack2);
}

XLONG CBlackJackHand::Position() const {
  if (dealer) return SBlackJackScene::DEALER_HAND;
  if (!split) return seat;
  // Hand positions run 0-4 for seats, 5 for the dealer, 6-10 for first split hands and 11-15 for
  // second, so seat 2's second hand is 13.
  return currentHand == 2 ? 11 + seat : 6 + seat;
}

XLONG CBlackJackHand::Count() const {
  CCardStack3D* s = Current();
  return s ? s->GetNumCards() : 0;
}

XLONG CBlackJackHand::Cards(XLONG hand, XLONG* out, XLONG max) const {
  CCardStack3D* s = Stack(hand);
  XLONG n = 0;
  // Stack cards are numbered from 1, and at most `max` values are written.
  for (XLONG i = 1; s && i <= s->GetNumCards() && n < max; i++) {
    const XLONG card = s->GetCardValue(i);
    // The face-down card counts nothing until it is known.
    if (card >= 0 && card < 52) out[n++] = card;
  }
  return n;
}

void CBlackJackHand::Totals(XLONG& soft, XLONG& hard) const {
  XLONG cards[64];
  BlackJackTotals(cards, Cards(cards, 64), soft, hard);
}

bool CBlackJackHand::Bust(XLONG hand) const {
  XLONG cards[64], soft = 0, hard = 0;
  BlackJackTotals(cards, Cards(hand, cards, 64), soft, hard);
  return hard > 21;
}

// Needs all three stacks and at least two cards on the seat's, else it returns 0 and changes
// nothing. Cards 1 and 2 become the first and second hand's only cards, and the seat's stack is
// left empty.
XLONG CBlackJackHand::Split() {
  CCardStack3D* own = Stack(0);
  CCardStack3D* first = Stack(1);
  CCardStack3D* second = Stack(2);
  if (!own || !first || !second || own->GetNumCards() < 2) return 0;
  const XLONG a = own->GetCardValue(1), b = own->GetCardValue(2);
  split = 1;
  currentHand = 1;
  first->Clear();
  second->Clear();
  // The new stacks' cards start where the seat's cards lie.
  first->AddCard(a);
  second->AddCard(b);
  if (CObject3D* from = own->GetCard(1)) {
    first->GetCard(1)->SetPosition(from->position.x, from->position.y, from->position.z);
    first->GetCard(1)->SetRotation(from->rotation.x, from->rotation.y, from->rotation.z);
  }
  if (CObject3D* from = own->GetCard(2)) {
    second->GetCard(1)->SetPosition(from->position.x, from->position.y, from->position.z);
    second->GetCard(1)->SetRotation(from->rotation.x, from->rotation.y, from->rotation.z);
  }
  own->Clear();
  // 1 only when both cards have a value that is 0 modulo 13.
  return a % 13 == 0 && b % 13 == 0 ? 1 : 0;
}

XDOUBLE CBlackJackHand::HandsNet() const {
  // A lost hand costs its settled stake whatever `win` holds, and any other condition adds `win`.
  // The second hand counts only after a split.
  auto result = [](XDOUBLE win, XLONG condition, XDOUBLE stake) {
    return condition == CBlackJackClientTable::HAND_LOST ? -stake : win;
  };
  return result(win1, condition1, settledBet) +
         (split ? result(win2, condition2, settledBetHand2) : 0.0);
}

XDOUBLE CBlackJackHand::BookedNet() const {
  // A won insurance pays 2 to 1 on its half-bet stake.
  const XDOUBLE insurance = !insured ? 0.0 : insuranceWin > 0 ? insuranceWin : -insuranceStake;
  return HandsNet() + insurance;
}
