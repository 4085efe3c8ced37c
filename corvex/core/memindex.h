#pragma once
// The memory tracker's entries, found by the address they hand out: an open-addressing table,
// so that a free costs the same with ten or a hundred thousand blocks alive. Its slots come from
// the system allocator, like the entries, so the tracker never allocates through itself.
#include <cstddef>

#include "corvex/core/types.h"

// One tracked block, in the order of allocation.
struct TMemEntry {
  const char* file;
  XLONG line;
  void* data;
  size_t size;
  TMemEntry* prev;
  TMemEntry* next;
};

class CORVEX_API CMemIndex {
public:
  CMemIndex() = default;
  ~CMemIndex();
  CMemIndex(const CMemIndex&) = delete;
  CMemIndex& operator=(const CMemIndex&) = delete;

  // False when the table could not grow (nothing changed then).
  bool Insert(TMemEntry* entry);
  TMemEntry* Find(const void* data) const;
  void Erase(const void* data);
  void Clear();

private:
  size_t Home(const void* data) const;
  bool Grow();

  TMemEntry** slots = nullptr;
  size_t capacity = 0;  // a power of two, or 0
  size_t used = 0;
};
