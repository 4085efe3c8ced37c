#pragma once
// Start-up shared by the fuzz targets that read through the file layer: the framework's state
// records, and one scratch file that each input is written to and that goes at exit.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "corvex/corvex.h"

inline std::string FuzzStart(const char* stem) {
  glb = new SGlobals;
  sglb = new SSysGlobals;
  xCreateGlobals();
  static std::string path;
  path = std::string("/tmp/") + stem + "-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) abort();
  close(fd);
  atexit([] { unlink(path.c_str()); });
  return path;
}
