#pragma once
// Internal to the screen: one target's pixel layout, and its pixels to and from RGB555.
#include "corvex/gfx/blitrows_internal.h"
#include "corvex/gfx/pixtables.h"

struct TPixelFormat {
  XLONG bpp;
  T16Layout l16;
  T24Layout l24;

  explicit TPixelFormat(const TBltBuffer& b) : bpp(b.depth / 8), l16(b), l24(b) {}

  XUWORD ToRGB555(const XUBYTE* p) const {
    if (bpp == 2) {
      const XUWORD w = Word(p);
      return xPackRGB555(l16.Channel(w, 0), l16.Channel(w, 1), l16.Channel(w, 2));
    }
    return xPackRGB555(p[l24.at[0]], p[l24.at[1]], p[l24.at[2]]);
  }
  // Each 5-bit channel times 8, stored in the layout.
  void FromRGB555(XUBYTE* p, XUWORD v) const {
    const XLONG r = (v >> 7) & 0xF8, g = (v >> 2) & 0xF8, b = (v << 3) & 0xF8;
    Put(p, r, g, b);
  }
  void Put(XUBYTE* p, XLONG r, XLONG g, XLONG b) const {
    if (bpp == 2) {
      PutWord(p, l16.Pack(r, g, b));
    } else {
      p[l24.at[0]] = static_cast<XUBYTE>(r);
      p[l24.at[1]] = static_cast<XUBYTE>(g);
      p[l24.at[2]] = static_cast<XUBYTE>(b);
    }
  }
};

// RGB555 taken k shade-cube steps darker in each channel, saturating at 0.
inline XUWORD xShadeDown(XUWORD rgb555, XLONG k) {
  return glb->shadeTable[rgb555 & 0x7FFF][-glb->shadeStepAll[k]];
}

// Far-off coordinates are computed in 64 bits and kept at the edge of the 32-bit range.
inline XLONG xSaturate32(XLONGLONG v) {
  return static_cast<XLONG>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// The overlap of two normalised rectangles; false when they do not meet. Unlike
// CRect::Intersect, no width is formed, so rectangles reaching far off the screen are safe.
inline bool xOverlap(const CRect& a, const CRect& b, CRect* out) {
  const XLONG l = a.left > b.left ? a.left : b.left, t = a.top > b.top ? a.top : b.top;
  const XLONG r = a.right < b.right ? a.right : b.right;
  const XLONG bo = a.bottom < b.bottom ? a.bottom : b.bottom;
  if (l > r || t > bo) return false;
  out->Set(l, t, r, bo);
  return true;
}
