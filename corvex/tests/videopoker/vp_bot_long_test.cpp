// A bot plays one coin a hand through the video-poker table, always holding what the test's own
// analyzer finds best, and the return read from the bookings must lie within three standard
// errors of the exact optimal return of the pay table (93.7293%).
//
// CORVEX_VP_BOT_HANDS sets the number of hands: by default 400000 (about 20 s), and 100000 in the
// sanitizer build, which plays about ten times slower. A run of 2000000 or more is made by hand,
// CORVEX_VP_BOT_SEED choosing another deck seed.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "corvex/tests/videopoker/vp_analyzer.h"
#include "corvex/tests/videopoker/vp_table_fixture.h"

using VpBotLongTest = vp::VpTableTest;

namespace {

#ifdef CORVEX_SANITIZE
constexpr long kDefaultHands = 100000;
#else
constexpr long kDefaultHands = 400000;
#endif

long FromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return *end == 0 && n > 0 ? n : fallback;
}

}  // namespace

TEST_F(VpBotLongTest, OptimalPlayReturnsWhatTheAnalyzerCounts) {
  const vp::Analyzer analyzer;
  const long hands = FromEnvironment("CORVEX_VP_BOT_HANDS", kDefaultHands);
  CMersenneRandom source(static_cast<uint64_t>(FromEnvironment("CORVEX_VP_BOT_SEED", 0x5EED36)));
  MakeTable(&source).memoryDb = true;
  StartTable(&source, 2);  // 1.00 a coin: the bookings are coins
  C& bot = Seated("bot", 0, 1e9);
  CRecordingDB& db = *table->db;

  double sum = 0.0, squares = 0.0, dealValue = 0.0;
  long played = 0, missing = 0;
  for (long hand = 0; hand < hands; ++hand) {
    bot.Forget();
    db.calls.clear();
    Deal(bot, 0, 1, 1000);
    const auto first = vp::Broadcasts(bot, "drawpokerbrc_dealfirst");
    if (first.size() != 1) {
      ++missing;
      break;
    }
    int cards[5];
    for (int i = 0; i < 5; ++i)
      cards[i] = static_cast<int>(first[0].At("drawpokerdata_deal_cards", static_cast<size_t>(i)));
    vp::Expectation best;
    const int hold = vp::Analyzer::BestHold(analyzer.Counts(cards), vp::kOurs1to4, &best);
    dealValue += static_cast<double>(best.num) / static_cast<double>(best.den);
    Hold(bot, 0, hold, 1);
    // What came back for the coin: the credit booked (the debit is the coin itself).
    double paid = 0.0, staked = 0.0;
    for (const CRecordingDB::SCall& b : db.calls) {
      if (b.refused) continue;
      if (b.op == "Inc") paid += b.amount;
      if (b.op == "Dec") staked += b.amount;
    }
    if (staked != 1.0) {
      ++missing;
      break;
    }
    sum += paid;
    squares += paid * paid;
    ++played;
  }
  ASSERT_EQ(missing, 0) << "hand " << played << ": " << LastError();
  const double mean = sum / played;
  const double sd = std::sqrt(squares / played - mean * mean);
  const double se = sd / std::sqrt(static_cast<double>(played));
  const double expected = 0.937293;
  RecordProperty("hands", std::to_string(played));
  RecordProperty("return", std::to_string(100.0 * mean));
  RecordProperty("se", std::to_string(100.0 * se));
  std::printf("%ld hands: return %.4f%%, SD %.3f, SE %.4f%%, deals worth %.4f%%\n", played,
              100.0 * mean, sd, 100.0 * se, 100.0 * dealValue / played);
  EXPECT_LT(std::fabs(mean - expected), 3.0 * se)
      << "return " << 100.0 * mean << "%, SE " << 100.0 * se << "%";
  EXPECT_TRUE(table->crashed.empty());
}
