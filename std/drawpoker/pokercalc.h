#pragma once
// Ranks a poker hand of one to seven cards: its category, a score that orders categories and,
// within one, the cards that make the combination, a kicker score from the side cards, and the
// hand in rank order (the combination first).
#include "corvex/core/types.h"

// A card split by 13: type = suit 0-3, value 0-12 with 0 = ace, 10 = jack, 12 = king.
struct SPokerCard {
  XLONG type;
  XLONG value;
};

enum {
  POKER_NOTHING = 0,   // no combination, best card ten or lower
  POKER_HIGHCARD = 1,  // no combination, best card jack or better
  POKER_PAIR = 2,
  POKER_TWOPAIRS = 3,
  POKER_THREEOFAKIND = 4,
  POKER_STRAIGHT = 5,
  POKER_FLUSH = 6,
  POKER_FULLHOUSE = 7,
  POKER_FOUROFAKIND = 8,
  POKER_STRAIGHTFLUSH = 9,
  POKER_ROYALFLUSH = 10,
};

class CPokerCalc {
public:
  static constexpr XLONG MAX_CARDS = 7;

  virtual ~CPokerCalc() = default;

  // Ranks `count` (1-7) cards and returns the score; the category goes to `category`. The
  // caller's cards are not changed. A count or card out of range records an error and gives
  // score 0, category 0.
  XULONG CalcHand(const SPokerCard* cards, XLONG count, XLONG* category);
  // Classifies the hand set up by CalcHand; returns the category.
  virtual XLONG Evaluate();
  // The base score of a category, 0 for an unknown one.
  XULONG GetHandValue(XLONG category);

  XULONG GetScore() const { return score; }
  XULONG GetKickerScore() const { return kickerScore; }
  XLONG GetCount() const { return count; }
  // Entry `i` (0-based) of the last hand in rank order, with the ace as value 0.
  SPokerCard GetHandCard(XLONG i) const;

private:
  void SortByType();
  void SortByValue(XLONG from);
  static void Rotate(SPokerCard** list, XLONG n, XLONG r);
  XLONG FlushTest();
  bool StraightTest(SPokerCard** list, XLONG n);
  void SetAces(XLONG from, XLONG to);
  void ScoreFlush(XLONG n);
  bool FindFourOfAKind();
  bool FindStraight();
  bool FindThreeOfAKind();
  bool FindPairs();
  void ScoreHighCard();
  void ScoreKicker();
  void Trace(const char* title);

  XULONG score = 0;
  XULONG kickerScore = 0;
  SPokerCard cards[MAX_CARDS] = {};
  SPokerCard* hand[MAX_CARDS] = {};
  XLONG count = 0;
  XLONG given = 0;
  XLONG category = 0;
};
