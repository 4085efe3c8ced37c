// Raw texts from the table-process manager: each input is cut into texts at the byte 0xFF and
// each text taken as a received packet, then (after a text of even length) its kind and data
// strings read out.
#include <cstdint>
#include <cstring>

#include "fuzz_start.h"
#include "std/table/processclient.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 17)) return 0;
  CProcessClient link;
  size_t at = 0;
  while (at <= size) {
    const void* cut = memchr(data + at, 0xFF, size - at);
    const size_t end = cut ? static_cast<size_t>(static_cast<const uint8_t*>(cut) - data) : size;
    link.TakeText(data + at, static_cast<XULONG>(end - at));
    // A text of odd length leaves its packet waiting, so that the next one meets it.
    if ((end - at) % 2 == 0 && link.GetPacket() != CProcessClient::PACKET_NONE)
      while (const char* s = link.GetDataString())
        if (strlen(s) > size) __builtin_trap();
    at = end + 1;
  }
  return 0;
}
