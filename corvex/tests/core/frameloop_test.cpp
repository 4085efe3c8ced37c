#include <SDL.h>

#include <string>
#include <vector>

#include "corvex/tests/core/fakeclock.h"

namespace {

// Every step of a turn appends a mark to the shared trace, with the milliseconds slept so far.
std::vector<std::string> trace;

void Mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(xTestSleptMs())); }

class RecordingScreen : public CMemoryScreen {
public:
  XLONG FlipPage() override {
    Mark("flip");
    return 1;
  }
  XLONG ClearBuffer() override {
    Mark("clear");
    return 1;
  }
};

class MarkingTimer : public CTimer {
public:
  void TimerHandler(XULONG) override { Mark("timer"); }
};

class MarkingListener : public CWinMsg {
public:
  XPTR WinMsgHandler(HWND, XULONG, XUPTR, XPTR) override {
    Mark("pump");
    return 0;
  }
};

// A key press: the dummy video driver makes none of its own.
void PushKey() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

}  // namespace

class LoopTest : public FakeClockTest {
protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    trace.clear();
  }
  void TearDown() override {
    glb->activeScreen = nullptr;
    xExit();  // closes the window, frees the window-message listeners
    FakeClockTest::TearDown();
  }
  // One turn after `work` ms; the elapsed time it counted, with update time 1.
  XULONG Turn(XULONG work) {
    xTestAdvanceClock(work);
    EXPECT_EQ(xHandler(), 0);
    return glb->updateTicks;
  }
};

TEST_F(LoopTest, TurnOrderAndQuitCode) {
  ASSERT_EQ(xPlatformOpenWindow("loop"), 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  RecordingScreen screen;
  glb->activeScreen = &screen;
  MarkingTimer timer;
  timer.AddTimer(10);
  MarkingListener listener;
  RegisterWinMsg(&listener, XWM_KEYDOWN);
  SetMinimumFrameTime(20);
  xHandler();  // starts the timer's clock and the frame time
  trace.clear();

  xTestAdvanceClock(10);
  PushKey();
  EXPECT_EQ(xHandler(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"timer@0", "flip@0", "pump@0", "clear@10"}));

  // A posted quit returns its code at once: no pacing, no clear, the frame time kept.
  trace.clear();
  const XULONG lastFrame = glb->lastFrameTime;
  xPostQuitMessage(42);
  PushKey();
  EXPECT_EQ(xHandler(), 42);
  EXPECT_EQ(trace, (std::vector<std::string>{"timer@10", "flip@10"}));
  EXPECT_EQ(glb->lastFrameTime, lastFrame);
  // The rest of the queue waits for the next turn.
  trace.clear();
  EXPECT_EQ(xHandler(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"flip@10", "pump@10", "clear@30"}));
}

TEST_F(LoopTest, ElapsedIsClampedAndNeverNegative) {
  SetUpdateTime(1);
  Turn(0);
  EXPECT_EQ(Turn(40), 40u);
  EXPECT_EQ(Turn(2000), 250u);
  xTestSetClock(glb->lastFrameTime - 100);
  EXPECT_EQ(Turn(0), 0u);
  // The next turn counts from the reading taken after the backward step.
  EXPECT_EQ(Turn(7), 7u);
}

TEST_F(LoopTest, SleepsOnlyWhenTwoOrMoreMillisecondsRemain) {
  SetMinimumFrameTime(20);
  Turn(0);
  const XULONGLONG slept = xTestSleptMs();
  Turn(19);
  EXPECT_EQ(xTestSleptMs() - slept, 0u);
  Turn(18);
  EXPECT_EQ(xTestSleptMs() - slept, 2u);
  // The sleep is not part of the next turn's elapsed time.
  SetUpdateTime(1);
  EXPECT_EQ(Turn(20), 20u);
}

TEST_F(LoopTest, TicksCarryTheRemainder) {
  Turn(0);
  SetUpdateTime(20);
  struct Step {
    XULONG work, ticks;
    XFLOAT carry;
  };
  for (const Step& s :
       {Step{30, 1, 10}, Step{15, 1, 5}, Step{2000, 12, 15}, Step{4, 0, 19}, Step{1, 1, 0}}) {
    SCOPED_TRACE(s.work);
    EXPECT_EQ(Turn(s.work), s.ticks);
    EXPECT_EQ(glb->tickCarry, s.carry);
  }
  // Update time 0: no ticks, nothing divides, the carry stays.
  Turn(13);
  SetUpdateTime(0);
  EXPECT_EQ(Turn(30), 0u);
  EXPECT_EQ(glb->tickCarry, 13.0f);
}

TEST_F(LoopTest, QuitFlag) {
  EXPECT_EQ(xDoUserWantToQuit(), 0);
  xWindowProc(nullptr, XWM_CLOSE, 0, 0);
  EXPECT_EQ(xDoUserWantToQuit(), 1);
  xSetUserWantToQuit(0);
  EXPECT_EQ(xDoUserWantToQuit(), 0);
  SGlobals* saved = glb;
  glb = nullptr;
  EXPECT_EQ(xDoUserWantToQuit(), 0);
  glb = saved;
}
