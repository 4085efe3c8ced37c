// A client table's whole look in a real window (run under xvfb-run): the headless scene's deal,
// chips, panel, arrow, ticker and tags at 800 x 600, 16 bits, on the real clock; ImageMagick's
// import keeps a screenshot in build/tests/screens/ for a person to look at, and the screen must
// show the cards' paper.
#include <time.h>

#include <filesystem>

#include "corvex/tests/gfx/driver_fixture.h"
#include "corvex/tests/table/rootshot.h"
#include "corvex/tests/table/tablescene.h"

namespace {

class TableSceneXvfbTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::filesystem::create_directory_symlink(build / "stage" / "xrs", "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
  }
  void TearDown() override {
    scene.Stop();
    glb->winCtrl->RemoveAll();
    CommBaseExit();
    DriverTest::TearDown();
  }
  CResData defaults;
  CTableScene scene;
};

TEST_F(TableSceneXvfbTest, TheTableShowsInAWindow) {
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  CDibScreen* s = Dib(800, 600, 16);
  ASSERT_EQ(scene.Start("xrs/", s), 1) << LastError();
  for (int frames = 0; !scene.IsDone() && frames < 3000; frames++) {
    xUpdateObjTimers();
    Frame(s, [&] { ASSERT_EQ(scene.Frame(s), 1) << LastError(); });
    const timespec tick = {0, 20 * 1000 * 1000};
    nanosleep(&tick, nullptr);
  }
  ASSERT_TRUE(scene.IsDone());
  for (int i = 0; i < 5; i++) Frame(s, [&] { scene.Frame(s); });
  EXPECT_GT(ShootRootAndCountPaper("tablescene"), 20000);
  EXPECT_EQ(LastCode(), 0) << LastError();
}

}  // namespace
