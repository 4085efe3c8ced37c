#pragma once
// CRC-32 of the update procedure's file checks: most significant bit first, start value
// 0xFFFFFFFF, final XOR 0xFFFFFFFF (CRC-32/BZIP2 with the polynomial 0x04C11DB7).
#include "corvex/core/types.h"

// The tables of one polynomial: eight byte slices and the folding constants x^n mod P for the
// carry-less multiply path. All zero is the valid cache of polynomial 0.
struct TCrcCache {
  XULONG table[8][256];
  XULONG fold[4];  // x^128, x^192, x^512, x^576 mod P
  XULONG poly;
};

// Writes the checksum of `length` bytes to *crc; returns 1.
CORVEX_API XLONG xCalcCrc(const unsigned char* data, XULONG length, XULONG* crc, XULONG polynomial);
// The checksum of a file's bytes: 1, or 0 with the error recorded when the file does not open
// or a read fails. Success clears the error object.
CORVEX_API XLONG xCalcFileCrc(const char* file, XULONG* crc, XULONG polynomial);
