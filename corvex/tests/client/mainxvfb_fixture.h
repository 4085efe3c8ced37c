#pragma once
// The client program on a real display (run under xvfb-run) from a copy of the staged
// installation in the test folder's "casino": xdotool works it as a person does and
// ImageMagick's import reads its pixels and keeps screenshots in build/tests/screens/. Every step
// waits for a pixel of what it expects, never for a fixed time only.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

extern char** environ;

namespace fs = std::filesystem;

struct TColour {
  int r = -1, g = -1, b = -1;
};

class MainXvfbTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    fs::copy(build / "stage", fs::path(dir) / "casino", fs::copy_options::recursive);
    screens = build / "tests" / "screens";
    fs::create_directories(screens);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    CorvexTest::TearDown();
  }

  // Runs until `done` holds. The limit only ends a hung run: a loaded machine (sanitizers, other
  // programs on every core) may take minutes to start the program or draw a window.
  static bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }
  // The colour of the desktop's pixel at (x, y) of the casino's picture.
  TColour Pixel(int x, int y) {
    std::ostringstream crop;
    crop << "import -window root -crop 1x1+" << originX + x << "+" << originY + y
         << " -depth 8 txt:- 2>/dev/null";
    const std::string text = Output(crop.str());
    TColour c;
    const size_t open = text.find('(', text.find('\n'));
    if (open != std::string::npos) sscanf(text.c_str() + open, "(%d,%d,%d", &c.r, &c.g, &c.b);
    return c;
  }
  // Whether light text shows in the box of the casino's picture at (x, y), `w` x `h`.
  bool TextIn(int x, int y, int w, int h) {
    std::ostringstream crop;
    crop << "import -window root -crop " << w << "x" << h << "+" << originX + x << "+"
         << originY + y << " -depth 8 txt:- 2>/dev/null";
    std::istringstream lines(Output(crop.str()));
    for (std::string line; std::getline(lines, line);) {
      const size_t open = line.find('(');
      TColour c;
      if (open != std::string::npos &&
          sscanf(line.c_str() + open, "(%d,%d,%d", &c.r, &c.g, &c.b) == 3 && c.r > 170 &&
          c.g > 170 && c.b > 170)
        return true;
    }
    return false;
  }
  // A title bar's blue at (x, y).
  bool TitleBarAt(int x, int y) {
    const TColour c = Pixel(x, y);
    return c.b >= 140 && c.r < 80 && c.g < 140;
  }
  // A click as a person makes it: the pointer comes, the button goes down and then up.
  static void Click(int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    ASSERT_EQ(std::system(("xdotool mousemove " + at).c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(std::system("xdotool mousedown 1"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
  }
  void ClickAt(int x, int y) { Click(originX + x, originY + y); }
  void Screenshot(const char* name) {
    const fs::path file = screens / name;
    ASSERT_EQ(std::system(("import -window root '" + file.string() + "'").c_str()), 0);
    EXPECT_GT(fs::file_size(file), 1000u);
  }

  // Starts the installation's program (with `args`) and finds where its picture lies on the
  // desktop.
  void Start(const std::vector<std::string>& args = {}) {
    const std::string program = dir + "/casino/main";
    std::vector<const char*> argv = {program.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr,
                          const_cast<char**>(argv.data()), environ),
              0);
    ASSERT_TRUE(WaitFor([&] { return Locate(); })) << "no window titled ORLA Casino";
  }
  // Finds the casino's window: its place and size, and where its 800 x 600 picture stands in it
  // (in the middle of a larger window). False while there is none.
  bool Locate() {
    std::string window = Output("xdotool search --name '^ORLA Casino$' 2>/dev/null | head -1");
    if (window.empty()) return false;
    window.pop_back();
    // xwininfo's absolute place holds under a window manager's frame too.
    const std::string info = Output("xwininfo -id " + window + " 2>/dev/null");
    const char* fields[] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:",
                            "Height:"};
    int* values[] = {&windowX, &windowY, &windowWidth, &windowHeight};
    for (int i = 0; i < 4; i++) {
      const size_t at = info.find(fields[i]);
      if (at == std::string::npos) return false;
      *values[i] = atoi(info.c_str() + at + strlen(fields[i]));
    }
    originX = windowX + std::max(0, windowWidth - 800) / 2;
    originY = windowY + std::max(0, windowHeight - 600) / 2;
    return true;
  }
  // The lobby: the Infodesk button's burgundy face.
  bool LobbyShown() {
    const TColour c = Pixel(580, 150);
    return c.r > 100 && c.g < 60 && c.b < 70;
  }
  // The first run's registration form (window 160, 600 x 460, centred): its title bar, then OK;
  // the lobby follows.
  void Register() {
    ASSERT_TRUE(WaitFor([&] { return TitleBarAt(300, 76); })) << "no registration form";
    ClickAt(100 + 330 + 60, 70 + 16 + 414 + 15);
    ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby";
  }
  // The table window: its slate ground between the first two tables (the halls' tables differ
  // by game: felt, machines, a wheel).
  bool TablesShown() {
    const TColour c = Pixel(240, 60 + 42);
    return std::abs(c.r - 44) < 8 && std::abs(c.g - 54) < 8 && std::abs(c.b - 74) < 8;
  }
  // The lobby's first game button (220, 260 x 64 at 60, 128); its table window follows.
  void OpenGameTables() {
    ClickAt(60 + 130, 128 + 32);
    ASSERT_TRUE(WaitFor([&] { return TablesShown(); })) << "no table window";
  }
  // The bar's Quit button, then the question's Leave; the program ends with status 0.
  void Leave() {
    ClickAt(680 + 50, 560 + 7 + 13);
    ASSERT_TRUE(WaitFor([&] { return TitleBarAt(400, 240); })) << "no quit question";
    ClickAt(230 + 60 + 50, 235 + 16 + 88 + 14);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  fs::path build, screens;
  pid_t pid = -1;
  int originX = 0, originY = 0;
  int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
};
