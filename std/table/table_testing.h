#pragma once
// Test seams of the table code; only tests and fuzz targets include this.
#include "corvex/core/types.h"

// The n-th allocation of the table code from now on fails (1 the next); 0 switches it off.
void xTestFailTableAllocAt(XLONG n);
// Allocations of the table code since the seam was last set.
XLONG xTestTableAllocCount();
