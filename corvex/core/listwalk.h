#pragma once
// Walks over lists whose entries are xAllocMem blocks, for code that calls out to handlers.
#include "corvex/core/llist.h"
#include "corvex/core/memory.h"
#include "corvex/core/types.h"

// The data pointers of a list at one moment. A walker that calls handlers walks a snapshot, so
// the handlers may add to the list, or use its cursor, without disturbing the walk. Entries that
// handlers remove must stay allocated until the walk ends: callers mark them instead.
class CListSnapshot {
public:
  // Ok() is false when memory ran out; the error is recorded.
  explicit CListSnapshot(CLList* list);
  ~CListSnapshot();
  CListSnapshot(const CListSnapshot&) = delete;
  CListSnapshot& operator=(const CListSnapshot&) = delete;

  bool Ok() const { return items != nullptr; }
  XLONG Count() const { return count; }
  void* operator[](XLONG i) const { return items[i]; }

private:
  static constexpr XLONG INLINE_SIZE = 64;
  void* inlineItems[INLINE_SIZE];
  void** items;
  XLONG count;
};

// Frees and unlinks every entry for which `drop(entry)` holds; returns how many went.
template <typename T, typename Pred>
XLONG xListDeleteIf(CLList* list, Pred drop) {
  XLONG n = 0;
  if (!list) return 0;
  list->First();
  while (list->Exists()) {
    T* entry = static_cast<T*>(list->Get());
    if (!drop(entry)) {
      list->Next();
      continue;
    }
    XFREE(entry);
    n++;
    const XLONG nr = list->GetCurrNodeNr();
    // The cursor moves on to the next node; after the last one it steps back: done.
    if (!list->Delete(1) || list->GetCurrNodeNr() < nr) break;
  }
  return n;
}
