// The layout against a coverage table written here from the published single-zero layout (the
// number grid's geometry, columns, dozens, low/high, even/odd, the standard red set) plus the zero
// area of this wheel, and what the odds return over the 37 numbers.
#include <set>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "std/wheel/wheellayout.h"

namespace {

struct Coverage {
  std::set<XLONG> numbers[WHEEL_NUM_SPOTS];
  XULONG odds[WHEEL_NUM_SPOTS] = {};
};

// The grid: number 3r + c + 1 in row r (0-11), column c (0-2).
XLONG Cell(XLONG r, XLONG c) { return 3 * r + c + 1; }

Coverage Published() {
  Coverage cov;
  auto put = [&](XLONG spot, XULONG odds, std::set<XLONG> numbers) {
    cov.odds[spot] = odds;
    cov.numbers[spot] = std::move(numbers);
  };
  for (XLONG r = 0; r < 12; ++r) {
    const XLONG s = 32 + 12 * r;
    put(s, 35, {Cell(r, 0)});
    put(s + 1, 17, {Cell(r, 0), Cell(r, 1)});
    put(s + 2, 35, {Cell(r, 1)});
    put(s + 3, 17, {Cell(r, 1), Cell(r, 2)});
    put(s + 4, 35, {Cell(r, 2)});
    put(s + 5, 11, {Cell(r, 0), Cell(r, 1), Cell(r, 2)});
    if (r == 11) break;
    put(s + 6, 17, {Cell(r, 0), Cell(r + 1, 0)});
    put(s + 7, 8, {Cell(r, 0), Cell(r, 1), Cell(r + 1, 0), Cell(r + 1, 1)});
    put(s + 8, 17, {Cell(r, 1), Cell(r + 1, 1)});
    put(s + 9, 8, {Cell(r, 1), Cell(r, 2), Cell(r + 1, 1), Cell(r + 1, 2)});
    put(s + 10, 17, {Cell(r, 2), Cell(r + 1, 2)});
    std::set<XLONG> six;
    for (XLONG c = 0; c < 3; ++c) six.insert({Cell(r, c), Cell(r + 1, c)});
    put(s + 11, 5, six);
  }
  const std::set<XLONG> red = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  for (XLONG n = 1; n <= 36; ++n) {
    cov.numbers[170 + (n - 1) % 3].insert(n);
    cov.numbers[173 + (n - 1) / 12].insert(n);
    cov.numbers[n <= 18 ? 176 : 181].insert(n);
    cov.numbers[n % 2 == 0 ? 177 : 180].insert(n);
    cov.numbers[red.count(n) ? 178 : 179].insert(n);
  }
  for (XLONG s = 170; s < 176; ++s) cov.odds[s] = 2;
  for (XLONG s = 176; s < 182; ++s) cov.odds[s] = 1;
  // The zero area: the double-zero spots win on the numbers they share with this wheel.
  put(182, 35, {0});
  put(183, 17, {0});
  put(184, 35, {});
  put(185, 6, {0, 1, 2, 3});
  put(186, 17, {0, 1});
  put(187, 11, {0, 1, 2});
  put(188, 17, {0, 2});
  put(189, 11, {0, 2});
  put(190, 17, {2});
  put(191, 11, {2, 3});
  put(192, 17, {3});
  return cov;
}

std::vector<XULONG> Row(XLONG number) {
  std::vector<XULONG> row;
  for (XULONG s : wheelWinningSpots[number]) {
    if (!s) break;
    row.push_back(s);
  }
  return row;
}

}  // namespace

TEST(LayoutTest, TablesEqualThePublishedLayout) {
  const Coverage cov = Published();
  for (XLONG s = 0; s < WHEEL_NUM_SPOTS; ++s) EXPECT_EQ(wheelOdds[s], cov.odds[s]) << s;
  for (XLONG n = 0; n < WHEEL_NUMBERS; ++n) {
    std::vector<XULONG> want;
    for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s)
      if (cov.numbers[s].count(n)) want.push_back(s);
    EXPECT_EQ(Row(n), want) << "number " << n;
    EXPECT_LE(want.size(), 19u);
    EXPECT_EQ(wheelWinningSpots[n][WHEEL_MAX_WINNERS - 1], 0u);
  }
  EXPECT_EQ(Row(0), (std::vector<XULONG>{182, 183, 185, 186, 187, 188, 189}));
  EXPECT_EQ(Row(1),
            (std::vector<XULONG>{32, 33, 37, 38, 39, 43, 170, 173, 176, 178, 180, 185, 186, 187}));
  EXPECT_EQ(Row(36), (std::vector<XULONG>{161, 162, 163, 167, 168, 169, 172, 175, 177, 178, 181}));
}

// One unit on a spot, summed over the 37 numbers: a standard bet returns 36 (house edge 1/37),
// the double-zero spots that stay return less.
TEST(LayoutTest, ReturnsOverTheWheel) {
  for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s) {
    XULONG returned = 0;
    for (XLONG n = 0; n < WHEEL_NUMBERS; ++n)
      if (WheelSpotWins(s, n)) returned += wheelOdds[s] + 1;
    XULONG want = 36;
    if (s == 183 || s == 190 || s == 192) want = 18;
    if (s == 189 || s == 191) want = 24;
    if (s == 185) want = 28;
    if (s == 184) want = 0;
    EXPECT_EQ(returned, want) << "spot " << s;
  }
}
