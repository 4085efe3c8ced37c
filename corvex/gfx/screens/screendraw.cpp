// The screen's own drawing: fills, darkening, lines, the grey copy, and bitmaps into the
// screen buffer and the layers.
#include <algorithm>
#include <cstring>

#include "corvex/core/globals.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gfx/screens/screenpixel_internal.h"

namespace {

// The rectangle (x, y, width, height) inside the clip; false when nothing remains.
bool ClipBox(const CRect& clip, XLONG x, XLONG y, XLONG width, XLONG height, CRect* out) {
  // The bounds are computed in 64 bits so that x + width - 1 cannot overflow; with a clip of 0 to
  // 639, x = -10 and width 20 give columns 0 to 9.
  const XLONGLONG l = x > clip.left ? x : clip.left;
  const XLONGLONG t = y > clip.top ? y : clip.top;
  const XLONGLONG r = std::min<XLONGLONG>(XLONGLONG{x} + width - 1, clip.right);
  const XLONGLONG b = std::min<XLONGLONG>(XLONGLONG{y} + height - 1, clip.bottom);
  // A width or height of zero or less, or a box entirely outside the clip, leaves nothing.
  if (l > r || t > b) return false;
  out->Set(static_cast<XLONG>(l), static_cast<XLONG>(t), static_cast<XLONG>(r),
           static_cast<XLONG>(b));
  return true;
}

// The colour as the screen stores it, in the first bytesPerPixel bytes of `out`.
void ScreenColour(const TBltBuffer& screen, TRGBA colour, XUBYTE out[3]) {
  // 8-bit screens store the palette index nearest to the colour; other depths pack the channels in
  // the screen's bit layout.
  if (screen.depth == 8) {
    out[0] = static_cast<XUBYTE>(PaletteOf(screen).FindMatch(&colour));
    return;
  }
  TPixelFormat(screen).Put(out, colour.red, colour.green, colour.blue);
}

void PutPixel(XUBYTE* p, const XUBYTE* colour, XLONG bpp) {
  for (XLONG i = 0; i < bpp; i++) p[i] = colour[i];
}

}  // namespace

// Bounds point at the clip member, so blits through this buffer follow the current clip, including
// later SetClip calls. With no mode, nothing is locked and pixels stays null, which every caller
// checks before drawing.
TBltBuffer CScreenBase::ScreenBuffer() {
  TBltBuffer b{};
  b.pixels = activeMode ? LockScreenBuffer() : nullptr;
  b.bounds = &clip;
  if (!activeMode) return b;
  const SVmode& m = *activeMode;
  b.pitch = m.pitch;
  b.depth = m.depth;
  b.redBits = m.redBits;
  b.greenBits = m.greenBits;
  b.blueBits = m.blueBits;
  b.redShift = m.redShift;
  b.greenShift = m.greenShift;
  b.blueShift = m.blueShift;
  b.palette = &palette;
  return b;
}

// Bounds point at *whole, so the caller's rectangle must outlive the returned buffer.
TBltBuffer CScreenBase::ScreenTarget(CRect* whole) {
  *whole = WholeScreen();
  TBltBuffer b = ScreenBuffer();
  b.bounds = whole;
  return b;
}

void CScreenBase::FullSize(const CBitmap* bitmap, XLONG& width, XLONG& height) {
  if (width == -1) width = bitmap->width;
  if (height == -1) height = bitmap->height;
}

void CScreenBase::FillRect(XLONG x, XLONG y, XLONG width, XLONG height, TRGBA colour) {
  const TBltBuffer s = ScreenBuffer();
  CRect r;
  if (!s.pixels || !ClipBox(clip, x, y, width, height, &r)) return;
  XUBYTE c[3];
  ScreenColour(s, colour, c);
  // Depths 8, 16 and 24 give 1, 2 and 3 bytes per pixel.
  const XLONG bpp = s.depth / 8;
  // One row pixel by pixel, the others copied from it: controls fill large areas every frame.
  XUBYTE* first = s.pixels + static_cast<ptrdiff_t>(r.top) * s.pitch + r.left * bpp;
  XUBYTE* p = first;
  for (XLONG col = r.left; col <= r.right; col++, p += bpp) PutPixel(p, c, bpp);
  const size_t rowBytes = static_cast<size_t>(r.right - r.left + 1) * bpp;
  // Rows are pitch bytes apart, which can be more than the filled width, so each row is copied
  // separately.
  for (XLONG row = r.top + 1; row <= r.bottom; row++)
    memcpy(s.pixels + static_cast<ptrdiff_t>(row) * s.pitch + r.left * bpp, first, rowBytes);
  ReleaseScreenBuffer();
}

void CScreenBase::FillRectAlpha(XLONG x, XLONG y, XLONG width, XLONG height, XLONG level) {
  const TBltBuffer s = ScreenBuffer();
  CRect r;
  // Returns at once at level 0 or below, on 8-bit screens, or when the box misses the clip.
  if (!s.pixels || s.depth == 8 || level <= 0 || !ClipBox(clip, x, y, width, height, &r)) return;
  if (level > 100) level = 100;
  // 16-bit darkening needs the shared shade table, which is built here on first use; if building
  // it fails, the call does nothing.
  if (s.depth == 16 && !glb->shadeBuilt && !PreCalcShade()) return;
  const TPixelFormat f(s);
  // Level 50 gives 15 of 31 shade steps at 16 bits and a drop of 127 per byte at 24 bits, so a
  // byte of 200 becomes 73 and one of 100 becomes 0.
  const XLONG steps = level * 31 / 100, drop = level * 255 / 100;
  for (XLONG row = r.top; row <= r.bottom; row++) {
    XUBYTE* p = s.pixels + static_cast<ptrdiff_t>(row) * s.pitch + r.left * f.bpp;
    for (XLONG col = r.left; col <= r.right; col++, p += f.bpp) {
      if (f.bpp == 2) {
        // Each 16-bit pixel is taken to RGB555, shaded down, and written back in the screen's
        // layout.
        f.FromRGB555(p, xShadeDown(f.ToRGB555(p), steps));
      } else {
        for (int i = 0; i < 3; i++) p[i] = static_cast<XUBYTE>(p[i] > drop ? p[i] - drop : 0);
      }
    }
  }
  ReleaseScreenBuffer();
}

void CScreenBase::DrawLine(XLONG x1, XLONG y1, XLONG x2, XLONG y2, TRGBA colour) {
  // ClipLine either moves both ends inside the clip or rejects the line.
  if (!ClipLine(x1, y1, x2, y2)) return;
  const TBltBuffer s = ScreenBuffer();
  if (!s.pixels) return;
  XUBYTE c[3];
  ScreenColour(s, colour, c);
  const XLONG bpp = s.depth / 8;
  // Both ends are inside the clip now, so the differences fit.
  const XLONG dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const bool xMajor = dx >= dy;
  // Start at the end with the smaller major coordinate.
  if ((xMajor && x2 < x1) || (!xMajor && y2 < y1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const XLONG major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const XLONG minorStep = xMajor ? (y2 >= y1 ? 1 : -1) : (x2 >= x1 ? 1 : -1);
  // Bresenham error term: for (0, 0) to (4, 2), major is 4 and minor 2, d alternates 0 and -4, and
  // the pixels drawn are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
  XLONG d = 2 * minor - major, x = x1, y = y1;
  // Draws major + 1 pixels, so both ends are included.
  for (XLONG i = 0; i <= major; i++) {
    PutPixel(s.pixels + static_cast<ptrdiff_t>(y) * s.pitch + x * bpp, c, bpp);
    // These references pick which coordinate advances every pixel, so one loop serves both steep
    // and shallow lines.
    XLONG& along = xMajor ? x : y;
    XLONG& across = xMajor ? y : x;
    along++;
    if (d >= 0) {
      across += minorStep;
      d += 2 * (minor - major);
    } else {
      d += 2 * minor;
    }
  }
  ReleaseScreenBuffer();
}

XLONG CScreenBase::SetScreenToPersistentGrey() {
  greyRequest = 1;
  return 1;
}

XLONG CScreenBase::ScreenToPersistentGray() {
  const TBltBuffer s = ScreenBuffer();
  // The layer must share the screen's depth; only the w by h area that both cover is written.
  if (!s.pixels || !persistent || !persistent->pixels || persistent->depth != s.depth) return 0;
  const SVmode& m = *activeMode;
  const XLONG w = std::min(m.width, persistent->width), h = std::min(m.height, persistent->height);
  const TBltBuffer layer = persistent->GetBltBuffer();
  const TPixelFormat from(s), to(layer);
  TRGBA black(0, 0, 0, 0);
  // The palette index nearest to black fills the odd squares of the 8-bit checkerboard.
  const XUBYTE dark = static_cast<XUBYTE>(palette.FindMatch(&black));
  for (XLONG y = 0; y < h; y++) {
    const XUBYTE* src = s.pixels + static_cast<ptrdiff_t>(y) * s.pitch;
    XUBYTE* dst = persistent->pixels + static_cast<ptrdiff_t>(y) * persistent->pitch;
    for (XLONG x = 0; x < w; x++, src += from.bpp, dst += to.bpp) {
      // An 8-bit screen cannot show arbitrary greys, so pixels where x + y is even keep their
      // index and the others turn dark.
      if (from.bpp == 1) {
        *dst = (x + y) % 2 == 0 ? *src : dark;
      } else if (from.bpp == 2) {
        const XUWORD w16 = Word(src);
        XLONG sum = 0;
        // Each channel is cut to five bits and the sum is divided by 6, which is half the mean:
        // three channels of 248 give 31 each, 93 / 6 = 15, shifted back up to 120.
        for (int c = 0; c < 3; c++) sum += from.l16.Channel(w16, c) >> 3;
        const XLONG g = (sum / 6) << 3;
        to.Put(dst, g, g, g);
      } else {
        // The same halving at 24 bits: 240, 240, 240 becomes 120.
        const XUBYTE g = static_cast<XUBYTE>((src[0] + src[1] + src[2]) / 6);
        dst[0] = dst[1] = dst[2] = g;
      }
    }
  }
  // The layer is marked as changed, and the area is recorded so the next frames restore the grey
  // image from it.
  persistent->modified = 1;
  ReleaseScreenBuffer();
  AddClearArea(0, 0, m.width, m.height);
  return 1;
}

// Bitmaps.

void CScreenBase::DrawBitmapToScreenInternal(CBitmap* bitmap, XLONG sourceX, XLONG sourceY,
                                             XLONG destX, XLONG destY, XLONG width, XLONG height,
                                             XLONG flags, XLONG param, const TBltMark* mark) {
  (void)param;  // the screen's blits never diffuse
  const TBltBuffer s = ScreenBuffer();
  if (!bitmap || !bitmap->pixels || !s.pixels) return;
  // 8-bit screens take 8- and 24-bit bitmaps, the others 8, 16 and 24.
  const XLONG d = bitmap->depth;
  // 16-bit bitmaps are refused on 8-bit screens, and any other depth is skipped silently.
  if (!(d == 8 || d == 24 || (d == 16 && s.depth != 8))) return;
  // The diffuse argument is always 0; mark receives the screen pixels that were written.
  xBlt(s, destX, destY, bitmap->GetBltBuffer(), sourceX, sourceY, width, height, flags, 0, mark);
  ReleaseScreenBuffer();
}

void CScreenBase::DrawScreenToBitmapInternal(CBitmap* bitmap, XLONG sourceX, XLONG sourceY,
                                             XLONG destX, XLONG destY, XLONG width, XLONG height) {
  const TBltBuffer s = ScreenBuffer();
  if (!bitmap || !bitmap->pixels || !s.pixels) return;
  const XLONG d = bitmap->depth;
  if (!(d == 8 || d == 24 || (d == 16 && s.depth != 8))) return;
  // This is the reverse copy, with flags 0; the bitmap is marked as modified afterwards.
  xBlt(bitmap->GetBltBuffer(), destX, destY, s, sourceX, sourceY, width, height, 0, 0);
  bitmap->modified = 1;
  ReleaseScreenBuffer();
}

void CScreenBase::RestoreFromPersistent(const CRect& r) {
  CRect on;
  // Only the part of r that lies on the screen is copied; the layer is aligned with the screen, so
  // source and destination corners are the same.
  if (!persistent || !xOverlap(r, WholeScreen(), &on)) return;
  DrawBitmapToScreenInternal(persistent, on.left, on.top, on.left, on.top, on.right - on.left + 1,
                             on.bottom - on.top + 1, 0, 0);
}

void CScreenBase::DrawBitmapPersistent(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                       XLONG destY, XLONG width, XLONG height, XLONG flags,
                                       XLONG param) {
  if (persistentFlag != 1 || !persistent || !bitmap) return;
  FullSize(bitmap, width, height);
  int sx = sourceX, sy = sourceY, w = width, h = height, dx = destX, dy = destY;
  // xClipBltPair trims the source against the bitmap's clip and the destination against the screen
  // clip together, moving the other corner to match; when nothing is left, nothing is drawn.
  if (!xClipBltPair(sx, sy, w, h, &bitmap->clip, dx, dy, &clip)) return;
  persistent->Blt(bitmap, sx, sy, dx, dy, w, h, flags, 1, param);
  // The clipped rectangle is recorded on every page's persistent list, so each page restores it.
  AddClearAreaPersistent(dx, dy, dx + w - 1, dy + h - 1);
}

void CScreenBase::DrawBitmapPersistentScale(CBitmap* bitmap, CRect* from, CRect* to, XLONG flags) {
  if (persistentFlag != 1 || !persistent || !to) return;
  persistent->BltScale(bitmap, from, to, flags);
  // Here the whole `to` rectangle is recorded, without clipping.
  AddClearAreaPersistent(to->left, to->top, to->right, to->bottom);
}

void CScreenBase::DrawBitmapAlpha(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                  XLONG destY, XLONG width, XLONG height, XLONG flags,
                                  XLONG param) {
  if (alphaFlag != 1 || !alpha || !bitmap) return;
  FullSize(bitmap, width, height);
  // Converting the source to 8-bit indices against the grey ramp makes each index equal its grey
  // level, as the alpha layer expects; no rectangle is recorded for the alpha layer.
  if (!bitmap->ConvertIndex(-1, -1, 8, &greyPalette, 1)) return;
  alpha->Blt(bitmap, sourceX, sourceY, destX, destY, width, height, flags, 0, param);
}
