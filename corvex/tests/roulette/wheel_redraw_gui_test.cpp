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

TEST_F(WheelRedrawTest, EveryFrameOfChipsTakenBackRoundsSatOutAndRebetsEqualsAFreshDrawing) {
  chance.Set({17, 4, 17});
  StartAndSit(0);
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
  // Chips placed, then taken back one by one by the right button, down to the felt.
  Chip(25);
  for (XLONG spot : {kSeventeen, kSeventeen, kRed}) {
    Click(spot);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
  }
  Chip(5);
  for (XLONG spot : {kSeventeen, kSeventeen, kRed}) {
    Click(spot, 2);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
  }
  Click(kRed);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  // The round played, one sat out, then its bets placed again with Rebet.
  for (int round = 0; round < 2; round++) {
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() != 0; }, 20000)) << c.Report();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() == 0 && Betting(); }, 20000))
        << c.Report();
  }
  ASSERT_EQ(client->SetOldBet(), 1);
  ASSERT_TRUE(c.Turns(10)) << c.Report();
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  ASSERT_TRUE(c.Until([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_END; },
                      20000))
      << c.Report();
  ASSERT_TRUE(c.Turns(30)) << c.Report();
}

}  // namespace
