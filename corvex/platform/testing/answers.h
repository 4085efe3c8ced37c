#pragma once
// Test seams of what a user answers: the Yes/No question and the clipboard.
#include "corvex/core/types.h"

// Every question gets `answer` (1 yes, 0 no) without being shown; -1 asks again.
CORVEX_API void xTestSetYesNoAnswer(XLONG answer);
// The clipboard's text comes from `source` (borrowed text; null: SDL's clipboard).
typedef const char* (*TClipboardSource)();
CORVEX_API void xPlatformSetClipboardSource(TClipboardSource source);
