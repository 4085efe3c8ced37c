#pragma once
// The run-length code of the bet-table codec over 14-bit fields: a literal is a 0 bit and the
// field, a run a 1 bit, a 4-bit count c and the field standing for c + 1 copies.
#include "std/wheel/bitstream.h"

class CRleCoder {
public:
  static constexpr XLONG FIELD_BITS = 14;
  static constexpr XLONG MAX_RUN = 16;

  // Input and output buffers with their sizes; both are the caller's.
  void SetBuffers(XUBYTE* input, XULONG inputSize, XUBYTE* output, XULONG outputSize);
  // Both return the output length in bytes.
  XULONG Encode(XLONG fieldCount);
  XULONG Decode(XULONG inputBytes);

  // Fields the last Decode wrote (counted on past the output buffer's end).
  XULONG GetFieldCount() const { return fieldCount; }
  // The output did not fit its buffer.
  bool Overflowed() const { return out.Overflowed(); }

private:
  void WritePending(XULONG value, XLONG repeats);

  CBitStream in;
  CBitStream out;
  XULONG fieldCount = 0;
};
