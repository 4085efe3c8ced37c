// The start-up around a program's xMain: the framework's records, the socket layer and the
// command line's words before it, and everything taken down again after it.
#include "corvex/startup/startup.h"

#include <cstring>
#include <new>

#include "corvex/comm/commbase.h"
#include "corvex/core/globals.h"
#include "corvex/platform/platform.h"
#include "corvex/core/testing/failpoints.h"

namespace {

XLONG failAt = XSTARTUP_FAIL_NONE;

bool Fails(XLONG step) { return failAt == step; }

void ErrorBox(const char* text) { xPlatformMessageBox("Error", text); }

// Takes down whatever the start-up built, in the shut-down's order; safe at every step.
void TakeDown() {
  if (glb) {
    CommBaseExit();
    xFreeGlobals();
  }
  delete glb;
  delete sglb;
  glb = nullptr;
  sglb = nullptr;
}

}  // namespace

void xTestStartupFailAt(XLONG step) { failAt = step; }

XLONG xStartup(const char* line, TStartupArgs* args) {
  if (!Fails(XSTARTUP_FAIL_RECORDS)) {
    glb = new (std::nothrow) SGlobals;
    sglb = new (std::nothrow) SSysGlobals;
  }
  if (!glb || !sglb) {
    TakeDown();
    ErrorBox("Out of memory error\n\nUnable to allocate memory for glb or/and sglb");
    return 0;
  }
  // No instance handle on this system: the framework's is the program itself.
  ThisInstance = nullptr;
  if (!xCreateGlobals()) {
    const char* reason = glb->error.GetError(nullptr);
    ErrorBox(reason ? reason : "");
    TakeDown();
    return 0;
  }
  if (Fails(XSTARTUP_FAIL_COMMBASE) || !CommBaseStartup()) {
    ErrorBox("CommStartup: Function failed");
    TakeDown();
    return 0;
  }
  if (Fails(XSTARTUP_FAIL_ARGUMENTS) || !xStartupSplitCommandLine(line, args)) {
    ErrorBox("Out of memory");
    TakeDown();
    return 0;
  }
  return 1;
}

void xShutdown(TStartupArgs* args) {
  // At most 1000 characters of the last error; a normal end has none.
  char text[1001];
  if (glb && glb->error.CreateErrorString(text, sizeof(text))) ErrorBox(text);
  xStartupFreeCommandLine(args);
  TakeDown();
}
