#include "std/blackjack/blackjackcards.h"

#include <cstdio>

namespace {
constexpr XLONG SAY_BLACKJACK = 5, SAY_BUST = 11, SAY_DEALER_BLACKJACK = 38, SAY_DEALER_BUST = 40;
// Samples 15 to 34 say the totals 2 to 21.
constexpr XLONG SAY_TOTAL = 13;
}  // namespace

TBlackJackHandValue BlackJackHandValue(XLONG soft, XLONG hard, XLONG cards, bool dealer, bool split,
                                       bool done) {
  TBlackJackHandValue v{};
  XLONG n = 0;
  auto say = [&](XLONG sample) { v.said[n++] = sample; };
  if (soft == 21 && cards == 2 && !split) {
    snprintf(v.text, sizeof v.text, "Black Jack");
    say(dealer ? SAY_DEALER_BLACKJACK : SAY_BLACKJACK);
  } else if (hard > 21) {
    snprintf(v.text, sizeof v.text, "%d BUST!", hard);
    say(dealer ? SAY_DEALER_BUST : SAY_BUST);
  } else if (soft == hard || soft > 21) {
    // Without an ace, or with one that must count 1.
    snprintf(v.text, sizeof v.text, "%d", hard);
    say(hard + SAY_TOTAL);
  } else if ((dealer && soft >= 17) || done) {
    // The dealer stands on every soft 17, and a hand that takes no more cards is played out: only
    // the soft total counts.
    snprintf(v.text, sizeof v.text, "%d", soft);
    say(soft + SAY_TOTAL);
  } else {
    snprintf(v.text, sizeof v.text, "%d/%d", hard, soft);
    if (soft < 19) say(hard + SAY_TOTAL);
    say(soft + SAY_TOTAL);
  }
  if (cards < 2) n = 0;
  v.said[n] = -1;
  return v;
}
