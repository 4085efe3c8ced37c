#pragma once
// Test seam of the session's end: a test marks the end as SIGTERM would, and takes the mark off
// again, without sending the process a signal.
#include "corvex/core/types.h"

CORVEX_API void xTestSetEndSignalled(XLONG on);
