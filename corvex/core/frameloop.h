#pragma once
// One turn of the cooperative frame loop, the frame settings and the quit flag.
#include "corvex/core/types.h"

// Fires the due timers, polls the client comm objects, presents the active screen, empties the
// window-message queue, paces the frame and clears the back buffer. 0 after a normal turn; the
// code of a posted quit message, at once, when one was taken.
CORVEX_API XLONG xHandler();
// 0 = no minimum.
CORVEX_API void SetMinimumFrameTime(XLONG ms);
// The length of one update tick; 0 counts no ticks.
CORVEX_API void SetUpdateTime(XLONG ms);
CORVEX_API void xSetUserWantToQuit(XUBYTE flag);
// The player closed the window, or the session is ending.
CORVEX_API XUBYTE xDoUserWantToQuit();
// A logout or `kill` asked the program to end: it leaves without a question, and clearing the
// quit flag does not hold it back.
CORVEX_API XUBYTE xSessionEnding();
