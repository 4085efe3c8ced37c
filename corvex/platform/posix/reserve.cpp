/*
 * Reserves private anonymous address space without reserving swap, unmaps it again, and drops the
 * contents of the pages in a range.
 */
#include "corvex/platform/reserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "corvex/core/error.h"

void* xPlatformReserve(size_t size) {
  // A zero size maps one byte, because mmap rejects a length of zero; xPlatformUnreserve unmaps
  // the same length.
  void* base = mmap(nullptr, size ? size : 1, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base != MAP_FAILED) return base;
  xError(XERR_NOMEM);
  return nullptr;
}

void xPlatformUnreserve(void* base, size_t size) {
  if (base) munmap(base, size ? size : 1);
}

void xPlatformDiscard(const void* from, const void* to) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(from) / page * page;
  // Both ends round down to a page start: with 4096-byte pages, from 5000 and to 8000 both give
  // 4096, so nothing is discarded.
  const uintptr_t end = reinterpret_cast<uintptr_t>(to) / page * page;
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}
