#pragma once
// The polyphase synthesis filterbank of one channel: 32 subband samples in, 32 PCM samples out.
#include "corvex/core/types.h"

class CMp3Synthesis {
public:
  CMp3Synthesis();
  // Filters one time slot; `out` receives 32 samples `stride` floats apart.
  void Filter(const XFLOAT* subbands, XFLOAT* out, XLONG stride);

private:
  // The last 16 matrixed vectors; the window reads the first half of every even-aged one and
  // the second half of every odd-aged one.
  alignas(16) XFLOAT v[16][64];
  XLONG newest = 0;
};
