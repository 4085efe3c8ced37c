// The fake clock's test seam.
#include "corvex/platform/testing/fakeclock.h"

#include "corvex/platform/fakeclock_internal.h"

namespace fakeclock {

std::atomic<bool> fakeOn{false};
std::atomic<XULONG> fakeNow{0};
std::atomic<XULONGLONG> sleptMs{0};

}  // namespace fakeclock

using fakeclock::fakeNow;
using fakeclock::fakeOn;
using fakeclock::sleptMs;

// All three are atomic and seq_cst, and fakeOn is stored last. Once it reads true, the new start
// and the zeroed total are already visible.
void xTestSetFakeClock(bool on, XULONG start) {
  fakeNow = start;
  sleptMs = 0;
  fakeOn = on;
}

// Unsigned, so 0xFFFFFFF0 plus 0x20 wraps to 0x10.
void xTestAdvanceClock(XULONG ms) { fakeNow += ms; }

void xTestSetClock(XULONG now) { fakeNow = now; }

XULONGLONG xTestSleptMs() { return sleptMs; }
