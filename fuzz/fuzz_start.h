#pragma once
// Start-up shared by the fuzz targets that read through the file layer: the framework's state
// records, and one scratch file that each input is written to and that goes at exit; its name
// ends in `extension` for the readers that go by it.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "corvex/corvex.h"

inline std::string FuzzStart(const char* stem, const std::string& extension = "") {
  glb = new SGlobals;
  sglb = new SSysGlobals;
  xCreateGlobals();
  static std::string path;
  path = std::string("/tmp/") + stem + "-XXXXXX" + extension;
  int fd = mkstemps(path.data(), static_cast<int>(extension.size()));
  if (fd < 0) abort();
  close(fd);
  atexit([] { unlink(path.c_str()); });
  return path;
}

// The same with the library started (picture types, window) and a windowed screen of the dummy
// driver made the active one.
inline std::string FuzzStartScreen(const char* stem, const std::string& extension, XLONG width,
                                   XLONG height, XLONG depth) {
  std::string path = FuzzStart(stem, extension);
  SetApplicationName(stem);
  if (!xInit(0, nullptr) || !sglb->dibScreen) abort();
  if (!sglb->dibScreen->InitModeRez(width, height, depth, 1)) abort();
  glb->activeScreen = sglb->dibScreen;
  return path;
}
