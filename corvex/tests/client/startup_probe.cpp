// A program on the start-up, run by startup_test from another folder. It prints its working
// folder and its words on stdout; PROBE_ERROR leaves an error for the start-up to show;
// PROBE_FAIL makes a start-up step fail ("records", "globals", "commbase", "arguments");
// PROBE_RESULT is what xMain returns (default 1). At exit it prints whether glb and sglb are
// null again.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/corvex.h"
#include "corvex/startup/main.h"
#include "corvex/testing.h"

namespace {

void ReportRecords() {
  printf("records %s %s\n", glb ? "set" : "null", sglb ? "set" : "null");
  fflush(stdout);
}

// Before main: the seams and the exit report.
const int armed = [] {
  atexit(ReportRecords);
  const char* fail = getenv("PROBE_FAIL");
  if (!fail) return 0;
  if (strcmp(fail, "records") == 0) xTestStartupFailAt(XSTARTUP_FAIL_RECORDS);
  if (strcmp(fail, "commbase") == 0) xTestStartupFailAt(XSTARTUP_FAIL_COMMBASE);
  if (strcmp(fail, "arguments") == 0) xTestStartupFailAt(XSTARTUP_FAIL_ARGUMENTS);
  if (strcmp(fail, "globals") == 0) xTestFailCreateGlobalsAt(1);
  return 1;
}();

}  // namespace

XLONG xMain(XLONG argc, char** argv) {
  char cwd[4096];
  printf("cwd %s\n", getcwd(cwd, sizeof(cwd)) ? cwd : "?");
  printf("argc %d\n", static_cast<int>(argc));
  for (XLONG i = 0; i < argc; i++) printf("word %s\n", argv[i]);
  printf("after %s\n", argv[argc] ? "set" : "null");
  printf("comm %s\n", glb && glb->remoteClientRegList ? "started" : "not started");
  fflush(stdout);
  if (const char* error = getenv("PROBE_ERROR")) xErrorTxt_Func(error, __FILE__, __LINE__);
  // Blocks of the program's own, left for the start-up's shut-down to meet.
  char* block = new char[100];
  delete[] block;
  const char* result = getenv("PROBE_RESULT");
  return result ? atoi(result) : 1;
}
