// The roulette table on a real display (run under xvfb-run): a round with chips on 17 and red,
// the wheel and ball landing on 17, the marker, result and history shown; ImageMagick's import
// keeps the screenshot in build/tests/screens/ for a person to look at. A picture of one colour
// (nothing shown) fails.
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
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_END; }))
      << LastError();
  EXPECT_EQ(client->GetNumber(), 17);
  // The balls are put away with the close view: only the result shows there.
  EXPECT_EQ(client->GetBall().BigBall().GetPositionX(), -100);
  EXPECT_EQ(client->GetBall().LittleBall().GetPositionX(), -100);
  // Frames on the real clock's pace, so the window shows the landed round.
  for (int i = 0; i < 25; i++) {
    Loop();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const fs::path shot = screens / "wheel_round.png";
  ASSERT_EQ(std::system(("import -window root '" + shot.string() + "'").c_str()), 0);
  EXPECT_GT(fs::file_size(shot), 1000u);
  const std::string colours = Output("identify -format %k '" + shot.string() + "'");
  EXPECT_GT(atoi(colours.c_str()), 1) << colours;
}
