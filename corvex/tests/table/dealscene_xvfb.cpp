// The tables' look in a real window (run under xvfb-run): the deal and the chips of the headless
// scene at 800 x 600, 16 bits, on the real clock; ImageMagick's import keeps a screenshot in
// build/tests/screens/ for a person to look at, and the screen must show the cards' paper.
#include <time.h>

#include "corvex/tests/gfx/driver_fixture.h"
#include "corvex/tests/table/dealscene.h"
#include "corvex/tests/table/rootshot.h"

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
  // Ten cards of 60 x 80 pixels or more: tens of thousands of pale pixels.
  EXPECT_GT(ShootRootAndCountPaper("dealscene"), 20000);
  EXPECT_EQ(LastCode(), 0) << LastError();
}
