#pragma once
// The table's own allocations. They pass one counter, so a test can make the n-th of them fail
// and watch each step report its own text and leave nothing behind.
#include <new>
#include <utility>

#include "corvex/core/types.h"

// True when the test seam says this allocation is to fail.
bool TableAllocFails();

template <class T, class... A>
T* TableNew(A&&... args) {
  if (TableAllocFails()) return nullptr;
  return new T(std::forward<A>(args)...);
}

// Zeroed.
template <class T>
T* TableNewArray(XLONG count) {
  if (TableAllocFails() || count < 0) return nullptr;
  return new T[static_cast<size_t>(count ? count : 1)]();
}
