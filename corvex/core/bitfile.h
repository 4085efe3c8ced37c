#pragma once
// A file read and written bit by bit, most significant bit first.
#include "corvex/core/file.h"

class CORVEX_API CBitFile : public CFile {
public:
  CBitFile() = default;
  ~CBitFile() override;

  // The next bit, 0 or 1; past the end of the file the bits are 0.
  XWORD ReadBit();
  // n bits, the first one read the most significant; n <= 0 gives 0.
  XWORD ReadBits(XWORD n);
  // Each returns 1, or 0 when a full byte could not be written.
  XLONG WriteBit(XUBYTE bit);
  XLONG WriteBits(XULONG value, XUBYTE n);
  // Writes the pending bits at the top of one byte.
  XLONG FlushBits();
  // Drops a partial byte, as after a seek.
  void FlushBitbuf();

private:
  XUBYTE bitBuffer = 0;
  XUBYTE bitCount = 0;
};
