/*
 * Counts table allocations since the seam was last set and fails the one numbered failAt; zero
 * turns failing off.
 */
#include "std/table/tablealloc.h"

#include "std/table/table_testing.h"

namespace {
XLONG failAt = 0;
XLONG count = 0;
}  // namespace

bool TableAllocFails() {
  count++;
  return failAt != 0 && count == failAt;
}

void xTestFailTableAllocAt(XLONG n) {
  failAt = n;
  count = 0;
}

XLONG xTestTableAllocCount() { return count; }
