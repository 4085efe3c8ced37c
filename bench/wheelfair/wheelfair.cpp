// The fairness check of the roulette tests at 10^7 spins, outside CI: 1 on red, 17 and the trio
// 0-1-2, the number drawn by the server table's sources (seeded offline, then the operating
// system's) and paid by the layout's winning spots and odds. Prints the return per unit beside
// 36/37 and its distance in standard errors; exits 1 beyond three.
//   wheel_fairness [spins]
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "std/table/tablesources.h"
#include "std/wheel/wheellayout.h"

namespace {
constexpr XLONG kBets[] = {178, 94, 187};  // red, 17, trio 0-1-2

XDOUBLE Returned(XLONG number) {
  XDOUBLE win = 0;
  for (XULONG spot : wheelWinningSpots[number]) {
    if (!spot) break;
    for (XLONG bet : kBets)
      if (static_cast<XLONG>(spot) == bet) win += wheelOdds[spot] + 1;
  }
  return win;
}

bool Check(const char* name, CTableRandom& source, long spins) {
  // What each number returns, walked through the layout once rather than on every spin.
  XDOUBLE returned[WHEEL_NUMBERS];
  XDOUBLE mean = 0, square = 0;
  for (XLONG n = 0; n < WHEEL_NUMBERS; ++n) {
    returned[n] = Returned(n);
    mean += returned[n] / WHEEL_NUMBERS;
    square += returned[n] * returned[n] / WHEEL_NUMBERS;
  }
  XDOUBLE total = 0;
  for (long i = 0; i < spins; ++i) total += returned[source.Rand(WHEEL_NUMBERS)];
  const XDOUBLE perUnit = total / (3.0 * spins);
  const XDOUBLE se = std::sqrt((square - mean * mean) / spins) / 3;
  const XDOUBLE z = (perUnit - 36.0 / 37) / se;
  printf("%-8s %ld spins: return %.6f per unit (36/37 = %.6f), %+.2f standard errors\n", name,
         spins, perUnit, 36.0 / 37, z);
  return std::fabs(z) <= 3;
}
}  // namespace

int main(int argc, char** argv) {
  const long spins = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000000L;
  if (spins <= 0) return 2;
  xSeedRandomizer(40);
  CSeededTableRandom seeded;
  CCryptTableRandom crypt;
  const bool ok = Check("seeded", seeded, spins) & Check("os", crypt, spins);
  return ok ? 0 : 1;
}
