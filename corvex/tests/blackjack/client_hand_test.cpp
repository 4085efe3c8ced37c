// The blackjack client's rules that need no table: what a hand's value display shows and what
// the dealer says of it, and which chip a right-click takes off a bet.
#include "corvex/tests/blackjack/bj_fixture.h"
#include "std/blackjack/blackjackclient.h"

namespace {

struct ValueCase {
  std::vector<XLONG> cards;
  bool dealer;
  bool split;
  const char* text;
  std::vector<XLONG> said;
  bool done = false;  // a hand that takes no more cards
};

}  // namespace

TEST(BlackJackHandValue, ShowsAndSaysEachKindOfHand) {
  const ValueCase cases[] = {
      {{Card(ACE), Card(TEN)}, false, false, "Black Jack", {5}},
      {{Card(ACE), Card(KING)}, true, false, "Black Jack", {38}},
      // After a split an ace and a ten are 21, not a blackjack: both totals show.
      {{Card(ACE), Card(TEN)}, false, true, "11/21", {34}},
      {{Card(TEN), Card(FIVE), Card(SEVEN)}, false, false, "22 BUST!", {11}},
      {{Card(TEN), Card(SIX), Card(KING)}, true, false, "26 BUST!", {40}},
      {{Card(NINE), Card(EIGHT)}, false, false, "17", {30}},
      {{Card(ACE), Card(SIX)}, false, false, "7/17", {20, 30}},
      {{Card(ACE), Card(EIGHT)}, false, false, "9/19", {32}},
      {{Card(ACE), Card(FIVE)}, true, false, "6/16", {19, 29}},
      {{Card(ACE), Card(SIX)}, true, false, "17", {30}},
      // The ace must count 1: soft 26 is hard 16.
      {{Card(ACE), Card(TEN), Card(FIVE)}, false, false, "16", {29}},
      {{Card(ACE), Card(ACE)}, false, false, "2/12", {15, 25}},
      // A doubled soft hand is played out: its soft total is its total.
      {{Card(ACE), Card(TWO), Card(SEVEN)}, false, false, "20", {33}, true},
      {{Card(ACE), Card(TEN)}, false, true, "21", {34}, true},
      {{Card(ACE), Card(FIVE), Card(TEN)}, false, false, "16", {29}, true},
      // One card: shown, nothing said.
      {{Card(SEVEN)}, false, false, "7", {}},
  };
  for (const ValueCase& c : cases) {
    XLONG soft = 0, hard = 0;
    BlackJackTotals(c.cards.data(), static_cast<XLONG>(c.cards.size()), soft, hard);
    const TBlackJackHandValue v = BlackJackHandValue(soft, hard, static_cast<XLONG>(c.cards.size()),
                                                     c.dealer, c.split, c.done);
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(v.text, c.text);
    std::vector<XLONG> said;
    for (XLONG i = 0; v.said[i] >= 0; i++) said.push_back(v.said[i]);
    EXPECT_EQ(said, c.said);
  }
}

TEST(BlackJackHandValue, ARightClickTakesTheLargestChipThatDividesTheBet) {
  const std::pair<XDOUBLE, XDOUBLE> cases[] = {
      {130, 125}, {125, 100}, {100, 0},   {1000, 500}, {500, 0}, {7, 6},
      {35, 30},   {50, 25},   {0.5, 0.5}, {0, 0},      {1, 0},   {12.5, 11.5},
  };
  for (const auto& [bet, left] : cases)
    EXPECT_EQ(CBlackJackClientTable::RemoveChip(bet), left) << bet;
}
