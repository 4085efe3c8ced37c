#pragma once
// Test seam of the program start-up: its step `step` fails as if memory or the socket layer had
// run out, so a probe program can show that each failure is reported and taken down cleanly.
#include "corvex/core/types.h"

enum : XLONG {
  XSTARTUP_FAIL_NONE = 0,
  XSTARTUP_FAIL_RECORDS = 1,    // allocating SGlobals or SSysGlobals
  XSTARTUP_FAIL_COMMBASE = 2,   // CommBaseStartup
  XSTARTUP_FAIL_ARGUMENTS = 3,  // the argument array
};

void xTestStartupFailAt(XLONG step);
