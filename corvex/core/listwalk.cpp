/*
 * Copies a list's data pointers into the 64-slot inline array, or into an XALLOC block for longer
 * lists that the destructor frees; a failed allocation leaves items null.
 */
#include "corvex/core/listwalk.h"

#include "corvex/core/error.h"
#include "corvex/core/memory.h"

CListSnapshot::CListSnapshot(CLList* list) : items(inlineItems), count(0) {
  const XLONG n = list ? list->GetNumNodes() : 0;
  if (n > INLINE_SIZE) {
    items = static_cast<void**>(XALLOC(sizeof(void*) * static_cast<size_t>(n)));
    if (!items) {
      xError(XERR_NOMEM);
      return;
    }
  }
  if (!list) return;
  for (list->First(); list->Exists() && count < n; list->Next()) items[count++] = list->Get();
}

CListSnapshot::~CListSnapshot() {
  if (items && items != inlineItems) XFREE(items);
}
