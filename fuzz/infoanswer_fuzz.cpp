// Feeds arbitrary bytes to the launcher's reader of the info server's answer: no crash or
// overread, and an answer taken gives four NUL-ended values of at most 99 characters, each a part
// of the text received, in the order received.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "std/launcher/infoconnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
  char values[CInfoConnection::VALUES][CInfoConnection::VALUE_SIZE + 1];
  memset(values, 'x', sizeof(values));
  if (!CInfoConnection::ParseInfo(bytes, static_cast<XULONG>(length), values)) return 0;
  const void* end = memchr(bytes, 0, length);
  if (!end) abort();
  const std::string text(reinterpret_cast<const char*>(bytes));
  size_t at = 0;
  for (const char* value : values) {
    if (!memchr(value, 0, CInfoConnection::VALUE_SIZE + 1)) abort();
    const size_t found = text.find(value, at);
    if (found == std::string::npos) abort();
    at = found + strlen(value);
  }
  return 0;
}
