/*
 * Writes gather bits in `current` from the top bit down and store the byte when eight are full.
 * Reads load the next byte whenever `bits` runs out. SetBuffer must come first, and Reset rewinds
 * the cursor to read back the same buffer.
 */
#include "std/wheel/bitstream.h"

void CBitStream::SetBuffer(XUBYTE* buf, XULONG bufSize) {
  buffer = buf;
  size = bufSize;
  Reset();
}

void CBitStream::Reset() {
  current = 0;
  bits = 0;
  index = 0;
  overflow = false;
}

void CBitStream::StoreByte() {
  if (index < size)
    buffer[index] = current;
  else
    overflow = true;
  // Counted even when dropped, so GetIndex reports the length the output needed.
  ++index;
  current = 0;
  bits = 0;
}

void CBitStream::WriteBits(XULONG value, XLONG count) {
  count &= 0xFF;
  for (XLONG i = count - 1; i >= 0; --i) {
    const XULONG bit = i < 32 ? (value >> i) & 1 : 0;
    current = static_cast<XUBYTE>(current | (bit << (7 - bits)));
    if (++bits == 8) StoreByte();
  }
}

XUWORD CBitStream::ReadBits(XLONG count) {
  XULONG value = 0;
  for (XLONG i = 0; i < count; ++i) {
    if (bits == 0) {
      current = index < size ? buffer[index] : 0;
      ++index;
      bits = 8;
    }
    --bits;
    value = (value << 1) | ((current >> bits) & 1);
  }
  return static_cast<XUWORD>(value);
}

void CBitStream::Flush() {
  // The unused low bits stay zero.
  if (bits > 0) StoreByte();
}
