#pragma once
// Address space whose pages cost memory only once written and can be given back one by one, for
// a long text read ahead of its reader and dropped behind it.
#include <cstddef>

#include "corvex/core/types.h"

// A range of `size` bytes, zero-filled; null (error 14) when there is no room.
void* xPlatformReserve(size_t size);
void xPlatformUnreserve(void* base, size_t size);
// Gives back the pages from the one holding `from` up to the one holding `to` (that one stays):
// their memory goes, and later reads there find zeros.
void xPlatformDiscard(const void* from, const void* to);
