/*
 * Keeps object timers in two lists held by the globals. xAddTimer puts a new (object, interval)
 * pair in the pending list, and each xUpdateObjTimers pass drops removed entries, moves the
 * pending ones to the active list and fires every active timer. Removing a timer only clears an
 * active entry's object pointer, so a handler may remove timers while a pass runs; the entry is
 * freed at the next clean-up outside any pass. CTimer's methods forward to the free functions, and
 * its destructor removes all of the object's timers.
 */
#include "corvex/core/timer.h"

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/listwalk.h"
#include "corvex/core/timing.h"

namespace {

// A timer whose clock has not started yet; xAddPendingTimers turns it into a TActiveTimer.
struct TPendingTimer {
  CTimer* object;
  XULONG interval;
};

// carry holds the part of an interval that elapsed but did not fire; lastUpdate is the clock
// reading it was measured from.
struct TActiveTimer {
  CTimer* object;  // null: removed, dropped at the next clean-up
  XULONG interval;
  XFLOAT carry;
  XULONG lastUpdate;
  XULONG lastPass;
  // Kept apart from lastUpdate, since the clock may read 0 when it wraps.
  XUBYTE started;
};

// Passes in progress: a handler may run a nested loop, and entries must outlive the outer walk.
int passDepth = 0;

// Both give null without globals; IsHeld relies on ValidateTimerList having created both lists
// first.
CLList* Active() { return glb ? glb->activeTimers : nullptr; }
CLList* Pending() { return glb ? glb->pendingTimers : nullptr; }

// A pair counts as held in either list, so adding it again makes no second entry.
bool IsHeld(CTimer* object, XULONG interval) {
  CLList* pending = Pending();
  for (pending->First(); pending->Exists(); pending->Next()) {
    TPendingTimer* t = static_cast<TPendingTimer*>(pending->Get());
    if (t->object == object && t->interval == interval) return true;
  }
  CLList* active = Active();
  for (active->First(); active->Exists(); active->Next()) {
    TActiveTimer* t = static_cast<TActiveTimer*>(active->Get());
    if (t->object == object && t->interval == interval) return true;
  }
  return false;
}

// The first call only starts the clock: lastUpdate becomes now, so total and count are 0.
void Fire(TActiveTimer* t) {
  const XULONG now = xGetTime();
  t->lastPass = now;
  if (!t->started) {
    t->started = 1;
    t->lastUpdate = now;
    t->carry = 0;
  }
  // Modular difference: the cadence survives the clock's wrap.
  const XDOUBLE total = static_cast<XDOUBLE>(now - t->lastUpdate) + t->carry;
  t->lastUpdate = now;
  // With interval 40, 100 ms elapsed and a carry of 5, total is 105, count 2 and the new carry 25.
  const XULONG count = static_cast<XULONG>(total / t->interval);
  t->carry = static_cast<XFLOAT>(total - static_cast<XDOUBLE>(count) * t->interval);
  // Read the object before every call: a handler may remove its own timer.
  for (XULONG i = 0; i < count && t->object; i++) t->object->TimerHandler(t->interval);
}

}  // namespace

// Clearing the entries here means no later pass calls into the destroyed object.
CTimer::~CTimer() { xRemoveTimerAll(this); }

void CTimer::TimerHandler(XULONG) {}

XLONG CTimer::AddTimer(XULONG interval) { return xAddTimer(this, interval); }

void CTimer::RemoveTimer(XULONG interval) { xRemoveTimer(this, interval); }

void CTimer::RemoveAllTimers() { xRemoveTimerAll(this); }

// Gives 0 without recording an error when there are no globals.
XLONG ValidateTimerList() {
  if (!glb) return 0;
  if (!glb->activeTimers) glb->activeTimers = new CLList;
  if (!glb->pendingTimers) glb->pendingTimers = new CLList;
  if (!glb->activeTimers || !glb->pendingTimers) return xError(XERR_NOMEM);
  return 1;
}

// A pair that is already pending or active gives 1.
XLONG xAddTimer(CTimer* object, XULONG interval) {
  if (!ValidateTimerList()) return 0;
  // An interval of 0 would fire without end.
  if (interval == 0) return xErrorTxt("xAddTimer: The timer interval must not be 0");
  if (IsHeld(object, interval)) return 1;
  TPendingTimer* t = static_cast<TPendingTimer*>(XALLOC(sizeof(TPendingTimer)));
  if (!t) return xError(XERR_NOMEM);
  t->object = object;
  t->interval = interval;
  if (!glb->pendingTimers->InsertLast(t)) {
    XFREE(t);
    return xError(XERR_NOMEM);
  }
  return 1;
}

// Only the first active match is cleared, as IsHeld keeps pairs unique; pending entries are not
// being walked by a pass, so they are freed at once.
void xRemoveTimer(CTimer* object, XULONG interval) {
  CLList* active = Active();
  if (active) {
    for (active->First(); active->Exists(); active->Next()) {
      TActiveTimer* t = static_cast<TActiveTimer*>(active->Get());
      if (t->object == object && t->interval == interval) {
        t->object = nullptr;
        break;
      }
    }
  }
  xListDeleteIf<TPendingTimer>(
      Pending(), [&](TPendingTimer* t) { return t->object == object && t->interval == interval; });
}

void xRemoveTimerAll(CTimer* object) {
  CLList* active = Active();
  if (!active) return;
  for (active->First(); active->Exists(); active->Next()) {
    TActiveTimer* t = static_cast<TActiveTimer*>(active->Get());
    if (t->object == object) t->object = nullptr;
  }
  xListDeleteIf<TPendingTimer>(Pending(), [&](TPendingTimer* t) { return t->object == object; });
}

// A running pass still indexes these entries, so freeing them must wait until passDepth is back to
// 0.
void xRemoveNotActiveTimers() {
  if (passDepth > 0) return;
  xListDeleteIf<TActiveTimer>(Active(), [](TActiveTimer* t) { return t->object == nullptr; });
}

// An entry whose allocation or insertion fails stays pending for a later call.
void xAddPendingTimers() {
  CLList* pending = Pending();
  CLList* active = Active();
  if (!pending || !active) return;
  pending->First();
  while (pending->Exists()) {
    TPendingTimer* p = static_cast<TPendingTimer*>(pending->Get());
    TActiveTimer* t = static_cast<TActiveTimer*>(XALLOC(sizeof(TActiveTimer)));
    if (t) {
      *t = TActiveTimer{p->object, p->interval, 0.0f, 0, 0, 0};
      if (active->InsertLast(t)) {
        XFREE(p);
        const XLONG nr = pending->GetCurrNodeNr();
        // Deleting the last entry steps the cursor back onto one that stays pending.
        if (!pending->Delete(1) || pending->GetCurrNodeNr() < nr) break;
        continue;
      }
      XFREE(t);
    }
    // Stays pending; the next pass tries again.
    pending->Next();
  }
}

// Cleaning and moving before the pass lets timers added since the last pass run now; doing it
// again afterwards frees entries removed by handlers and activates timers they added, which first
// fire in the next pass.
void xUpdateObjTimers() {
  if (!ValidateTimerList()) return;
  xRemoveNotActiveTimers();
  xAddPendingTimers();
  passDepth++;
  {
    // A handler may start a nested pass that walks and appends to the same list; passDepth keeps
    // the entries indexed here from being freed until this pass ends.
    CListSnapshot pass(glb->activeTimers);
    for (XLONG i = 0; pass.Ok() && i < pass.Count(); i++) {
      TActiveTimer* t = static_cast<TActiveTimer*>(pass[i]);
      if (t->object) Fire(t);
    }
  }
  passDepth--;
  xRemoveNotActiveTimers();
  xAddPendingTimers();
}
