#include "corvex/core/rect.h"

#include <algorithm>

void CRect::Normalize() {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

short CRect::Intersect(CRect& a, CRect& b) {
  a.Normalize();
  b.Normalize();
  if (a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom) return 0;
  // Both normalised and overlapping: the inner edges are the larger start and the smaller end.
  Set(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
      std::min(a.bottom, b.bottom));
  return 1;
}

void CRect::Union(CRect& a, CRect& b) {
  a.Normalize();
  b.Normalize();
  Set(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
      std::max(a.bottom, b.bottom));
}
