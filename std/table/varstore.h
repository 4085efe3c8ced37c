#pragma once
// The variable store: one fixed buffer into which a server table writes its seats, counters and
// the game's variables for a reconnect, and from which a restored table reads them back in the
// same order. Values sit in machine byte order: a long as 4 bytes, a double as 8, a string as
// its characters and a NUL.
//
// A put that would pass the buffer is refused and marks the store overflowed (it is then not
// saved); a get past the bytes in use, or a string whose NUL is not among them, marks the store
// spoiled (the restore then fails). Each records its text once.
#include "corvex/core/types.h"

class CVarStore {
public:
  static constexpr XULONG SIZE = 20000;

  CVarStore() = default;
  ~CVarStore() { Free(); }
  CVarStore(const CVarStore&) = delete;
  CVarStore& operator=(const CVarStore&) = delete;

  // A fresh buffer of `size` bytes, nothing in use; 0 when there is no memory.
  XLONG Init(XULONG size = SIZE);
  void Free();
  // Takes a stored record as the bytes in use and reads from its start; a record larger than the
  // buffer is refused.
  XLONG Load(const void* data, XULONG size);

  XLONG PutLong(XLONG value) { return Put(&value, sizeof(value)); }
  XLONG PutDouble(XDOUBLE value) { return Put(&value, sizeof(value)); }
  XLONG PutString(const char* text);
  XLONG GetLong(XLONG& value) { return Get(&value, sizeof(value)); }
  XLONG GetDouble(XDOUBLE& value) { return Get(&value, sizeof(value)); }
  // The string in place, or null.
  const char* GetString();

  const XUBYTE* Data() const { return buffer; }
  XULONG Used() const { return used; }
  XULONG ReadPosition() const { return readPos; }
  bool Overflowed() const { return overflowed; }
  bool Spoiled() const { return spoiled; }
  bool IsReady() const { return buffer != nullptr; }

private:
  XLONG Put(const void* value, XULONG size);
  XLONG Get(void* value, XULONG size);
  XLONG Spoil(const char* text);

  XUBYTE* buffer = nullptr;
  XULONG capacity = 0;
  XULONG used = 0;
  XULONG readPos = 0;
  bool overflowed = false;
  bool spoiled = false;
};
