#pragma once
// Start-up shared by the fuzz targets: the framework for the whole run and, for the readers that
// take only a file name, one scratch file that each input is written to and that goes at exit;
// its name ends in `extension` for the readers that go by it.
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "corvex/testing.h"

// The framework's state records.
inline void FuzzStartGlobals() {
  static CGlobalsScope globals;
  if (!globals.Started()) abort();
}

// Where scratch files go: memory where there is some, since the file database syncs every write
// to disk and on a busy disk those syncs took most of an input's time.
inline std::string FuzzScratchBase() {
  return access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm/" : "/tmp/";
}

// The scratch file's name.
inline std::string FuzzScratchFile(const char* stem, const std::string& extension) {
  static std::string path;
  path = FuzzScratchBase() + stem + "-XXXXXX" + extension;
  int fd = mkstemps(path.data(), static_cast<int>(extension.size()));
  if (fd < 0) abort();
  close(fd);
  atexit([] { unlink(path.c_str()); });
  return path;
}

// A fresh working folder "<scratch base><stem>-XXXXXX" for the targets that keep files in the current
// one (the file database); it goes, with what is in it, at exit.
inline void FuzzScratchFolder(const char* stem) {
  static std::string folder;
  folder = FuzzScratchBase() + stem + "-XXXXXX";
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) abort();
  atexit([] {
    nftw(
        folder.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  });
}

// The state records and the scratch file.
inline std::string FuzzStart(const char* stem, const std::string& extension = "") {
  FuzzStartGlobals();
  return FuzzScratchFile(stem, extension);
}

// The same with the library started under `stem` (picture types, window) and a windowed screen
// of the dummy driver made the active one.
inline std::string FuzzStartScreen(const char* stem, const std::string& extension, XLONG width,
                                   XLONG height, XLONG depth) {
  static CGlobalsScope framework(stem);
  if (!framework.Started() || !sglb->dibScreen) abort();
  if (!sglb->dibScreen->InitModeRez(width, height, depth, 1)) abort();
  glb->activeScreen = sglb->dibScreen;
  return FuzzScratchFile(stem, extension);
}
