/*
 * Turns the compiled-in odds into cumulative draw thresholds per column and maps draws to outcome
 * ids and bonus ids. Build must run first, since OutcomeOf and BonusIdOf only read the thresholds
 * it fills. PayRowOf then turns an outcome id into its row of the pay table.
 */
#include "std/reels/slottables.h"

namespace {

// One chance in N of each outcome row; 0 = never.
constexpr XLONG kOdds[TSlotTables::ROWS - 1] = {
    7,      35, 150, 35, 150, 750, 1500, 20, 220, 2000, 100, 1000, 10000,  // rows 0-12: ids 101-113
    0,      0,  0,   0,  0,   0,   0,    0,  0,                            // rows 13-21: never
    250000,                                                                // row 22: id 123
};

// Indexed by PayRowOf's row and a coin count; the rows of ids 108-112 pay nothing by the table.
constexpr XLONG kPays[TSlotTables::PAY_ROWS][TSlotTables::MAX_COINS] = {
    {2, 4, 6, 8},          {5, 10, 15, 20},       {10, 20, 30, 40},    {5, 10, 15, 20},
    {10, 20, 30, 40},      {25, 50, 75, 100},     {50, 100, 150, 200}, {0, 0, 0, 0},
    {0, 0, 0, 0},          {0, 0, 0, 0},          {0, 0, 0, 0},        {0, 0, 0, 0},
    {250, 500, 750, 1000}, {1000, 2000, 3000, 0},  // id 123 at 4 coins: the mega jackpot instead
};

constexpr XLONG kBonusCoins[TSlotTables::BONUS_IDS][TSlotTables::MAX_COINS] = {
    {5, 10, 15, 20}, {10, 20, 30, 40}, {50, 100, 150, 200}, {100, 200, 300, 400}};

// One chance in N becomes kScale / N draw values, truncated: odds 7 give 14285714 values.
constexpr XDOUBLE kScale = 100000000.0;

}  // namespace

void TSlotTables::Build() {
  for (XLONG c = 0; c < COLUMNS; c++) {
    // The bands start at 1, so a draw of 0 lies below every row and stays SLOT_NO_WIN.
    thresholds[0][c] = 1;
    // Each row spans thresholds[i] .. thresholds[i + 1] - 1, so a row of odds 0 has zero width and
    // no draw reaches it.
    for (XLONG i = 0; i + 1 < ROWS; i++)
      thresholds[i + 1][c] =
          thresholds[i][c] + (kOdds[i] ? static_cast<XLONG>(kScale / kOdds[i]) : 0);
    // Counted down from the top: ids 4, 3 and 2 at one in 120, 50 and 1.5 of the draws.
    bonusThresholds[4][c] = 100000000;
    // This gives 100000000 - 833333 = 99166667, then 97166667 for id 2's top and 30500001 for id
    // 1's top.
    bonusThresholds[3][c] = bonusThresholds[4][c] - static_cast<XLONG>(kScale / 120);
    bonusThresholds[2][c] = bonusThresholds[3][c] - static_cast<XLONG>(kScale / 50);
    bonusThresholds[1][c] = bonusThresholds[2][c] - static_cast<XLONG>(kScale / 1.5);
    bonusThresholds[0][c] = 1;
  }
  for (XLONG r = 0; r < PAY_ROWS; r++)
    for (XLONG k = 0; k < MAX_COINS; k++) pays[r][k] = kPays[r][k];
  for (XLONG b = 0; b < BONUS_IDS; b++)
    for (XLONG k = 0; k < MAX_COINS; k++) bonusCoins[b][k] = kBonusCoins[b][k];
}

XLONG TSlotTables::OutcomeOf(XLONG draw, XLONG column) const {
  // The jackpot band is tested last, so it would win over an overlapping row.
  XLONG outcome = SLOT_NO_WIN;
  // The bands are cumulative and never overlap, so at most one of rows 0-12 matches.
  for (XLONG i = 0; i <= 12; i++)
    if (thresholds[i][column] <= draw && draw <= thresholds[i + 1][column] - 1)
      outcome = SLOT_ONE_SINGLE + i;
  // Row 22 starts after the zero-width rows 13-21 and is 100000000 / 250000 = 400 draws wide;
  // draws above it stay SLOT_NO_WIN.
  if (thresholds[JACKPOT_ROW][column] <= draw && draw <= thresholds[JACKPOT_ROW + 1][column] - 1)
    outcome = SLOT_JACKPOT;
  return outcome;
}

XLONG TSlotTables::BonusIdOf(XLONG draw, XLONG column) const {
  const XLONG(*b)[COLUMNS] = bonusThresholds;
  if (b[0][column] <= draw && draw < b[1][column]) return 1;
  if (b[1][column] <= draw && draw < b[2][column]) return 2;
  if (b[2][column] <= draw && draw < b[3][column]) return 3;
  // Only this band includes its top, so a draw of 100000000, the last one in DRAW_RANGE, gets id
  // 4.
  if (b[3][column] <= draw && draw <= b[4][column]) return 4;
  return -1;
}

XLONG TSlotTables::PayRowOf(XLONG outcome) {
  // Ids 101-113 map to rows 0-12 and the jackpot to row 13, the last of PAY_ROWS.
  if (outcome >= SLOT_ONE_SINGLE && outcome <= SLOT_THREE_LOSSES) return outcome - SLOT_ONE_SINGLE;
  if (outcome == SLOT_JACKPOT) return 13;
  return -1;
}
