#pragma once
// A rectangle with inclusive corners.
#include "corvex/core/types.h"

// A point: a frame's corner in a sprite strip, a cursor's hot spot.
struct TPoint {
  XLONG x, y;
};

class CORVEX_API CRect {
public:
  CRect() : left(0), top(0), right(0), bottom(0) {}
  CRect(XLONG l, XLONG t, XLONG r, XLONG b) : left(l), top(t), right(r), bottom(b) {}

  void SetEmpty() { left = top = right = bottom = 0; }
  void Set(XLONG l, XLONG t, XLONG r, XLONG b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetXYWH(XLONG x, XLONG y, XLONG w, XLONG h) { Set(x, y, x + w - 1, y + h - 1); }
  XLONG Width() const { return right >= left ? right - left : left - right; }
  XLONG Height() const { return bottom >= top ? bottom - top : top - bottom; }
  short IsEmpty() const { return left == right && top == bottom; }
  short IsNull() const { return !left && !top && !right && !bottom; }
  short IsPntInRect(XLONG x, XLONG y) const {
    return left <= x && x <= right && top <= y && y <= bottom;
  }
  void Copy(const CRect& r) { *this = r; }
  short IsEqual(const CRect& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  void Inflate(XLONG dx, XLONG dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  void Move(XLONG dx, XLONG dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void Normalize();
  // Normalises a and b in place; the result may be stored into a or b.
  short Intersect(CRect& a, CRect& b);
  void Union(CRect& a, CRect& b);

  XLONG left, top, right, bottom;
};
