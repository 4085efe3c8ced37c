// The launcher's main window on a real X display (run under xvfb-run at 1024x768): ImageMagick's
// import photographs the whole screen into the build's tests folder, where a person can look at
// it; a picture of one colour fails. And the black around the picture of a window larger than
// the screen stays black once another window that lay over it goes away.
#include <signal.h>
#include <sys/wait.h>

#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/output.h"

class ScreenXvfbTest : public LauncherTest {
protected:
  // The whole screen into `shot`; true when it was taken.
  static bool Photograph(const std::string& shot) {
    return std::system(("import -window root '" + shot + "' 2>/dev/null").c_str()) == 0;
  }
  // Whether xmessage's box is mapped on the display.
  static bool CoverShown() {
    return !Output("xdotool search --onlyvisible --class Xmessage 2>/dev/null").empty();
  }
  // The script's steps, then the main window's close button, played on the launcher.
  void PlayAndClose(CFrameScript& script) {
    Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
    CLauncher run;
    EXPECT_EQ(run.Run(0, nullptr), 1) << LastError();
  }
};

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
    taken = Photograph(shot);
    return true;
  });
  PlayAndClose(script);
  ASSERT_TRUE(taken);
  ASSERT_TRUE(fs::exists(shot));
  // The screen holds the background and the buttons: many colours, not one.
  const std::string colours = Output("identify -format %k '" + shot + "'");
  EXPECT_GT(std::stol(colours), 50) << colours;
  printf("screenshot: %s (%s colours)\n", shot.c_str(), colours.c_str());
}

TEST_F(ScreenXvfbTest, BlackAroundThePictureIsRepaintedWhenAWindowOverItGoes) {
  ASSERT_STREQ(getenv("SDL_VIDEODRIVER"), "x11");
  const std::string shot = CORVEX_SHOT_DIR "/launcher_uncovered.png";
  fs::remove(shot);
  CFrameScript script;
  long at = -1;
  pid_t cover = -1;
  XLONG wx = 0, wy = 0;
  bool taken = false;
  auto after = [&](long frames) { return at >= 0 && script.frames >= at + frames; };
  script.steps.push_back([&] {
    if (!Window(CLauncher::DLG_MAIN)) return false;
    // Wider than the picture: black bands left and right of it, as a maximised window has.
    xPresenter()->ResizeWindow(1000, 480);
    at = script.frames;
    return true;
  });
  // A white box over the left band, then gone.
  script.steps.push_back([&] {
    if (!after(20)) return false;
    xPresenter()->WindowPosition(&wx, &wy);
    const std::string place = "150x120+" + std::to_string(wx + 20) + "+" + std::to_string(wy + 100);
    cover = fork();
    if (cover == 0) {
      execlp("xmessage", "xmessage", "-geometry", place.c_str(), "-bg", "white", "-fg", "white",
             "Covering", static_cast<char*>(nullptr));
      _exit(127);
    }
    return true;
  });
  // Once the box shows on the display (and once it is gone below) the launcher's frames go on:
  // the X server has painted it, or sent the launcher its exposure, however slow the machine.
  bool coverEnded = false;
  script.steps.push_back([&] {
    coverEnded = waitpid(cover, nullptr, WNOHANG) == cover;
    if (!coverEnded && !CoverShown()) return false;
    at = script.frames;
    return true;
  });
  script.steps.push_back([&] {
    if (!after(5)) return false;
    if (!coverEnded) {
      kill(cover, SIGTERM);
      waitpid(cover, nullptr, 0);
    }
    return true;
  });
  script.steps.push_back([&] {
    if (CoverShown()) return false;
    at = script.frames;
    return true;
  });
  script.steps.push_back([&] {
    if (!after(30)) return false;
    taken = Photograph(shot);
    return true;
  });
  PlayAndClose(script);
  ASSERT_FALSE(coverEnded) << "xmessage ended before it showed";
  ASSERT_TRUE(taken);
  // Where the box lay, left of the picture: black only.
  const std::string crop = "140x110+" + std::to_string(wx + 25) + "+" + std::to_string(wy + 105);
  const std::string band =
      Output("convert '" + shot + "' -crop " + crop + " +repage -format '%k %[fx:maxima]' info:");
  EXPECT_EQ(band, "1 0") << "screenshot: " << shot;
}
