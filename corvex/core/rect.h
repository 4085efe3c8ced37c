#pragma once
// A rectangle with inclusive corners.
#include <algorithm>
#include <utility>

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
  // In the header: the screen's merges and every control's dirty-rectangle test call these for
  // each rectangle of each frame.
  void Normalize() {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
  }
  // Whether two normalised rectangles share a point.
  bool Meets(const CRect& r) const {
    return !(right < r.left || left > r.right || bottom < r.top || top > r.bottom);
  }
  // Whether a normalised rectangle holds all of normalised r.
  bool Holds(const CRect& r) const {
    return left <= r.left && r.right <= right && top <= r.top && r.bottom <= bottom;
  }
  // Normalises a and b in place; the result may be stored into a or b.
  short Intersect(CRect& a, CRect& b) {
    a.Normalize();
    b.Normalize();
    if (!a.Meets(b)) return 0;
    // Both normalised and overlapping: the inner edges are the larger start and the smaller end.
    Set(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom));
    return 1;
  }
  void Union(CRect& a, CRect& b) {
    a.Normalize();
    b.Normalize();
    Set(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom));
  }

  XLONG left, top, right, bottom;
};
