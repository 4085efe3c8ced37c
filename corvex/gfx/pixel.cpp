// Single pixels of a bitmap, by the layouts of its depth.
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/palette.h"

namespace {

// 24- and 32-bit pixels hold the channel at shift s in byte (bytes per pixel - 1) - s / 8.
XUBYTE* ByteOf(XUBYTE* pixel, XLONG bytesPerPixel, XLONG shift) {
  // For example, with 4 bytes per pixel, shift 24 gives pixel + 0 and shift 0 gives pixel + 3. The
  // channel with the lowest shift lies at the highest address.
  return pixel + bytesPerPixel - 1 - shift / 8;
}

}  // namespace

// The byte offset is x * bytesPerPixel + y * pitch. For example, x 3 and y 2 at 2 bytes per pixel
// with pitch 1280 gives offset 2566.
XLONG CBitmap::PutPixel(XLONG x, XLONG y, const TRGBA* colour) {
  return PutPixel(x * bytesPerPixel + y * pitch, colour);
}

XLONG CBitmap::GetPixel(XLONG x, XLONG y, TRGBA* colour) const {
  return GetPixel(x * bytesPerPixel + y * pitch, colour);
}

XLONG CBitmap::PutPixel(XLONG offset, const TRGBA* c) {
  XUBYTE* p = pixels + offset;
  switch (depth) {
    case 8:
      *p = static_cast<XUBYTE>((palette ? *palette : CPalette::Grey()).FindMatch(c));
      break;
    case 16: {
      // Each 8-bit channel keeps only its top bits. For example, red 200 with 5 bits becomes 25,
      // which is moved to shift 10.
      const XULONG w = ((c->red >> (8 - redBits)) << redShift) |
                       ((c->green >> (8 - greenBits)) << greenShift) |
                       ((c->blue >> (8 - blueBits)) << blueShift);
      // The word is stored low byte first.
      p[0] = static_cast<XUBYTE>(w);
      p[1] = static_cast<XUBYTE>(w >> 8);
      break;
    }
    case 24:
    case 32:
      *ByteOf(p, bytesPerPixel, redShift) = c->red;
      *ByteOf(p, bytesPerPixel, greenShift) = c->green;
      *ByteOf(p, bytesPerPixel, blueShift) = c->blue;
      // A 24-bit pixel stores no alpha.
      if (depth == 32) *ByteOf(p, bytesPerPixel, alphaShift) = c->alpha;
      break;
    // Other depths write nothing but still return 1.
    default:
      break;
  }
  return 1;
}

XLONG CBitmap::GetPixel(XLONG offset, TRGBA* c) const {
  XUBYTE* p = pixels + offset;
  switch (depth) {
    case 8:
      (palette ? *palette : CPalette::Grey()).GetIndex(c, *p);
      break;
    case 16: {
      const XULONG w = p[0] | (p[1] << 8);
      // The bits are moved back to the top of the byte. For example, 25 becomes 200, and a red of
      // 203 written earlier also reads back as 200.
      c->red = static_cast<XUBYTE>(((w >> redShift) & ((1u << redBits) - 1)) << (8 - redBits));
      c->green =
          static_cast<XUBYTE>(((w >> greenShift) & ((1u << greenBits) - 1)) << (8 - greenBits));
      c->blue = static_cast<XUBYTE>(((w >> blueShift) & ((1u << blueBits) - 1)) << (8 - blueBits));
      break;
    }
    case 24:
    case 32:
      c->red = *ByteOf(p, bytesPerPixel, redShift);
      c->green = *ByteOf(p, bytesPerPixel, greenShift);
      c->blue = *ByteOf(p, bytesPerPixel, blueShift);
      // At 24 bits, c->alpha keeps whatever the caller passed in.
      if (depth == 32) c->alpha = *ByteOf(p, bytesPerPixel, alphaShift);
      break;
    default:
      break;
  }
  return 1;
}
