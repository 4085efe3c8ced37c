#pragma once
// A fresh folder to work in for the span of one benchmark, with the framework's state.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "corvex/testing.h"

class CScratch {
public:
  CScratch() {
    char tmpl[] = "/tmp/corvex-bench-XXXXXX";
    if (!mkdtemp(tmpl) || !getcwd(old, sizeof(old)) || chdir(tmpl) != 0) abort();
    dir = tmpl;
    globals.emplace();
  }
  ~CScratch() {
    globals.reset();
    if (chdir(old) != 0) abort();
    std::filesystem::remove_all(dir);
  }
  CScratch(const CScratch&) = delete;
  CScratch& operator=(const CScratch&) = delete;

private:
  char old[4096];
  std::string dir;
  std::optional<CGlobalsScope> globals;
};
