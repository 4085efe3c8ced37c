#pragma once
// Object timers: an object derived from CTimer gets TimerHandler calls from xHandler, one per
// elapsed interval. An object may hold several timers with different intervals.
#include "corvex/core/types.h"

class CORVEX_API CTimer {
public:
  virtual ~CTimer();
  virtual void TimerHandler(XULONG interval);
  XLONG AddTimer(XULONG interval);
  void RemoveTimer(XULONG interval);
  void RemoveAllTimers();
};

// 1 when the timer exists afterwards; 0 with the error recorded for interval 0 or no memory.
// A new timer waits in the pending list until the next pass starts its clock.
CORVEX_API XLONG xAddTimer(CTimer* object, XULONG interval);
CORVEX_API void xRemoveTimer(CTimer* object, XULONG interval);
CORVEX_API void xRemoveTimerAll(CTimer* object);
// One pass: fires every active timer as often as its interval elapsed since its last pass.
CORVEX_API void xUpdateObjTimers();
// Creates both timer lists on first use; 0 with the error recorded when memory is short.
CORVEX_API XLONG ValidateTimerList();
// Drops active entries whose timer was removed. Deferred while a pass is running.
CORVEX_API void xRemoveNotActiveTimers();
// Moves the pending timers to the end of the active list.
CORVEX_API void xAddPendingTimers();
