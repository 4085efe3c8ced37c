#pragma once
// Test seam of the millisecond clock. With the fake clock on, xGetTime reads a counter that only
// the test and xSleep move, so loop, timer and time-out tests run instantly and exactly.
#include "corvex/core/types.h"

// Switches the fake clock on at `start` (or back to the system clock) and zeroes the slept total.
CORVEX_API void xTestSetFakeClock(bool on, XULONG start);
// Moves the fake clock forward by `ms` (wrapping at 32 bits).
CORVEX_API void xTestAdvanceClock(XULONG ms);
// Sets the fake clock to `now`; a value below the last reading makes the clock run backwards.
CORVEX_API void xTestSetClock(XULONG now);
// Milliseconds slept through xSleep since the fake clock was switched on.
CORVEX_API XULONGLONG xTestSleptMs();
