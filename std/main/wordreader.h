#pragma once
// Readers that split a chat command line into its arguments, one call per argument.
#include "corvex/core/types.h"

// Skips blanks and tabs, copies the next word (up to a blank, a tab or the end; at most
// size - 1 bytes, the rest of a longer word is passed over) into `buffer` and terminates it, or
// passes over the word when there is no buffer; then skips the blanks and tabs after it. With a
// counter, the characters consumed are added to it. Returns the next word, or null at the end.
const char* xGetNextWord(const char* text, char* buffer, XLONG size, XLONG* counter);
// The same for a quoted argument: skips blanks, tabs and quote marks, copies up to the next
// quote mark (which is consumed) or the end, then skips blanks and tabs.
const char* xGetNextQuoted(const char* text, char* buffer, XLONG size, XLONG* counter);
