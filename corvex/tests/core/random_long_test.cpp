/*
 * Chi-square tests of spread for the seeded xRand and for xCryptRand. For each n, ten million
 * draws below n fill n buckets. The sum over buckets of (count - expected)^2 / expected must then
 * stay under a bound that a fair source passes almost always.
 */
#include <vector>

#include "corvex/tests/support/fixture.h"

using RandomLongTest = CorvexTest;

namespace {

struct Case {
  XULONG n;
  double threshold;  // the chi-square value a fair source exceeds once in 10^6 runs (df = n - 1)
};
const Case kCases[] = {{2, 23.93}, {37, 91.50}, {52, 114.08}, {312, 444.25}};
constexpr int kDraws = 10000000;

double ChiSquare(XULONG n, XULONG (*draw)(XULONG)) {
  std::vector<long long> counts(n);
  for (int i = 0; i < kDraws; ++i) ++counts[draw(n)];
  const double expected = static_cast<double>(kDraws) / n;
  double chi = 0;
  for (long long c : counts) chi += (c - expected) * (c - expected) / expected;
  return chi;
}

}  // namespace

TEST_F(RandomLongTest, SeededGeneratorIsEvenlySpread) {
  for (const Case& c : kCases) {
    xSeedRandomizer(20240611);
    EXPECT_LT(ChiSquare(c.n, xRand), c.threshold) << "n = " << c.n;
  }
}

TEST_F(RandomLongTest, SystemSourceIsEvenlySpread) {
  for (const Case& c : kCases) EXPECT_LT(ChiSquare(c.n, xCryptRand), c.threshold) << "n = " << c.n;
}
