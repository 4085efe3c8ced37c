/*
 * Turns five numbered cards into a win id through the shared evaluator, keeping a pair only when
 * it is jacks or better, and looks up the coins that a win id and a bet pay in the fixed table.
 */
#include "std/drawpoker/drawpokerrules.h"

#include "corvex/core/error.h"

XLONG CDrawpokerRules::EvaluateHand(const XLONG cards[NUM_CARDS]) {
  SPokerCard split[NUM_CARDS];
  // Each card splits into a suit and a value: card 23 gives suit 1, value 10.
  for (XLONG i = 0; i < NUM_CARDS; ++i) split[i] = {cards[i] / 13, cards[i] % 13};
  XLONG category = POKER_NOTHING;
  evaluator->CalcHand(split, NUM_CARDS, &category);
  switch (category) {
    case POKER_NOTHING:
    case POKER_HIGHCARD:
      return DRAWPOKER_WIN_NONE;
    case POKER_PAIR:
      return IsJacksOrBetter(cards) ? DRAWPOKER_WIN_JACKSORBETTER : DRAWPOKER_WIN_NONE;
    default:
      return category;
  }
}

XLONG CDrawpokerRules::IsJacksOrBetter(const XLONG cards[NUM_CARDS]) {
  for (XLONG i = 0; i < NUM_CARDS; ++i) {
    for (XLONG j = i + 1; j < NUM_CARDS; ++j) {
      const XLONG value = cards[i] % 13;
      // Only values 0 and 10-12 qualify; cards 10 and 23 both have value 10, so they pass.
      if (value == cards[j] % 13 && (value == 0 || value >= 10)) return 1;
    }
  }
  return 0;
}

XLONG CDrawpokerRules::GetWonCoins(XLONG winId, XLONG bet) {
  if (winId < 0 || winId >= NUM_WINIDS) {
    return xErrorTxt("CDrawpokerServerMachine::GetWonCoins(), illegal winID!");
  }
  if (bet < 1 || bet > MAX_BET)
    return xErrorTxt("CDrawpokerServerMachine::GetWonCoins(), illegal bet!");
  // The bet picks the column bet - 1, so a royal flush at 5 coins reads 5000.
  return payTable[winId][bet - 1];
}
