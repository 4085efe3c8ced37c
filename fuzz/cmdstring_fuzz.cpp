// Bytes from a chat peer into a command string, and as a command line into the word readers.
// The list never grows past its buffer, a refused append leaves it as it was, and the readers
// walk the whole line within their buffers, counting what they consume.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_start.h"
#include "std/main/cmdstring.h"
#include "std/main/wordreader.h"

namespace {

void Strings(const uint8_t* data, size_t size) {
  CCmdString list;
  // Two appends of the input (the second refused whenever the sum passes the buffer), then
  // records added behind them and the list closed.
  for (int round = 0; round < 2; round++) {
    XUBYTE before[CCmdString::SIZE];
    memcpy(before, list.GetData(), sizeof(before));
    const XLONG length = list.GetLength();
    const XLONG taken = list.SetCmdString(data, static_cast<XLONG>(size));
    if (!taken && (list.GetLength() != length || memcmp(before, list.GetData(), sizeof(before))))
      abort();
    if (list.GetLength() > CCmdString::SIZE) abort();
  }
  char text[64];
  const size_t n = size < sizeof(text) - 1 ? size : sizeof(text) - 1;
  memcpy(text, data, n);
  text[n] = 0;
  const XUBYTE code = size ? data[0] : 0;
  for (int record = 0; record < 2; record++) {
    const XLONG length = list.GetLength();
    const XLONG added = record ? list.AddCommand(16, static_cast<XLONG>(size))
                               : list.AddCommand(code, text);
    if (added ? list.GetLength() <= length || list.GetLength() >= CCmdString::SIZE
              : list.GetLength() != length)
      abort();
  }
  if (list.GetCmdString() && !list.IsClosed()) abort();
}

void Words(const uint8_t* data, size_t size, bool quoted) {
  // The line as the chat hands it over: a C string.
  char* line = static_cast<char*>(malloc(size + 1));
  if (!line) return;
  memcpy(line, data, size);
  line[size] = 0;
  const XLONG bufferSize = size ? data[size - 1] % 8 : 0;
  char* buffer = bufferSize ? static_cast<char*>(malloc(static_cast<size_t>(bufferSize))) : nullptr;
  XLONG counter = 0;
  const char* at = line;
  for (int words = 0; at; words++) {
    const char* next = quoted ? xGetNextQuoted(at, buffer, bufferSize, &counter)
                              : xGetNextWord(at, buffer, bufferSize, &counter);
    if (buffer && !memchr(buffer, 0, static_cast<size_t>(bufferSize))) abort();
    if (next && (next <= at || next > line + strlen(line))) abort();
    at = next;
    if (words > static_cast<int>(size) + 1) abort();
  }
  if (counter != static_cast<XLONG>(strlen(line))) abort();
  free(buffer);
  free(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartGlobals();
  Strings(data, size);
  Words(data, size, false);
  Words(data, size, true);
  return 0;
}
