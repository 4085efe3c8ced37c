#pragma once
// The millisecond clock, sleeping and the local calendar date.
#include "corvex/core/types.h"

// A local calendar date; weekday 0 is Sunday, day of the year counts from 0.
struct TDate {
  XUWORD second;
  XUWORD minute;
  XUWORD hour;
  XUWORD day;    // 1-31
  XUWORD month;  // 1-12
  XUWORD year;   // four digits
  XUWORD weekDay;
  XUWORD yearDay;
};

// Monotonic milliseconds, as a 32-bit value that wraps.
CORVEX_API XULONG xGetTime();
// second - first; across a wrap of the clock one less than the modular difference.
CORVEX_API XULONG xTimeDiff(XULONG first, XULONG second);
CORVEX_API void xSleep(XULONG ms);
// Fills `date` from the local time; a null pointer does nothing.
CORVEX_API void GetCurrentDate(TDate* date);
// A new 128-byte buffer with the local date as "%Y-%m-%d" (free with xFreeMem), or null.
CORVEX_API char* xGetDateString();
