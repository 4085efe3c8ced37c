// A draw's bet and win on the file database, the process killed at every point of every write
// the draw makes: the cash read back is the one before the draw or the one after it.
#include "corvex/tests/support/crash_steps.h"
#include "corvex/tests/videopoker/vp_cards.h"
#include "corvex/tests/videopoker/vp_table_fixture.h"

using vp::VpTableTest;

TEST_F(VpTableTest, ADrawIsBookedWholeOrNotAtAll) {
  StartTable(&chance, 3);  // 5.00 a coin
  C& ann = Seated("ann", 1, 1000.0);
  // A straight, all held: 2 coins bet, 8 won.
  chance.script = vp::DeckScript(vp::CardNumbers("Ac 2d 3h 4s 5c"));
  Deal(ann, 1, 2, 100);
  table->db->calls.clear();
  const SCrashedStep run = TestCrashEveryWrite({ann.User()}, [&] { Hold(ann, 1, 31, 1); });
  EXPECT_GE(run.writes, 1);
  EXPECT_TRUE(run.AllOrNothing()) << TestCrashText(run);
  EXPECT_TRUE(run.LogAgrees()) << TestCrashText(run);
  // Played through here: the log of bookings agrees with the cash.
  Hold(ann, 1, 31, 1);
  EXPECT_EQ(table->db->Bookings(ann.User()),
            (std::vector<std::string>{"-10.00@200", "+40.00@201"}));
  EXPECT_EQ(run.after[0], run.before[0] + table->db->Net(ann.User()));
  EXPECT_EQ(CashOf(ann.User()), run.after[0]);
}
