// Arbitrary bytes through open, info, every frame and close, as the mixer's loader runs them:
// no crash, overread, hang or leak, and every sample finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
  if (length > 0x7FFFFFFF || !xMp3OpenMemory(bytes, static_cast<XULONG>(length))) return 0;
  TMp3Info info;
  xMp3GetInfo(&info);
  static float out[XMP3_MAX_FRAME_BYTES / sizeof(float)];
  XLONG n;
  while ((n = xMp3DecodeFrame(out)) > 0) {
    if (n > XMP3_MAX_FRAME_BYTES) abort();
    for (XLONG i = 0; i < n / 4; ++i)
      if (!std::isfinite(out[i])) abort();
  }
  xMp3Close();
  return 0;
}
