/*
 * Plain and tracked allocation share one block layout: a 16-byte header whose last 4 bytes hold
 * the tag, followed by the caller's bytes. xAllocMemFunc writes the plain tag. CMemory::Alloc
 * writes the tracked tag, adds two guard bytes and a copy of the file name behind the data, and
 * records the block both in an allocation-ordered list and in the address index. xFreeMem reads
 * the tag to choose which path frees the block, and CMemory::Free checks the guard and the tag
 * before it unlinks and releases. Every release wipes the tag first, so the header no longer holds
 * a tag when the block goes back.
 */
#include "corvex/core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"

namespace {

constexpr char kPlainTag[4] = {'X', 'F', 'A', 'L'};
constexpr char kTrackTag[4] = {'X', 'C', 'A', 'L'};
// The tag occupies header bytes 12 to 15, directly before the returned pointer, which is where
// HasTag and WipeTag look.
constexpr size_t kTagOffset = XMEM_HEADER - 4;
// Room the tracker asks for behind the guard bytes and file name.
constexpr size_t kTrackSpare = 128;

// Reading a foreign or freed pointer's would-be tag is the point of the check, so the address
// sanitizer must not stop it: plain byte loads, no intercepted library call.
__attribute__((no_sanitize("address"))) bool HasTag(const void* block, const char* want) {
  const volatile char* tag = static_cast<const char*>(block) - 4;
  for (int i = 0; i < 4; i++)
    if (tag[i] != want[i]) return false;
  return true;
}

void WipeTag(void* block) { memset(static_cast<char*>(block) - 4, 0, 4); }

}  // namespace

// A zero size still asks for one byte, so a null result can only mean failure.
void* xSysAllocMem(size_t size) { return malloc(size ? size : 1); }

void xSysFreeMem(void* block) { free(block); }

void* xAllocMemFunc(size_t size, const char*, XLONG) {
  // Rejects sizes for which adding the header would wrap around.
  if (size > SIZE_MAX - XMEM_HEADER) return nullptr;
  char* base = static_cast<char*>(xSysAllocMem(size + XMEM_HEADER));
  if (!base) return nullptr;
  memset(base, 0, kTagOffset);
  memcpy(base + kTagOffset, kPlainTag, 4);
  return base + XMEM_HEADER;
}

XLONG xFreeMem(void* block, const char* file, XLONG line) {
  if (!block) return glb ? glb->error.SetErrorf("xFreeMem: Invalid pointer (NULL pointer)") : 0;
  // A tracked block needs the global tracker; without glb it is left unfreed and 0 is returned.
  if (HasTag(block, kTrackTag)) {
    if (!glb) return 0;
    if (!glb->memory)
      return glb->error.SetErrorf(
          "xFreemem: Memory was allocated with memory class but the memory object do not exists");
    return glb->memory->Free(block, file, line);
  }
  if (HasTag(block, kPlainTag)) {
    WipeTag(block);
    xSysFreeMem(static_cast<char*>(block) - XMEM_HEADER);
    return 1;
  }
  if (!glb) return 0;
  return glb->error.SetErrorf(
      "xFreeMem: invalid memory pointer (no XCAL or XFAL header)\nFreed in file %s at line %ld",
      file ? file : "", static_cast<long>(line));
}

XLONG xFreeMemFunc(void* block, const char* file, XLONG line) {
  // Unlike xFreeMem, a null pointer returns 0 here without recording an error.
  if (!block) return 0;
  return xFreeMem(block, file, line);
}

CMemory::CMemory() : bytesAlloc(0) {}

CMemory::~CMemory() {
  // Leaks are reported first, because FreeAll empties the list they are read from.
  PrintLeakList();
  FreeAll();
}

void* CMemory::Alloc(size_t size, const char* file, XLONG line) {
  TMemEntry* entry = static_cast<TMemEntry*>(xSysAllocMem(sizeof(TMemEntry)));
  const size_t nameLen = file ? strlen(file) + 1 : 0;
  // Example: size 100 and file "a.cpp" (nameLen 6) give extra 16 + 2 + 6 + 128 = 152, so 252 bytes
  // are requested; the guard sits at data[100] and data[101], and the name starts at data[102].
  const size_t extra = XMEM_HEADER + 2 + nameLen + kTrackSpare;
  char* base = nullptr;
  if (entry && size <= SIZE_MAX - extra) base = static_cast<char*>(xSysAllocMem(size + extra));
  if (!entry || !base) {
    xSysFreeMem(entry);
    xSysFreeMem(base);
    xError_Func(XERR_NOMEM, __FILE__, __LINE__);
    return nullptr;
  }
  memset(entry, 0, sizeof(*entry));
  memset(base, 0, kTagOffset);
  memcpy(base + kTagOffset, kTrackTag, 4);
  char* data = base + XMEM_HEADER;
  data[size] = 0x00;
  data[size + 1] = static_cast<char>(0xFF);
  if (file) {
    memcpy(data + size + 2, file, nameLen);
    entry->file = data + size + 2;
  }
  entry->line = line;
  entry->data = data;
  entry->size = size;
  // The index is filled before the list is linked, so a failed insert only has to release the
  // entry and the block.
  if (!index.Insert(entry)) {
    xSysFreeMem(entry);
    xSysFreeMem(base);
    xError_Func(XERR_NOMEM, __FILE__, __LINE__);
    return nullptr;
  }
  entry->prev = last;
  if (last)
    last->next = entry;
  else
    first = entry;
  last = entry;
  // The two guard bytes are counted as well, matching the subtraction in Free.
  bytesAlloc += static_cast<XLONG>(size + 2);
  return data;
}

void CMemory::Unlink(TMemEntry* entry) {
  if (entry->prev)
    entry->prev->next = entry->next;
  else
    first = entry->next;
  if (entry->next)
    entry->next->prev = entry->prev;
  else
    last = entry->prev;
  index.Erase(entry->data);
  xSysFreeMem(entry);
}

XLONG CMemory::Free(void* block, const char* file, XLONG line) {
  // With bytesAlloc at 0, nothing is looked up and 1 is returned.
  if (!block || bytesAlloc == 0) return 1;
  TMemEntry* entry = index.Find(block);
  if (!entry) {
    if (file)
      return xErrorf("Memory entry not found in file \"%s\" at line %ld", file,
                     static_cast<long>(line));
    return xErrorf("Memory entry not found");
  }
  XLONG result = 1;
  const unsigned char* guard = static_cast<unsigned char*>(block) + entry->size;
  // An overwritten guard is recorded, but the block is still released, and the error value becomes
  // the result.
  if (guard[0] != 0x00 || guard[1] != 0xFF) result = xError_Func(XERR_OVERFLOW, __FILE__, __LINE__);
  // A wrong tag returns before anything is released, so the entry stays in both the list and the
  // index.
  if (!HasTag(block, kTrackTag)) return xErrorf("Memory entry header is incorrect (not XCAL)");
  WipeTag(block);
  bytesAlloc -= static_cast<XLONG>(entry->size + 2);
  Unlink(entry);
  // Unlink has already freed the entry; only the block itself is left to release.
  xSysFreeMem(static_cast<char*>(block) - XMEM_HEADER);
  return result;
}

XLONG CMemory::GetAvail(XULONG*) { return xError_Func(XERR_NOTIMPL, __FILE__, __LINE__); }

XLONG CMemory::FreeAll() {
  // Each pass frees the current head; a successful Free has already removed it from the list.
  while (first) {
    TMemEntry* e = first;
    Free(e->data, nullptr, 0);
    // Refused (wrong tag): drop it so that the loop ends.
    if (first == e) Unlink(e);
  }
  bytesAlloc = 0;
  return 1;
}

XLONG CMemory::GetBytesAlloc() { return bytesAlloc; }

XLONG CMemory::PrintMemList(const char* file) {
  // Written with stdio; the table's layout is what matters to readers.
  FILE* out = file ? fopen(file, "w") : nullptr;
  // A null file name and a file that cannot be opened both report XERR_OPEN.
  if (!out) return xError_Func(XERR_OPEN, __FILE__, __LINE__);
  static const char kRule[] = "+------+----------+----------+----------+----------->\n";
  long pages = 0;
  bool ok = fputs(kRule, out) >= 0 &&
            fputs("| Nr.  | Adress   | Size     | Line nr  | Allocated in file\n", out) >= 0 &&
            fputs(kRule, out) >= 0;
  XLONG nr = 0;
  // A failed write ends the loop, and the writes after it are skipped through ok.
  for (TMemEntry* e = first; ok && e; e = e->next, nr++) {
    ok = fprintf(out, "| %4d | %8lx | %8ld | %8ld | %s\n", static_cast<int>(nr),
                 static_cast<unsigned long>(reinterpret_cast<XUPTR>(e->data)),
                 static_cast<long>(e->size), static_cast<long>(e->line),
                 e->file ? e->file : "<File info missing>") >= 0;
    const long p = static_cast<long>(e->size / 4096);
    // Each block counts as whole 4096-byte pages, rounded down but at least one: size 100 adds
    // 4096, and size 10000 adds 8192.
    pages += (p < 1 ? 1 : p) * 4096;
  }
  ok = ok && fputs(kRule, out) >= 0 &&
       fprintf(out, "| %4d |        0 | %8ld |          |\n", static_cast<int>(nr),
               static_cast<long>(bytesAlloc)) >= 0 &&
       fprintf(out, "|   -  |        0 | %8ld |          |\n", pages) >= 0 &&
       fputs("+------+----------+----------+----------+\n", out) >= 0;
  // The file is closed even after a failed write, and a failed close also yields XERR_WRITE.
  if (fclose(out) != 0) ok = false;
  return ok ? 1 : xError_Func(XERR_WRITE, __FILE__, __LINE__);
}

void CMemory::PrintLeakList() {
  // Writes one line per live block, in allocation order.
  for (TMemEntry* e = first; e; e = e->next) {
    dprintf("Leak: %p %ld bytes (%s:%ld)\n", e->data, static_cast<long>(e->size),
            e->file ? e->file : "<File info missing>", static_cast<long>(e->line));
  }
}
