// The return of the pay table under optimal play, counted exactly over every deal and every
// draw by the test's own analyzer, which first has to give the published returns of two
// well-known jacks-or-better tables.
#include <cmath>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/videopoker/vp_analyzer.h"
#include "corvex/tests/videopoker/vp_cards.h"
#include "std/drawpoker/drawpokerrules.h"
#include "std/drawpoker/pokercalc.h"

using VpReturnLongTest = CorvexTest;

namespace {

const vp::Analyzer& Shared() {
  static const vp::Analyzer analyzer;
  return analyzer;
}

std::array<int, 5> Deal(const char* text) {
  const std::vector<XLONG> n = vp::CardNumbers(text);
  return {n[0], n[1], n[2], n[3], n[4]};
}

}  // namespace

TEST_F(VpReturnLongTest, AnalyzerCountsEveryDraw) {
  const auto deal = Deal("As Ks Qs Js 9s");
  const vp::Analyzer::HoldCounts counts = Shared().Counts(deal.data());
  const long draws[6] = {1533939, 178365, 16215, 1081, 47, 1};  // C(47, 5 - held)
  for (int hold = 0; hold < 32; ++hold) {
    long sum = 0;
    for (int64_t n : counts[hold]) sum += n;
    EXPECT_EQ(sum, draws[__builtin_popcount(hold)]) << "hold " << hold;
  }
  // Four to the royal beats the dealt flush: the ten of spades, seven more spades, three other
  // tens and twelve high cards pair up: (800 + 7 x 6 + 3 x 4 + 12 x 1) / 47.
  vp::Expectation best;
  EXPECT_EQ(vp::Analyzer::BestHold(counts, vp::kJacks96, &best), 16 + 8 + 4 + 2);
  EXPECT_EQ(best.num, 866);
  EXPECT_EQ(best.den, 47);
  // A dealt royal is kept whole.
  const auto royal = Deal("Td Jd Qd Kd Ad");
  EXPECT_EQ(vp::Analyzer::BestHold(Shared().Counts(royal.data()), vp::kOurs5, &best), 31);
  EXPECT_EQ(best.num, 1000);
  EXPECT_EQ(best.den, 1);
}

TEST_F(VpReturnLongTest, OptimalReturnOfKnownTablesAndOurs) {
  const std::vector<vp::Analyzer::Return> returns =
      Shared().OptimalReturn({vp::kJacks96, vp::kJacks85, vp::kOurs1to4, vp::kOurs5});
  const double expected[] = {99.5439, 97.2984, 93.7293, 95.4828};  // percent, to four places
  const char* names[] = {"9/6 jacks or better", "8/5 jacks or better", "ours at 1-4 coins",
                         "ours at 5 coins"};
  for (size_t i = 0; i < returns.size(); ++i) {
    EXPECT_NEAR(100.0 * returns[i].mean, expected[i], 0.00005)
        << names[i] << ": " << std::fixed << 100.0 * returns[i].mean;
    RecordProperty(std::string("return ") + names[i], std::to_string(100.0 * returns[i].mean));
    RecordProperty(std::string("sd ") + names[i], std::to_string(std::sqrt(returns[i].variance)));
  }
  // The published variance of 9/6 jacks or better; ours is what the table's bot test's
  // standard error rests on.
  EXPECT_NEAR(returns[0].variance, 19.51, 0.01);
  EXPECT_NEAR(std::sqrt(returns[2].variance), 2.0, 0.05);
}

// The machine's win id of every five-card hand is the pay class the analyzer finds by counting
// values and suits.
TEST_F(VpReturnLongTest, MachineWinIdsMatchTheAnalyzer) {
  CPokerCalc calc;
  CDrawpokerRules rules(&calc);
  long mismatches = 0;
  XLONG c[5];
  for (c[0] = 0; c[0] < 52; ++c[0])
    for (c[1] = c[0] + 1; c[1] < 52; ++c[1])
      for (c[2] = c[1] + 1; c[2] < 52; ++c[2])
        for (c[3] = c[2] + 1; c[3] < 52; ++c[3])
          for (c[4] = c[3] + 1; c[4] < 52; ++c[4]) {
            const int cards[5] = {c[0], c[1], c[2], c[3], c[4]};
            const vp::Class cls = vp::ClassOf(cards);
            const XLONG win = cls == vp::NOTHING ? DRAWPOKER_WIN_NONE : cls + 1;
            if (rules.EvaluateHand(c) != win && ++mismatches <= 5) {
              ADD_FAILURE() << "cards " << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " "
                            << c[4] << ": machine " << rules.EvaluateHand(c) << ", analyzer "
                            << win;
            }
          }
  EXPECT_EQ(mismatches, 0);
}
