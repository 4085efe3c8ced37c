#pragma once
// The slot machine's compiled-in odds: the cumulative thresholds of the outcome draw and of the
// bonus draw, the pay table and the bonus coins. A column is coin-value index + 4 x (coins - 1).
#include "corvex/core/types.h"

// Outcome ids of the draw: 101 + row for rows 0-12, 123 for row 22, 100 for everything else.
enum : XLONG {
  SLOT_NO_WIN = 100,
  SLOT_ONE_SINGLE = 101,
  SLOT_TWO_SINGLE = 102,
  SLOT_THREE_SINGLE = 103,
  SLOT_MIXED_PAIRS = 104,
  SLOT_THREE_B = 105,
  SLOT_THREE_A = 106,
  SLOT_THREE_C = 107,
  SLOT_ONE_ITEM = 108,
  SLOT_TWO_ITEMS = 109,
  SLOT_THREE_ITEMS = 110,
  SLOT_ONE_LOSS = 111,
  SLOT_TWO_LOSSES = 112,
  SLOT_THREE_LOSSES = 113,
  SLOT_JACKPOT = 123,
};

// Stops with a role on every reel (the odd ones have none).
enum : XLONG {
  SLOT_STOP_SINGLE_LOW = 0,
  SLOT_STOP_A_LOW = 2,
  SLOT_STOP_JACKPOT = 4,
  SLOT_STOP_B_LOW = 6,
  SLOT_STOP_C_LOW = 8,
  SLOT_STOP_ITEM = 10,
  SLOT_STOP_A_HIGH = 12,
  SLOT_STOP_SINGLE_HIGH = 14,
  SLOT_STOP_B_HIGH = 16,
  SLOT_STOP_LOSS = 18,
  SLOT_STOP_C_HIGH = 20,
};

struct TSlotTables {
  static constexpr XLONG STOPS = 22;
  static constexpr XLONG REELS = 3;
  static constexpr XLONG ROWS = 24;
  static constexpr XLONG COLUMNS = 16;
  static constexpr XLONG BONUS_ROWS = 5;
  static constexpr XLONG PAY_ROWS = 14;
  static constexpr XLONG BONUS_IDS = 4;
  static constexpr XLONG MAX_COINS = 4;
  static constexpr XLONG COIN_VALUES = 4;
  // The draws take a value 0 .. DRAW_RANGE - 1.
  static constexpr XULONG DRAW_RANGE = 100000001;
  static constexpr XLONG JACKPOT_ROW = 22;
  // Dollars a coin is worth at each coin-value index.
  static constexpr XDOUBLE COIN_VALUE[COIN_VALUES] = {0.25, 0.5, 1.0, 5.0};

  XLONG thresholds[ROWS][COLUMNS];
  XLONG bonusThresholds[BONUS_ROWS][COLUMNS];
  XLONG pays[PAY_ROWS][MAX_COINS];
  XLONG bonusCoins[BONUS_IDS][MAX_COINS];

  // Fills all four from the odds.
  void Build();
  // The outcome of a draw of the outcome thresholds in `column`.
  XLONG OutcomeOf(XLONG draw, XLONG column) const;
  // The bonus id (1-4) of a draw of the bonus thresholds in `column`; -1 for a draw below them.
  XLONG BonusIdOf(XLONG draw, XLONG column) const;
  // The pay-table row of an outcome id, -1 for one that pays nothing by the table.
  static XLONG PayRowOf(XLONG outcome);
};

// The column of a coin-value index (0-3) and a number of coins (1-4).
constexpr XLONG SlotColumn(XLONG coinValueIndex, XLONG coins) {
  return coinValueIndex + 4 * coins - 4;
}
