// A spin's stakes and wins on the file database, the process killed at every point of every
// write the spin makes: the cash read back is the one before the spin or the one after it.
#include "corvex/tests/roulette/wheel_fixture.h"
#include "corvex/tests/support/crash_steps.h"

class WheelCrashTest : public WheelTest {};

TEST_F(WheelCrashTest, ASpinIsBookedWholeOrNotAtAll) {
  constexpr XLONG kBlack = 179;
  struct SCase {
    const char* name;
    std::vector<std::pair<XLONG, XDOUBLE>> bets;
    XULONG number;
    std::vector<std::string> booked;
  } cases[] = {
      // Red wins what black loses: the spin nets nothing.
      {"red and black", {{kRed, 25}, {kBlack, 25}}, 1, {"-50.00@100", "+50.00@101"}},
      {"red and 17", {{kRed, 25}, {kSeventeen, 10}}, 17, {"-35.00@100", "+360.00@101"}},
  };
  for (const SCase& c : cases) {
    StartTable();
    table->recording->inMemory = false;
    CScriptedClient& ann = Seated(c.name, 2);
    for (const auto& [spot, amount] : c.bets) {
      SpotBet(ann, 2, spot, amount);
      Turn();
    }
    const SCrashedStep run = TestCrashEveryWrite({ann.User()}, [&] {
      chance.Set({c.number});
      table->Spin();
    });
    EXPECT_GE(run.writes, 1) << c.name;
    EXPECT_TRUE(run.AllOrNothing()) << c.name << ": " << TestCrashText(run);
    EXPECT_TRUE(run.LogAgrees()) << c.name << ": " << TestCrashText(run);
    // Played through here: the log of bookings agrees with the cash.
    chance.Set({c.number});
    ASSERT_EQ(table->Spin(), 1) << LastError();
    EXPECT_EQ(table->recording->Bookings(ann.User()), c.booked) << c.name;
    EXPECT_EQ(run.after[0], run.before[0] + table->recording->Net(ann.User())) << c.name;
    XDOUBLE cash = 0;
    XLONG result = 0;
    EXPECT_EQ(db.GetUserCash(ann.User(), cash, result), 1);
    EXPECT_EQ(cash, run.after[0]) << c.name;
    EndTable();
  }
}
