#pragma once
// The update procedure: compares the server's module list with the local one and with the disk,
// asks about optional modules, reports which modules are available and, in its update pass, has
// the host download, unpack, verify and erase the out-of-date files; then writes the lists back.
#include "corvex/core/types.h"
#include "std/fversion/fvcallbacks.h"
#include "std/fversion/fvhandler.h"
#include "std/fversion/fvstatus.h"

enum : XLONG {
  FV_MODE_CHECK = 0,
  FV_MODE_UPDATE = 1,
};

// Mode 1 runs the update pass, followed by a check pass when it changed files without needing a
// full restart; any other mode runs the check pass only. 1, or 0 with the error recorded.
XLONG FVersion(const char* serverList, const char* localList, const char* statusList, XLONG mode);
