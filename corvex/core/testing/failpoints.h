#pragma once
// Test seams that make the framework fail where nothing else could make it fail on demand, or
// let a test act at a given moment; the start-up (corvex/startup/), the database journal, the
// file signature check and the folder removal supply them.
#include "corvex/core/types.h"

// The n-th object allocation of xCreateGlobals or xInit (counted from 1 after this call) fails;
// 0 switches it off.
CORVEX_API void xTestFailCreateGlobalsAt(int n);
// The program start-up's step `step` fails as if memory or the socket layer had run out; 0
// switches it off.
enum : XLONG {
  XSTARTUP_FAIL_NONE = 0,
  XSTARTUP_FAIL_RECORDS = 1,    // allocating SGlobals or SSysGlobals
  XSTARTUP_FAIL_COMMBASE = 2,   // CommBaseStartup
  XSTARTUP_FAIL_ARGUMENTS = 3,  // the argument array
};
CORVEX_API void xTestStartupFailAt(XLONG step);
// The next journaled write of a database file ends the process at the given step, as a kill
// would: 1 halfway through the journal entry, 2 once the entry is on the disk, 3 halfway through
// the bytes in the file. 0 switches it off.
CORVEX_API void xTestDbStopAt(XLONG step);
// The same for the `write`-th journaled write from now (1: the next one).
CORVEX_API void xTestDbStopAtWrite(XLONG write, XLONG step);
// The `write`-th journaled write from now (1: the next one) fails before it counts as made, in
// `part` (1 the head bytes, 2 the data, 3 the zero bytes after them), outright or, with
// `shortWrite`, as a write that stopped early; nothing is changed. 0 switches it off.
CORVEX_API void xTestDbFailAtWrite(XLONG write, XLONG part, bool shortWrite);
// Calls `hook` as the `write`-th journaled write from now begins (a test that stops the process
// there, to kill it from outside); 0 or null switches it off.
CORVEX_API void xTestDbHookAtWrite(XLONG write, void (*hook)());
// The `rename`-th replacement of a file by its temporary file from now (xFileReplaceWith,
// xFileReplace, xFileMoveOver) ends the process just before it renames, as a kill would; 0
// switches it off.
CORVEX_API void xTestFileStopAtRename(XLONG rename);
// Calls `hook` with the target's name once xFileMoveBeside or xFileMoveOver has opened its folder
// and before the file moves, and once xFileTempBesideOpen has made its file (a test that swaps a
// folder or the file for a link there); null switches it off.
CORVEX_API void xTestFileHookBeside(void (*hook)(const char* target));
// Calls `hook` with the file's name once a signature check has mapped the file and before it
// reads it (a test that cuts the file there); null switches it off.
CORVEX_API void xTestSignatureHookAfterMap(void (*hook)(const char* file));
// Calls `hook` with each entry's name as xFolderDeleteTree comes to remove it (a test that swaps
// a folder for a link there); null switches it off.
CORVEX_API void xTestFolderTreeHook(void (*hook)(const char* name));
// How many folders the calling thread has read to match a name's case so far.
CORVEX_API XULONG xTestFolderReads();
// How many names the calling thread has looked up on the disk so far.
CORVEX_API XULONG xTestNameLookups();
