/*
 * Decides which numbers each betting spot of a single-zero wheel wins on and what odds it pays,
 * and fills both tables from that at compile time. Wins and GridWins answer for one spot and one
 * number. OddsOf gives one spot's odds. MakeOdds and MakeWinners run these over every spot and
 * number. Spin walks each winners row until its closing 0, and the static asserts stop the build
 * if a row would lose that 0.
 */
#include "std/wheel/wheellayout.h"

#include <array>

namespace {
constexpr XLONG kGridRows = 12;
constexpr XLONG kRowSpots = 12;

constexpr bool IsRed(XLONG n) {
  constexpr XLONG red[] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  for (XLONG r : red)
    if (r == n) return true;
  return false;
}

// A grid spot: its row's numbers a, b, c = 3k+1 .. 3k+3 and the spot's place in the row.
constexpr bool GridWins(XLONG spot, XLONG n) {
  // k is the grid row. A spot 31 past WHEEL_FIRST_SPOT gives k = 2, so the row holds 7, 8 and 9,
  // and its place in the row is 31 % 12 = 7.
  const XLONG k = (spot - WHEEL_FIRST_SPOT) / kRowSpots;
  const XLONG a = 3 * k + 1, b = a + 1, c = a + 2;
  // Places 0-4 alternate straights and splits along the row, and 5 is the street. Places 6-11
  // reach into the next row (a+3 .. c+3) as splits, corners and the six-line. Place 7 of row k = 2
  // is the corner 7, 8, 10, 11.
  switch ((spot - WHEEL_FIRST_SPOT) % kRowSpots) {
    case 0:
      return n == a;
    case 1:
      return n == a || n == b;
    case 2:
      return n == b;
    case 3:
      return n == b || n == c;
    case 4:
      return n == c;
    case 5:
      return n >= a && n <= c;
    case 6:
      return n == a || n == a + 3;
    case 7:
      return n == a || n == b || n == a + 3 || n == b + 3;
    case 8:
      return n == b || n == b + 3;
    case 9:
      return n == b || n == c || n == b + 3 || n == c + 3;
    case 10:
      return n == c || n == c + 3;
    default:
      return n >= a && n <= c + 3;
  }
}

constexpr bool Wins(XLONG spot, XLONG n) {
  if (spot < WHEEL_FIRST_SPOT || spot >= WHEEL_NUM_SPOTS || n < 0 || n >= WHEEL_NUMBERS)
    return false;
  if (spot < WHEEL_FIRST_COLUMN) return GridWins(spot, n);
  // `inner` keeps 0 off the outside bets. Red, odd and high already exclude 0, and the zero area
  // only ever tests numbers 0-3.
  const bool inner = n >= 1;
  switch (spot) {
    case 170:
    case 171:
    case 172:
      // Columns go by remainder, so spot 171 wins on 2, 5, ... 35. Dozens go by quotient, so spot
      // 174 wins on 13-24.
      return inner && (n - 1) % 3 == spot - 170;
    case 173:
    case 174:
    case 175:
      return inner && (n - 1) / 12 == spot - 173;
    case 176:
      return inner && n <= 18;
    case 177:
      return inner && n % 2 == 0;
    case 178:
      return IsRed(n);
    case 179:
      return inner && !IsRed(n);
    case 180:
      return n % 2 == 1;
    case 181:
      return n >= 19;
    case 182:
    case 183:
      return n == 0;
    case 184:
      return false;
    case 185:
      return n <= 3;
    case 186:
      return n <= 1;
    case 187:
      return n <= 2;
    case 188:
    case 189:
      return n == 0 || n == 2;
    case 190:
      return n == 2;
    // Where the double zero stood beside 2 and 3 the single zero stands: these are the zero's
    // trio with 2 and 3 and its split with 3, as the layout places them.
    case 191:
      return n == 0 || n == 2 || n == 3;
    default:
      return n == 0 || n == 3;  // 192
  }
}

// Grid odds follow the place in the row: 35 straight, 17 split, 11 street, 8 corner, 5 six-line.
// Zero-area odds are indexed from WHEEL_FIRST_ZERO.
constexpr XULONG OddsOf(XLONG spot) {
  if (spot < WHEEL_FIRST_SPOT) return 0;
  if (spot < WHEEL_FIRST_COLUMN) {
    constexpr XULONG row[kRowSpots] = {35, 17, 35, 17, 35, 11, 17, 8, 17, 8, 17, 5};
    return row[(spot - WHEEL_FIRST_SPOT) % kRowSpots];
  }
  if (spot < WHEEL_FIRST_EVEN) return 2;
  if (spot < WHEEL_FIRST_ZERO) return 1;
  constexpr XULONG zero[] = {35, 17, 35, 6, 17, 11, 17, 11, 17, 11, 17};
  return zero[spot - WHEEL_FIRST_ZERO];
}

constexpr std::array<XULONG, WHEEL_NUM_SPOTS> MakeOdds() {
  std::array<XULONG, WHEEL_NUM_SPOTS> odds{};
  for (XLONG s = 0; s < WHEEL_NUM_SPOTS; ++s) odds[s] = OddsOf(s);
  return odds;
}

using WinnerRows = std::array<std::array<XULONG, WHEEL_MAX_WINNERS>, WHEEL_NUMBERS>;
constexpr WinnerRows MakeWinners() {
  WinnerRows rows{};
  // Spots are tested in rising order, so each row is sorted and free of duplicates. The entries
  // after the last winner stay 0 and close the row.
  for (XLONG n = 0; n < WHEEL_NUMBERS; ++n) {
    XLONG i = 0;
    for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s)
      if (Wins(s, n)) rows[n][i++] = static_cast<XULONG>(s);
  }
  return rows;
}

// Every row keeps its closing 0.
constexpr bool RowsClosed(const WinnerRows& rows) {
  for (const auto& row : rows)
    if (row[WHEEL_MAX_WINNERS - 1] != 0) return false;
  return true;
}
// Fails the build when any number fills all WHEEL_MAX_WINNERS entries, so Spin's loop always meets
// a 0.
static_assert(RowsClosed(MakeWinners()));
// 138 grid spots: eleven full rows of 12, plus the last row's six.
static_assert(kGridRows * kRowSpots - 6 == WHEEL_FIRST_COLUMN - WHEEL_FIRST_SPOT);
}  // namespace

const std::array<XULONG, WHEEL_NUM_SPOTS> wheelOdds = MakeOdds();
const std::array<std::array<XULONG, WHEEL_MAX_WINNERS>, WHEEL_NUMBERS> wheelWinningSpots =
    MakeWinners();

XLONG WheelSpotWins(XLONG spot, XLONG number) { return Wins(spot, number) ? 1 : 0; }

bool WheelSpotPlaceable(XLONG spot) {
  // Placeable spots run from the first grid spot through WHEEL_FIRST_ZERO, then 186-188, 191 and
  // 192. Spots 183-185, 189 and 190 cannot take chips.
  return (spot >= WHEEL_FIRST_SPOT && spot <= WHEEL_FIRST_ZERO) || (spot >= 186 && spot <= 188) ||
         spot == 191 || spot == 192;
}
