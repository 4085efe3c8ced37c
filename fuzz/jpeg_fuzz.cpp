// Loads arbitrary bytes as a JPEG file from memory, plain and scrambled: no crash, hang or leak,
// and a refusal always leaves a text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_start.h"

namespace {

CJPGPic* gType;

void Load(const std::string& bytes) {
  CBitmap bm;
  if (!gType->LoadMemory(bytes.data(), static_cast<XULONG>(bytes.size()), &bm)) {
    if (!*gType->GetError()) abort();
    return;
  }
  TRGBA c;
  bm.GetPixel(bm.width - 1, bm.height - 1, &c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  gType = new CJPGPic;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(bytes);
  bytes += "XICRYPTEDFILE";
  for (char& b : bytes) b = static_cast<char>(b ^ XFILE_CRYPT_KEY);
  Load(bytes);
  return 0;
}
