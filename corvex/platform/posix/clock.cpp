#include "corvex/platform/testing/fakeclock.h"

#include <time.h>

#include <atomic>
#include <cerrno>

#include "corvex/core/timing.h"

namespace {

std::atomic<bool> fakeOn{false};
std::atomic<XULONG> fakeNow{0};
std::atomic<XULONGLONG> sleptMs{0};

}  // namespace

void xTestSetFakeClock(bool on, XULONG start) {
  fakeNow = start;
  sleptMs = 0;
  fakeOn = on;
}

void xTestAdvanceClock(XULONG ms) { fakeNow += ms; }

void xTestSetClock(XULONG now) { fakeNow = now; }

XULONGLONG xTestSleptMs() { return sleptMs; }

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
