#include "corvex/core/frameloop.h"

#include "corvex/core/commpoll.h"
#include "corvex/core/framescreen.h"
#include "corvex/core/globals.h"
#include "corvex/core/timer.h"
#include "corvex/core/timing.h"
#include "corvex/platform/platform.h"

namespace {

constexpr XLONG kMaxElapsed = 250;
constexpr int kCommRounds = 3;

// Milliseconds since the last frame, at most kMaxElapsed; 0 when the clock went backwards.
XULONG Elapsed(XULONG now) {
  const XLONG d = static_cast<XLONG>(now - glb->lastFrameTime);
  if (d < 0) return 0;
  return static_cast<XULONG>(d > kMaxElapsed ? kMaxElapsed : d);
}

void CountTicks(XULONG elapsed) {
  // Update time 0 counts nothing and keeps the carry.
  if (glb->updateTime == 0) {
    glb->updateTicks = 0;
    return;
  }
  const XDOUBLE total = static_cast<XDOUBLE>(elapsed) + glb->tickCarry;
  const XULONG ticks = static_cast<XULONG>(total / glb->updateTime);
  glb->updateTicks = ticks;
  glb->tickCarry = static_cast<XFLOAT>(total - static_cast<XDOUBLE>(ticks) * glb->updateTime);
}

}  // namespace

XLONG xHandler() {
  if (!glb || !sglb) return 0;
  xUpdateObjTimers();
  for (int i = 0; i < kCommRounds; i++) xPollClientComms();
  // The GUI draws inside the flip: the window manager is the flip message's first listener
  // (priority 100), so the windows go onto the page after the game's drawing of this frame and
  // before the sprites and the copy to the window.
  xFlipActiveScreen();
  XLONG quitCode = 0;
  if (xPlatformPumpMessages(&quitCode)) {
    // Nothing is held behind the word on this platform; clearing it ends the borrow.
    sglb->deviceContext = 0;
    return quitCode;
  }
  const XULONG elapsed = Elapsed(xGetTime());
  const XLONG rest = static_cast<XLONG>(glb->minimumFrameTime) - static_cast<XLONG>(elapsed);
  if (glb->minimumFrameTime != 0 && rest >= 2) xSleep(static_cast<XULONG>(rest));
  glb->lastFrameTime = xGetTime();
  CountTicks(elapsed);
  xClearActiveScreen();
  return 0;
}

void SetMinimumFrameTime(XLONG ms) {
  if (glb) glb->minimumFrameTime = static_cast<XULONG>(ms);
}

void SetUpdateTime(XLONG ms) {
  if (glb) glb->updateTime = static_cast<XULONG>(ms);
}

void xSetUserWantToQuit(XUBYTE flag) {
  if (glb) glb->quitFlag = flag;
}

XUBYTE xDoUserWantToQuit() { return xSessionEnding() || (glb && glb->quitFlag) ? 1 : 0; }

XUBYTE xSessionEnding() { return xPlatformEndSignalled() ? 1 : 0; }
