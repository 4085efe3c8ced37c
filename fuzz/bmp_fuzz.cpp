// Loads arbitrary bytes as a BMP file from memory, plain and scrambled, and converts what loads:
// no crash, hang or leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_start.h"

namespace {

CBMPPic* gType;

void LoadAndConvert(const std::string& bytes) {
  CBitmap bm;
  if (!gType->LoadMemory(bytes.data(), static_cast<XULONG>(bytes.size()), &bm)) return;
  TRGBA c;
  bm.GetPixel(bm.width - 1, bm.height - 1, &c);
  bm.ConvertRGB(-1, -1, 16, 5, 6, 5, 11, 5, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  gType = new CBMPPic;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  LoadAndConvert(bytes);
  bytes += "XICRYPTEDFILE";
  for (char& b : bytes) b = static_cast<char>(b ^ XFILE_CRYPT_KEY);
  LoadAndConvert(bytes);
  return 0;
}
