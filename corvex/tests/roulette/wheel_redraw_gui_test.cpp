// The roulette table's screen after every frame equals a fresh drawing of its windows: rounds of
// chips placed on straights, splits and outside bets, the wheel's spin and ball, the
// announcement, the win flights of the chips and the history.
#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"

namespace {

using WheelRedrawTest = RedrawTest<WheelClientTest>;

TEST_F(WheelRedrawTest, EveryFrameOfSpunRoundsEqualsAFreshDrawing) {
  // A number that pays two of the bets, then the zero that pays the trio.
  chance.Set({17, 0});
  StartAndSit(0);
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Turns(20)) << c.Report();
  const XLONG spots[][3] = {{kSeventeen, kRed, kTrio}, {kTrio, kRed, kSeventeen}};
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
    Chip(round % 2 ? 5 : 1);
    for (XLONG spot : spots[round]) {
      Click(spot);
      ASSERT_TRUE(c.Turns(5)) << c.Report();
    }
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() != 0; }, 20000)) << c.Report();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() == 0; }, 20000)) << c.Report();
    ASSERT_TRUE(c.Turns(30)) << c.Report();
  }
  EXPECT_GT(c.Frames(), 500);
}

}  // namespace
