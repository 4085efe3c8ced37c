// The signals that end a session: the program is asked to end rather than killed, so it can
// leave its table, save its options and close its database first.
#include <signal.h>

#include <initializer_list>

#include "corvex/platform/platform.h"
#include "corvex/platform/testing/endsignal.h"

namespace {

volatile sig_atomic_t ending = 0;

void Mark(int) { ending = 1; }

}  // namespace

void xPlatformWatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = Mark;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

XLONG xPlatformEndSignalled() { return ending ? 1 : 0; }

void xTestSetEndSignalled(XLONG on) { ending = on ? 1 : 0; }
