// Unpacks arbitrary bytes as an LZSS stream: no read past the input, no crash, no hang.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_start.h"

namespace {
// The output kept; a longer stream is counted, not stored.
constexpr XULONG kOutputCap = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CLzss lzss;
  XULONG length = 0;
  lzss.ExpandBuffer(data, static_cast<XULONG>(size), nullptr, &length);
  std::vector<XUBYTE> out(length < kOutputCap ? (length ? length : 1) : kOutputCap);
  XULONG capacity = static_cast<XULONG>(out.size());
  const XLONG whole = lzss.ExpandBuffer(data, static_cast<XULONG>(size), out.data(), &capacity);
  if (whole && capacity != length) abort();
  return 0;
}
