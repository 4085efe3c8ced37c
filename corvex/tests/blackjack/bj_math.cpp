/*
 * Works out the blackjack figures by recursive enumeration of infinite-deck draws, where each
 * value weighs Weight(v)/13. DealerExact sums integer numerators over 13^kDepth, while DealerOdds
 * gives doubles conditioned on the dealer having no blackjack. SPlayer builds on those odds for
 * one up-card: it tables stand values and memoizes the better of stand and hit. BestAction and
 * PlayerExpectation both reach SPlayer through PlayerFor, and PlayerExpectation weighs dealer
 * blackjacks back in.
 */
#include "corvex/tests/blackjack/bj_math.h"

#include <algorithm>
#include <cstring>

namespace bjmath {
namespace {

// Soft counts the ace as 11. For example, hard 7 with an ace is soft 17 and stands, but hard 12
// with an ace is soft 22 and hard 12, so it draws.
bool DealerStands(int hard, bool ace) {
  const int soft = ace ? hard + 10 : hard;
  return soft >= 17 && (soft <= 21 || hard >= 17);
}

// Counts an ace as 11 only when that does not pass 21.
int Final(int hard, bool ace) { return ace && hard + 10 <= 21 ? hard + 10 : hard; }

uint64_t Pow13(int n) {
  uint64_t r = 1;
  while (n-- > 0) r *= 13;
  return r;
}

// Scaling each ended path by 13^(kDepth - depth) puts every numerator over 13^kDepth. A two-card
// 21 is recorded as a blackjack before the stand test.
void DealerWalk(int hard, bool ace, int cards, uint64_t weight, int depth, SDealerExact& out) {
  if (cards == 2 && ace && hard == 11) {
    out.blackjack += weight * Pow13(kDepth - depth);
    return;
  }
  if (cards >= 2 && DealerStands(hard, ace)) {
    const int total = Final(hard, ace);
    if (total > 21)
      out.bust += weight * Pow13(kDepth - depth);
    else
      out.total[total] += weight * Pow13(kDepth - depth);
    return;
  }
  for (int v = 1; v <= kValues; v++)
    DealerWalk(hard + v, ace || v == 1, cards + 1, weight * Weight(v), depth + 1, out);
}

// The dealer's end against an up-card, given that he has no blackjack: [0..4] 17-21, [5] bust.
struct SDealerOdds {
  double p[6];
};

// Conditions on no dealer blackjack. For an ace up, the ten hole (4/13) is excluded, so
// noBlackjack is 9/13.
SDealerOdds DealerOdds(int up) {
  SDealerOdds odds{};
  double noBlackjack = 0.0;
  for (int hole = 1; hole <= kValues; hole++) {
    if ((up == 1 && hole == 10) || (up == 10 && hole == 1)) continue;
    noBlackjack += Weight(hole) / 13.0;
  }
  // Enumerate from the two-card hand on, weights as probabilities.
  struct SWalk {
    static void Go(int hard, bool ace, double p, SDealerOdds& o) {
      if (DealerStands(hard, ace)) {
        const int total = Final(hard, ace);
        // Totals 17 to 21 go to indices 0 to 4, and a bust goes to index 5.
        o.p[total > 21 ? 5 : total - 17] += p;
        return;
      }
      for (int v = 1; v <= kValues; v++) Go(hard + v, ace || v == 1, p * Weight(v) / 13.0, o);
    }
  };
  for (int hole = 1; hole <= kValues; hole++) {
    if ((up == 1 && hole == 10) || (up == 10 && hole == 1)) continue;
    SWalk::Go(up + hole, up == 1 || hole == 1, Weight(hole) / 13.0 / noBlackjack, odds);
  }
  return odds;
}

struct SPlayer {
  int up;
  SDealerOdds dealer;
  double stand[32];
  double best[32][2];  // best of stand and hit, by hard total and ace
  bool bestKnown[32][2];

  explicit SPlayer(int upCard) : up(upCard), dealer(DealerOdds(upCard)) {
    for (int t = 0; t < 32; t++) {
      double ev = -1.0;
      // Standing value is the dealer's bust chance plus his lower totals minus his higher ones,
      // with ties counting 0. For example, 17 ties at 17 and loses to 18 to 21, and any t over 21
      // is -1.
      if (t <= 21) {
        ev = dealer.p[5];
        for (int d = 17; d <= 21; d++) ev += (d < t ? 1.0 : d > t ? -1.0 : 0.0) * dealer.p[d - 17];
      }
      stand[t] = ev;
    }
    memset(bestKnown, 0, sizeof(bestKnown));
  }
  // A hit on 21 can reach hard 31, so 31 is the last index.
  double Stand(int hard, bool ace) { return stand[std::min(Final(hard, ace), 31)]; }
  double Hit(int hard, bool ace) {
    double ev = 0.0;
    for (int v = 1; v <= kValues; v++) ev += Weight(v) / 13.0 * Best(hard + v, ace || v == 1);
    return ev;
  }
  double Best(int hard, bool ace) {
    // A bust returns -1 before the arrays are indexed.
    if (hard > 21) return -1.0;
    if (!bestKnown[hard][ace]) {
      best[hard][ace] = std::max(Stand(hard, ace), Hit(hard, ace));
      bestKnown[hard][ace] = true;
    }
    return best[hard][ace];
  }
  double Double(int hard, bool ace) {
    double ev = 0.0;
    for (int v = 1; v <= kValues; v++)
      ev += Weight(v) / 13.0 * (hard + v > 21 ? -1.0 : Stand(hard + v, ace || v == 1));
    // Doubling takes exactly one card at twice the stake.
    return 2.0 * ev;
  }
  // Two cards, no split: the best of stand, hit and double.
  double TwoCards(int hard, bool ace, TAction* action) {
    const double s = Stand(hard, ace), h = Hit(hard, ace), d = Double(hard, ace);
    TAction a = STAND;
    double ev = s;
    if (h > ev) ev = h, a = HIT;
    if (d > ev) ev = d, a = DOUBLE;
    if (action) *action = a;
    return ev;
  }
  double Split(int value) {
    double ev = 0.0;
    for (int v = 1; v <= kValues; v++) {
      const bool ace = value == 1 || v == 1;
      // Split aces take one card; an ace and a ten there is 21, no blackjack.
      const double hand = value == 1 ? Stand(1 + v, true) : TwoCards(value + v, ace, nullptr);
      ev += Weight(v) / 13.0 * hand;
    }
    // Each of the two split hands carries one stake.
    return 2.0 * ev;
  }
};

SPlayer& PlayerFor(int up) {
  // Slots 1 to 10 are used, each created on first use and kept thereafter.
  static SPlayer* players[kValues + 1] = {};
  if (!players[up]) players[up] = new SPlayer(up);
  return *players[up];
}

}  // namespace

SDealerExact DealerExact(int up) {
  SDealerExact out;
  DealerWalk(up, up == 1, 1, 1, 0, out);
  return out;
}

TAction BestAction(const SHand& hand, int up) {
  SPlayer& p = PlayerFor(up);
  // Only an unsplit pair may split, so there is no second split.
  if (hand.cards == 2 && !hand.fromSplit && hand.first == hand.second) {
    TAction a = STAND;
    const double two = p.TwoCards(hand.hard, hand.ace, &a);
    return p.Split(hand.first) > two ? SPLIT : a;
  }
  if (hand.cards == 2) {
    TAction a = STAND;
    p.TwoCards(hand.hard, hand.ace, &a);
    return a;
  }
  // From three cards on, only hit and stand are weighed.
  return p.Hit(hand.hard, hand.ace) > p.Stand(hand.hard, hand.ace) ? HIT : STAND;
}

double PlayerExpectation() {
  double ev = 0.0;
  for (int up = 1; up <= kValues; up++) {
    SPlayer& p = PlayerFor(up);
    // This is the chance the hole card completes a blackjack: a ten under an ace (4/13) or an ace
    // under a ten (1/13).
    const double dealerBlackjack = up == 1 ? 4.0 / 13 : up == 10 ? 1.0 / 13 : 0.0;
    for (int a = 1; a <= kValues; a++) {
      for (int b = 1; b <= kValues; b++) {
        // 2197 is 13^3, for the up-card and the two player cards.
        const double w = Weight(up) * Weight(a) * Weight(b) / 2197.0;
        const bool ace = a == 1 || b == 1;
        const bool natural = ace && a + b == 11;
        double hand;
        if (natural) {
          hand = (1.0 - dealerBlackjack) * 1.5;
        } else {
          double best = p.TwoCards(a + b, ace, nullptr);
          if (a == b) best = std::max(best, p.Split(a));
          // With the peek, a dealer blackjack takes just the initial unit. Otherwise the hand
          // plays at its best conditional value.
          hand = -dealerBlackjack + (1.0 - dealerBlackjack) * best;
        }
        ev += w * hand;
      }
    }
  }
  return ev;
}

}  // namespace bjmath
