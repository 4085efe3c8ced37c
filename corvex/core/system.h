#pragma once
// Small system functions: working folder, folders, file times, starting programs and URLs.
#include "corvex/core/types.h"

// A new 257-byte buffer with the current folder (free with xFreeMem), or null.
CORVEX_API char* xGetWorkingDirectory();
CORVEX_API XLONG xSetWorkingDirectory(const char* dir);
CORVEX_API XLONG xDoDirectoryExists(const char* dir);
// Creates every folder of the path's folder part below the current folder.
CORVEX_API XLONG xCreateDirsForFile(const char* path);
// The last write time in 100 ns units since 1601-01-01 UTC: time[0] low word, time[1] high.
CORVEX_API XLONG xFileGetLastWriteTime(const char* file, XULONG* time);
// Starts `file` with `parameters` split at blanks as its arguments; never through a shell.
CORVEX_API XLONG xExecuteFile(const char* file, const char* parameters);
// Flags of xExecuteArgs.
enum : XULONG { XEXEC_DETACH = 1 };
// Starts `file` with `args` (null-ended; each entry one whole argument, the program's own name not
// among them); never through a shell. XEXEC_DETACH gives the child a session of its own, so it
// outlives this process and its terminal.
CORVEX_API XLONG xExecuteArgs(const char* file, const char* const* args, XULONG flags);
// Opens an http or https address in the desktop's browser.
CORVEX_API XLONG xShowURL(const char* address);
CORVEX_API XULONG xGetProcessId();
