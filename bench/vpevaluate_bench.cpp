// A video-poker machine classifies each final hand into a win id. Ours runs the hand evaluator;
// the peer looks the hand up in a table of all 2,598,960 five-card hands, the fastest way there
// is. Both classify the same ten million hands.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "corvex/corvex.h"
#include "std/drawpoker/drawpokerrules.h"
#include "std/drawpoker/pokercalc.h"

namespace {

constexpr size_t kHands = 10000000;

struct Hand {
  uint8_t card[5];
};

const std::vector<Hand>& Hands() {
  static const std::vector<Hand> hands = [] {
    std::vector<Hand> h(kHands);
    std::mt19937_64 rng(20240611);
    uint8_t deck[52];
    for (int i = 0; i < 52; ++i) deck[i] = static_cast<uint8_t>(i);
    for (Hand& hand : h) {
      for (int i = 0; i < 5; ++i) {
        std::swap(deck[i], deck[i + rng() % (52 - i)]);
        hand.card[i] = deck[i];
      }
    }
    return h;
  }();
  return hands;
}

struct Binomials {
  uint32_t c[52][6] = {};
  Binomials() {
    for (int n = 0; n < 52; ++n) {
      c[n][0] = 1;
      for (int k = 1; k < 6; ++k) c[n][k] = n == 0 ? 0 : c[n - 1][k - 1] + c[n - 1][k];
    }
  }
};
const Binomials kBinom;

// The hand's place among all five-card hands: the combinatorial number system on sorted cards.
uint32_t Rank(const Hand& h) {
  uint8_t c[5] = {h.card[0], h.card[1], h.card[2], h.card[3], h.card[4]};
  std::sort(c, c + 5);
  return kBinom.c[c[0]][1] + kBinom.c[c[1]][2] + kBinom.c[c[2]][3] + kBinom.c[c[3]][4] +
         kBinom.c[c[4]][5];
}

const std::vector<uint8_t>& WinIds() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(2598960);
    CPokerCalc calc;
    CDrawpokerRules rules(&calc);
    XLONG c[5];
    for (c[4] = 4; c[4] < 52; ++c[4])
      for (c[3] = 3; c[3] < c[4]; ++c[3])
        for (c[2] = 2; c[2] < c[3]; ++c[2])
          for (c[1] = 1; c[1] < c[2]; ++c[1])
            for (c[0] = 0; c[0] < c[1]; ++c[0]) {
              const Hand h = {
                  {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3]), uint8_t(c[4])}};
              t[Rank(h)] = static_cast<uint8_t>(rules.EvaluateHand(c));
            }
    return t;
  }();
  return table;
}

// Both sides must agree on every hand, or the comparison means nothing.
uint64_t Checksum(const std::vector<uint8_t>& winIds) {
  uint64_t sum = 0;
  for (const Hand& h : Hands()) sum = sum * 31 + winIds[Rank(h)];
  return sum;
}

void VpEvaluateOurs(benchmark::State& state) {
  const auto& hands = Hands();
  const uint64_t expected = Checksum(WinIds());
  CPokerCalc calc;
  CDrawpokerRules rules(&calc);
  uint64_t sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (const Hand& h : hands) {
      const XLONG cards[5] = {h.card[0], h.card[1], h.card[2], h.card[3], h.card[4]};
      sum = sum * 31 + static_cast<uint64_t>(rules.EvaluateHand(cards));
    }
    benchmark::DoNotOptimize(sum);
  }
  if (sum != expected) state.SkipWithError("the evaluator and the table disagree");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * hands.size()));
}

void VpEvaluateLookup(benchmark::State& state) {
  const auto& hands = Hands();
  const auto& winIds = WinIds();
  uint64_t sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (const Hand& h : hands) sum = sum * 31 + winIds[Rank(h)];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * hands.size()));
}

}  // namespace

BENCHMARK(VpEvaluateOurs)->Name("VpEvaluate/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(VpEvaluateLookup)->Name("VpEvaluate/lookup")->Unit(benchmark::kMillisecond);
