// A host's whole life: state records (the fixture), application name, xInit, a frame loop until
// the player closes the window, then xExit and xFreeGlobals (the fixture).
#include <signal.h>

#include "corvex/tests/support/fixture.h"

using HostTest = CorvexTest;

namespace {

// Runs the loop until the quit flag is set; the number of turns, or -1 after 1000.
int RunUntilQuit(void (*onTurn)(int)) {
  for (int turn = 0; turn < 1000; turn++) {
    if (xDoUserWantToQuit()) return turn;
    onTurn(turn);
    if (xHandler() != 0) return -1;
  }
  return -1;
}

}  // namespace

TEST_F(HostTest, StartsRunsAndStopsOnCloseOrSignal) {
  SetApplicationName("Host");
  ASSERT_EQ(xInit(0, nullptr), 1) << LastError();
  EXPECT_EQ(RunUntilQuit([](int turn) {
              if (turn == 3) xWindowProc(sglb->window, XWM_CLOSE, 0, 0);
            }),
            4);
  xSetUserWantToQuit(0);
  EXPECT_EQ(RunUntilQuit([](int turn) {
              if (turn == 2) raise(SIGTERM);
            }),
            3);
  xSetUserWantToQuit(0);
  xPostQuitMessage(9);
  EXPECT_EQ(xHandler(), 9);
  xExit();
  EXPECT_EQ(sglb->window, nullptr);
  EXPECT_EQ(glb->mouse, nullptr);
}
