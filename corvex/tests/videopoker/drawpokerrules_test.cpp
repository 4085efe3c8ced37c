/*
 * Checks the draw-poker pay rules: the exact coins for each win id and bet, how bad win ids and
 * bets are refused, and how final hands map to win ids. GetWonCoins is static and needs no
 * evaluator. EvaluateHand is called on a CDrawpokerRules object built around a CPokerCalc.
 */
#include "std/drawpoker/drawpokerrules.h"

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/videopoker/vp_cards.h"
#include "std/drawpoker/pokercalc.h"

using DrawpokerRulesTest = CorvexTest;

TEST_F(DrawpokerRulesTest, PayTableIsExact) {
  // Coins per win id (rows) and bet of 1-5 coins, as the machine's glass prints them.
  const XLONG expected[11][5] = {
      {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},
      {1, 2, 3, 4, 5},
      {2, 4, 6, 8, 10},
      {3, 6, 9, 12, 15},
      {4, 8, 12, 16, 20},
      {5, 10, 15, 20, 25},
      {7, 14, 21, 28, 35},
      {20, 40, 60, 80, 100},
      {50, 100, 150, 200, 250},
      {250, 500, 750, 1000, 5000},
  };
  for (XLONG win = 0; win < 11; ++win) {
    for (XLONG bet = 1; bet <= 5; ++bet) {
      EXPECT_EQ(CDrawpokerRules::GetWonCoins(win, bet), expected[win][bet - 1])
          << "win id " << win << ", bet " << bet;
    }
  }
}

TEST_F(DrawpokerRulesTest, UnknownWinIdOrBetWinsNothing) {
  struct Refusal {
    XLONG win, bet;
    const char* text;
  };
  const Refusal refusals[] = {
      {11, 1, "CDrawpokerServerMachine::GetWonCoins(), illegal winID!"},
      {-1, 5, "CDrawpokerServerMachine::GetWonCoins(), illegal winID!"},
      {10, 0, "CDrawpokerServerMachine::GetWonCoins(), illegal bet!"},
      {10, 6, "CDrawpokerServerMachine::GetWonCoins(), illegal bet!"},
  };
  for (const Refusal& r : refusals) {
    // The error object is cleared first, so the comparison sees only this call's message.
    xGetErrorObject()->Clear();
    EXPECT_EQ(CDrawpokerRules::GetWonCoins(r.win, r.bet), 0) << r.win << "/" << r.bet;
    EXPECT_EQ(LastError(), r.text);
  }
}

TEST_F(DrawpokerRulesTest, WinIdsOfFinalHands) {
  struct Case {
    const char* cards;
    XLONG win;
  };
  const Case cases[] = {
      {"Tc Td 4h 7s 9c", DRAWPOKER_WIN_NONE},  // tens pay nothing
      {"2c 2d 4h 7s 9c", DRAWPOKER_WIN_NONE},
      {"Ac Kd 4h 7s 9c", DRAWPOKER_WIN_NONE},  // high card
      {"Jc Jd 4h 7s 9c", DRAWPOKER_WIN_JACKSORBETTER},
      {"4h Qs 7s Qc 9c", DRAWPOKER_WIN_JACKSORBETTER},
      {"Ks 4h 7s 9c Kc", DRAWPOKER_WIN_JACKSORBETTER},
      {"Ac 4h Ad 7s 9c", DRAWPOKER_WIN_JACKSORBETTER},
      {"Tc Td 4h 4s 9c", DRAWPOKER_WIN_TWOPAIRS},
      {"3c 3d 3h 7s 9c", DRAWPOKER_WIN_THREEOFAKIND},
      {"Ac 2d 3h 4s 5c", DRAWPOKER_WIN_STRAIGHT},
      {"Tc Jd Qh Ks Ac", DRAWPOKER_WIN_STRAIGHT},
      {"2h 7h 9h Jh Kh", DRAWPOKER_WIN_FLUSH},
      {"Jc Jd Jh 7s 7c", DRAWPOKER_WIN_FULLHOUSE},
      {"8c 8d 8h 8s 2c", DRAWPOKER_WIN_FOUROFAKIND},
      {"As 2s 3s 4s 5s", DRAWPOKER_WIN_STRAIGHTFLUSH},  // never royal
      {"9d Td Jd Qd Kd", DRAWPOKER_WIN_STRAIGHTFLUSH},
      {"Td Jd Qd Kd Ad", DRAWPOKER_WIN_ROYALFLUSH},
  };
  CPokerCalc calc;
  CDrawpokerRules rules(&calc);
  for (const Case& c : cases) {
    EXPECT_EQ(rules.EvaluateHand(vp::CardNumbers(c.cards).data()), c.win) << c.cards;
  }
  EXPECT_EQ(CDrawpokerRules::GetWonCoins(DRAWPOKER_WIN_ROYALFLUSH, 5), 5000);
  EXPECT_EQ(CDrawpokerRules::GetWonCoins(DRAWPOKER_WIN_ROYALFLUSH, 4), 1000);
}

TEST_F(DrawpokerRulesTest, NoCardWinsNothing) {
  // -1 marks a machine without a hand: refused by the evaluator, never a pay.
  CPokerCalc calc;
  CDrawpokerRules rules(&calc);
  const XLONG empty[5] = {-1, -1, -1, -1, -1};
  // A hand of five -1 cards evaluates to no win, and IsJacksOrBetter gives 0 for it.
  EXPECT_EQ(rules.EvaluateHand(empty), DRAWPOKER_WIN_NONE);
  EXPECT_EQ(CDrawpokerRules::IsJacksOrBetter(empty), 0);
}
