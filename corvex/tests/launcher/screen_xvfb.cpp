// The launcher's main window on a real X display (run under xvfb-run at 1024x768): ImageMagick's
// import photographs the whole screen into the build's tests folder, where a person can look at
// it; a picture of one colour fails.
#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/output.h"

class ScreenXvfbTest : public LauncherTest {};

TEST_F(ScreenXvfbTest, MainWindowIsPhotographed) {
  ASSERT_STREQ(getenv("SDL_VIDEODRIVER"), "x11");
  const std::string shot = CORVEX_SHOT_DIR "/launcher_main.png";
  fs::remove(shot);
  CFrameScript script;
  long opened = -1;
  bool taken = false;
  script.steps.push_back([&] {
    if (!Window(CLauncher::DLG_MAIN)) return false;
    opened = script.frames;
    return true;
  });
  // A few frames for the window to show and be drawn whole, then the photograph.
  script.steps.push_back([&] {
    if (script.frames < opened + 30) return false;
    taken = std::system(("import -window root '" + shot + "' 2>/dev/null").c_str()) == 0;
    return true;
  });
  Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
  CLauncher run;
  EXPECT_EQ(run.Run(0, nullptr), 1) << LastError();
  ASSERT_TRUE(taken);
  ASSERT_TRUE(fs::exists(shot));
  // The screen holds the background and the buttons: many colours, not one.
  const std::string colours = Output("identify -format %k '" + shot + "'");
  EXPECT_GT(std::stol(colours), 50) << colours;
  printf("screenshot: %s (%s colours)\n", shot.c_str(), colours.c_str());
}
