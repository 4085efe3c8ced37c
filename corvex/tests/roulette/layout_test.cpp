// The layout against a coverage table written here from the published single-zero layout (the
// number grid's geometry, columns, dozens, low/high, even/odd, the standard red set) plus the zero
// area of this wheel, and what the odds return over the 37 numbers.
#include <vector>

#include "corvex/tests/roulette/published_layout.h"
#include "corvex/tests/support/fixture.h"

namespace {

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
  const PublishedLayout cov = Published();
  for (XLONG s = 0; s < WHEEL_NUM_SPOTS; ++s) EXPECT_EQ(wheelOdds[s], cov.odds[s]) << s;
  for (XLONG n = 0; n < WHEEL_NUMBERS; ++n) {
    std::vector<XULONG> want;
    for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; ++s)
      if (cov.numbers[s].count(n)) want.push_back(s);
    EXPECT_EQ(Row(n), want) << "number " << n;
    EXPECT_LE(want.size(), 19u);
    EXPECT_EQ(wheelWinningSpots[n][WHEEL_MAX_WINNERS - 1], 0u);
  }
  EXPECT_EQ(Row(0), (std::vector<XULONG>{182, 183, 185, 186, 187, 188, 189, 191, 192}));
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
    if (s == 183 || s == 190) want = 18;
    if (s == 189) want = 24;
    if (s == 185) want = 28;
    if (s == 184) want = 0;
    EXPECT_EQ(returned, want) << "spot " << s;
  }
}
