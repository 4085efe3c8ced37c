// Loads arbitrary bytes as a JPEG file, plain and scrambled: no crash, hang or leak, and a
// refusal always leaves a text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corvex/corvex.h"
#include "fuzz/fuzz_start.h"

namespace {

std::string gPath;
CJPGPic* gType;

void Load(const std::string& bytes) {
  if (!xWriteFile(gPath.c_str(), bytes.data(), static_cast<XULONG>(bytes.size()))) return;
  CBitmap bm;
  if (!gType->Load(gPath.c_str(), &bm, nullptr)) {
    if (!*gType->GetError()) abort();
    return;
  }
  TRGBA c;
  bm.GetPixel(bm.width - 1, bm.height - 1, &c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = FuzzStart("jpeg-fuzz");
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
