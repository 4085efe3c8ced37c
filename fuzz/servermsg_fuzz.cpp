// Reads arbitrary raw payloads of the user-process link as the lobby does: "Ping", "Msg" of any
// length, anything else. No crash or sanitizer report; a message's title and text always end
// within their fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_start.h"
#include "std/main/servermsg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartGlobals();
  // A copy of exactly the input's size, so that reading past it is caught.
  XUBYTE* payload = static_cast<XUBYTE*>(malloc(size ? size : 1));
  if (!payload) return 0;
  if (size) memcpy(payload, data, size);
  TServerMessage record{};
  const TRawPayload kind = ReadRawPayload(payload, static_cast<XULONG>(size), &record);
  if (kind != RAW_MSG && record.pending) abort();
  if (memchr(record.title, 0, sizeof(record.title)) == nullptr ||
      memchr(record.text, 0, sizeof(record.text)) == nullptr)
    abort();
  free(payload);
  return 0;
}
