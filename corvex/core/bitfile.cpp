/*
 * Bit-level reading and writing over CFile's byte calls, through one shared byte buffer and a bit
 * count. Reads shift bits out of the top, and writes shift them in at the bottom until a full byte
 * goes to the file.
 */
#include "corvex/core/bitfile.h"

CBitFile::~CBitFile() { Close(); }

XWORD CBitFile::ReadBit() {
  if (bitCount == 0) {
    ReadByte(&bitBuffer);  // at the end the buffer stays empty, so the bits read as 0
    bitCount = 8;
  }
  XWORD bit = bitBuffer >> 7;
  bitBuffer = static_cast<XUBYTE>(bitBuffer << 1);
  bitCount--;
  return bit;
}

XWORD CBitFile::ReadBits(XWORD n) {
  XUWORD result = 0;
  for (XWORD i = 0; i < n; i++) result = static_cast<XUWORD>(result * 2 + ReadBit());
  return static_cast<XWORD>(result);
}

XLONG CBitFile::WriteBit(XUBYTE bit) {
  bitBuffer = static_cast<XUBYTE>(bitBuffer * 2 + bit);
  if (++bitCount < 8) return 1;
  XUBYTE full = bitBuffer;
  bitBuffer = 0;
  bitCount = 0;
  return WriteByte(full);
}

XLONG CBitFile::WriteBits(XULONG value, XUBYTE n) {
  XLONG ok = 1;
  for (int i = n - 1; i >= 0; i--) {
    // Bit positions of 32 or more, possible with n up to 255, are written as 0.
    XUBYTE bit = i < 32 ? (value >> i) & 1 : 0;
    if (!WriteBit(bit)) ok = 0;
  }
  return ok;
}

XLONG CBitFile::FlushBits() {
  if (bitCount == 0) return 1;
  // Example: three pending bits 101 shift up by five to 10100000.
  XUBYTE byte = static_cast<XUBYTE>(bitBuffer << (8 - bitCount));
  FlushBitbuf();
  return WriteByte(byte);
}

void CBitFile::FlushBitbuf() {
  bitBuffer = 0;
  bitCount = 0;
}
