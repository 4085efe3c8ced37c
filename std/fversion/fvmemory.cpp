/*
 * Routes the update module's allocations either through the framework's memory tracker or to plain
 * blocks, and builds string copies and class-level new and delete on the two. Each failed
 * allocation records a no-memory error, and the one FvFree releases blocks of both kinds.
 */
#include "std/fversion/fvmemory.h"

#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"

void* FvAlloc(size_t size, const char* file, XLONG line) {
  // Before the globals or their tracker exist, the block comes from xAllocMem directly.
  void* block =
      glb && glb->memory ? glb->memory->Alloc(size, file, line) : xAllocMem(size, file, line);
  if (!block) xError(XERR_NOMEM);
  return block;
}

void FvFree(void* block) {
  if (block) xFreeMem(block, __FILE__, __LINE__);
}

namespace {

void* PlainAlloc(size_t size, const char* file, XLONG line) {
  void* block = xAllocMem(size, file, line);
  if (!block) xError(XERR_NOMEM);
  return block;
}

// The copy includes the terminating NUL, so "ab" takes 3 bytes; a null source gives null without
// allocating or recording an error.
char* Copy(const char* s, void* (*alloc)(size_t, const char*, XLONG)) {
  if (!s) return nullptr;
  const size_t n = strlen(s) + 1;
  char* copy = static_cast<char*>(alloc(n, __FILE__, __LINE__));
  if (copy) memcpy(copy, s, n);
  return copy;
}

}  // namespace

char* FvStrDup(const char* s) { return Copy(s, FvAlloc); }

char* FvPlainStrDup(const char* s) { return Copy(s, PlainAlloc); }

// A noexcept operator new may return null, so a new-expression of these classes yields null
// instead of throwing.
void* CFVTracked::operator new(size_t size) noexcept { return FvAlloc(size, __FILE__, __LINE__); }

void CFVTracked::operator delete(void* block) { FvFree(block); }

void* CFVPlain::operator new(size_t size) noexcept { return PlainAlloc(size, __FILE__, __LINE__); }

void CFVPlain::operator delete(void* block) { FvFree(block); }
