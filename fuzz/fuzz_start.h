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
