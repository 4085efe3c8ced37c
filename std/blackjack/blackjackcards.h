#pragma once
// The cards of blackjack as both halves of the table count them: a card is 0-51, its value index
// card mod 13 (0 ace, 9-12 the tens), and a hand's two totals.
#include "corvex/core/types.h"

// What the card counts: ace 1, two to nine their number, ten to king 10.
inline XLONG BlackJackCardValue(XLONG card) {
  const XLONG index = card % 13;
  return index >= 9 ? 10 : index + 1;
}

// The totals of `count` cards: the hard one counts every ace 1, the soft one its first ace 11.
inline void BlackJackTotals(const XLONG* cards, XLONG count, XLONG& soft, XLONG& hard) {
  hard = 0;
  bool ace = false;
  for (XLONG i = 0; i < count; i++) {
    hard += BlackJackCardValue(cards[i]);
    if (cards[i] % 13 == 0) ace = true;
  }
  soft = ace ? hard + 10 : hard;
}

// What a hand's value display shows and what the dealer says of it: `said` holds up to two
// sample numbers closed by -1 (nothing said for fewer than two cards).
struct TBlackJackHandValue {
  char text[24];
  XLONG said[3];
};
// `dealer`: the dealer's hand (his own samples, and "17" from soft 17 on); `split`: a hand of a
// split seat, which is never a blackjack; `done`: a hand that takes no more cards (a double),
// whose soft total is its total.
TBlackJackHandValue BlackJackHandValue(XLONG soft, XLONG hard, XLONG cards, bool dealer, bool split,
                                       bool done = false);
