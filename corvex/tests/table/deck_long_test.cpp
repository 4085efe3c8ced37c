// The deck's chance against exact mathematics worked out in Python (deck_math.py): permutations,
// poker hands and the draw of a shoe of six decks. A p-value under 1e-4 fails; the seeds are
// fixed, so a run is repeatable().
#include "corvex/tests/table/deck_fixture.h"

namespace {
constexpr double kAlpha = 1e-4;
}

TEST_F(DeckTest, FiftyTwoDrawsOfOneDeckAreAUniformPermutation) {
  xSeedRandomizer(20261213);
  const int kRuns = 52 * 200;
  std::vector<std::vector<int>> table52(52, std::vector<int>(52, 0));
  CCardDeck deck;
  for (int run = 0; run < kRuns; run++) {
    deck.Init(1);
    for (int position = 0; position < 52; position++)
      table52[static_cast<size_t>(position)][static_cast<size_t>(deck.Draw())]++;
  }
  std::string rows;
  for (const auto& row : table52) {
    for (int n : row) rows += std::to_string(n) + " ";
    rows += "\n";
  }
  const SChi chi = Chi("table", rows);
  EXPECT_EQ(chi.df, 52 * 51);
  EXPECT_GT(chi.p, kAlpha) << chi.chi2;
}

TEST_F(DeckTest, FiveCardHandsFallIntoTheCategoriesAsThePublishedCounts) {
  // The classifier of the script first counts all 2,598,960 hands: it must give the published
  // numbers, so that the hands below are judged by a classifier known to be right.
  int status = 0;
  const char* src = getenv("CORVEX_TEST_SRC");
  const std::vector<std::string> counts = OutputLines(
      "/usr/bin/python3 " + std::string(src ? src : ".") + "/corvex/tests/table/deck_math.py counts",
      &status);
  ASSERT_EQ(counts, std::vector<std::string>{
                        "40 624 3744 5108 10200 54912 123552 1098240 1302540"});

  xSeedRandomizer(424242);
  const int kHands = 500000;
  std::string hands;
  hands.reserve(kHands * 5);
  CCardDeck deck;
  for (int h = 0; h < kHands; h++) {
    deck.Init(1);
    for (int c = 0; c < 5; c++) hands += static_cast<char>(deck.Draw());
  }
  const SChi chi = Chi("hands", hands);
  EXPECT_EQ(chi.df, 8);
  EXPECT_GT(chi.p, kAlpha) << chi.chi2;
}

TEST_F(DeckTest, InSixDecksAValueWithOneCopyLeftIsDrawnAsOftenAsOneWithSix) {
  // The shoe: the ace of clubs down to one copy, every other value six.
  CScriptedRandom first;
  CCardDeck deck;
  deck.SetRandom(&first);
  deck.Init(6);
  for (int i = 0; i < 5; i++) ASSERT_EQ(deck.Draw(), 0);
  Fresh();
  deck.Save(&table());
  const std::string stored(reinterpret_cast<const char*>(table().GetVarStore().Data()),
                           table().GetVarStore().Used());

  xSeedRandomizer(99);
  const int kDraws = 52 * 400;
  std::vector<int> drawn(52, 0);
  CCardDeck shoe;
  for (int i = 0; i < kDraws; i++) {
    ASSERT_EQ(table().GetVarStore().Load(stored.data(), static_cast<XULONG>(stored.size())), 1);
    ASSERT_EQ(shoe.Load(&table()), 1);
    drawn[static_cast<size_t>(shoe.Draw())]++;
  }
  std::string row;
  for (int n : drawn) row += std::to_string(n) + " ";
  const SChi chi = Chi("table", row + "\n");
  EXPECT_EQ(chi.df, 51);
  EXPECT_GT(chi.p, kAlpha) << chi.chi2;
  // Weighted by copies, the ace would come about a sixth as often as the others.
  EXPECT_GT(drawn[0], kDraws / 52 * 3 / 4);
}
