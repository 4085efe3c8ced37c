// The bot plays five seats at 10.00 with the best strategy: the house's edge measured from the
// bookings matches the exact one of the tests' own mathematics.
#include <cmath>

#include "corvex/tests/blackjack/bj_bot.h"

namespace {

// CORVEX_BLACKJACK_ROUNDS sets the count; CI's 3 x 10^5 rounds take about 100 s on one core
// (SE about 0.15% of the stake). The sanitizer build plays about ten times slower, so it plays
// 2.5 x 10^4 (SE about 0.5%): there it looks for memory faults; the plain build keeps the power.
#ifdef CORVEX_SANITIZE
constexpr long kDefaultRounds = 25000;
#else
constexpr long kDefaultRounds = 300000;
#endif

TEST_F(BlackJackBotTest, TheEdgeFromTheBookingsIsTheExactOne) {
  const long rounds = RoundsFromEnvironment("CORVEX_BLACKJACK_ROUNDS", kDefaultRounds);
  CMersenneRandom source(20261213);
  std::vector<XDOUBLE> nets;
  Play(rounds + 1, source, nets, nullptr);
  double sum = 0.0, squares = 0.0;
  for (XDOUBLE n : nets) {
    sum += n;
    squares += n * n;
  }
  const double count = static_cast<double>(nets.size());
  const double mean = sum / count;
  const double sd = std::sqrt((squares - count * mean * mean) / (count - 1));
  const double stake = 50.0;  // five seats of 10.00
  const double edge = -mean / stake;
  const double se = sd / std::sqrt(count) / stake;
  const double exact = -bjmath::PlayerExpectation();
  RecordProperty("edge", std::to_string(edge));
  RecordProperty("se", std::to_string(se));
  printf("rounds %zu: edge %.4f%% SE %.4f%% (exact %.4f%%)\n", nets.size(), 100 * edge,
         100 * se, 100 * exact);
  EXPECT_NEAR(exact, 0.005704, 0.0000005);
  EXPECT_LE(std::fabs(edge - exact), 3 * se);
}

}  // namespace
