#include "corvex/core/memindex.h"

#include <cstdint>
#include <cstring>

#include "corvex/core/memory.h"

CMemIndex::~CMemIndex() { Clear(); }

void CMemIndex::Clear() {
  xSysFreeMem(slots);
  slots = nullptr;
  capacity = used = 0;
}

size_t CMemIndex::Home(const void* data) const {
  // Blocks are 16-byte aligned: the low bits say nothing.
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)) >> 4;
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & (capacity - 1);
}

bool CMemIndex::Grow() {
  const size_t bigger = capacity ? capacity * 2 : 64;
  if (bigger > SIZE_MAX / sizeof(TMemEntry*)) return false;
  TMemEntry** old = slots;
  const size_t oldCapacity = capacity;
  slots = static_cast<TMemEntry**>(xSysAllocMem(bigger * sizeof(TMemEntry*)));
  if (!slots) {
    slots = old;
    return false;
  }
  memset(slots, 0, bigger * sizeof(TMemEntry*));
  capacity = bigger;
  for (size_t i = 0; i < oldCapacity; i++) {
    if (!old[i]) continue;
    size_t at = Home(old[i]->data);
    while (slots[at]) at = (at + 1) & (capacity - 1);
    slots[at] = old[i];
  }
  xSysFreeMem(old);
  return true;
}

bool CMemIndex::Insert(TMemEntry* entry) {
  // At most half full, so that probes stay short.
  if ((used + 1) * 2 > capacity && !Grow()) return false;
  size_t at = Home(entry->data);
  while (slots[at]) at = (at + 1) & (capacity - 1);
  slots[at] = entry;
  used++;
  return true;
}

TMemEntry* CMemIndex::Find(const void* data) const {
  if (!capacity) return nullptr;
  for (size_t at = Home(data); slots[at]; at = (at + 1) & (capacity - 1))
    if (slots[at]->data == data) return slots[at];
  return nullptr;
}

void CMemIndex::Erase(const void* data) {
  if (!capacity) return;
  size_t hole = Home(data);
  while (slots[hole] && slots[hole]->data != data) hole = (hole + 1) & (capacity - 1);
  if (!slots[hole]) return;
  slots[hole] = nullptr;
  used--;
  // Entries of the same run move back into the hole when their home lies at or before it, so
  // that every lookup still finds them without tombstones.
  for (size_t at = (hole + 1) & (capacity - 1); slots[at]; at = (at + 1) & (capacity - 1)) {
    const size_t home = Home(slots[at]->data);
    const bool stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
    if (stays) continue;
    slots[hole] = slots[at];
    slots[at] = nullptr;
    hole = at;
  }
}
