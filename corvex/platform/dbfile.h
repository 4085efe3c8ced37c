#pragma once
// Files of the file database and the debug outputs: created 0600 in the working folder. A
// database file is held under an exclusive lock from open to close; the kernel frees the lock of
// a process that dies, and two opens in one process exclude each other as two processes do.
#include <cstddef>

#include "corvex/core/types.h"

constexpr XLONG XDB_NO_FILE = -1;

// Opens `name`, creating it, and waits for its exclusive lock, trying again every 50 ms while
// another open holds it. `lock` false opens without the lock (a file only touched under another
// file's lock). The handle, or XDB_NO_FILE with errno kept.
XLONG xPlatformDbOpen(const char* name, bool lock);
// 1, or 0 when the close failed; the handle is gone either way.
XLONG xPlatformDbClose(XLONG handle);
// Reads up to `count` bytes at `offset`, going on after short reads; the bytes read (fewer only
// at the end of the file), or -1 on failure.
XLONGLONG xPlatformDbRead(XLONG handle, XULONGLONG offset, void* buffer, XULONG count);
// Writes `count` bytes at `offset`; the bytes written (fewer only when the system stopped
// early), or -1 on failure.
XLONGLONG xPlatformDbWrite(XLONG handle, XULONGLONG offset, const void* buffer, XULONG count);
// Puts the file's data on the disk before returning (write-through); 1 or 0.
XLONG xPlatformDbSync(XLONG handle);
XLONG xPlatformDbSize(XLONG handle, XULONGLONG* size);
XLONG xPlatformDbTruncate(XLONG handle, XULONGLONG size);

// Appends `count` bytes to `name`, created 0600 when missing; 1 or 0.
CORVEX_API XLONG xPlatformAppendPrivate(const char* name, const char* text, size_t count);

// Ends the process at once, as a kill would: no cleanup, no flush, no exit handlers.
[[noreturn]] void xPlatformDieNow();
