/*
 * CBitmap keeps its pixels in one zeroed block from XALLOC, with rows padded to four bytes as
 * PaddedSize computes, and owns its palette. Each create method checks the size before calling
 * Free, so a rejected size leaves the bitmap as it was. Free, and Blt before it copies, tell the
 * registered watches through xBitmapChanging while the old bytes are still readable. Blt passes
 * both bitmaps to xBlt as TBltBuffer views, and only for some pairs of depths.
 */
#include "corvex/gfx/bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/palette.h"
#include "corvex/gfx/pictype.h"

size_t CBitmapBase::PaddedSize(XLONG width, XLONG height, XLONG bytesPerPixel, XLONG* pitch) {
  if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE || bytesPerPixel < 1)
    return 0;
  // Rounds the row up to a multiple of four: width 10 at 3 bytes gives 33 & ~3 = 32, so height 5
  // needs 160 bytes.
  const size_t rowBytes = (static_cast<size_t>(bytesPerPixel) * width + 3) & ~size_t{3};
  const size_t total = rowBytes * static_cast<size_t>(height);
  // *pitch is written only on success, so a failed call leaves the caller's pitch as it was.
  if (total > MAX_BYTES) return 0;
  *pitch = static_cast<XLONG>(rowBytes);
  return total;
}

// The view points into this bitmap (its pixels and its clip), so it is valid only while the bitmap
// keeps them; alpha is not carried.
TBltBuffer CBitmapBase::GetBltBuffer() const {
  return {pixels,   pitch,    &clip,      depth,     redBits, greenBits,
          blueBits, redShift, greenShift, blueShift, palette};
}

namespace {

// A function-local static is built on first use.
std::vector<CBitmapWatch*>& Watches() {
  static std::vector<CBitmapWatch*> watches;
  return watches;
}

}  // namespace

// Registering a watch twice or removing one that is not registered changes nothing.
void xWatchBitmaps(CBitmapWatch* watch, bool on) {
  std::vector<CBitmapWatch*>& w = Watches();
  const auto at = std::find(w.begin(), w.end(), watch);
  if (on && at == w.end()) w.push_back(watch);
  if (!on && at != w.end()) w.erase(at);
}

void xBitmapChanging(const CBitmapBase& bitmap) {
  // The range includes the row padding, pitch x height bytes.
  if (Watches().empty() || !bitmap.pixels) return;
  const XUBYTE* from = bitmap.pixels;
  const XUBYTE* to = from + static_cast<size_t>(bitmap.pitch) * bitmap.height;
  // From the back: a watch may stop watching while it is told.
  std::vector<CBitmapWatch*>& w = Watches();
  // The bound check skips an index left past the end after a watch removed itself or others.
  for (size_t i = w.size(); i-- > 0;)
    if (i < w.size()) w[i]->BitmapChanging(from, to);
}

CBitmap::~CBitmap() { CBitmap::Free(); }

// Can run on an empty bitmap, since xBitmapChanging returns early without pixels; the size fields
// are kept and 1 is always returned.
XLONG CBitmap::Free() {
  xBitmapChanging(*this);
  if (pixels) XFREE(pixels);
  pixels = nullptr;
  delete palette;
  palette = nullptr;
  return 1;
}

XLONG CBitmap::CreateIndex(XLONG w, XLONG h, XLONG d, const CPalette* pal, XLONG) {
  // Bytes per pixel round up: depth 4 or 8 gives 1, depth 12 gives 2.
  const XLONG bpp = (d + 7) / 8;
  XLONG newPitch;
  const size_t size = PaddedSize(w, h, bpp, &newPitch);
  if (!size) return xErrorTxt("CBitmap::CreateIndex: unsupported bitmap size");
  // The clone comes first: the given palette may be the one this bitmap is about to free.
  CPalette* copy = nullptr;
  if (pal && (copy = new CPalette)) copy->Clone(pal);
  Free();
  pixels = static_cast<XUBYTE*>(XALLOC(size));
  // The old pixels and palette are already gone, so any failure here leaves the bitmap empty.
  if (!pixels || (pal && !copy)) {
    delete copy;
    Free();
    return xError(XERR_NOMEM);
  }
  // Zeroed, so every pixel starts as index 0.
  memset(pixels, 0, size);
  palette = copy;
  width = w;
  height = h;
  depth = d;
  bytesPerPixel = bpp;
  pitch = newPitch;
  isRGB = 0;
  modified = 1;
  ResetClip();
  return 1;
}

XLONG CBitmap::CreateRGB(XLONG w, XLONG h, XLONG d, XLONG rb, XLONG gb, XLONG bb, XLONG rs,
                         XLONG gs, XLONG bs, XLONG flags) {
  return CreateRGBA(w, h, d, rb, gb, bb, 0, rs, gs, bs, 0, flags);
}

XLONG CBitmap::CreateRGBA(XLONG w, XLONG h, XLONG d, XLONG rb, XLONG gb, XLONG bb, XLONG ab,
                          XLONG rs, XLONG gs, XLONG bs, XLONG as, XLONG) {
  // An unsupported depth returns 0 without error text, unlike a bad size.
  if (d != 8 && d != 16 && d != 24 && d != 32) return 0;
  const XLONG bpp = (d + 7) / 8;
  XLONG newPitch;
  const size_t size = PaddedSize(w, h, bpp, &newPitch);
  if (!size) return xErrorTxt("CBitmap::CreateRGBA: unsupported bitmap size");
  Free();
  pixels = static_cast<XUBYTE*>(XALLOC(size));
  if (!pixels) return xError(XERR_NOMEM);
  memset(pixels, 0, size);
  width = w;
  height = h;
  depth = d;
  bytesPerPixel = bpp;
  pitch = newPitch;
  redBits = rb;
  greenBits = gb;
  blueBits = bb;
  alphaBits = ab;
  redShift = rs;
  greenShift = gs;
  blueShift = bs;
  alphaShift = as;
  isRGB = 1;
  modified = 1;
  ResetClip();
  return 1;
}

XLONG CBitmap::Load(const char* name, XLONG) {
  CPicType* type = glb->picTypes ? glb->picTypes->GetType(name) : nullptr;
  if (!type) return xError(XERR_PICFORMAT);
  // The state is updated only when the picture type loads successfully.
  if (!type->Load(name, this, nullptr)) return xErrorTxt(type->GetError());
  modified = 1;
  ResetClip();
  return 1;
}

XLONG CBitmap::Blt(CBitmapBase* source, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                   XLONG w, XLONG h, XLONG flags, XLONG param, XLONG) {
  // Marked modified, and 1 returned, even with no source or an unhandled pair of depths, since
  // xBlt's result is not used.
  modified = 1;
  if (!source) return 1;
  xBitmapChanging(*this);
  // -1 takes the whole source side.
  if (w == -1) w = source->width;
  if (h == -1) h = source->height;
  // Handled: 8 to 8, and 8, 16 or 24 into 16 or 24.
  const bool handled = (depth == 8 && source->depth == 8) ||
                       ((depth == 16 || depth == 24) &&
                        (source->depth == 8 || source->depth == 16 || source->depth == 24));
  if (handled)
    xBlt(GetBltBuffer(), destX, destY, source->GetBltBuffer(), sourceX, sourceY, w, h, flags,
         param);
  return 1;
}

// Only marks the bitmap modified; nothing is drawn.
XLONG CBitmap::BltScale(CBitmapBase*, CRect*, CRect*, XLONG) {
  modified = 1;
  return 1;
}

XLONG CBitmap::ReleaseBitmapData() {
  modified = 1;
  return 1;
}

XLONG CBitmap::ScreenReleaseBitmapData() {
  // Clears the flag, where ReleaseBitmapData sets it.
  modified = 0;
  return 1;
}
