#include "std/drawpoker/pokercalc.h"

#include <algorithm>
#include <iterator>

#include "corvex/core/error.h"

namespace {

// Inside the evaluator an ace ranks above the king; it counts as 0 only while a five-high
// straight is looked for.
constexpr XLONG ACE_HIGH = 13;
constexpr XLONG ACE_LOW = 0;

constexpr XULONG Base(XLONG category) { return category > 0 ? 0x80000u << (category - 1) : 0; }

// Card bits of up to five cards stay below the lowest base score.
static_assert(5 * (1u << ACE_HIGH) < Base(POKER_HIGHCARD));

XULONG Bit(const SPokerCard* c) { return 1u << c->value; }

// Neighbour swaps, highest key first, until a pass swaps nothing: stable, and never more than
// seven entries. The swaps are written without branches, since random hands defeat prediction.
template <typename Key>
void BubbleSort(SPokerCard** list, XLONG n, Key key) {
  // After each pass its last entry is in place, so the next pass stops short of it.
  for (bool swapped = true; swapped && n > 1; --n) {
    swapped = false;
    for (XLONG i = 0; i + 1 < n; ++i) {
      SPokerCard* a = list[i];
      SPokerCard* b = list[i + 1];
      const bool swap = key(b) > key(a);
      list[i] = swap ? b : a;
      list[i + 1] = swap ? a : b;
      swapped |= swap;
    }
  }
}

XLONG TypeKey(const SPokerCard* c) { return c->type * 16 + c->value; }
XLONG ValueKey(const SPokerCard* c) { return c->value; }

bool SameValue(SPokerCard* const* h, XLONG from, XLONG n) {
  for (XLONG i = from + 1; i < from + n; ++i) {
    if (h[i]->value != h[from]->value) return false;
  }
  return true;
}

}  // namespace

XULONG CPokerCalc::CalcHand(const SPokerCard* given_cards, XLONG n, XLONG* out_category) {
  score = kickerScore = 0;
  count = given = 0;
  category = POKER_NOTHING;
  std::fill(std::begin(hand), std::end(hand), nullptr);
  if (out_category) *out_category = POKER_NOTHING;
  if (!given_cards || n < 1 || n > MAX_CARDS) {
    return xErrorf("CPokerCalc::CalcHand(), illegal number of cards (%d)!", n);
  }
  for (XLONG i = 0; i < n; ++i) {
    const SPokerCard& c = given_cards[i];
    if (c.type < 0 || c.type > 3 || c.value < 0 || c.value > 12) {
      return xErrorf("CPokerCalc::CalcHand(), illegal card %d (type=%d;value=%d)!", i + 1, c.type,
                     c.value);
    }
  }
  for (XLONG i = 0; i < n; ++i) {
    cards[i] = given_cards[i];
    if (cards[i].value == 0) cards[i].value = ACE_HIGH;
    hand[i] = &cards[i];
  }
  count = given = n;
  const XLONG result = Evaluate();
  if (out_category) *out_category = result;
  for (XLONG i = 0; i < n; ++i) {
    if (cards[i].value == ACE_HIGH) cards[i].value = 0;
  }
  return score;
}

XLONG CPokerCalc::Evaluate() {
  score = kickerScore = 0;
  category = POKER_NOTHING;
  if (count < 1) return category;  // CalcHand refused the hand, or never ran
  SortByType();
  if (const XLONG n = FlushTest()) {
    ScoreFlush(n);
  } else {
    SortByValue(0);
    if (!FindFourOfAKind() && !FindStraight() && !FindThreeOfAKind() && !FindPairs()) {
      ScoreHighCard();
    }
  }
  Trace("-----> Final Hand <-----\n");
  ScoreKicker();
  return category;
}

XULONG CPokerCalc::GetHandValue(XLONG c) {
  static const char* const names[] = {"Nothing",
                                      "HighCard",
                                      "Pair",
                                      "Two pairs",
                                      "Three of a kind",
                                      "Straight",
                                      "Flush",
                                      "Full house",
                                      "Four of a kind",
                                      "Straight flush",
                                      "Royal straight flush"};
  if (c < POKER_NOTHING || c > POKER_ROYALFLUSH) return 0;
  dprintf("Hand Value: %s\n", names[c]);
  return Base(c);
}

SPokerCard CPokerCalc::GetHandCard(XLONG i) const {
  if (i < 0 || i >= count) return {-1, -1};
  SPokerCard c = *hand[i];
  if (c.value == ACE_HIGH) c.value = 0;
  return c;
}

void CPokerCalc::SortByType() {
  BubbleSort(hand, count, TypeKey);
  Trace("-----> Sort By Type <-----\n");
}

void CPokerCalc::SortByValue(XLONG from) {
  if (from >= count) return;
  BubbleSort(hand + from, count - from, ValueKey);
  Trace("-----> Sort By Value <-----\n");
}

// The first r entries move behind the others. The hand never has gaps, so nothing needs closing
// up; an r outside 1-5, or one that takes every entry, leaves the order as it is.
void CPokerCalc::Rotate(SPokerCard** list, XLONG n, XLONG r) {
  if (r >= 1 && r <= 5 && r < n) std::rotate(list, list + r, list + n);
}

// On a hand sorted by type: a type with five cards or more puts the flush's end at the entry
// where its count passes four. Scores the five entries ending there, brings the flush's type to
// the front and returns its number of cards; 0 without a flush.
XLONG CPokerCalc::FlushTest() {
  if (count < 5) return 0;
  XLONG perType[4] = {};
  for (XLONG i = 0; i < 5; ++i) ++perType[hand[i]->type];
  XLONG end = perType[hand[4]->type] == 5 ? 5 : 0;
  for (XLONG i = 5; i < count; ++i) {
    if (++perType[hand[i]->type] > 4) end = i + 1;
  }
  if (!end) return 0;
  score = Base(POKER_FLUSH);
  for (XLONG i = end - 5; i < end; ++i) score += Bit(hand[i]);
  const XLONG n = perType[hand[end - 1]->type];
  Rotate(hand, count, end - n);
  return n;
}

// On a list sorted by value, highest first: the first run of five values in a row, brought to
// the front and scored. A longer run keeps its top five.
bool CPokerCalc::StraightTest(SPokerCard** list, XLONG n) {
  XLONG start = 0;
  XLONG steps = 0;
  for (XLONG i = 0; i + 1 < n && steps < 4; ++i) {
    if (list[i]->value == list[i + 1]->value + 1) {
      if (steps++ == 0) start = i;
    } else {
      steps = 0;
    }
  }
  if (steps < 4) return false;
  Rotate(list, n, start);
  score = Base(POKER_STRAIGHT);
  for (XLONG i = 0; i < 5; ++i) score += Bit(list[i]);
  return true;
}

void CPokerCalc::SetAces(XLONG from, XLONG to) {
  for (XLONG i = 0; i < count; ++i) {
    if (hand[i]->value == from) hand[i]->value = to;
  }
}

void CPokerCalc::ScoreFlush(XLONG n) {
  category = POKER_FLUSH;
  if (StraightTest(hand, n)) {
    category = POKER_STRAIGHTFLUSH;
    score = score - Base(POKER_STRAIGHT) + Base(POKER_STRAIGHTFLUSH);
    if (hand[0]->value == ACE_HIGH) {
      category = POKER_ROYALFLUSH;
      score = score - Base(POKER_STRAIGHTFLUSH) + Base(POKER_ROYALFLUSH);
    }
    return;
  }
  // Five high, the ace at the bottom: never a royal flush.
  SetAces(ACE_HIGH, ACE_LOW);
  SortByType();
  if (StraightTest(hand, FlushTest())) {
    category = POKER_STRAIGHTFLUSH;
    score = score - Base(POKER_STRAIGHT) + Base(POKER_STRAIGHTFLUSH);
  }
  SetAces(ACE_LOW, ACE_HIGH);
  if (category == POKER_FLUSH) {
    SortByType();
    FlushTest();
  }
}

// On a hand sorted by value: four equal values; the last group that fits wins.
bool CPokerCalc::FindFourOfAKind() {
  XLONG at = -1;
  for (XLONG s = 0; s + 4 <= count; ++s) {
    if (SameValue(hand, s, 4)) at = s;
  }
  if (at < 0) return false;
  category = POKER_FOUROFAKIND;
  score = Base(POKER_FOUROFAKIND) + 4 * Bit(hand[at]);
  Rotate(hand, count, at);
  return true;
}

// A straight among the distinct values; the repeated cards follow it.
bool CPokerCalc::FindStraight() {
  if (count < 5) return false;
  SPokerCard* distinct[MAX_CARDS];
  SPokerCard* repeated[MAX_CARDS];
  XLONG nd = 0;
  XLONG nr = 0;
  for (XLONG i = 0; i < count; ++i) {
    if (i == 0 || hand[i]->value != hand[i - 1]->value) {
      distinct[nd++] = hand[i];
    } else {
      repeated[nr++] = hand[i];
    }
  }
  if (nd < 5) return false;
  bool found = StraightTest(distinct, nd);
  if (!found && distinct[0]->value == ACE_HIGH) {
    SPokerCard* ace = distinct[0];
    ace->value = ACE_LOW;
    BubbleSort(distinct, nd, ValueKey);
    found = StraightTest(distinct, nd);
    ace->value = ACE_HIGH;
  }
  if (!found) return false;
  category = POKER_STRAIGHT;
  std::copy(distinct, distinct + nd, hand);
  std::copy(repeated, repeated + nr, hand + nd);
  return true;
}

// On a hand sorted by value: three of a kind, or a full house with a pair or a second three.
bool CPokerCalc::FindThreeOfAKind() {
  XLONG groups[2];
  XLONG ng = 0;
  for (XLONG s = 0; s + 3 <= count && ng < 2; ++s) {
    if (SameValue(hand, s, 3)) groups[ng++] = s;
  }
  if (ng == 0) return false;
  const XLONG g = groups[0];
  XLONG pair = -1;
  if (ng == 2) {
    pair = groups[1];
  } else {
    for (XLONG i = 0; i + 1 < count; ++i) {
      const bool touches = i + 1 >= g && i <= g + 2;
      if (!touches && hand[i]->value == hand[i + 1]->value &&
          (pair < 0 || hand[i]->value > hand[pair]->value)) {
        pair = i;
      }
    }
  }
  if (pair < 0) {
    category = POKER_THREEOFAKIND;
    score = Base(POKER_THREEOFAKIND) + 3 * Bit(hand[g]);
    Rotate(hand, count, g);
    return true;
  }
  category = POKER_FULLHOUSE;
  const XLONG pairSize = ng == 2 ? 3 : 2;
  score = Base(POKER_FULLHOUSE) + 3 * Bit(hand[g]) + 2 * Bit(hand[pair]);
  SPokerCard* order[MAX_CARDS];
  XLONG n = 0;
  for (XLONG i = g; i < g + 3; ++i) order[n++] = hand[i];
  for (XLONG i = pair; i < pair + pairSize; ++i) order[n++] = hand[i];
  for (XLONG i = 0; i < count; ++i) {
    if ((i < g || i >= g + 3) && (i < pair || i >= pair + pairSize)) order[n++] = hand[i];
  }
  std::copy(order, order + n, hand);
  return true;
}

// On a hand sorted by value: one pair, or two pairs (the two highest count).
bool CPokerCalc::FindPairs() {
  XLONG pairs[MAX_CARDS / 2];
  XLONG np = 0;
  for (XLONG i = 0; i + 1 < count; ++i) {
    if (hand[i]->value == hand[i + 1]->value) pairs[np++] = i++;
  }
  if (np == 0) return false;
  if (np == 1) {
    category = POKER_PAIR;
    score = Base(POKER_PAIR) + 2 * Bit(hand[pairs[0]]);
    Rotate(hand, count, pairs[0]);
    return true;
  }
  std::stable_sort(pairs, pairs + np,
                   [this](XLONG a, XLONG b) { return Bit(hand[a]) > Bit(hand[b]); });
  category = POKER_TWOPAIRS;
  score = Base(POKER_TWOPAIRS) + 2 * Bit(hand[pairs[0]]) + 2 * Bit(hand[pairs[1]]);
  SPokerCard* order[MAX_CARDS];
  XLONG n = 0;
  for (XLONG p = 0; p < 2; ++p) {
    order[n++] = hand[pairs[p]];
    order[n++] = hand[pairs[p] + 1];
  }
  for (XLONG i = 0; i < count; ++i) {
    const bool inPair =
        (i >= pairs[0] && i <= pairs[0] + 1) || (i >= pairs[1] && i <= pairs[1] + 1);
    if (!inPair) order[n++] = hand[i];
  }
  std::copy(order, order + n, hand);
  return true;
}

void CPokerCalc::ScoreHighCard() {
  if (hand[0]->value >= 10) {
    category = POKER_HIGHCARD;
    score = Base(POKER_HIGHCARD) + Bit(hand[0]);
  } else {
    score = Bit(hand[0]);
  }
}

// The side cards, highest first, behind the combination; only hands of five or more have them.
void CPokerCalc::ScoreKicker() {
  kickerScore = 0;
  if (count < 5) return;
  switch (category) {
    case POKER_PAIR:
      SortByValue(2);
      kickerScore = Bit(hand[2]) + Bit(hand[3]) + Bit(hand[4]);
      break;
    case POKER_TWOPAIRS:
    case POKER_FOUROFAKIND:
      SortByValue(4);
      kickerScore = Bit(hand[4]);
      break;
    case POKER_THREEOFAKIND:
      SortByValue(3);
      kickerScore = Bit(hand[3]) + Bit(hand[4]);
      break;
    default:
      SortByValue(5);
      break;
  }
}

void CPokerCalc::Trace(const char* title) {
  dprintf("%s", title);
  for (XLONG i = 0; i < count; ++i) {
    dprintf("Card %ld: Type:%ld Value:%ld\n", static_cast<long>(i + 1),
            static_cast<long>(hand[i]->type), static_cast<long>(hand[i]->value));
  }
  dprintf("---------------------------\n");
}
