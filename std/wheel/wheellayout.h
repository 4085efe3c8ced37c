#pragma once
// The betting layout of a single-zero wheel: which numbers every spot wins on and its odds.
// Spots 32-169 are the number grid (twelve rows of three numbers, twelve spots a row, the last row
// six), 170-181 the outside bets, 182-192 the zero area. The spots of the zero area that name a
// double zero keep their odds and win only on the numbers they share with this wheel; 184, the
// double zero itself, never wins. 191 and 192, beside 2 and 3, are the zero's trio 0/2/3 and its
// split 0/3.
#include <array>

#include "corvex/core/types.h"
#include "std/wheel/bettable.h"

constexpr XLONG WHEEL_NUMBERS = 37;
// Spot classes of the limits.
constexpr XLONG WHEEL_FIRST_COLUMN = 170;  // 170-172 columns, 173-175 dozens: 2 to 1
constexpr XLONG WHEEL_FIRST_EVEN = 176;    // 176-181: low, even, red, black, odd, high
constexpr XLONG WHEEL_FIRST_ZERO = 182;    // 182-192: the zero area, number bets
constexpr XLONG WHEEL_DOUBLE_ZERO = 184;
// A number's winning spots fit in 19 entries and a closing 0.
constexpr XLONG WHEEL_MAX_WINNERS = 20;

// Odds by spot: a winning spot returns (odds + 1) x its amount, the stake included.
extern const std::array<XULONG, WHEEL_NUM_SPOTS> wheelOdds;
// The spots that win on each number, each row closed by 0.
extern const std::array<std::array<XULONG, WHEEL_MAX_WINNERS>, WHEEL_NUMBERS> wheelWinningSpots;

// 1 when `number` (0-36) wins on `spot`.
XLONG WheelSpotWins(XLONG spot, XLONG number);
// 1 when the single-zero layout shows `spot`, so a player can place chips on it: the grid, the
// outside bets, the zero and its neighbours.
bool WheelSpotPlaceable(XLONG spot);
