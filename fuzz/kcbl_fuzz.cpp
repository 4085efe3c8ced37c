// Imports arbitrary bytes as KCBL text, as a comm node does with a received message: from a block
// of exactly their size (no NUL behind it), with the size given. Then reads the document through
// the cursor and getters, exports it and imports the export: no crash, leak or sanitizer report.
#include <cstdint>
#include <cstring>

#include "fuzz_start.h"

namespace {

void Read(CKCBL& k) {
  XLONG l, n;
  XLONG elements[8];
  double d;
  int steps = 0;
  k.MainChunk();
  k.FirstItem();
  const char* first = k.GetKeyword();
  if (first) k.FindItem(first, k.GetString(0));
  for (k.FirstItem(); steps < 10000 && (k.ItemExists() || k.NextItem(1)); steps++) {
    k.GetDataType(0);
    k.IsComment();
    k.GetLong(0, &l);
    k.GetDouble(k.GetNumStrings() - 1, &d);
    if (k.GetNumArrayItems(0, &n)) k.GetLongArray(0, elements, n < 8 ? n : 8);
    k.NextItem(1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  char* text = new char[size ? size : 1];
  memcpy(text, data, size);
  CKCBL k;
  k.Import(text, static_cast<XLONG>(size));
  delete[] text;
  Read(k);
  if (size) k.SetMaxLineLength(data[0] % 64);
  XLONG length = 0;
  if (k.ExportSize(&length)) {
    char* out = new char[static_cast<size_t>(length) + 1];
    if (k.Export(out, length + 1, &length, 0)) {
      CKCBL again;
      again.Import(out, length);
    }
    delete[] out;
  }
  return 0;
}
