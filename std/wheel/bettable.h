#pragma once
// The bet-table codec: the amounts of spots 32-192 as 14-bit quarter-dollar fields, run-length
// coded and uuencoded behind the letter "Z". The text travels as the "Table" item of the roulette
// messages, its length beside it as "TableLen".
#include "corvex/core/types.h"

// A bet table: one amount in dollars per spot; spots 0-31 are never used.
constexpr XLONG WHEEL_NUM_SPOTS = 193;
constexpr XLONG WHEEL_FIRST_SPOT = 32;
constexpr XLONG WHEEL_CARRIED_SPOTS = WHEEL_NUM_SPOTS - WHEEL_FIRST_SPOT;
// The longest "Table" text a peer may send, and a buffer that holds it with its NUL.
constexpr XLONG WHEEL_TABLE_MAXLEN = 2123;
constexpr XLONG WHEEL_TABLE_TEXT_SIZE = WHEEL_TABLE_MAXLEN + 1;

// Fills `text` (WHEEL_TABLE_TEXT_SIZE characters) and returns its length, the "Z" included.
// An amount is carried as its quarters truncated, modulo 16384; one that is negative or not a
// number travels as 0.
XLONG EncodeBetTable(const XDOUBLE table[WHEEL_NUM_SPOTS], char* text);
// Reads at most `length` characters of `text` (never past its NUL) into spots 32, 33, ... and
// returns the spot after the last one filled: 193 for a whole table, less for a short one. A text
// that is corrupt (a line longer than 45 bytes, a stream over its buffers or holding more than
// 161 fields) returns 0 and leaves the table as it was.
XLONG DecodeBetTable(XDOUBLE table[WHEEL_NUM_SPOTS], const char* text, XLONG length);
