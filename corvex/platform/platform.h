#pragma once
// The framework's window seam on SDL. Only corvex/platform/ includes SDL.
#include "corvex/core/types.h"

// SDL video and events, and the application's 1x1 borderless window titled `title`; the window
// goes into sglb. 0 with the error recorded on failure.
CORVEX_API XLONG xPlatformOpenWindow(const char* title);
CORVEX_API void xPlatformCloseWindow();
// Takes every pending event and hands each, as a window message, to xWindowProc. Returns 1 and
// stores the code when a posted quit message was taken (the rest stay queued), else 0.
CORVEX_API XLONG xPlatformPumpMessages(XLONG* quitCode);
// Posts a quit message carrying `code`; the next pump returns it.
CORVEX_API void xPostQuitMessage(XLONG code);
// Posts a window message from any thread; the next pump hands it to xWindowProc.
CORVEX_API void xPlatformPostMessage(XULONG message, XUPTR wParam, XPTR lParam);
// Collects programs started by xExecuteFile and xShowURL that have ended; never waits.
CORVEX_API void xReapChildren();
// Fills `out` from the operating system's cryptographic generator; never returns weak bytes.
CORVEX_API void xPlatformRandomBytes(void* out, size_t n);
// The system's message box with an OK button; without a display the text goes to stderr.
CORVEX_API void xPlatformMessageBox(const char* caption, const char* text);
// The system's Yes/No question: 1 with *yes set (1 yes, 0 no). Without a display the question
// goes to stderr and the answer is No.
CORVEX_API XLONG xPlatformAskYesNo(const char* caption, const char* text, XLONG* yes);
// From here on SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C) only mark that the session
// is ending; the program reads the mark and ends in order.
CORVEX_API void xPlatformWatchEndSignals();
// 1 once one of those signals came.
CORVEX_API XLONG xPlatformEndSignalled();
