// The roulette table on a real display (run under xvfb-run): a round with chips on 17 and red,
// the wheel and ball landing on 17 with the marker (wheel_landed.png), the result and history
// (wheel_round.png), and the next round's wheel turning with the ball in 17's pocket
// (wheel_next_round.png); ImageMagick's import keeps them in build/tests/screens/ for a person to
// look at. A picture of one colour (nothing shown) fails.
#include <chrono>
#include <filesystem>
#include <thread>

#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/output.h"

namespace fs = std::filesystem;

TEST_F(WheelClientTest, ARoundOnARealDisplay) {
  ASSERT_NE(getenv("CORVEX_XVFB_SCREEN"), nullptr) << "run me under xvfb-run";
  const fs::path screens = fs::read_symlink("/proc/self/exe").parent_path() / "screens";
  fs::create_directories(screens);
  chance.Set({17});
  StartAndSit(0);
  Chip(5);
  Click(kSeventeen);
  Click(kRed);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  auto photograph = [&](const char* name) {
    // Frames on the real clock's pace, so the window shows what the table drew.
    for (int i = 0; i < 25; i++) {
      Loop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const fs::path shot = screens / name;
    ASSERT_EQ(std::system(("import -window root '" + shot.string() + "'").c_str()), 0);
    EXPECT_GT(fs::file_size(shot), 1000u);
    const std::string colours = Output("identify -format %k '" + shot.string() + "'");
    EXPECT_GT(atoi(colours.c_str()), 1) << colours;
  };
  // The wheel has stopped: the ball rests in 17's pocket at the top and the marker lies on 17.
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_SAY; }))
      << LastError();
  photograph("wheel_landed.png");
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_END; }))
      << LastError();
  EXPECT_EQ(client->GetNumber(), 17);
  // The balls are put away with the close view: only the result shows there.
  EXPECT_EQ(client->GetBall().BigBall().GetPositionX(), -100);
  EXPECT_EQ(client->GetBall().LittleBall().GetPositionX(), -100);
  photograph("wheel_round.png");
  // The next round: the wheel turns by itself with the ball in 17's pocket.
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == 0 && Betting(); })) << LastError();
  photograph("wheel_next_round.png");
}
