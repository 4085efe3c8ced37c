#pragma once
// Debug switches of the state record: the debug flag, a level bit set, two output functions and
// a reader of key = value option files. Without the state record they do nothing.
#include "corvex/core/globals.h"
#include "corvex/core/types.h"

enum : XLONG {
  DBGL_NONE = 0,
  DBGL_MEMORY = 1,
  DBGL_RESDATA = 2,
  DBGL_KCBL = 4,
  DBGL_ALL = -1,
};

// Receives the keys xGetDebugOptions does not know itself.
typedef void (*TDebugOptionFunc)(const char* key, const char* value);

// Stores the debug flag and starts "DbgStd.txt" afresh.
CORVEX_API void xStartStdDebug(XLONG on);
// Stores the standard output function and starts "DbgLevel.txt" afresh.
CORVEX_API void xSetDbgStdOut(TDebugOutFunc func);
CORVEX_API void xSetDbgLvlOut(TDebugOutFunc func);
CORVEX_API void xSetDebugLevel(XLONG level);
// 1 when any bit of `mask` is set in the level.
CORVEX_API XLONG xGetDebugLevel(XLONG mask);
// Reads "key = value" lines: validate, commlog, debugflag and debuglevel are taken here, every
// other key goes to `callback` when one is given. A missing file does nothing.
CORVEX_API void xGetDebugOptions(const char* name, TDebugOptionFunc callback);
// 1 when the option file said validate is anything but "on": the update check is skipped.
CORVEX_API XLONG xGetSkipValidation();
// 1 when the option file said commlog is "on": the client's links and nodes keep their logs.
CORVEX_API XLONG xGetCommLog();

// The default outputs: each appends the text to its file (created 0600) and to standard output.
CORVEX_API void xDefaultDbgStdOut(const char* text);
CORVEX_API void xDefaultDbgLvlOut(const char* text);
