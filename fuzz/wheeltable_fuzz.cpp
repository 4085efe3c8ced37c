// Decodes arbitrary text as a roulette bet table: no access outside the buffers, a result of 0 or
// 32-193, and a whole table that encodes back to a text giving the same amounts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_start.h"
#include "std/wheel/bettable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > WHEEL_TABLE_MAXLEN) return 0;
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  XDOUBLE table[WHEEL_NUM_SPOTS] = {};
  // A "TableLen" past the text, as a hostile peer may send it.
  const XLONG result = DecodeBetTable(table, text.data(), static_cast<XLONG>(size) + 1);
  if (result != 0 && (result < WHEEL_FIRST_SPOT || result > WHEEL_NUM_SPOTS)) abort();
  if (result != WHEEL_NUM_SPOTS) return 0;
  char again[WHEEL_TABLE_TEXT_SIZE];
  const XLONG length = EncodeBetTable(table, again);
  XDOUBLE back[WHEEL_NUM_SPOTS] = {};
  if (DecodeBetTable(back, again, length) != WHEEL_NUM_SPOTS) abort();
  if (memcmp(back, table, sizeof table) != 0) abort();
  return 0;
}
