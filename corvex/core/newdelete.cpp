// The process's global new and delete go through the tracked allocator, so every block carries
// its tag. Exported so that programs and plug-ins share one heap discipline. Under the address
// sanitizer its own operators take over, which keeps its checks on every block.
#include <cstdlib>
#include <new>

#include "corvex/core/memory.h"

namespace {
// The source name and lines that these blocks are recorded with.
const char kSource[] = "corvex\\win\\winstart";

void* Allocate(std::size_t size) { return xAllocMem(size, kSource, 44); }

void Release(void* block) {
  if (block) xFreeMem(block, kSource, 51);
}

// Blocks are 16-byte aligned; a stricter alignment comes from the C library and goes back there.
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  const std::size_t a = static_cast<std::size_t>(align);
  if (a <= XMEM_HEADER) return Allocate(size);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}

void ReleaseAligned(void* block, std::align_val_t align) {
  if (static_cast<std::size_t>(align) <= XMEM_HEADER)
    Release(block);
  else
    std::free(block);
}
}  // namespace

#define CORVEX_EXPORT __attribute__((visibility("default")))

// Null on exhaustion, as the framework's callers expect; the build uses -fcheck-new.
CORVEX_EXPORT void* operator new(std::size_t size) { return Allocate(size); }
CORVEX_EXPORT void* operator new[](std::size_t size) { return Allocate(size); }
CORVEX_EXPORT void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
CORVEX_EXPORT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
CORVEX_EXPORT void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
CORVEX_EXPORT void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
CORVEX_EXPORT void operator delete(void* p) noexcept { Release(p); }
CORVEX_EXPORT void operator delete[](void* p) noexcept { Release(p); }
CORVEX_EXPORT void operator delete(void* p, std::size_t) noexcept { Release(p); }
CORVEX_EXPORT void operator delete[](void* p, std::size_t) noexcept { Release(p); }
CORVEX_EXPORT void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
CORVEX_EXPORT void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
CORVEX_EXPORT void operator delete(void* p, std::align_val_t a) noexcept { ReleaseAligned(p, a); }
CORVEX_EXPORT void operator delete[](void* p, std::align_val_t a) noexcept { ReleaseAligned(p, a); }
CORVEX_EXPORT void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
  ReleaseAligned(p, a);
}
CORVEX_EXPORT void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
  ReleaseAligned(p, a);
}
