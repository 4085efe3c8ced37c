#pragma once
// What tests answer in the user's place: testing/answers.cpp sets it, and the SDL back end reads
// it instead of asking the user or the system.
#include "corvex/core/types.h"
#include "corvex/platform/testing/answers.h"

namespace answers {
// -1: questions are asked; 0 or 1: every question gets this answer (tests).
extern XLONG testAnswer;
// Null: the clipboard's text comes from SDL.
extern TClipboardSource clipboardSource;
}  // namespace answers
