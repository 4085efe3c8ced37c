#pragma once
// The fake clock's state: the test seam (testing/fakeclock.h) sets it, and the system clock
// reads it instead of the time while it is on.
#include <atomic>

#include "corvex/core/types.h"

namespace fakeclock {
extern std::atomic<bool> fakeOn;
extern std::atomic<XULONG> fakeNow;
extern std::atomic<XULONGLONG> sleptMs;
}  // namespace fakeclock
