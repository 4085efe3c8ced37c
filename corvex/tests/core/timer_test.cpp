#include <functional>
#include <vector>

#include "corvex/tests/core/fakeclock.h"

namespace {

// Counts its calls per interval; an optional action runs inside each call.
class CountingTimer : public CTimer {
public:
  void TimerHandler(XULONG interval) override {
    calls++;
    lastInterval = interval;
    if (onFire) onFire(this);
  }
  int calls = 0;
  XULONG lastInterval = 0;
  std::function<void(CountingTimer*)> onFire;
};

// Runs one pass per step after moving the clock by the step; returns the calls of each pass.
std::vector<int> Passes(CountingTimer& t, const std::vector<XULONG>& steps) {
  std::vector<int> fired;
  for (XULONG step : steps) {
    xTestAdvanceClock(step);
    const int before = t.calls;
    xUpdateObjTimers();
    fired.push_back(t.calls - before);
  }
  return fired;
}

}  // namespace

using TimerTest = FakeClockTest;

// 100 ms polled every 30 ms: carry 20, 10, 0 after the 4th, 7th and 10th pass. Also across the
// clock's wrap, with one pass reading exactly 0.
TEST_F(TimerTest, CadenceCarriesRemainderAlsoAcrossWrap) {
  for (XULONG start : {START, 0xFFFFFFFFu - 119u}) {
    SCOPED_TRACE(start);
    xTestSetClock(start);
    CountingTimer t;
    ASSERT_EQ(t.AddTimer(100), 1);
    xUpdateObjTimers();  // starts the timer's clock
    EXPECT_EQ(Passes(t, std::vector<XULONG>(10, 30)),
              (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(t.lastInterval, 100u);
  }
}

TEST_F(TimerTest, StallFiresEveryElapsedIntervalAndKeepsCarry) {
  CountingTimer t;
  t.AddTimer(100);
  xUpdateObjTimers();
  // 3 calls with carry 50: 49 more ms are not enough, 50 are.
  EXPECT_EQ(Passes(t, {350, 49, 1}), (std::vector<int>{3, 0, 1}));
}

TEST_F(TimerTest, HandlerRemovingItsTimerStopsRemainingCalls) {
  CountingTimer t;
  t.AddTimer(10);
  t.onFire = [](CountingTimer* self) { self->RemoveTimer(10); };
  xUpdateObjTimers();
  EXPECT_EQ(Passes(t, {50, 50}), (std::vector<int>{1, 0}));
  EXPECT_EQ(glb->activeTimers->GetNumNodes(), 0);
}

TEST_F(TimerTest, TimerAddedByHandlerFirstFiresInLaterPass) {
  CountingTimer a, b;
  a.AddTimer(10);
  a.onFire = [&b](CountingTimer*) { b.AddTimer(10); };
  xUpdateObjTimers();
  xTestAdvanceClock(10);
  xUpdateObjTimers();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 0);
  // Its first pass starts its clock; the one after fires.
  EXPECT_EQ(Passes(b, {10, 10}), (std::vector<int>{0, 1}));
}

TEST_F(TimerTest, AddRulesAndRemoval) {
  CountingTimer t;
  // Interval 0 is refused with a text.
  EXPECT_EQ(xAddTimer(&t, 0), 0);
  EXPECT_EQ(LastCode(), XERR_TEXT);
  EXPECT_NE(LastError().find("xAddTimer"), std::string::npos);
  // Twice the same (object, interval), pending and then active: one timer.
  EXPECT_EQ(t.AddTimer(10), 1);
  EXPECT_EQ(t.AddTimer(10), 1);
  EXPECT_EQ(glb->pendingTimers->GetNumNodes(), 1);
  xUpdateObjTimers();
  EXPECT_EQ(t.AddTimer(10), 1);
  EXPECT_EQ(glb->pendingTimers->GetNumNodes(), 0);
  // A second interval of the same object runs beside the first.
  EXPECT_EQ(t.AddTimer(25), 1);
  xUpdateObjTimers();
  EXPECT_EQ(Passes(t, {50}), (std::vector<int>{5 + 2}));
  // Removed and added again in one pass: the old entry is cleared, a new one waits.
  xRemoveTimer(&t, 10);
  EXPECT_EQ(t.AddTimer(10), 1);
  EXPECT_EQ(glb->pendingTimers->GetNumNodes(), 1);
  EXPECT_EQ(glb->activeTimers->GetNumNodes(), 2);
  xUpdateObjTimers();
  EXPECT_EQ(glb->activeTimers->GetNumNodes(), 2);
  EXPECT_EQ(Passes(t, {50}), (std::vector<int>{5 + 2}));
  t.RemoveAllTimers();
  EXPECT_EQ(Passes(t, {50}), (std::vector<int>{0}));
  EXPECT_EQ(glb->activeTimers->GetNumNodes(), 0);
}

// A handler that destroys another timer object and runs a nested loop: the outer pass skips the
// dead timer and touches no freed entry.
TEST_F(TimerTest, HandlerDestroyingObjectsInsideNestedPass) {
  CountingTimer a;
  CountingTimer* b = new CountingTimer;
  CountingTimer* c = new CountingTimer;
  for (CountingTimer* t : {&a, b, c}) t->AddTimer(10);
  a.onFire = [&](CountingTimer*) {
    delete b;
    b = nullptr;
    xHandler();
    delete c;
    c = nullptr;
  };
  xUpdateObjTimers();
  xTestAdvanceClock(10);
  xUpdateObjTimers();
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(glb->activeTimers->GetNumNodes(), 1);
}

TEST_F(TimerTest, DestroyedObjectLeavesNoTimer) {
  {
    CountingTimer t;
    t.AddTimer(10);
    xUpdateObjTimers();
    t.AddTimer(20);
  }
  EXPECT_EQ(glb->pendingTimers->GetNumNodes(), 0);
  xTestAdvanceClock(100);
  xUpdateObjTimers();
  EXPECT_EQ(glb->activeTimers->GetNumNodes(), 0);
}
