// Walks every chunk of an arbitrary file as a font reader would: no crash, hang or leak.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "corvex/corvex.h"
#include "fuzz_start.h"

namespace {

std::string gPath;

// Visits each chunk on this level, reads up to 16 bytes inside it and walks its contents up to
// level 20. The budget is shared by every level through the pointer, so 10000 steps bound the
// whole walk however the chunks nest or loop.
void Walk(CXIFF& x, int level, int* budget) {
  if (!x.FirstChunk()) return;
  XULONG start;
  while (--*budget > 0 && x.GetPos(&start, 0)) {
    XUBYTE b;
    if (x.EnterChunk()) {
      for (int i = 0; i < 16 && x.ReadByte(&b); i++) {
      }
      if (level < 20 && x.Seek(0, XSEEK_START)) Walk(x, level + 1, budget);
      x.ExitChunk();
      // Goes back to the saved position so that NextChunk steps on from this chunk, wherever the
      // reads and the inner walk left the file.
      if (!x.Seek(static_cast<XLONG>(start), XSEEK_START)) return;
    }
    if (!x.NextChunk()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = FuzzStart("xiff-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!xWriteFile(gPath.c_str(), data, static_cast<XULONG>(size))) return 0;
  CXIFF x;
  if (x.Open(gPath.c_str(), XFILE_READ)) {
    int budget = 10000;
    Walk(x, 0, &budget);
    XULONG found;
    x.FindChunk("XBF", &found, 0);
    x.FindChunk("A", nullptr, 1);
  }
  x.Close();
  return 0;
}
