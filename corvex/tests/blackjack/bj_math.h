#pragma once
// The blackjack mathematics the tests check the table against, computed here from the rules
// alone: an infinite deck (a ten-valued card weighs 4/13, every other value 1/13), a dealer who
// stands when soft >= 17 and (soft <= 21 or hard >= 17) and peeks for a blackjack, 3:2 for a
// natural, a double on any two cards (also after a split), one split, split aces one card each.
#include <cstdint>

namespace bjmath {

// Card values 1 (ace) to 10.
constexpr int kValues = 10;
// Weight of a value in thirteenths.
inline int Weight(int value) { return value == 10 ? 4 : 1; }

// The dealer's end, exactly: numerators over 13^kDepth for an up-card, his hole card drawn too.
constexpr int kDepth = 12;
constexpr uint64_t kDenominator = 23298085122481ull;  // 13^12
struct SDealerExact {
  uint64_t total[22] = {};  // 17 .. 21 used
  uint64_t bust = 0;
  uint64_t blackjack = 0;
};
SDealerExact DealerExact(int up);

// What the player does with a hand.
enum TAction { STAND, HIT, DOUBLE, SPLIT };

// A hand as the player sees it: its hard total, whether it holds an ace, its card count, the
// first two cards' values (for a split), whether it comes from a split and whether that split
// was of aces.
struct SHand {
  int hard = 0;
  bool ace = false;
  int cards = 0;
  int first = 0;
  int second = 0;
  bool fromSplit = false;
};
// The best action against `up` (1-10); the player has the money for a double or split.
TAction BestAction(const SHand& hand, int up);

// The player's expected result per unit of initial bet over every deal (negative: the house's
// edge).
double PlayerExpectation();

}  // namespace bjmath
