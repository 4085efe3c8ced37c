/*
 * Checks CPokerCalc. CalcHand ranks 1-7 cards into a category and returns a score. The score is
 * the category's base value plus value bits, and a separate kicker score breaks ties. The call
 * also leaves the cards sorted, read back through GetCount and GetHandCard. Bad input resets the
 * object to an empty, zero-scored state. A final sweep over every five-card hand checks the
 * category counts and that each score stays inside its category's band.
 */
#include "std/drawpoker/pokercalc.h"

#include <array>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/videopoker/vp_cards.h"

using PokerCalcTest = CorvexTest;

namespace {

struct Case {
  const char* cards;
  XLONG category;
  XULONG score;
  XULONG kicker;
  // Each character is the first letter of the card text of GetHandCard(i), so "5432A" shows the
  // wheel's ace sorted last.
  const char* order;  // values of the hand in rank order
};

// Scores worked out by hand from the card bits (two = 2 ... king = 4096, ace = 8192, or 1 at
// the bottom of a five-high straight).
const Case kCases[] = {
    {"Ts Js Qs Ks As", POKER_ROYALFLUSH, 0x10000000 + 0x3E00, 0, "AKQJT"},
    {"As 2s 3s 4s 5s", POKER_STRAIGHTFLUSH, 0x8000000 + 0x1F, 0, "5432A"},
    {"6h 2h 4h 3h 5h", POKER_STRAIGHTFLUSH, 0x8000000 + 0x3E, 0, "65432"},
    {"Ac 2d 3h 4s 5c", POKER_STRAIGHT, 0x800000 + 0x1F, 0, "5432A"},
    {"Kc Qd 7h 4s 2c", POKER_HIGHCARD, 0x80000 + 4096, 0, "KQ742"},
    {"Tc 8d 6h 4s 2c", POKER_NOTHING, 512, 0, "T8642"},
    {"9h Qc 3c Qd 5s", POKER_PAIR, 0x100000 + 2 * 2048, 256 + 16 + 4, "QQ953"},
    {"4c Kd 4h Ks Kc", POKER_FULLHOUSE, 0x2000000 + 3 * 4096 + 2 * 8, 0, "KKK44"},
    // The other categories and the turns of the rules.
    {"5c Kd 9h 5s Kc", POKER_TWOPAIRS, 0x200000 + 2 * 4096 + 2 * 16, 256, "KK559"},
    {"7c 2d 7h Ks 7s", POKER_THREEOFAKIND, 0x400000 + 3 * 64, 4096 + 2, "777K2"},
    {"Ac Ad 3h Ah As", POKER_FOUROFAKIND, 0x4000000 + 4 * 8192, 4, "AAAA3"},
    {"2d 7d 9d Jd Kd", POKER_FLUSH, 0x1000000 + 4096 + 1024 + 256 + 64 + 2, 0, "KJ972"},
    {"6d 2d Ad 4d 3d", POKER_FLUSH, 0x1000000 + 8192 + 32 + 8 + 4 + 2, 0, "A6432"},
    {"As Ks Qs Js 9s", POKER_FLUSH, 0x1000000 + 8192 + 4096 + 2048 + 1024 + 256, 0, "AKQJ9"},
    {"Tc Jd Qh Ks Ac", POKER_STRAIGHT, 0x800000 + 0x3E00, 0, "AKQJT"},
    {"9c 8d 7h 6s 5c", POKER_STRAIGHT, 0x800000 + 256 + 128 + 64 + 32 + 16, 0, "98765"},
    {"Qc Kd Ah 2s 3c", POKER_HIGHCARD, 0x80000 + 8192, 0, "AKQ32"},
    {"2c 2d 9h 5s 3c", POKER_PAIR, 0x100000 + 2 * 2, 256 + 16 + 4, "22953"},
    // Fewer and more than five cards.
    {"Ah", POKER_HIGHCARD, 0x80000 + 8192, 0, "A"},
    {"7h 7d", POKER_PAIR, 0x100000 + 2 * 64, 0, "77"},
    {"Kc Kd Ks Kh", POKER_FOUROFAKIND, 0x4000000 + 4 * 4096, 0, "KKKK"},
    {"As Ks Qs Js Ts 9s 8s", POKER_ROYALFLUSH, 0x10000000 + 0x3E00, 0, "AKQJT98"},
    {"5c 6d 7h 8s 9c 9d 9h", POKER_STRAIGHT, 0x800000 + 256 + 128 + 64 + 32 + 16, 0, "9876599"},
    {"Kc Kd Kh 4s 4c 4d 2h", POKER_FULLHOUSE, 0x2000000 + 3 * 4096 + 2 * 8, 0, "KKK4442"},
    {"Ac Ad 9h 9s 4c 4d", POKER_TWOPAIRS, 0x200000 + 2 * 8192 + 2 * 256, 8, "AA9944"},
    {"Ac 2d 3h 4s 5c Kd", POKER_STRAIGHT, 0x800000 + 0x1F, 0, "5432AK"},
};

// Builds the value string compared against Case::order.
std::string Order(const CPokerCalc& calc) {
  std::string order;
  for (XLONG i = 0; i < calc.GetCount(); ++i) order += vp::CardText(calc.GetHandCard(i))[0];
  return order;
}

}  // namespace

TEST_F(PokerCalcTest, RanksTheCases) {
  CPokerCalc calc;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cards);
    const std::vector<SPokerCard> cards = vp::PokerCards(c.cards);
    const std::vector<SPokerCard> before = cards;
    XLONG category = -1;
    // The returned score must equal GetScore(), and category is written through the pointer.
    EXPECT_EQ(calc.CalcHand(cards.data(), static_cast<XLONG>(cards.size()), &category), c.score);
    EXPECT_EQ(category, c.category);
    EXPECT_EQ(calc.GetScore(), c.score);
    EXPECT_EQ(calc.GetKickerScore(), c.kicker);
    EXPECT_EQ(Order(calc), c.order);
    // The caller's aces stay 0.
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i].type, before[i].type);
      EXPECT_EQ(cards[i].value, before[i].value);
    }
  }
}

TEST_F(PokerCalcTest, FiveHighStraightFlushRanksBelowSixHigh) {
  CPokerCalc calc;
  const auto wheel = vp::PokerCards("As 2s 3s 4s 5s");
  const auto sixHigh = vp::PokerCards("2h 3h 4h 5h 6h");
  XLONG category;
  // Wheel 0x8000000 + 0x1F is below six-high 0x8000000 + 0x3E, because the ace counts as bit 1
  // here.
  const XULONG low = calc.CalcHand(wheel.data(), 5, &category);
  EXPECT_LT(low, calc.CalcHand(sixHigh.data(), 5, &category));
}

TEST_F(PokerCalcTest, RefusesCountsAndCardsOutOfRange) {
  struct Refusal {
    const char* what;
    std::vector<SPokerCard> cards;
    XLONG count;
  };
  const auto eight = vp::PokerCards("Ac 2c 3c 4c 5c 6c 7c 8c");
  // Counts must be 1-7, types 0-3 and values 0-12. Any card out of range refuses the whole hand.
  const Refusal refusals[] = {
      {"no cards", eight, 0},
      {"eight cards", eight, 8},
      {"negative count", eight, -1},
      {"type 4", {{4, 1}}, 1},
      {"type -1", {{-1, 1}}, 1},
      {"value 13", {{0, 2}, {1, 13}}, 2},
      {"value -1", {{0, 2}, {1, -1}}, 2},
  };
  CPokerCalc calc;
  const auto royal = vp::PokerCards("Ts Js Qs Ks As");
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    XLONG category = -1;
    // A royal flush scored first shows that a refused call clears the score, kicker, count and
    // category rather than keeping them.
    calc.CalcHand(royal.data(), 5, &category);  // the refusal leaves nothing of it behind
    xGetErrorObject()->Clear();
    EXPECT_EQ(calc.CalcHand(r.cards.data(), r.count, &category), 0u);
    EXPECT_EQ(category, POKER_NOTHING);
    EXPECT_EQ(calc.GetScore(), 0u);
    EXPECT_EQ(calc.GetKickerScore(), 0u);
    EXPECT_EQ(calc.GetCount(), 0);
    EXPECT_EQ(calc.Evaluate(), POKER_NOTHING);  // nothing left to rank
    EXPECT_NE(LastError().find("CPokerCalc::CalcHand(), illegal"), std::string::npos)
        << LastError();
  }
  XLONG category = -1;
  // A null card pointer is refused the same way, with the category set to POKER_NOTHING.
  EXPECT_EQ(calc.CalcHand(nullptr, 5, &category), 0u);
  EXPECT_EQ(category, POKER_NOTHING);
}

TEST_F(PokerCalcTest, BaseScores) {
  CPokerCalc calc;
  // Base values start at 0x80000 for category 1 and double with each category up to 0x10000000.
  // Category 0 is 0, and ids outside 0-10 also give 0.
  const XULONG expected[] = {0,         0x80000,   0x100000,  0x200000,  0x400000,  0x800000,
                             0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000};
  for (XLONG c = 0; c <= 10; ++c) EXPECT_EQ(calc.GetHandValue(c), expected[c]) << c;
  EXPECT_EQ(calc.GetHandValue(11), 0u);
  EXPECT_EQ(calc.GetHandValue(-1), 0u);
}

// Every five-card hand once: the categories hold the textbook numbers, and each score lies in
// its category's band.
TEST_F(PokerCalcTest, AllFiveCardHandsByCategory) {
  // These eleven counts add up to C(52,5) = 2,598,960. Categories 0 and 1 together give the
  // textbook 1,302,540 high-card hands.
  const std::array<long, 11> expected = {123420, 1179120, 1098240, 123552, 54912, 10200,
                                         5108,   3744,    624,     36,     4};
  std::array<long, 11> counts = {};
  CPokerCalc calc;
  SPokerCard hand[5];
  int c[5];
  long bandErrors = 0;
  for (c[0] = 0; c[0] < 52; ++c[0])
    for (c[1] = c[0] + 1; c[1] < 52; ++c[1])
      for (c[2] = c[1] + 1; c[2] < 52; ++c[2])
        for (c[3] = c[2] + 1; c[3] < 52; ++c[3])
          for (c[4] = c[3] + 1; c[4] < 52; ++c[4]) {
            // Card index 0-51 splits into type c / 13 and value c % 13, the same layout as in the
            // refusal cases.
            for (int i = 0; i < 5; ++i) hand[i] = {c[i] / 13, c[i] % 13};
            XLONG category = -1;
            const XULONG score = calc.CalcHand(hand, 5, &category);
            ASSERT_GE(category, 0);
            ASSERT_LE(category, 10);
            ++counts[category];
            // No category above 10 exists, so 0x20000000, the next doubling, bounds the royal
            // band. Every score must satisfy base(category) <= score < next.
            const XULONG next = category == 10 ? 0x20000000u : calc.GetHandValue(category + 1);
            if (score < calc.GetHandValue(category) || score >= next) ++bandErrors;
          }
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(bandErrors, 0);
}
