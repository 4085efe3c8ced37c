// The tables' look in a real window (run under xvfb-run): the deal and the chips of the headless
// scene at 800 x 600, 16 bits, on the real clock; ImageMagick's import keeps a screenshot in
// build/tests/screens/ for a person to look at, and the screen must show the cards' paper.
#include <time.h>

#include <filesystem>

#include "corvex/tests/gfx/bmp_peers.h"
#include "corvex/tests/gfx/driver_fixture.h"
#include "corvex/tests/table/dealscene.h"

using DealSceneXvfbTest = DriverTest;

TEST_F(DealSceneXvfbTest, DealShowsInAWindow) {
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  CDibScreen* s = Dib(800, 600, 16);
  CDealScene scene;
  ASSERT_EQ(scene.Start(CORVEX_STAGE_DIR "/xrs/"), 1) << LastError();
  for (int frames = 0; !scene.IsDone() && frames < 2000; frames++) {
    Frame(s, [&] { scene.Frame(); });
    const timespec tick = {0, 20 * 1000 * 1000};
    nanosleep(&tick, nullptr);
  }
  ASSERT_TRUE(scene.IsDone());
  // A few still frames, so the window shows the whole table.
  for (int i = 0; i < 5; i++) Frame(s, [&] { scene.Frame(); });
  namespace fs = std::filesystem;
  const fs::path screens =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "screens";
  fs::create_directories(screens);
  const std::string file = (screens / "dealscene.png").string();
  ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0);
  EXPECT_GT(fs::file_size(file), 1000u);
  std::string shot;
  ASSERT_TRUE(bmptest::TryShell("import -window root -depth 8 ppm:-", &shot));
  const bmptest::Pnm root = bmptest::ParsePnm(shot);
  // Ten cards of 60 x 80 pixels or more: tens of thousands of pale pixels.
  int paper = 0;
  for (const TRGBA& c : root.pixels) paper += c.red > 230 && c.green > 230 && c.blue > 220;
  EXPECT_GT(paper, 20000);
  EXPECT_EQ(LastCode(), 0) << LastError();
}
