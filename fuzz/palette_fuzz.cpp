// Loads arbitrary bytes as a RIFF palette, matches colours in what loads and builds its colour
// tree: no crash, overread, hang or leak.
#include <cstdint>
#include <string>

#include "corvex/corvex.h"
#include "fuzz_start.h"

namespace {
std::string gPath;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = FuzzStart("palette-fuzz", ".pal");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!xWriteFile(gPath.c_str(), data, static_cast<XULONG>(size))) return 0;
  CPalette palette;
  palette.Load(gPath.c_str());
  // What a short file left is used as well: the entries read so far stay.
  const TRGBA colours[] = {TRGBA(0, 0, 0), TRGBA(255, 255, 255), TRGBA(17, 200, 93)};
  for (const TRGBA& c : colours) {
    palette.FindMatch(&c);
    palette.FindSecondBest(&c);
  }
  palette.BuildTree();
  return 0;
}
