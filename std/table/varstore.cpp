/*
 * Manages one byte buffer that is written by appending and read back sequentially. Puts copy
 * values at `used`, and gets copy them from `readPos` onwards. Load replaces the contents with a
 * stored record and rewinds reading. The overflowed and spoiled flags stay set until Init, Free or
 * Load clears them, so later puts or gets after a failure do nothing.
 */
#include "std/table/varstore.h"

#include <cstring>

#include "corvex/core/error.h"
#include "std/table/tablealloc.h"

XLONG CVarStore::Init(XULONG size) {
  Free();
  buffer = TableNewArray<XUBYTE>(static_cast<XLONG>(size));
  if (!buffer) return xErrorTxt("CServerTableBase::InitVarStore: No memory for varstore");
  capacity = size;
  return 1;
}

void CVarStore::Free() {
  delete[] buffer;
  buffer = nullptr;
  capacity = used = readPos = 0;
  overflowed = spoiled = false;
}

XLONG CVarStore::Load(const void* data, XULONG size) {
  // A store that was never initialised gets the default SIZE on its first load.
  if (!buffer && !Init()) return 0;
  if (size > capacity)
    return xErrorf("CServerTableBase::LoadVarStore: a record of %u bytes is larger than the "
                   "store (%u bytes)",
                   static_cast<unsigned>(size), static_cast<unsigned>(capacity));
  if (size) memcpy(buffer, data, size);
  used = size;
  readPos = 0;
  overflowed = spoiled = false;
  return 1;
}

XLONG CVarStore::Put(const void* value, XULONG size) {
  if (overflowed) return 0;
  // Comparing against `capacity - used` rather than `used + size` cannot wrap, because used never
  // exceeds capacity.
  if (!buffer || size > capacity - used) {
    overflowed = true;
    return xErrorf("CServerTableBase::SSPut: the variable store is full (%u bytes); it will not "
                   "be saved",
                   static_cast<unsigned>(capacity));
  }
  memcpy(buffer + used, value, size);
  used += size;
  return 1;
}

XLONG CVarStore::PutString(const char* text) {
  if (!text) text = "";
  return Put(text, static_cast<XULONG>(strlen(text)) + 1);
}

XLONG CVarStore::Spoil(const char* text) {
  // Only the first failure records its text; later ones just return 0.
  if (!spoiled) xErrorTxt(text);
  spoiled = true;
  return 0;
}

XLONG CVarStore::Get(void* value, XULONG size) {
  // The output is zeroed first, so a refused read leaves zeros rather than stale data.
  memset(value, 0, size);
  if (spoiled) return 0;
  if (!buffer || size > used - readPos)
    return Spoil("CServerTableBase::SSGet: read past the end of the variable store");
  memcpy(value, buffer + readPos, size);
  readPos += size;
  return 1;
}

const char* CVarStore::GetString() {
  if (spoiled) return nullptr;
  if (!buffer)
    return Spoil("CServerTableBase::SSGetString: NULL POINTER encountered in var store!!!"),
           nullptr;
  const char* text = reinterpret_cast<const char*>(buffer + readPos);
  // The search is limited to the bytes in use, so a string whose NUL lies beyond `used` is
  // refused.
  const void* end = memchr(text, 0, used - readPos);
  if (!end)
    return Spoil("CServerTableBase::SSGetString: a string without its end in the variable store"),
           nullptr;
  // The read position moves past the NUL: "ab" followed by a NUL advances it by 3.
  readPos += static_cast<XULONG>(static_cast<const char*>(end) - text) + 1;
  return text;
}
