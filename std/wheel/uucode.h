#pragma once
// Classic line-oriented uuencoding without "begin"/"end" lines: up to 45 bytes a line, a blank
// for a six-bit 0, lines ended by a line feed.
#include "corvex/core/types.h"

// The text xUUEncode makes of `length` bytes, in characters.
XLONG xUUEncodedLength(XLONG length);
// Writes the text of `length` bytes into `output` (room for `outputSize` characters, no NUL
// written); the number of characters, or -1 (nothing written) when they do not fit.
XLONG xUUEncode(const XUBYTE* input, char* output, XLONG length, XLONG outputSize);
// Decodes at most `length` characters of `input` into `output` (room for `outputSize` bytes);
// the number of bytes, or -1 when a line claims more than 45 bytes or the bytes do not fit.
XLONG xUUDecode(const char* input, XUBYTE* output, XLONG length, XLONG outputSize);
