// Ten million spins a stake, drawn from a 64-bit Mersenne twister, against the exact return the
// script works out: within three standard errors (by batch means, as the items carry over from
// spin to spin), and the outcomes' counts against their bands.
#include <cmath>

#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/support/fixture.h"

using SlotReturnLongTest = CorvexTest;

namespace {

constexpr long kSpins = 10000000;
constexpr long kBatches = 1000;

struct TRun {
  double mean = 0.0;
  double standardError = 0.0;
  std::map<XLONG, long> counts;
};

// Return per coin staked: coins won and bonus coins, and a mega jackpot in coins of the value.
TRun Spins(XLONG coins, XLONG coinIndex, uint64_t seed) {
  CTestMachineTable<CMt64Draws> table(seed);
  CServerMachine machine(&table, 0, nullptr);
  machine.SetCoinValueIndex(coinIndex);
  const double coinValue = table.GetCoinValue();
  TRun run;
  std::vector<double> batches;
  const long perBatch = kSpins / kBatches;
  for (long b = 0; b < kBatches; b++) {
    double won = 0.0;
    for (long i = 0; i < perBatch; i++) {
      TReelResult r;
      if (!machine.CalcReelPositions(coins, r)) return run;
      won += r.winCoins + r.bonusCoins + r.megaJackpot / coinValue;
      run.counts[r.winId]++;
    }
    batches.push_back(won / (static_cast<double>(perBatch) * coins));
  }
  double sum = 0.0;
  for (double x : batches) sum += x;
  run.mean = sum / kBatches;
  double squares = 0.0;
  for (double x : batches) squares += (x - run.mean) * (x - run.mean);
  run.standardError = std::sqrt(squares / (kBatches - 1) / kBatches);
  return run;
}

// Pearson's statistic of the counts against the bands of the script.
double ChiSquare(const std::map<XLONG, long>& counts, const TSlotOdds& odds) {
  double chi = 0.0;
  for (const auto& [id, band] : odds.bands) {
    const double expected = static_cast<double>(kSpins) * band / odds.range;
    const auto it = counts.find(id);
    const double d = (it == counts.end() ? 0.0 : it->second) - expected;
    chi += d * d / expected;
  }
  return chi;
}

}  // namespace

TEST_F(SlotReturnLongTest, OneAndFourCoinsMatchTheExactReturn) {
  const TSlotOdds& odds = SlotOdds();
  ASSERT_TRUE(odds.ok);
  const struct {
    XLONG coins;
    XLONG coinIndex;
    double expected;
  } cases[] = {
      {1, 0, odds.rtp[1]},
      // The local jackpot of 5000 at $0.25: 0.9174.
      {4, 0, odds.rtp[4] + odds.jackpotShare * 5000.0 / 0.25},
  };
  EXPECT_NEAR(cases[1].expected, 0.9174, 0.00005);
  uint64_t seed = 0x5EED5107;
  for (const auto& k : cases) {
    const TRun run = Spins(k.coins, k.coinIndex, seed++);
    ASSERT_GT(run.standardError, 0.0);
    EXPECT_LE(std::fabs(run.mean - k.expected), 3 * run.standardError)
        << k.coins << " coins: " << run.mean << " against " << k.expected << ", standard error "
        << run.standardError;
    // 14 degrees of freedom (15 outcomes); 36.12 is the 0.1% point.
    const double chi = ChiSquare(run.counts, odds);
    EXPECT_LT(chi, 36.12) << k.coins << " coins";
    for (XLONG id = 114; id <= 122; id++) EXPECT_EQ(run.counts.count(id), 0u);
    RecordProperty("return at " + std::to_string(k.coins) + " coins", std::to_string(run.mean));
    RecordProperty("chi square at " + std::to_string(k.coins) + " coins", std::to_string(chi));
  }
}
