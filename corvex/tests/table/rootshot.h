#pragma once
// The tables' screenshots under xvfb-run: ImageMagick's import keeps the whole display in
// build/tests/screens/ for a person to look at, and counts the cards' paper on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "corvex/tests/gfx/bmp_peers.h"
#include "corvex/tests/support/output.h"

// build/tests/screens/, made when missing.
inline std::filesystem::path ScreensFolder() {
  namespace fs = std::filesystem;
  const fs::path screens =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "screens";
  fs::create_directories(screens);
  return screens;
}

// Writes the display to `file` in the screenshots' folder; fails when import does, or when the
// picture is empty or of one colour (nothing shown).
inline ::testing::AssertionResult ShootRoot(const std::string& file) {
  const std::string shot = (ScreensFolder() / file).string();
  if (std::system(("import -window root '" + shot + "'").c_str()) != 0)
    return ::testing::AssertionFailure() << "import could not write " << shot;
  if (std::filesystem::file_size(shot) <= 1000u)
    return ::testing::AssertionFailure() << shot << " is all but empty";
  const std::string colours = Output("identify -format %k '" + shot + "'");
  if (atoi(colours.c_str()) <= 1)
    return ::testing::AssertionFailure() << shot << " has " << colours << " colours";
  return ::testing::AssertionSuccess();
}

// Writes the display to build/tests/screens/<name>.png; the number of pale (card paper) pixels
// on it, or -1 when import failed.
inline int ShootRootAndCountPaper(const std::string& name) {
  if (!ShootRoot(name + ".png")) return -1;
  std::string shot;
  if (!bmptest::TryShell("import -window root -depth 8 ppm:-", &shot)) return -1;
  const bmptest::Pnm root = bmptest::ParsePnm(shot);
  int paper = 0;
  for (const TRGBA& c : root.pixels) paper += c.red > 230 && c.green > 230 && c.blue > 220;
  return paper;
}

// Where the window titled `title` (the whole title) lies on the desktop, as xdotool tells.
inline ::testing::AssertionResult WindowOrigin(const std::string& title, int& x, int& y) {
  const std::string window =
      Output("xdotool search --name '^" + title + "$' 2>/dev/null | head -1");
  if (window.empty()) return ::testing::AssertionFailure() << "no window titled " << title;
  const std::string geometry = Output("xdotool getwindowgeometry --shell " + window);
  if (geometry.find("X=") == std::string::npos || geometry.find("Y=") == std::string::npos)
    return ::testing::AssertionFailure() << geometry;
  sscanf(geometry.c_str() + geometry.find("X="), "X=%d", &x);
  sscanf(geometry.c_str() + geometry.find("Y="), "Y=%d", &y);
  return ::testing::AssertionSuccess();
}
