// Fairness of the wheel as the server table draws it: 2 x 10^5 spins of 1 on red, 17 and the
// trio 0-1-2 on the recording database, once from the seeded offline source and once from the
// operating system's. The return per unit is 36/37 within three standard errors, the variance
// taken from the exact distribution of one spin.
#include <cmath>

#include "corvex/tests/roulette/wheel_fixture.h"

namespace {
constexpr XLONG kSpins = 200000;

// What one spin returns for the three units: red 2, 17 36, the trio 12 (on 0, 1 and 2).
XDOUBLE Returned(XLONG n) {
  static const std::set<XLONG> red = {1,  3,  5,  7,  9,  12, 14, 16, 18,
                                      19, 21, 23, 25, 27, 30, 32, 34, 36};
  return 2.0 * red.count(n) + (n == 17 ? 36 : 0) + (n <= 2 ? 12 : 0);
}
}  // namespace

class WheelFairLongTest : public WheelTest {
protected:
  void Run(CTableRandom& source) {
    StartTable();
    CScriptedClient& ann = Seated("ann", 0, 1e7);
    ASSERT_EQ(UseOptions({{118, 115}}), 1);
    table->SetRandom(&source);
    XDOUBLE* bets = table->Player(0)->GetBets();
    bets[kRed] = bets[kSeventeen] = bets[kTrio] = 1;
    const XDOUBLE before = Balance(ann.User());
    for (XLONG i = 0; i < kSpins; ++i) {
      ASSERT_EQ(table->Spin(), 1);
      if (i % 1000 == 999) {
        driver->PollClients();
        ann.Forget();
        table->recording->calls.clear();
      }
    }
    const XDOUBLE returned = Balance(ann.User()) - before + 3.0 * kSpins;
    XDOUBLE mean = 0, square = 0;
    for (XLONG n = 0; n < WHEEL_NUMBERS; ++n) {
      mean += Returned(n) / WHEEL_NUMBERS;
      square += Returned(n) * Returned(n) / WHEEL_NUMBERS;
    }
    ASSERT_NEAR(mean, 108.0 / 37, 1e-12);
    const XDOUBLE se = std::sqrt((square - mean * mean) / kSpins) / 3;
    EXPECT_NEAR(returned / (3.0 * kSpins), 36.0 / 37, 3 * se);
  }
};

TEST_F(WheelFairLongTest, SeededOfflineSource) {
  xSeedRandomizer(40);
  CSeededTableRandom source;
  Run(source);
}

TEST_F(WheelFairLongTest, OperatingSystemSource) {
  CCryptTableRandom source;
  Run(source);
}
