#pragma once
// Named mutexes that tell one running copy of a program from another, across processes of the
// same user. The system frees a mutex when its holder ends, however it ends.
#include "corvex/core/types.h"

struct TNamedMutex;

// Creates the mutex `name` ([A-Za-z0-9_-], at most 100 characters) owned by this process.
// Returns it with *existed = 0; or null with *existed = 1 when another process holds it; or null
// with *existed = 0 when it cannot be created at all (a bad name, no lock file of our own).
CORVEX_API TNamedMutex* xNamedMutexCreate(const char* name, XLONG* existed);
// Releases and closes a mutex of xNamedMutexCreate; null is ignored.
CORVEX_API void xNamedMutexRelease(TNamedMutex* mutex);
// 1 when some process holds the mutex `name`, else 0. Takes nothing.
CORVEX_API XLONG xNamedMutexExists(const char* name);
// The lock file that stands for the mutex `name`; 0 for a bad name or a name that does not fit.
CORVEX_API XLONG xNamedMutexFile(const char* name, char* out, XULONG size);
