// The millisecond clock: CLOCK_MONOTONIC, or the fake clock while a test has it on.
#include <time.h>

#include <atomic>
#include <cerrno>

#include "corvex/core/timing.h"
#include "corvex/platform/fakeclock_internal.h"

using fakeclock::fakeNow;
using fakeclock::fakeOn;
using fakeclock::sleptMs;

XULONG xGetTime() {
  if (fakeOn) return fakeNow;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Truncated to 32 bits on purpose: the clock wraps every 49.7 days like the original's.
  const XULONGLONG ms =
      static_cast<XULONGLONG>(ts.tv_sec) * 1000u + static_cast<XULONGLONG>(ts.tv_nsec) / 1000000u;
  return static_cast<XULONG>(ms);
}

void xSleep(XULONG ms) {
  if (fakeOn) {
    fakeNow += ms;
    sleptMs += ms;
    return;
  }
  timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}
