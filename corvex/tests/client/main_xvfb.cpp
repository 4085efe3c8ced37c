// The client program on a real display as a person plays it the first time: the registration
// form shows, OK saves it, the lobby shows, its Quit button asks the question and Leave ends the
// program with status 0. Screenshots of the form and the lobby are kept.
#include <fcntl.h>

#include <cstring>

#include "corvex/platform/namedmutex.h"
#include "corvex/tests/client/mainxvfb_fixture.h"

TEST_F(MainXvfbTest, FirstRunRegistersShowsTheLobbyAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The registration form (window 160, 600 x 460, centred): its title bar, then OK.
  ASSERT_TRUE(WaitFor([&] { return TitleBarAt(300, 76); })) << "no registration form";
  Screenshot("main_registration.png");
  ClickAt(100 + 330 + 60, 70 + 16 + 414 + 15);
  ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby";
  // One more frame for the header's name and balance.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screenshot("main_lobby.png");
  EXPECT_NE(ReadFile(dir + "/casino/obuser.db").find("quillon"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(Leave());
}

// A logout (SIGHUP), `kill` (SIGTERM) or Ctrl+C (SIGINT) in the lobby ends the program without the
// quit question, in order and with status 0: the next start finds its account and logs it in.
TEST_F(MainXvfbTest, EachEndSignalEndsTheLobbyInOrder) {
  bool registered = false;
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!registered) {
      ASSERT_NO_FATAL_FAILURE(Register());
    }
    registered = true;
    ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby";
    ASSERT_EQ(kill(pid, signal), 0);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
        << "still running; the quit question shown: " << TitleBarAt(400, 240);
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_NE(ReadFile(dir + "/casino/obuser.db").find("quillon"), std::string::npos);
}

// A second copy started while one runs shows its refusal in a box on the display (the X server's
// fonts of xfonts-base and xfonts-75dpi draw it), says nothing on stderr, and waits for the box.
TEST_F(MainXvfbTest, ASecondCopyShowsItsRefusalOnTheDisplay) {
  // The test holds the first copy's lock.
  XLONG existed = 0;
  TNamedMutex* first = xNamedMutexCreate("ORLA_Casino", &existed);
  ASSERT_NE(first, nullptr);
  const std::string program = dir + "/casino/main";
  const std::string err = dir + "/second.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {program.c_str(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv),
                        environ),
            0);
  posix_spawn_file_actions_destroy(&actions);
  std::string windows;
  const bool shown = WaitFor([&] {
    windows = Output("xdotool search --onlyvisible --name '' 2>/dev/null");
    return !windows.empty() || waitpid(pid, nullptr, WNOHANG) == pid;
  });
  ASSERT_TRUE(shown && !windows.empty()) << "no box on the display; stderr: " << ReadFile(err);
  // The box's window may be mapped before its words are drawn: photographed until they show.
  const fs::path shot = screens / "main_second_copy.png";
  EXPECT_TRUE(WaitFor([&] {
    return std::system(("import -window root '" + shot.string() + "'").c_str()) == 0 &&
           fs::file_size(shot) > 1000u;
  }));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the copy did not wait for its box";
  EXPECT_EQ(ReadFile(err), "");
  xNamedMutexRelease(first);
}

// Under a window manager (openbox) the casino's window takes the whole desktop, as the launcher's
// does, and the lobby stands in its middle. Without one, X has nobody to ask: the window keeps its
// 800 x 600.
TEST_F(MainXvfbTest, TheWindowTakesTheDesktopUnderAWindowManager) {
  pid_t manager = -1;
  const char* wmArgv[] = {"openbox", "--config-file", "/dev/null", nullptr};
  ASSERT_EQ(posix_spawnp(&manager, "openbox", nullptr, nullptr, const_cast<char**>(wmArgv), environ),
            0);
  struct TEnd {
    pid_t pid;
    ~TEnd() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } end{manager};
  ASSERT_TRUE(WaitFor([] {
    return Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
           std::string::npos;
  })) << "openbox did not start";
  int screenWidth = 0, screenHeight = 0;
  ASSERT_EQ(sscanf(getenv("CORVEX_XVFB_SCREEN"), "%dx%d", &screenWidth, &screenHeight), 2);

  ASSERT_NO_FATAL_FAILURE(Start());
  // The window as wide as the desktop, and within its frame's title as high as the desktop lets
  // it be; the registration form and then the lobby in its middle.
  EXPECT_TRUE(WaitFor([&] { return Locate() && windowWidth == screenWidth; }))
      << "window " << windowWidth << " x " << windowHeight;
  EXPECT_GT(windowHeight, screenHeight - 60);
  ASSERT_TRUE(WaitFor([&] { return Locate() && TitleBarAt(300, 76); })) << "no registration form";
  ClickAt(100 + 330 + 60, 70 + 16 + 414 + 15);
  ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby in the middle";
  // Around the picture the window is black, where the old window's frame stood too.
  for (const auto& [x, y] : {std::pair{688, -30}, {-50, 527}, {400, 640}}) {
    const TColour c = Pixel(x, y);
    EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0) << x << ", " << y << ": " << c.r << " " << c.g
                                                   << " " << c.b;
  }
  Screenshot("main_maximised.png");
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
