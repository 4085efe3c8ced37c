#pragma once
// The stand-in of the user process: listens on a free port (its first line), takes the game's
// link and plays the actions given (manager_standin.py).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corvex/core/types.h"

struct TStandIn {
  FILE* pipe = nullptr;
  XUWORD port = 0;
  explicit TStandIn(const std::string& actions) {
    const char* src = getenv("CORVEX_TEST_SRC");
    const std::string command = "/usr/bin/python3 " + std::string(src ? src : ".") +
                                "/corvex/tests/table/manager_standin.py standin.log " + actions;
    pipe = popen(command.c_str(), "r");
    unsigned value = 0;
    if (pipe && fscanf(pipe, "%u", &value) == 1) port = static_cast<XUWORD>(value);
  }
  ~TStandIn() {
    if (pipe) pclose(pipe);
  }
};
