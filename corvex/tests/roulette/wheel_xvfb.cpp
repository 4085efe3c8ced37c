// The roulette table on a real display (run under xvfb-run): a round with chips on 17 and red,
// the wheel and ball landing on 17 with the marker (wheel_landed.png), the result and history
// (wheel_round.png), and the next round's wheel turning with the ball in 17's pocket
// (wheel_next_round.png); ImageMagick's import keeps them in build/tests/screens/ for a person to
// look at. A picture of one colour (nothing shown) fails.
#include "corvex/tests/roulette/wheel_client_fixture.h"

TEST_F(WheelClientTest, ARoundOnARealDisplay) {
  ASSERT_NE(getenv("CORVEX_XVFB_SCREEN"), nullptr) << "run me under xvfb-run";
  chance.Set({17});
  StartAndSit(0);
  Chip(5);
  Click(kSeventeen);
  Click(kRed);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  // The wheel has stopped: the ball rests in 17's pocket at the top and the marker lies on 17.
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_SAY; }))
      << LastError();
  ASSERT_TRUE(ShootAfterFrames("wheel_landed.png"));
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_END; }))
      << LastError();
  EXPECT_EQ(client->GetNumber(), 17);
  // The close view's ball is put away with it; the little ball stays in its pocket on the wheel.
  EXPECT_EQ(client->GetBall().BigBall().GetPositionX(), -100);
  EXPECT_NE(client->GetBall().LittleBall().GetPositionX(), -100);
  ASSERT_TRUE(ShootAfterFrames("wheel_round.png"));
  // The next round: the wheel turns by itself with the ball in 17's pocket.
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == 0 && Betting(); })) << LastError();
  ASSERT_TRUE(ShootAfterFrames("wheel_next_round.png"));
}
