// Reel stops: every spin's stops read back, by the stop-role table, to the outcome drawn; the
// bonus items follow the stops; the cases of the items one by one.
#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/support/fixture.h"

using SlotReelsTest = CorvexTest;

TEST_F(SlotReelsTest, AMillionSpinsReadBackToTheirOutcomes) {
  CTestMachineTable<CMt64Draws> table(20261213u);
  CServerMachine machine(&table, 1, nullptr);
  XLONG held[3] = {0, 0, 0};  // the items as the stops say they must be
  std::map<XLONG, long> seen;
  long wrong = 0;
  for (long spin = 0; spin < 1000000; spin++) {
    const XLONG coins = 1 + spin % 4;
    machine.SetCoinValueIndex((spin / 4) % 4);
    TReelResult r;
    ASSERT_TRUE(machine.CalcReelPositions(coins, r));
    seen[r.winId]++;
    const TStopReading reading = ReadStops(r.stops);
    if (reading.outcome != r.winId && wrong++ < 10)
      ADD_FAILURE() << "stops " << r.stops[0] << " " << r.stops[1] << " " << r.stops[2]
                    << " drawn as " << r.winId << " read as " << reading.outcome << " "
                    << (reading.problem ? reading.problem : "");
    for (int reel = 0; reel < 3; reel++) {
      if (r.stops[reel] == 10) held[reel] = 1;
      if (r.stops[reel] == 18) held[reel] = 0;
    }
    const bool bonus = held[0] && held[1] && held[2];
    if (bonus) held[0] = held[1] = held[2] = 0;
    ASSERT_EQ(r.bonusId != 0, bonus) << "spin " << spin;
    if (bonus) {
      ASSERT_GE(r.bonusId, 1);
      ASSERT_LE(r.bonusId, 4);
      const XLONG perCoin[5] = {0, 5, 10, 50, 100};
      ASSERT_EQ(r.bonusCoins, perCoin[r.bonusId] * coins);
    }
    ASSERT_EQ(machine.GetItemsMask(), held[0] | held[1] << 1 | held[2] << 2) << "spin " << spin;
  }
  EXPECT_EQ(wrong, 0);
  for (XLONG id = 114; id <= 122; id++) EXPECT_EQ(seen.count(id), 0u) << id;
  // Every outcome but the rarest showed up.
  for (XLONG id : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113})
    EXPECT_GT(seen[id], 0) << id;
}

TEST_F(SlotReelsTest, TheNonWinFillRefusesMarkedStopsThreePairsAndThreeJackpots) {
  const struct {
    std::vector<XULONG> script;  // rounds of three draws
    XLONG stops[3];
  } cases[] = {
      {{0, 1, 1, 3, 5, 7}, {3, 5, 7}},   // 0 pays singly
      {{1, 10, 1, 3, 5, 7}, {3, 5, 7}},  // 10 is an item
      {{1, 1, 14, 1, 1, 18, 3, 5, 7}, {3, 5, 7}},
      {{2, 6, 8, 12, 16, 20, 2, 2, 1}, {2, 2, 1}},  // three pair stops, twice
      {{4, 4, 4, 4, 4, 3}, {4, 4, 3}},              // two jackpot stops stand
  };
  for (const auto& k : cases) {
    CTestMachineTable<CScriptedRandom> table;
    table.draws.script = k.script;
    CServerMachine machine(&table, 0, nullptr);
    XLONG s[3] = {-1, -1, -1};
    ASSERT_TRUE(machine.RandNonWin(s[0], s[1], s[2]));
    EXPECT_EQ(std::vector<XLONG>(s, s + 3), std::vector<XLONG>(k.stops, k.stops + 3));
    EXPECT_TRUE(table.draws.Used());
  }
  // Beside a fixed stop two pair stops stand; only free reels are drawn.
  CTestMachineTable<CScriptedRandom> table;
  table.draws.script = {2, 6};
  CServerMachine machine(&table, 0, nullptr);
  XLONG s[3] = {-1, 0, -1};
  ASSERT_TRUE(machine.RandNonWin(s[0], s[1], s[2]));
  EXPECT_EQ(std::vector<XLONG>(s, s + 3), (std::vector<XLONG>{2, 0, 6}));
  EXPECT_EQ(table.draws.asked, (std::vector<XULONG>{22, 22}));
}

TEST_F(SlotReelsTest, MixedPairsAreNeverAllOneClass) {
  CTestMachineTable<CScriptedRandom> table;
  // 104, then class B twice over (all one class: again), then B, A, C with members 1, 0, 1.
  table.draws.script = {17809523, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 2, 1};
  CServerMachine machine(&table, 0, nullptr);
  machine.SetCoinValueIndex(0);
  TReelResult r;
  ASSERT_TRUE(machine.CalcReelPositions(1, r));
  EXPECT_EQ(r.winId, 104);
  EXPECT_EQ(std::vector<XLONG>(r.stops, r.stops + 3), (std::vector<XLONG>{16, 2, 20}));
  EXPECT_EQ(r.winCoins, 5);
  EXPECT_TRUE(table.draws.Used());
}

// The items one case at a time, through whole spins: the mask the result reports, the bonus
// and what is paid.
TEST_F(SlotReelsTest, ItemCases) {
  const struct {
    const char* name;
    XLONG itemsBefore[3];
    XLONG coins;
    std::vector<XULONG> script;
    XLONG winId, winCoins, bonusId, bonusCoins, mask;
    XLONG itemsAfter[3];
    XDOUBLE megaJackpot;
  } cases[] = {
      {"110 on an empty machine pays the bonus at once",
       {0, 0, 0},
       2,
       {26987875, 97166667},
       110,
       0,
       3,
       100,
       0,
       {0, 0, 0},
       0.0},
      {"108 on a held reel changes nothing",
       {1, 0, 0},
       1,
       {21533330, 0, 1, 3},
       108,
       0,
       0,
       0,
       1,
       {1, 0, 0},
       0.0},
      {"108 on a free reel adds one",
       {1, 0, 0},
       1,
       {21533330, 2, 1, 3},
       108,
       0,
       0,
       0,
       5,
       {1, 0, 1},
       0.0},
      {"109 completing the set pays the bonus",
       {0, 1, 0},
       4,
       {26533330, 1, 3, 30500001},
       109,
       0,
       2,
       40,
       0,
       {0, 0, 0},
       0.0},
      {"111 clears one reel", {1, 1, 0}, 1, {27037875, 1, 1, 3}, 111, 0, 0, 0, 1, {1, 0, 0}, 0.0},
      {"113 clears all and pays", {1, 1, 0}, 2, {28137875}, 113, 500, 0, 0, 0, {0, 0, 0}, 0.0},
      {"123 at three coins", {0, 0, 0}, 3, {28148274}, 123, 3000, 0, 0, 0, {0, 0, 0}, 0.0},
      {"123 at four coins: the jackpot",
       {0, 1, 0},
       4,
       {28148274},
       123,
       0,
       0,
       0,
       2,
       {0, 1, 0},
       5000.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CSlotTestDb db;
    db.AddUser(7, 1000.0);
    CTestMachineTable<CScriptedRandom> table;
    table.db = &db;
    table.seatUsers[2] = 7;
    table.draws.script = k.script;
    CServerMachine machine(&table, 2, &db);
    machine.SetCoinValueIndex(0);
    for (int reel = 0; reel < 3; reel++) machine.SetItem(reel, k.itemsBefore[reel]);
    ASSERT_EQ(machine.SpinClick(k.coins, 40, 1), 1) << LastError();
    EXPECT_TRUE(table.draws.Used());
    ASSERT_EQ(table.results.size(), 1u);
    const TSpinResult& r = table.results[0];
    EXPECT_EQ(r.winId, k.winId);
    EXPECT_EQ(r.winCoins, k.winCoins);
    EXPECT_EQ(r.bonusId, k.bonusId);
    EXPECT_EQ(r.bonusCoins, k.bonusCoins);
    EXPECT_EQ(r.itemsMask, k.mask);
    EXPECT_EQ(r.credits, 40 + k.winCoins + k.bonusCoins);
    EXPECT_EQ(r.machine, 2);
    EXPECT_EQ(r.coinsBet, k.coins);
    EXPECT_EQ(r.handlePull, 1);
    EXPECT_EQ(ReadStops(r.stops).outcome, k.winId);
    for (int reel = 0; reel < 3; reel++) EXPECT_EQ(machine.GetItem(reel), k.itemsAfter[reel]);
    if (k.megaJackpot != 0.0)
      EXPECT_EQ(table.megaJackpots, (std::vector<std::pair<XLONG, XDOUBLE>>{{2, k.megaJackpot}}));
    else
      EXPECT_TRUE(table.megaJackpots.empty());
    EXPECT_EQ(machine.GetCoinsBet(), 0);
    EXPECT_EQ(machine.GetCredits(), r.credits);
  }
}

TEST_F(SlotReelsTest, SpinsThatDrawNothing) {
  CSlotTestDb db;
  db.AddUser(7, 1000.0);
  CTestMachineTable<CScriptedRandom> table;
  table.db = &db;
  table.seatUsers[0] = 7;
  CServerMachine machine(&table, 0, &db);
  // No coins: nothing happens, and that is success.
  machine.SetCoinValueIndex(1);
  EXPECT_EQ(machine.SpinClick(0, 10, 0), 1);
  // No coin value yet: no column to draw from.
  machine.SetCoinValueIndex(-1);
  EXPECT_EQ(machine.SpinClick(1, 10, 0), 0);
  EXPECT_NE(LastError().find("no coin value"), std::string::npos) << LastError();
  EXPECT_TRUE(table.draws.asked.empty());
  EXPECT_EQ(table.Sent(), 0u);
  EXPECT_TRUE(db.bookings.empty());
  // A bonus draw that never leaves 0 fails the spin before anything is sent or booked.
  machine.SetCoinValueIndex(0);
  for (int reel = 0; reel < 3; reel++) machine.SetItem(reel, 1);
  table.draws.script = {26987875};  // 110: no reel left to fill; the bonus draw gets 0s only
  EXPECT_EQ(machine.SpinClick(1, 10, 0), 0);
  EXPECT_EQ(table.Sent(), 0u);
  EXPECT_TRUE(db.bookings.empty());
  EXPECT_EQ(machine.GetItemsMask(), 7);
}
