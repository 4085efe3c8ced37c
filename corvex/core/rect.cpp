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
  XLONG xs[4] = {a.left, a.right, b.left, b.right};
  XLONG ys[4] = {a.top, a.bottom, b.top, b.bottom};
  std::sort(xs, xs + 4);
  std::sort(ys, ys + 4);
  Set(xs[1], ys[1], xs[2], ys[2]);
  return 1;
}

void CRect::Union(CRect& a, CRect& b) {
  a.Normalize();
  b.Normalize();
  Set(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
      std::max(a.bottom, b.bottom));
}
