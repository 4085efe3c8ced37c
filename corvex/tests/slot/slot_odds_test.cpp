// The compiled-in odds against the script that builds them by the game's rule, and the draws'
// bands at their edges.
#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/support/fixture.h"

using SlotOddsTest = CorvexTest;

namespace {

using TTable = CTestMachineTable<CScriptedRandom>;

}  // namespace

TEST_F(SlotOddsTest, EveryColumnEqualsTheScript) {
  const TSlotOdds& odds = SlotOdds();
  ASSERT_TRUE(odds.ok) << "slot_odds.py did not run";
  TTable table;
  CServerMachine machine(&table, 0, nullptr);
  const TSlotTables& t = machine.Tables();
  for (XLONG c = 0; c < TSlotTables::COLUMNS; c++) {
    for (XLONG row = 0; row < TSlotTables::ROWS; row++)
      EXPECT_EQ(t.thresholds[row][c], odds.thresholds[row]) << "row " << row << " column " << c;
    for (XLONG row = 0; row < TSlotTables::BONUS_ROWS; row++)
      EXPECT_EQ(t.bonusThresholds[row][c], odds.bonus[row]) << "bonus row " << row;
  }
  EXPECT_EQ(odds.bands.at(100), 71851727);
  EXPECT_EQ(odds.range, 100000001);
}

// The script's return: 0.901429 a coin at one to three coins; at four the local jackpot of $5000
// adds 400 chances in 100000001 of 5000 / (4 x coin value) a coin.
TEST_F(SlotOddsTest, ReturnToPlayerByCoinsAndCoinValue) {
  const TSlotOdds& odds = SlotOdds();
  ASSERT_TRUE(odds.ok);
  for (int coins = 1; coins <= 3; coins++) EXPECT_NEAR(odds.rtp[coins], 0.901429, 5e-7);
  EXPECT_NEAR(odds.rtp[4], 0.897429, 5e-7);
  const struct {
    double coinValue;
    double expected;
  } cases[] = {{0.25, 0.9174}, {0.5, 0.9074}, {1.0, 0.9024}, {5.0, 0.8984}};
  for (const auto& k : cases)
    EXPECT_NEAR(odds.rtp[4] + odds.jackpotShare * 5000.0 / k.coinValue, k.expected, 5e-5)
        << k.coinValue;
}

// Every value of the draw falls in the script's band of its outcome: counted over the whole
// range by band edges, in every column.
TEST_F(SlotOddsTest, BandsCoverTheRangeAsTheScriptCounts) {
  const TSlotOdds& odds = SlotOdds();
  ASSERT_TRUE(odds.ok);
  TTable table;
  CServerMachine machine(&table, 0, nullptr);
  const TSlotTables& t = machine.Tables();
  for (XLONG c = 0; c < TSlotTables::COLUMNS; c++) {
    std::map<XLONG, XLONG> counted;
    // The outcome is constant between consecutive thresholds: walk the edges.
    std::vector<XLONG> edges = {0, TSlotTables::DRAW_RANGE};
    for (XLONG v : odds.thresholds) edges.push_back(v);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (size_t i = 0; i + 1 < edges.size(); i++) {
      const XLONG from = edges[i];
      const XLONG outcome = t.OutcomeOf(from, c);
      EXPECT_EQ(t.OutcomeOf(edges[i + 1] - 1, c), outcome) << "split band at " << from;
      counted[outcome] += edges[i + 1] - from;
    }
    EXPECT_EQ(counted, odds.bands) << "column " << c;
  }
}

TEST_F(SlotOddsTest, ScriptedDrawsAtTheEdges) {
  const struct {
    XULONG draw;
    XLONG outcome;
  } cases[] = {{0, 100},        {1, 101},         {14285714, 101}, {14285715, 102}, {28148274, 123},
               {28148275, 100}, {100000000, 100}, {28147874, 113}, {28147875, 123}};
  for (XLONG coins = 1; coins <= 4; coins++)
    for (XLONG index = 0; index < 4; index++)
      for (const auto& k : cases) {
        TTable table;
        table.draws.script = {k.draw};
        CServerMachine machine(&table, 0, nullptr);
        machine.SetCoinValueIndex(index);
        EXPECT_EQ(machine.RandomizeMainSpin(coins), k.outcome)
            << "draw " << k.draw << " coins " << coins << " index " << index;
        EXPECT_EQ(table.draws.asked, std::vector<XULONG>{100000001});
      }
}

TEST_F(SlotOddsTest, BonusDrawsAtTheEdgesAndAZeroIsDrawnAgain) {
  const struct {
    std::vector<XULONG> draws;
    XLONG id;
  } cases[] = {{{1}, 1},         {{30500000}, 1},    {{30500001}, 2},
               {{97166666}, 2},  {{97166667}, 3},    {{99166667}, 4},
               {{100000000}, 4}, {{0, 97166667}, 3}, {{0, 0, 0, 1}, 1}};
  for (const auto& k : cases) {
    TTable table;
    table.draws.script = k.draws;
    CServerMachine machine(&table, 0, nullptr);
    machine.SetCoinValueIndex(2);
    EXPECT_EQ(machine.randomizeBonusID(3), k.id) << k.draws.back();
    EXPECT_TRUE(table.draws.Used());
  }
  // A source that never stops giving 0 makes the draw give up rather than hang.
  TTable table;
  CServerMachine machine(&table, 0, nullptr);
  machine.SetCoinValueIndex(0);
  EXPECT_EQ(machine.randomizeBonusID(1), -1);
}

TEST_F(SlotOddsTest, PayAndBonusCoinTables) {
  TTable table;
  CServerMachine machine(&table, 0, nullptr);
  // Per coin, from the game's pay table; id 123 at four coins pays the jackpot instead.
  const std::map<XLONG, XLONG> perCoin = {{101, 2},  {102, 5},  {103, 10},  {104, 5},   {105, 10},
                                          {106, 25}, {107, 50}, {108, 0},   {109, 0},   {110, 0},
                                          {111, 0},  {112, 0},  {113, 250}, {123, 1000}};
  for (const auto& [id, pay] : perCoin)
    for (XLONG coins = 1; coins <= 4; coins++) {
      const XLONG expected = id == 123 && coins == 4 ? 0 : pay * coins;
      EXPECT_EQ(machine.Tables().pays[TSlotTables::PayRowOf(id)][coins - 1], expected)
          << id << " at " << coins;
    }
  const XLONG bonusPerCoin[5] = {0, 5, 10, 50, 100};
  for (XLONG id = 0; id <= 5; id++)
    for (XLONG coins = 1; coins <= 4; coins++)
      EXPECT_EQ(machine.getBonusCoins(coins, id), id <= 4 ? bonusPerCoin[id] * coins : 0);
}
