// The launcher's run in the test's process: the main window headless, the way out for fun (a
// stub `main` started detached, with no argument, in the installation folder), the web page
// through a stub browser, closing, and the desktop-size check.
#include <signal.h>

#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/session.h"

class MainLoopTest : public LauncherTest {};

TEST_F(MainLoopTest, MainWindowComesUpHeadlessAndQuitStartsNothing) {
  WriteScript(install + "/main", Recorder(dir + "/main.out"));
  CFrameScript script;
  std::string title;
  bool greyed = false;
  script.steps.push_back([&] {
    CDialog* main = Window(CLauncher::DLG_MAIN);
    if (!main) return false;
    // The launcher's screen: 640x480 over its background, every control of the main window.
    const SVmode* mode = glb->activeScreen->GetActiveMode();
    EXPECT_EQ(mode->width, 640);
    EXPECT_EQ(mode->height, 480);
    for (XLONG id : {CLauncher::BTN_FUN, CLauncher::BTN_REALMONEY, CLauncher::BTN_OPTIONS,
                     CLauncher::BTN_WEBPAGE, static_cast<XLONG>(ID_CLOSE_BUTTON)})
      EXPECT_NE(main->GetCtrl(id), nullptr) << id;
    greyed = glb->activeScreen->greyRequest != 0;
    return true;
  });
  Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(script.steps.empty());
  EXPECT_FALSE(greyed);
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
  EXPECT_EQ(LastCode(), XERR_NONE) << LastError();
  EXPECT_EQ(err, "");
  ASSERT_TRUE(AwaitStartedPrograms());
  EXPECT_FALSE(fs::exists(dir + "/main.out"));
}

TEST_F(MainLoopTest, PlayForFunStartsMainAloneAndDetachedInItsFolder) {
  WriteScript(install + "/main", Recorder(dir + "/main.out", true));
  CFrameScript script;
  Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_FUN);
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  EXPECT_EQ(exitMode, CLauncher::EXIT_CLIENT);
  ASSERT_TRUE(WaitForFile(dir + "/main.out.pid"));
  // In the installation folder, whose name holds a blank and ";", with no argument.
  EXPECT_EQ(ReadFile(dir + "/main.out"), install + "\n0\n");
  const pid_t pid = std::stoi(ReadFile(dir + "/main.out.pid"));
  // It runs on after the launcher's run, in a session of its own.
  EXPECT_EQ(kill(pid, 0), 0);
  EXPECT_EQ(SessionOf(pid), pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// "main" is the installation's own program: one of that name elsewhere on the PATH is never
// started, and its absence is said.
TEST_F(MainLoopTest, PlayForFunStartsMainOnlyFromTheInstallation) {
  WriteScript(dir + "/bin/main", Recorder(dir + "/path-main.out"));
  CFrameScript script;
  Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_FUN);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunLauncher(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitMode, CLauncher::EXIT_CLIENT);
  EXPECT_EQ(LastError(), "The casino program is not installed. Please install the casino again.");
  ASSERT_TRUE(AwaitStartedPrograms());
  EXPECT_FALSE(fs::exists(dir + "/path-main.out"));
}

TEST_F(MainLoopTest, WebPageGoesToTheBrowserWholeAndAnyOtherAddressIsRefused) {
  WriteScript(dir + "/bin/xdg-open", Recorder(dir + "/browser.out"));
  {
    CFrameScript script;
    Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_WEBPAGE);
    script.steps.push_back([&] { return fs::exists(dir + "/browser.out.pid"); });
    Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
    EXPECT_EQ(RunLauncher(), 1) << LastError();
    EXPECT_TRUE(script.steps.empty());
  }
  EXPECT_EQ(ReadFile(dir + "/browser.out"), install + "\n1\nhttps://www.example.com/casino/\n");
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);

  fs::remove(dir + "/browser.out");
  SetString(CLauncher::STR_WEBPAGE, "file:///etc/passwd");
  CFrameScript script;
  Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_WEBPAGE);
  Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Failed to find browser: The web browser could not be started. Please start it "
            "yourself and visit file:///etc/passwd\n");
  ASSERT_TRUE(AwaitStartedPrograms());
  EXPECT_FALSE(fs::exists(dir + "/browser.out"));
}

TEST_F(MainLoopTest, DesktopBelow800x600StopsWithItsBox) {
  struct Case {
    XLONG width, height;
    bool runs;
  } cases[] = {{800, 599, false}, {799, 600, false}, {800, 600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    CRecordingPresenter desktop;
    desktop.desktopWidth = c.width;
    desktop.desktopHeight = c.height;
    xSetPresenter(&desktop);
    CFrameScript script;
    bool reached = false;
    script.steps.push_back([&] { return reached = Window(CLauncher::DLG_MAIN) != nullptr; });
    Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
    testing::internal::CaptureStderr();
    const XLONG result = RunLauncher();
    const std::string err = testing::internal::GetCapturedStderr();
    xSetPresenter(nullptr);
    EXPECT_EQ(reached, c.runs);
    if (c.runs) {
      EXPECT_EQ(result, 1) << LastError();
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(err, "Error: Minimum resolution: Desktop display area is to small!\n");
      EXPECT_EQ(LastError(), "xMain: Unable to initialize screen and bitmaps");
    }
    if (xGetErrorObject()) xGetErrorObject()->Clear();
  }
}
