#pragma once
// The tables' screenshots under xvfb-run: ImageMagick's import keeps the whole display in
// build/tests/screens/ for a person to look at, and counts the cards' paper on it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "corvex/tests/gfx/bmp_peers.h"

// Writes the display to build/tests/screens/<name>.png; the number of pale (card paper) pixels
// on it, or -1 when import failed.
inline int ShootRootAndCountPaper(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path screens =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "screens";
  fs::create_directories(screens);
  const std::string file = (screens / (name + ".png")).string();
  if (std::system(("import -window root '" + file + "'").c_str()) != 0 ||
      fs::file_size(file) <= 1000u)
    return -1;
  std::string shot;
  if (!bmptest::TryShell("import -window root -depth 8 ppm:-", &shot)) return -1;
  const bmptest::Pnm root = bmptest::ParsePnm(shot);
  int paper = 0;
  for (const TRGBA& c : root.pixels) paper += c.red > 230 && c.green > 230 && c.blue > 220;
  return paper;
}
