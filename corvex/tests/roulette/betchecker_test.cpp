// The bet checker: limits, refusal texts with their "%0.0lf"/"%0.2lf" amounts, and what
// ClearInvalidBets removes.
#include "std/wheel/betchecker.h"

#include <cmath>
#include <limits>

#include "corvex/tests/roulette/roulette_support.h"
#include "corvex/tests/support/fixture.h"

namespace {
constexpr XLONG kColumn = 170, kDozen = 173;

struct Bet {
  XLONG spot;
  XDOUBLE amount;
};

// Amounts for the same spot add up, so a spot listed twice carries their sum.
BetTable TableOf(std::initializer_list<Bet> bets) {
  BetTable t{};
  for (const Bet& b : bets) t[b.spot] += b.amount;
  return t;
}
}  // namespace

class BetCheckerTest : public CorvexTest {
protected:
  CBetChecker checker;
  SWheelLimits limits;  // 5/500/1/100/5/100/100
};

// With final 0 only per-spot limits and money are checked. With final 1 the table minimums apply
// too: 2 on red alone passes when not final but is refused when final. On refusal, total holds the
// amounts walked before the failing spot: with 10 on spot 32 and 200 on spot 33, total is 10.
// Amounts print as whole dollars unless they have cents, as in $2.50.
TEST_F(BetCheckerTest, CheckBetsCases) {
  const XDOUBLE nan = std::numeric_limits<XDOUBLE>::quiet_NaN();
  const XDOUBLE inf = std::numeric_limits<XDOUBLE>::infinity();
  SWheelLimits tenMin = limits;
  tenMin.minTable = 10;
  SWheelLimits cents = limits;
  cents.minTable = 2.5;
  struct Case {
    const char* name;
    BetTable table;
    // Money equal to the total passes, as the case with 301 against 301 shows.
    XDOUBLE money;
    SWheelLimits limits;
    XLONG final;
    const char* text;  // null: passes
    XDOUBLE total;
  } cases[] = {
      {"2 on red, final", TableOf({{kRed, 2}}), 1000, limits, 1,
       "The table minimum on non numbers is $5", 0},
      {"2 on red, not final", TableOf({{kRed, 2}}), 1000, limits, 0, nullptr, 2},
      {"0.75 on red, not final: below MinNr, told MinExtern", TableOf({{kRed, 0.75}}), 1000, limits,
       0, "The table minimum on non numbers is $5", 0},
      {"two straights of 1, final", TableOf({{32, 1}, {34, 1}}), 1000, limits, 1,
       "The table minimum is $5", 2},
      {"two straights of 1, not final", TableOf({{32, 1}, {34, 1}}), 1000, limits, 0, nullptr, 2},
      {"empty, final", BetTable{}, 1000, limits, 1, "The table minimum is $5", 0},
      {"empty, not final", BetTable{}, 1000, limits, 0, nullptr, 0},
      {"outside sum below MinTable", TableOf({{kRed, 5}, {40, 20}}), 1000, tenMin, 1,
       "The table minimum is $10", 25},
      {"number sum below MinTable", TableOf({{kRed, 20}, {40, 5}}), 1000, tenMin, 1,
       "The table minimum is $10", 25},
      {"limits exactly", TableOf({{kRed, 100}, {kColumn, 100}, {32, 100}, {182, 1}}), 201 + 100,
       limits, 1, nullptr, 301},
      {"101 on red", TableOf({{kRed, 101}}), 1000, limits, 0,
       "The table maximum on even bets is $100", 0},
      {"101 on a dozen", TableOf({{kDozen, 101}}), 1000, limits, 0,
       "The table maximum on 2 to 1 bets is $100", 0},
      {"0.5 on a straight", TableOf({{33, 0.5}}), 1000, limits, 0,
       "The table minimum on numbers is $1", 0},
      {"101 on the zero", TableOf({{182, 101}}), 1000, limits, 0,
       "The table maximum on numbers is $100", 0},
      {"600 on numbers",
       TableOf({{32, 100}, {34, 100}, {36, 100}, {44, 100}, {46, 100}, {48, 100}}), 10000, limits,
       0, "The table maximum is $500", 600},
      {"six even-money of 100 and 400 on numbers",
       TableOf({{176, 100},
                {177, 100},
                {178, 100},
                {179, 100},
                {180, 100},
                {181, 100},
                {32, 100},
                {34, 100},
                {36, 100},
                {44, 100}}),
       1000, limits, 1, nullptr, 1000},
      {"12.75 against 12.50", TableOf({{32, 12.75}}), 12.5, limits, 0, "Not enough money $12.50",
       12.75},
      {"MinTable with cents", TableOf({{32, 1}}), 100, cents, 1, "The table minimum is $2.50", 1},
      {"walk stops at the first failing spot", TableOf({{32, 10}, {33, 200}, {34, 10}}), 1000,
       limits, 0, "The table maximum on numbers is $100", 10},
      {"straight double zero", TableOf({{184, 5}}), 1000, limits, 0,
       "There is no double zero on this wheel", 0},
      {"other double-zero spots stand", TableOf({{183, 5}, {185, 5}, {189, 5}, {192, 5}}), 1000,
       limits, 1, nullptr, 20},
      {"NaN", TableOf({{40, nan}}), 1000, limits, 0, "The bet amount is not valid", 0},
      {"infinity", TableOf({{40, inf}}), 1000, limits, 0, "The bet amount is not valid", 0},
      {"negative", TableOf({{40, 5}, {kRed, -1}}), 1000, limits, 0, "The bet amount is not valid",
       5},
      {"not whole quarters", TableOf({{40, 2.30}}), 1000, limits, 0, "The bet amount is not valid",
       0},
      {"above what a spot carries", TableOf({{40, 4096}}), 1e9, limits, 0,
       "The bet amount is not valid", 0},
  };
  // total and text are preset to -1 and "unset", so each case checks that CheckBets writes both.
  for (const Case& c : cases) {
    XDOUBLE total = -1;
    const char* text = "unset";
    const XLONG passed =
        checker.CheckBets(c.table.data(), c.money, c.limits, &total, c.final, &text);
    // A bet table passes exactly when no refusal text comes back.
    EXPECT_EQ(passed, c.text ? 0 : 1) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
    EXPECT_EQ(total, c.total) << c.name;
  }
}

// With a table minimum of 10, number bets summing to less than 10 all go, while number bets
// reaching it stay even below MinNr or above MaxNr. Outside bets beyond their own limits go and
// the rest stay. Every case returns 1 with total 0 and no text.
TEST_F(BetCheckerTest, ClearInvalidBetsRules) {
  SWheelLimits l = limits;
  l.minTable = 10;
  struct Case {
    const char* name;
    BetTable table;
    BetTable cleared;
  } cases[] = {
      {"numbers below MinTable all go", TableOf({{32, 1}, {182, 2}, {kRed, 5}}),
       TableOf({{kRed, 5}})},
      // Single number bets are not held against MinNr or MaxNr.
      {"numbers reaching MinTable stay", TableOf({{32, 0.25}, {40, 150}}),
       TableOf({{32, 0.25}, {40, 150}})},
      {"outside bets beyond their limits go",
       TableOf(
           {{kRed, 4}, {177, 101}, {176, 100}, {kColumn, 4.75}, {kDozen, 101}, {171, 5}, {40, 20}}),
       TableOf({{176, 100}, {171, 5}, {40, 20}})},
      {"the double zero goes", TableOf({{184, 10}, {183, 10}}), TableOf({{183, 10}})},
  };
  for (Case& c : cases) {
    XDOUBLE total = -1;
    const char* text = "unset";
    EXPECT_EQ(checker.ClearInvalidBets(c.table.data(), l, &total, &text), 1) << c.name;
    EXPECT_EQ(c.table, c.cleared) << c.name;
    EXPECT_EQ(total, 0) << c.name;
    EXPECT_EQ(text, nullptr) << c.name;
  }
}

TEST_F(BetCheckerTest, SetStringsKeepsCopiesAndRefusalsStayDefault) {
  char mine[] = "Too little: ";
  // Only the first text is given; the rest of the array is null.
  const char* texts[CBetChecker::NUM_TEXTS] = {mine};
  ASSERT_EQ(checker.SetStrings(texts), 1);
  // Changing the caller's array after SetStrings does not change the stored text, so the checker
  // keeps its own copy. Null entries keep their defaults.
  mine[0] = 'X';
  EXPECT_STREQ(checker.GetString(CBetChecker::TEXT_MINEXTERN), "Too little: ");
  EXPECT_STREQ(checker.GetString(CBetChecker::TEXT_MAXEVEN), "The table maximum on even bets is $");
  XDOUBLE total;
  const char* text;
  BetTable t = TableOf({{kRed, 1}});
  // The refusal text stays the default, not the text set for TEXT_MINEXTERN.
  EXPECT_EQ(checker.CheckBets(t.data(), 100, limits, &total, 1, &text), 0);
  EXPECT_STREQ(text, "The table minimum on non numbers is $5");
}
