// The small platform calls of the client program: the window's title and icon on the SDL window
// of the dummy driver, the machine report against /proc and the user's configuration file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "corvex/tests/gfx/driver_fixture.h"
#include "corvex/tests/support/envscope.h"

using PlatformWindowTest = DriverTest;

TEST_F(PlatformWindowTest, TitleReadsBackThroughSdl) {
  ASSERT_EQ(xPlatformSetWindowTitle("ORLA Casino"), 1);
  // The driver keeps the window untyped in sglb, so it is cast back to SDL_Window to ask SDL
  // directly.
  EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(sglb->window)), "ORLA Casino");
  char cut[5];
  // A five-byte buffer receives the first four characters and the terminating zero, and the call
  // still returns 1.
  ASSERT_EQ(xPlatformGetWindowTitle(cut, sizeof(cut)), 1);
  EXPECT_STREQ(cut, "ORLA");
  // A null title is accepted and leaves SDL with an empty title.
  ASSERT_EQ(xPlatformSetWindowTitle(nullptr), 1);
  EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(sglb->window)), "");
}

TEST_F(PlatformWindowTest, IconTakesBlueFirstRowsAndRefusesEmptyPictures) {
  // Two rows of eight bytes make a 2 × 2 picture at four bytes a pixel, with a row stride of 8 as
  // the last argument.
  const XUBYTE pixels[2 * 8] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 9, 9, 9, 0};
  EXPECT_EQ(xPlatformSetWindowIcon(pixels, 2, 2, 8), 1);
  EXPECT_EQ(xPlatformSetWindowIcon(nullptr, 2, 2, 8), 0);
  // Zero width is refused.
  EXPECT_EQ(xPlatformSetWindowIcon(pixels, 0, 2, 8), 0);
  // Width 3 needs 12 bytes a row, more than the stride of 8.
  EXPECT_EQ(xPlatformSetWindowIcon(pixels, 3, 2, 8), 0);  // rows shorter than the width
}

TEST(PlatformNoWindowTest, TitleAndIconNeedTheWindow) {
  // The framework globals exist but no window was opened, so each call returns 0.
  CGlobalsScope framework;
  char title[8];
  EXPECT_EQ(xPlatformSetWindowTitle("x"), 0);
  EXPECT_EQ(xPlatformGetWindowTitle(title, sizeof(title)), 0);
  const XUBYTE pixel[4] = {};
  EXPECT_EQ(xPlatformSetWindowIcon(pixel, 1, 1, 4), 0);
}

namespace {
// A /proc/meminfo line's value in bytes.
unsigned long long MemInfo(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
  return 0;
}
}  // namespace

TEST(PlatformMachineTest, ReportMatchesTheKernel) {
  TMachineReport r;
  // Available memory moves while other programs run: the report lies within a megabyte of the
  // readings taken just before and just after it.
  const unsigned long long before = MemInfo("MemAvailable");
  ASSERT_EQ(xPlatformMachineReport(&r), 1);
  const unsigned long long after = MemInfo("MemAvailable");
  EXPECT_STREQ(r.systemName, "Linux");
  EXPECT_NE(r.release[0], 0);
  // One megabyte here is 10^6 bytes.
  const unsigned long long mb = 1000000;
  EXPECT_NEAR(static_cast<double>(r.totalMemory), static_cast<double>(MemInfo("MemTotal")), mb);
  // The lower bound adds mb on the report's side instead of subtracting it from the reading, so
  // the unsigned value cannot wrap below zero.
  EXPECT_GE(r.availableMemory + mb, std::min(before, after));
  EXPECT_LE(r.availableMemory, std::max(before, after) + mb);
#if defined(__x86_64__)
  // Every x86-64 processor has both.
  EXPECT_EQ(r.hasMMX, 1);
  EXPECT_EQ(r.hasSSE, 1);
#endif
  // A null report pointer is refused.
  EXPECT_EQ(xPlatformMachineReport(nullptr), 0);
}

class PlatformConfigTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    // Keep saves both variables, so TearDown's Restore brings them back after the tests set or
    // unset them.
    for (const char* v : {"XDG_CONFIG_HOME", "HOME"}) env.Keep(v);
  }
  void TearDown() override {
    env.Restore();
    CorvexTest::TearDown();
  }
  CEnvScope env;
};

TEST_F(PlatformConfigTest, FolderComesFromXdgThenHomeAndIsMadePrivate) {
  char path[512];
  setenv("XDG_CONFIG_HOME", (dir + "/cfg").c_str(), 1);
  // With 0 as the third argument, only the path is built, as $XDG_CONFIG_HOME/folder/file.
  ASSERT_EQ(xPlatformUserConfigFile("ORLA_Casino", "Vel", 0, path, sizeof(path)), 1);
  EXPECT_EQ(std::string(path), dir + "/cfg/ORLA_Casino/Vel");
  struct stat st;
  EXPECT_NE(stat((dir + "/cfg").c_str(), &st), 0);  // not asked to create
  // With 1, the folder, not the file, is created, with owner-only permissions 0700.
  ASSERT_EQ(xPlatformUserConfigFile("ORLA_Casino", "Vel", 1, path, sizeof(path)), 1);
  ASSERT_EQ(stat((dir + "/cfg/ORLA_Casino").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A relative $XDG_CONFIG_HOME does not count; $HOME/.config stands in.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", (dir + "/home").c_str(), 1);
  ASSERT_EQ(xPlatformUserConfigFile("ORLA_Casino", "Vel", 1, path, sizeof(path)), 1);
  EXPECT_EQ(std::string(path), dir + "/home/.config/ORLA_Casino/Vel");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  // With both variables unset, no base folder is left, so the call returns 0.
  EXPECT_EQ(xPlatformUserConfigFile("ORLA_Casino", "Vel", 0, path, sizeof(path)), 0);
}

TEST_F(PlatformConfigTest, BadNamesAndShortBuffersAreRefused) {
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  char path[512];
  for (const char* bad : {"", ".", "..", "a/b", "../x", "a b"}) {
    // Each bad name is refused in the folder position and in the file position alike.
    EXPECT_EQ(xPlatformUserConfigFile(bad, "Vel", 1, path, sizeof(path)), 0) << bad;
    EXPECT_EQ(xPlatformUserConfigFile("ORLA_Casino", bad, 1, path, sizeof(path)), 0) << bad;
  }
  EXPECT_EQ(xPlatformUserConfigFile("ORLA_Casino", nullptr, 1, path, sizeof(path)), 0);
  char tiny[8];
  // Eight bytes cannot hold the path, and the call refuses rather than cutting it.
  EXPECT_EQ(xPlatformUserConfigFile("ORLA_Casino", "Vel", 0, tiny, sizeof(tiny)), 0);
}

TEST_F(PlatformConfigTest, DeleteMatchingTakesOnlyFilesOfTheWorkingFolder) {
  WriteFile("a.tab", "x");
  WriteFile("b.tab", "x");
  WriteFile("c.tabs", "x");
  ASSERT_EQ(mkdir("sub", 0700), 0);
  WriteFile("sub/d.tab", "x");
  ASSERT_EQ(mkdir("e.tab", 0700), 0);
  ASSERT_EQ(symlink("c.tabs", "f.tab"), 0);
  // Only a.tab and b.tab count. c.tabs does not match, sub/d.tab is in a subfolder, e.tab is a
  // folder, and the f.tab symlink is kept, as lstat confirms.
  EXPECT_EQ(xPlatformDeleteMatching("*.tab"), 2);
  struct stat st;
  EXPECT_NE(stat("a.tab", &st), 0);
  EXPECT_NE(stat("b.tab", &st), 0);
  EXPECT_EQ(stat("c.tabs", &st), 0);
  EXPECT_EQ(stat("sub/d.tab", &st), 0);
  EXPECT_EQ(stat("e.tab", &st), 0);
  EXPECT_EQ(lstat("f.tab", &st), 0);
  // A pattern with a folder part deletes nothing.
  EXPECT_EQ(xPlatformDeleteMatching("sub/*.tab"), 0);
  EXPECT_EQ(xPlatformDeleteMatching("*.none"), 0);
}
