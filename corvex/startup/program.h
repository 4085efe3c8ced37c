#pragma once
// The program start-up around a program's xMain (corvex/startup/main.h): it builds the
// framework's state records (`glb`, `sglb`) and the socket layer and splits the command line into
// words; afterwards it shows the last recorded error in an "Error" box and takes everything down.
#include "corvex/core/types.h"

// The words of a command line: `words` has one slot for every character of the line plus one,
// zeroed; the first `count` hold the words, each its own allocation.
struct TStartupArgs {
  XLONG count;
  char** words;
};

// Splits `line` at blanks: runs of blanks make no empty words and quotes mean nothing. `args`
// is filled; 1, or 0 when memory ran out (nothing then stays allocated).
XLONG xStartupSplitCommandLine(const char* line, TStartupArgs* args);
// Frees every word and the array; `args` is left empty.
void xStartupFreeCommandLine(TStartupArgs* args);

// The start-up before `xMain`: the records, xCreateGlobals, CommBaseStartup and the words of
// `line`. On failure the reason is shown in an "Error" box, whatever was built is taken down
// again (glb and sglb null) and 0 is returned.
XLONG xStartup(const char* line, TStartupArgs* args);
// The shut-down after `xMain`: the last error's box, the words, CommBaseExit, xFreeGlobals and
// both records; glb and sglb are null afterwards.
void xShutdown(TStartupArgs* args);
