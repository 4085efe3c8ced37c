#pragma once
// What a video-poker machine's final hand pays: jacks or better, no double-up. The machine
// evaluates its five cards into a win id and looks the coins up by win id and bet.
#include "corvex/core/types.h"
#include "std/drawpoker/pokercalc.h"

// From two pairs up a win id is the evaluator's category; a pair wins only as jacks or better.
enum {
  DRAWPOKER_WIN_NONE = 0,
  DRAWPOKER_WIN_JACKSORBETTER = POKER_PAIR,
  DRAWPOKER_WIN_TWOPAIRS = POKER_TWOPAIRS,
  DRAWPOKER_WIN_THREEOFAKIND = POKER_THREEOFAKIND,
  DRAWPOKER_WIN_STRAIGHT = POKER_STRAIGHT,
  DRAWPOKER_WIN_FLUSH = POKER_FLUSH,
  DRAWPOKER_WIN_FULLHOUSE = POKER_FULLHOUSE,
  DRAWPOKER_WIN_FOUROFAKIND = POKER_FOUROFAKIND,
  DRAWPOKER_WIN_STRAIGHTFLUSH = POKER_STRAIGHTFLUSH,
  DRAWPOKER_WIN_ROYALFLUSH = POKER_ROYALFLUSH,
};

class CDrawpokerRules {
public:
  static constexpr XLONG NUM_WINIDS = 11;
  static constexpr XLONG MAX_BET = 5;
  static constexpr XLONG NUM_CARDS = 5;

  // Coins won by win id (row) and a bet of 1-5 coins (column); the bet itself was taken
  // separately and is not returned. Linear in the bet but for the royal flush at five coins.
  static constexpr XLONG payTable[NUM_WINIDS][MAX_BET] = {
      {0, 0, 0, 0, 0},             // no win
      {0, 0, 0, 0, 0},             // never produced
      {1, 2, 3, 4, 5},             // jacks or better
      {2, 4, 6, 8, 10},            // two pairs
      {3, 6, 9, 12, 15},           // three of a kind
      {4, 8, 12, 16, 20},          // straight
      {5, 10, 15, 20, 25},         // flush
      {7, 14, 21, 28, 35},         // full house
      {20, 40, 60, 80, 100},       // four of a kind
      {50, 100, 150, 200, 250},    // straight flush
      {250, 500, 750, 1000, 5000}  // royal flush
  };

  explicit CDrawpokerRules(CPokerCalc* evaluator) : evaluator(evaluator) {}

  // The win id of five cards numbered 0-51 (suit x 13 + value).
  XLONG EvaluateHand(const XLONG cards[NUM_CARDS]);
  // 1 when two of the cards are a pair of aces, jacks, queens or kings.
  static XLONG IsJacksOrBetter(const XLONG cards[NUM_CARDS]);
  // The pay-table entry; an unknown win id or bet records an error and wins nothing.
  static XLONG GetWonCoins(XLONG winId, XLONG bet);

protected:
  CPokerCalc* evaluator;  // the table's, shared by its machines
};
