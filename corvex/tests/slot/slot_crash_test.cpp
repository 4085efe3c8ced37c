// A spin's stake, win, bonus and jackpot on the file database, the process killed at every point
// of every write the spin makes: the cash read back is the one before the spin or after it.
#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/support/crash_steps.h"
#include "corvex/tests/support/fixture.h"
#include "std/table/testing/recording_db.h"

using SlotCrashTest = CorvexTest;

TEST_F(SlotCrashTest, ASpinIsBookedWholeOrNotAtAll) {
  constexpr XLONG kSeat = 1;
  const struct {
    const char* name;
    XLONG coins;
    std::vector<XULONG> script;
    XLONG items;
    std::vector<std::string> booked;
  } cases[] = {
      // 101 on reel 1: 2 coins a coin.
      {"a win", 2, {1, 0, 0, 3, 5}, 0, {"-2.00@150", "+4.00@151"}},
      // 108 on reel 3 of a machine holding reels 1 and 2: the bonus, 5 coins a coin.
      {"a bonus", 1, {21533330, 2, 1, 3, 1}, 3, {"-1.00@150", "+5.00@151"}},
      {"the mega jackpot", 4, {28148000}, 0, {"-4.00@150", "+0.00@151", "+5000.00@152"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingDB db;
    ASSERT_EQ(db.Init(), 1);
    const XULONG user = TestAddUser(db, c.name, 100.0);
    ASSERT_NE(user, 0u);
    CTestMachineTable<CScriptedRandom> table;
    CServerMachine machine(&table, kSeat, &db);
    table.db = &db;
    table.seatUsers[kSeat] = user;
    table.draws.script = c.script;
    machine.SetCoinValueIndex(2);  // $1
    for (int reel = 0; reel < 3; reel++) machine.SetItem(reel, c.items >> reel & 1);
    const SCrashedStep run =
        TestCrashEveryWrite({user}, [&] { machine.SpinClick(c.coins, 20, 0); });
    EXPECT_GE(run.writes, 1);
    EXPECT_TRUE(run.AllOrNothing()) << TestCrashText(run);
    EXPECT_TRUE(run.LogAgrees()) << TestCrashText(run);
    // Played through here: the log of bookings agrees with the cash.
    db.calls.clear();
    ASSERT_EQ(machine.SpinClick(c.coins, 20, 0), 1) << LastError();
    EXPECT_EQ(db.Bookings(user), c.booked);
    EXPECT_EQ(run.after[0], run.before[0] + db.Net(user));
    XDOUBLE cash = 0;
    XLONG result = 0;
    ASSERT_EQ(db.GetUserCash(user, cash, result), 1);
    EXPECT_EQ(cash, run.after[0]);
    EXPECT_TRUE(table.crashed.empty());
  }
}
