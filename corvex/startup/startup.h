#pragma once
// The framework's start and end, above every other layer: the objects the layers rely on (memory
// tracker, picture types, screen drivers, window manager, message-box controls, mouse, keyboard)
// are built into the records of corvex/core/globals.h here and freed here.
#include "corvex/core/globals.h"

// The memory tracker, the picture-type and screen-driver lists, the window manager, the square
// table and the message-box controls; 0 without glb, or out of memory when one of the first five
// is missing.
CORVEX_API XLONG xCreateGlobals();
CORVEX_API void xFreeGlobals();
// The JPEG and BMP picture types, the window and full-screen drivers that can run here, the
// mouse, the keyboard and the application's window.
CORVEX_API XLONG xInit(int argc, char* const* argv);
CORVEX_API void xExit();

// The program start-up around a program's xMain (corvex/startup/main.h): the state records
// (`glb`, `sglb`), xCreateGlobals, the socket layer and the command line's words before it; the
// last recorded error's "Error" box and everything taken down after it.

// The words of a command line: `words` has one slot for every character of the line plus one,
// zeroed; the first `count` hold the words, each its own allocation.
struct TStartupArgs {
  XLONG count;
  char** words;
};

// Splits `line` at blanks: runs of blanks make no empty words and quotes mean nothing. `args`
// is filled; 1, or 0 when memory ran out (nothing then stays allocated).
CORVEX_API XLONG xStartupSplitCommandLine(const char* line, TStartupArgs* args);
// Frees every word and the array; `args` is left empty.
CORVEX_API void xStartupFreeCommandLine(TStartupArgs* args);

// The start-up before `xMain`: the records, xCreateGlobals, CommBaseStartup and the words of
// `line`. On failure the reason is shown in an "Error" box, whatever was built is taken down
// again (glb and sglb null) and 0 is returned.
CORVEX_API XLONG xStartup(const char* line, TStartupArgs* args);
// The shut-down after `xMain`: the last error's box, the words, CommBaseExit, xFreeGlobals and
// both records; glb and sglb are null afterwards.
CORVEX_API void xShutdown(TStartupArgs* args);

