// Converting a bitmap in place to indexed or true-colour pixels. Both conversions keep the
// transparent colour (the top-left pixel) distinct: after them exactly the pixels of that colour
// hold the key index or the packed key.
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/palette.h"

namespace {

// Byte index of red, green and blue in a 24-bit pixel.
struct T24Bytes {
  // A channel's byte index is 2 - shift / 8: shifts 16, 8 and 0 give bytes 0, 1 and 2.
  XLONG at[3];
  explicit T24Bytes(const CBitmapBase& b)
      : at{2 - b.redShift / 8, 2 - b.greenShift / 8, 2 - b.blueShift / 8} {}
  TRGBA Colour(const XUBYTE* p) const { return TRGBA(p[at[0]], p[at[1]], p[at[2]], 0); }
};

// Used with the top-left pixel as the transparent colour, so the match is exact on the source
// bytes.
bool SamePixel(const XUBYTE* a, const XUBYTE* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Returns null on allocation failure, with nothing filled.
XUBYTE* NewBuffer(size_t size, XUBYTE fill) {
  XUBYTE* p = static_cast<XUBYTE*>(XALLOC(size));
  if (p) memset(p, fill, size);
  return p;
}

// After a 24-to-8 conversion: the key colour takes keyIndex, any other pixel that landed there
// takes the second-best entry.
void KeyPassTo8(const CBitmapBase& src, XUBYTE* out, XLONG outPitch, const CPalette& target) {
  const TRGBA key = T24Bytes(src).Colour(src.pixels);
  const XUBYTE keyIndex = static_cast<XUBYTE>(target.FindMatch(&key));
  const XUBYTE second = static_cast<XUBYTE>(target.FindSecondBest(&key));
  for (XLONG y = 0; y < src.height; y++) {
    const XUBYTE* s = src.pixels + static_cast<size_t>(y) * src.pitch;
    XUBYTE* d = out + static_cast<size_t>(y) * outPitch;
    for (XLONG x = 0; x < src.width; x++, s += 3) {
      // The key test uses the original 24-bit bytes, not the quantised index, so only exact key
      // colours take keyIndex.
      if (SamePixel(s, src.pixels))
        d[x] = keyIndex;
      else if (d[x] == keyIndex)
        d[x] = second;
    }
  }
}

// After a 24-to-16 conversion: the key colour takes the packed key, any other pixel that packed
// to it takes a substitute one step away in the channel of the pixel's third byte.
void KeyPassTo16(const CBitmapBase& src, XUBYTE* out, XLONG outPitch, const TBltBuffer& fmt) {
  const T24Bytes in(src);
  const XLONG shift[3] = {fmt.redShift, fmt.greenShift, fmt.blueShift};
  const XLONG bits[3] = {fmt.redBits, fmt.greenBits, fmt.blueBits};
  const XUBYTE* k = src.pixels;
  XULONG key = 0;
  // Each channel keeps its top bits: with 5 bits, byte 0xF8 gives 0xF8 >> 3 = 31, placed at the
  // channel's shift.
  for (int c = 0; c < 3; c++) key |= static_cast<XULONG>(k[in.at[c]] >> (8 - bits[c])) << shift[c];
  XULONG substitute = key;
  for (int c = 0; c < 3; c++) {
    // Only the channel stored in the pixel's third byte is nudged: 31 becomes 30 and 2 becomes 3
    // (values below 4 step up, others down).
    if (in.at[c] != 2) continue;
    const XULONG mask = (1u << bits[c]) - 1;
    const XULONG v = (key >> shift[c]) & mask;
    substitute = (key & ~(mask << shift[c])) | (((v < 4 ? v + 1 : v - 1) & mask) << shift[c]);
  }
  for (XLONG y = 0; y < src.height; y++) {
    const XUBYTE* s = src.pixels + static_cast<size_t>(y) * src.pitch;
    XUBYTE* d = out + static_cast<size_t>(y) * outPitch;
    for (XLONG x = 0; x < src.width; x++, s += 3, d += 2) {
      // Reads back the little-endian word the blit wrote.
      const XULONG w = d[0] | (d[1] << 8);
      const XULONG v = SamePixel(s, k) ? key : (w == key ? substitute : w);
      d[0] = static_cast<XUBYTE>(v);
      d[1] = static_cast<XUBYTE>(v >> 8);
    }
  }
}

}  // namespace

XLONG CBitmap::ConvertIndex(XLONG, XLONG, XLONG d, const CPalette* pal, XLONG flags) {
  // The clip is reset even when the conversion fails.
  ResetClip();
  // One byte per pixel: a wider depth would make the blitters read past the rows.
  if (d < 1 || d > 8) return xErrorTxt("CBitmap::ConvertIndex: unsupported depth");
  // The target is the given palette, else the bitmap's own, else the grey ramp.
  const CPalette& target = pal ? *pal : (palette ? *palette : CPalette::Grey());
  XLONG newPitch = 0;
  const size_t size = PaddedSize(width, height, 1, &newPitch);
  // A bitmap of one byte per pixel, already at depth d (other than 8) with the same pitch, only
  // has its palette replaced; its pixels are not remapped.
  if (depth != 8 && bytesPerPixel == 1 && depth == d && pitch == newPitch) {
    if (pal && pal != palette) {
      if (!palette && !(palette = new CPalette)) return xError(XERR_NOMEM);
      palette->Clone(pal);
    }
    return 1;
  }
  if (depth != 8 && depth != 24)
    return xErrorTxt("CBitmap::ConvertIndex: unsupported source depth");
  if (!size || !pixels) return xErrorTxt("CBitmap::ConvertIndex: unsupported bitmap size");
  CPalette* copy = new CPalette;
  // The result is built aside, so every failure below leaves the old pixels and palette in place.
  XUBYTE* out = NewBuffer(size, 127);
  if (!copy || !out) {
    delete copy;
    if (out) XFREE(out);
    return xError(XERR_NOMEM);
  }
  // Cloned before the conversion, because target may be the bitmap's own palette, which is deleted
  // below.
  copy->Clone(&target);
  const XLONG ok = depth == 8 ? ConvertIndexFrom8(out, newPitch, target, flags)
                              : ConvertIndexFrom24(out, newPitch, target, flags);
  if (!ok) {
    delete copy;
    XFREE(out);
    return 0;
  }
  // Watches are told while the old pixels are still allocated.
  xBitmapChanging(*this);
  XFREE(pixels);
  pixels = out;
  delete palette;
  palette = copy;
  pitch = newPitch;
  bytesPerPixel = 1;
  depth = d;
  isRGB = 0;
  modified = 1;
  return 1;
}

XLONG CBitmap::ConvertIndexFrom8(XUBYTE* out, XLONG outPitch, const CPalette& target, XLONG flags) {
  const CPalette& own = palette ? *palette : CPalette::Grey();
  XUBYTE map[256];
  TRGBA c;
  // Each of the 256 source indices maps to its nearest target entry, computed once.
  for (int i = 0; i < 256; i++) {
    own.GetIndex(&c, i);
    map[i] = static_cast<XUBYTE>(target.FindMatch(&c));
  }
  // Flag value 2 turns the key handling off.
  const bool keyed = !(flags & 2);
  const XUBYTE key = pixels[0];
  own.GetIndex(&c, key);
  const XUBYTE best = map[key];
  const XUBYTE second = static_cast<XUBYTE>(target.FindSecondBest(&c));
  for (XLONG y = 0; y < height; y++) {
    const XUBYTE* s = pixels + static_cast<size_t>(y) * pitch;
    XUBYTE* o = out + static_cast<size_t>(y) * outPitch;
    for (XLONG x = 0; x < width; x++) {
      XUBYTE v = map[s[x]];
      // The best match stays reserved for the transparent pixels.
      if (keyed) v = s[x] == key ? best : (v == best ? second : v);
      o[x] = v;
    }
  }
  return 1;
}

XLONG CBitmap::ConvertIndexFrom24(XUBYTE* out, XLONG outPitch, const CPalette& target,
                                  XLONG flags) {
  // Two bytes per pixel with no row padding, for a 5-5-5 buffer.
  const size_t tmpPitch = 2 * static_cast<size_t>(width);
  XUBYTE* tmp = NewBuffer(tmpPitch * height, 0);
  if (!tmp) return xError(XERR_NOMEM);
  const CRect whole(0, 0, width - 1, height - 1);
  const TBltBuffer rgb555 = {tmp,    static_cast<XLONG>(tmpPitch), &whole, 16, 5, 5, 5, 10, 5, 0,
                             nullptr};
  const TBltBuffer indexed = {out, outPitch, &whole, 8, 0, 0, 0, 0, 0, 0, &target};
  // The 24-bit pixels go to the 5-5-5 buffer, then to the indexed one; the second blit runs only
  // if the first succeeded.
  XLONG ok = xBlt(rgb555, 0, 0, GetBltBuffer(), 0, 0, width, height, 0, 0) &&
             xBlt(indexed, 0, 0, rgb555, 0, 0, width, height, 0, 0);
  XFREE(tmp);
  if (!ok) return xErrorTxt("CBitmap::ConvertIndex: unsupported pixel layout");
  // Runs over the original 24-bit pixels, which this bitmap still holds.
  if (!(flags & 2)) KeyPassTo8(*this, out, outPitch, target);
  return 1;
}

XLONG CBitmap::ConvertRGB(XLONG, XLONG, XLONG d, XLONG rb, XLONG gb, XLONG bb, XLONG rs, XLONG gs,
                          XLONG bs, XLONG) {
  ResetClip();
  const XLONG bpp = (d + 7) / 8;
  XLONG newPitch = 0;
  const size_t size = PaddedSize(width, height, bpp, &newPitch);
  // A matching format returns 1 at once, even with no pixels.
  if (bytesPerPixel == bpp && depth == d && redBits == rb && greenBits == gb && blueBits == bb &&
      redShift == rs && greenShift == gs && blueShift == bs)
    return 1;
  // An indexed bitmap of one byte per pixel is read as 8-bit through its palette; any other
  // indexed layout is rejected.
  const XLONG srcDepth = isRGB ? depth : (bytesPerPixel == 1 ? 8 : 0);
  if (srcDepth != 8 && srcDepth != 16 && srcDepth != 24)
    return xErrorTxt("CBitmap::ConvertRGB: unsupported source depth");
  // Depth 15 passes as 2 bytes and blits as 16; depth 32 gives 4 bytes and is rejected.
  if (bpp != 2 && bpp != 3) return xErrorTxt("CBitmap::ConvertRGB: unsupported depth");
  if (!size || !pixels) return xErrorTxt("CBitmap::ConvertRGB: unsupported bitmap size");
  XUBYTE* out = NewBuffer(size, 255);
  if (!out) return xError(XERR_NOMEM);
  const CRect whole(0, 0, width - 1, height - 1);
  const TBltBuffer dst = {out, newPitch, &whole, bpp * 8, rb, gb, bb, rs, gs, bs, nullptr};
  TBltBuffer src = GetBltBuffer();
  src.depth = srcDepth;
  if (!xBlt(dst, 0, 0, src, 0, 0, width, height, 0, 0)) {
    XFREE(out);
    return xErrorTxt("CBitmap::ConvertRGB: unsupported pixel layout");
  }
  // The key pass runs only for 24 to 16.
  if (srcDepth == 24 && bpp == 2) KeyPassTo16(*this, out, newPitch, dst);
  xBitmapChanging(*this);
  XFREE(pixels);
  pixels = out;
  depth = d;
  bytesPerPixel = bpp;
  pitch = newPitch;
  redBits = rb;
  greenBits = gb;
  blueBits = bb;
  alphaBits = 0;
  redShift = rs;
  greenShift = gs;
  blueShift = bs;
  alphaShift = 0;
  isRGB = 1;
  modified = 1;
  return 1;
}
