#pragma once
// A bit cursor over a caller-owned byte buffer, most significant bit first. The buffer's size is
// part of the cursor: a write past it is dropped and marks the stream overflowed, a read past it
// gives zero bits, so hostile input can never reach outside the buffer.
#include "corvex/core/types.h"

class CBitStream {
public:
  void SetBuffer(XUBYTE* buffer, XULONG size);
  void Reset();
  // Appends the low `count` bits of value (count taken modulo 256); bits above 31 are zeros.
  void WriteBits(XULONG value, XLONG count);
  // The next `count` bits (the low 16 of them when count is above 16); 0 for a count below 1.
  XUWORD ReadBits(XLONG count);
  // Stores a partly assembled byte left-aligned.
  void Flush();

  XULONG GetIndex() const { return index; }
  bool Overflowed() const { return overflow; }

private:
  void StoreByte();

  XUBYTE current = 0;
  XLONG bits = 0;
  XUBYTE* buffer = nullptr;
  XULONG size = 0;
  XULONG index = 0;
  bool overflow = false;
};
