#pragma once
// Tracked memory. Every block starts with a 16-byte header whose last 4 bytes are the tag
// ("XFAL" plain, "XCAL" tracker), so blocks stay 16-byte aligned and xFreeMem can refuse any
// pointer it did not hand out.
#include <cstddef>

#include "corvex/core/memindex.h"
#include "corvex/core/types.h"

class CORVEX_API CMemoryBase {
public:
  virtual ~CMemoryBase() = default;
  virtual void* Alloc(size_t size, const char* file, XLONG line) = 0;
  virtual XLONG Free(void* block, const char* file, XLONG line) = 0;
  virtual XLONG GetAvail(XULONG* bytes) = 0;
  virtual XLONG FreeAll() = 0;
  virtual XLONG GetBytesAlloc() = 0;
  virtual XLONG PrintMemList(const char* file) = 0;
};

class CORVEX_API CMemory : public CMemoryBase {
public:
  CMemory();
  ~CMemory() override;
  void* Alloc(size_t size, const char* file, XLONG line) override;
  XLONG Free(void* block, const char* file, XLONG line) override;
  XLONG GetAvail(XULONG* bytes) override;
  XLONG FreeAll() override;
  XLONG GetBytesAlloc() override;
  XLONG PrintMemList(const char* file) override;
  void PrintLeakList();

private:
  void Unlink(TMemEntry* entry);

  XLONG bytesAlloc;  // sum over live blocks of size + 2
  // The live blocks in the order they were allocated, and found by address.
  TMemEntry* first = nullptr;
  TMemEntry* last = nullptr;
  CMemIndex index;
};

constexpr size_t XMEM_HEADER = 16;

CORVEX_API void* xAllocMemFunc(size_t size, const char* file, XLONG line);
CORVEX_API XLONG xFreeMem(void* block, const char* file, XLONG line);
CORVEX_API XLONG xFreeMemFunc(void* block, const char* file, XLONG line);
CORVEX_API void* xSysAllocMem(size_t size);
CORVEX_API void xSysFreeMem(void* block);
inline void* xAllocMem(size_t size, const char* file, XLONG line) {
  return xAllocMemFunc(size, file, line);
}

#define XALLOC(size) xAllocMem((size), __FILE__, __LINE__)
#define XFREE(block) xFreeMem((block), __FILE__, __LINE__)
