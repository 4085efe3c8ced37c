// Reads arbitrary payloads as the casino server's "UserProcess" answer. No crash or sanitizer
// report; an answer taken names an address of 1-255 bytes with no blank or control byte, found in
// the payload, and a port of 1-65535.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "std/main/connect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that reading past it is caught.
  XUBYTE* payload = static_cast<XUBYTE*>(malloc(size ? size : 1));
  if (!payload) return 0;
  if (size) memcpy(payload, data, size);
  TUserProcessAddress a;
  memset(&a, 0x55, sizeof(a));
  if (ReadUserProcessAnswer(payload, static_cast<XULONG>(size), &a)) {
    const size_t length = strnlen(a.host, sizeof(a.host));
    if (length == 0 || length == sizeof(a.host) || a.port < 1 || a.port > 65535) abort();
    for (size_t i = 0; i < length; i++)
      if (static_cast<unsigned char>(a.host[i]) <= ' ' || a.host[i] == 0x7F) abort();
    if (!memmem(payload, size, a.host, length)) abort();
  }
  free(payload);
  return 0;
}
