#include "corvex/tests/videopoker/vp_analyzer.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace vp {

namespace {

// C(n, k) for n <= 52, k <= 5.
struct Binomials {
  int64_t c[53][6] = {};
  Binomials() {
    for (int n = 0; n <= 52; ++n) {
      c[n][0] = 1;
      for (int k = 1; k <= 5 && k <= n; ++k) c[n][k] = c[n - 1][k - 1] + (k < n ? c[n - 1][k] : 0);
    }
  }
};
const Binomials kBinom;

// Sets of 0-4 cards, each size in its own block, ranked within it in the combinatorial number
// system: the set c1 < c2 < ... < ck has rank C(c1,1) + C(c2,2) + ... + C(ck,k).
struct BlockStarts {
  int64_t at[6] = {};
  BlockStarts() {
    for (int k = 1; k <= 5; ++k) at[k] = at[k - 1] + kBinom.c[52][k - 1];
  }
};
const BlockStarts kBlocks;

int64_t SubsetIndex(const int sorted[5], int mask) {
  int64_t index = 0;
  int k = 0;
  for (int p = 0; p < 5; ++p) {
    if (mask & (1 << p)) index += kBinom.c[sorted[p]][++k];
  }
  return kBlocks.at[k] + index;
}

using Vec = std::array<int64_t, NUM_CLASSES>;

// Counts per class of the hands that meet the sorted five-card deal in exactly the cards of each
// subset mask (bit p = the deal's p-th lowest card).
void ExactCounts(const std::vector<std::array<uint32_t, NUM_CLASSES>>& table, const int sorted[5],
                 Vec f[32]) {
  for (int mask = 0; mask < 31; ++mask) {
    const auto& row = table[SubsetIndex(sorted, mask)];
    for (int c = 0; c < NUM_CLASSES; ++c) f[mask][c] = row[c];
  }
  f[31].fill(0);
  f[31][ClassOf(sorted)] = 1;
  // Hands containing T, turned into hands meeting the deal in exactly T.
  for (int bit = 1; bit < 32; bit <<= 1) {
    for (int mask = 0; mask < 32; ++mask) {
      if (mask & bit) continue;
      for (int c = 0; c < NUM_CLASSES; ++c) f[mask][c] -= f[mask | bit][c];
    }
  }
}

template <typename Visit>
void ForEachHand(Visit visit) {
  // Largest card outermost: consecutive hands share most of their subsets' table rows.
  int h[5];
  for (h[4] = 4; h[4] < 52; ++h[4])
    for (h[3] = 3; h[3] < h[4]; ++h[3])
      for (h[2] = 2; h[2] < h[3]; ++h[2])
        for (h[1] = 1; h[1] < h[2]; ++h[1])
          for (h[0] = 0; h[0] < h[1]; ++h[0]) visit(h);
}

}  // namespace

Class ClassOf(const int cards[5]) {
  int perValue[13] = {};
  int values = 0;  // bit v for value v, the ace also above the king
  bool flush = true;
  for (int i = 0; i < 5; ++i) {
    const int v = cards[i] % 13;
    ++perValue[v];
    values |= 1 << v;
    if (v == 0) values |= 1 << 13;
    flush = flush && cards[i] / 13 == cards[0] / 13;
  }
  bool straight = false;
  if (std::popcount(static_cast<unsigned>(values & 0x1FFF)) == 5) {
    for (int low = 0; low <= 9; ++low) straight = straight || ((values >> low) & 0x1F) == 0x1F;
  }
  if (straight && flush)
    return (values & (1 << 13)) && (values & (1 << 12)) ? ROYAL : STRAIGHTFLUSH;
  int most = 0;
  int pairs = 0;
  int pairValue = -1;
  for (int v = 0; v < 13; ++v) {
    most = std::max(most, perValue[v]);
    if (perValue[v] == 2) {
      ++pairs;
      pairValue = v;
    }
  }
  if (most == 4) return QUADS;
  if (most == 3) return pairs ? FULLHOUSE : TRIPS;
  if (flush) return FLUSH;
  if (straight) return STRAIGHT;
  if (pairs == 2) return TWOPAIRS;
  if (pairs == 1 && (pairValue == 0 || pairValue >= 10)) return JACKS;
  return NOTHING;
}

Analyzer::Analyzer() : table(kBlocks.at[5]) {
  ForEachHand([this](const int h[5]) {
    const Class c = ClassOf(h);
    for (int mask = 0; mask < 31; ++mask) ++table[SubsetIndex(h, mask)][c];
  });
}

Analyzer::HoldCounts Analyzer::Counts(const int cards[5]) const {
  int order[5] = {0, 1, 2, 3, 4};
  std::sort(order, order + 5, [cards](int a, int b) { return cards[a] < cards[b]; });
  int sorted[5];
  for (int p = 0; p < 5; ++p) sorted[p] = cards[order[p]];
  Vec f[32];
  ExactCounts(table, sorted, f);
  HoldCounts counts;
  for (int mask = 0; mask < 32; ++mask) {
    int flags = 0;
    for (int p = 0; p < 5; ++p) {
      if (mask & (1 << p)) flags |= 16 >> order[p];
    }
    counts[flags] = f[mask];
  }
  return counts;
}

int Analyzer::BestHold(const HoldCounts& counts, const PayTable& pay, Expectation* best) {
  int bestHold = -1;
  Expectation top = {0, 1};
  for (int hold = 0; hold < 32; ++hold) {
    Expectation e = {0, kBinom.c[47][5 - std::popcount(static_cast<unsigned>(hold))]};
    for (int c = 0; c < NUM_CLASSES; ++c) e.num += counts[hold][c] * pay[c];
    if (bestHold < 0 || e.num * top.den > top.num * e.den) {
      bestHold = hold;
      top = e;
    }
  }
  if (best) *best = top;
  return bestHold;
}

std::vector<Analyzer::Return> Analyzer::OptimalReturn(const std::vector<PayTable>& tables) const {
  // Every expectation's denominator divides l, so the sums stay exact integers.
  int64_t l = 1;
  for (int k = 0; k <= 5; ++k) l = std::lcm(l, kBinom.c[47][k]);
  std::vector<__int128> sums(tables.size(), 0);
  std::vector<__int128> squares(tables.size(), 0);
  ForEachHand([&](const int h[5]) {
    Vec f[32];
    ExactCounts(table, h, f);
    HoldCounts counts;
    std::copy(f, f + 32, counts.begin());  // hold order does not matter for the return
    for (size_t t = 0; t < tables.size(); ++t) {
      Expectation e;
      const int hold = BestHold(counts, tables[t], &e);
      __int128 square = 0;
      for (int c = 0; c < NUM_CLASSES; ++c) {
        square += static_cast<__int128>(counts[hold][c]) * tables[t][c] * tables[t][c];
      }
      sums[t] += static_cast<__int128>(e.num) * (l / e.den);
      squares[t] += square * (l / e.den);
    }
  });
  const double scale = static_cast<double>(l) * static_cast<double>(kBinom.c[52][5]);
  std::vector<Return> result;
  for (size_t t = 0; t < tables.size(); ++t) {
    const double mean = static_cast<double>(sums[t]) / scale;
    result.push_back({mean, static_cast<double>(squares[t]) / scale - mean * mean});
  }
  return result;
}

}  // namespace vp
