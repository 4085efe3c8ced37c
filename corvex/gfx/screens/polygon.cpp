// The software rasteriser: textured quads (plain or 2 x 2 supersampled) and shadow quads, into
// the screen buffer, the persistent layer or a bitmap. Edges are walked in 16.16 fixed point
// held in 64 bits, so far-off vertices neither overflow nor walk rows outside 0-2047.
#include <algorithm>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gfx/screens/screenpixel_internal.h"

namespace {

// Last index of the per-row edge tables (sideAX and the rest). Every edge walk and draw range is
// clamped to 0 .. kLastRow, so a vertex far outside the screen never indexes past the tables.
constexpr XLONG kLastRow = CScreenBase::ROWS - 1;

// A bitmap as a rasteriser target; `whole` receives its area.
TBltBuffer TargetOf(CBitmap* b, CRect* whole) {
  // The returned buffer's bounds points at the caller's `whole`, so that rectangle must outlive
  // the buffer; each caller keeps it on its own stack for the call.
  whole->Set(0, 0, b->width - 1, b->height - 1);
  TBltBuffer t = b->GetBltBuffer();
  t.bounds = whole;
  return t;
}

// Where a row's texels go and where they come from.
struct TRowPainter {
  const TBltBuffer* target;
  const CBitmap* texture;
  // Null leaves every row to Copy; DrawPolygonSoftware sets it only for 16- and 24-bit targets.
  const CBitmap* alpha;  // darkens each texel where set (16- and 24-bit targets)
  XLONG alphaShift;      // 1 when rows and columns are half pixels
  // Added to the pixel position before the shift. Filtered quads pass the half-pixel origin, so x
  // = 3 with alphaX0 = 10 reads alpha column (3 + 10) >> 1 = 6.
  XLONG alphaX0, alphaY0;
  // The target's pixel layout; its bpp picks the Copy instance and the step through the row.
  TPixelFormat format;

  // Draws columns left .. right of table row r into `row`, whose first pixel is column
  // `column0`; `y` is the row's position for the alpha layer.
  void Paint(const CScreenBase& s, XLONG r, XUBYTE* row, XLONGLONG column0, XLONGLONG left,
             XLONGLONG right, XLONGLONG y) const {
    // The row's span and its texture coordinates at each end, all from the tables CalcDrawList
    // filled; u and v are 16.16 fixed point.
    XLONGLONG xa = s.sideAX[r], xb = s.sideBX[r];
    // Rows where side A lies right of side B are skipped, so the order in which the vertices go
    // round decides whether the quad shows at all.
    if (xb < xa || xb < left || xa > right) return;
    XLONGLONG n = xb - xa;
    // A one-pixel span (xa == xb) would divide by zero; any nonzero n serves there, since only the
    // first texel is read.
    if (n < 1) n = 2;
    // Per-pixel texture steps: u going from 0 to 64 << 16 over n = 64 gives du = 65536, one texel
    // per pixel.
    const XLONGLONG du = (XLONGLONG{s.sideBU[r]} - s.sideAU[r]) / n;
    const XLONGLONG dv = (XLONGLONG{s.sideBV[r]} - s.sideAV[r]) / n;
    XLONGLONG u = s.sideAU[r], v = s.sideAV[r];
    // Clipping on the left advances the texture as if the hidden pixels were drawn: xa = -5 and
    // left = 0 add 5 * du to u.
    if (xa < left) {
      u += (left - xa) * du;
      v += (left - xa) * dv;
      xa = left;
    }
    if (xb > right) xb = right;
    // column0 is the screen column of row[0]: 0 for a whole target row, bx0 for a row of the
    // filtered work buffer.
    XUBYTE* p = row + (xa - column0) * format.bpp;
    const XLONG count = static_cast<XLONG>(xb - xa + 1);
    // The shaded path clamps every texel through Texel and skips the in-texture shortcut.
    if (alpha) {
      Shaded(p, count, u, v, du, dv, xa, y);
      return;
    }
    // Texels inside the texture all along the row need no clamping.
    const XLONGLONG uEnd = u + (count - 1) * du, vEnd = v + (count - 1) * dv;
    const XLONGLONG uMax = XLONGLONG{texture->width} << 16, vMax = XLONGLONG{texture->height} << 16;
    const bool inside = std::min(u, uEnd) >= 0 && std::max(u, uEnd) < uMax &&
                        std::min(v, vEnd) >= 0 && std::max(v, vEnd) < vMax;
    switch (format.bpp) {
      case 1:
        Copy<1>(p, count, u, v, du, dv, inside);
        break;
      case 2:
        Copy<2>(p, count, u, v, du, dv, inside);
        break;
      // Any bpp other than 1 or 2 is copied as 3 bytes.
      default:
        Copy<3>(p, count, u, v, du, dv, inside);
    }
  }

  const XUBYTE* Texel(XLONGLONG u, XLONGLONG v) const {
    // Coordinates outside the texture repeat its border texel instead of reading outside it.
    const XLONGLONG tu = std::clamp<XLONGLONG>(u >> 16, 0, texture->width - 1);
    const XLONGLONG tv = std::clamp<XLONGLONG>(v >> 16, 0, texture->height - 1);
    return texture->pixels + tv * texture->pitch + tu * format.bpp;
  }

  template <int BPP>
  void Copy(XUBYTE* p, XLONG count, XLONGLONG u, XLONGLONG v, XLONGLONG du, XLONGLONG dv,
            bool inside) const {
    const XUBYTE* base = texture->pixels;
    const ptrdiff_t pitch = texture->pitch;
    for (XLONG i = 0; i < count; i++, p += BPP, u += du, v += dv) {
      const XUBYTE* t = inside ? base + (v >> 16) * pitch + (u >> 16) * BPP : Texel(u, v);
      // A 16-bit texel is moved as one 2-byte copy; the other sizes go byte by byte.
      if constexpr (BPP == 2) {
        memcpy(p, t, 2);
      } else {
        for (int k = 0; k < BPP; k++) p[k] = t[k];
      }
    }
  }

  // The alpha layer's byte a at the destination pixel's own position darkens the texel:
  // 16-bit 31 - a / 8 shade steps, 24-bit each byte by 256 - a. Outside the layer: a copy.
  void Shaded(XUBYTE* p, XLONG count, XLONGLONG u, XLONGLONG v, XLONGLONG du, XLONGLONG dv,
              XLONGLONG x, XLONGLONG y) const {
    // The alpha row depends only on the screen row, so it is found once per call.
    const XLONGLONG ay = (y + alphaY0) >> alphaShift;
    for (XLONG i = 0; i < count; i++, p += format.bpp, u += du, v += dv, x++) {
      const XUBYTE* t = Texel(u, v);
      const XLONGLONG ax = (x + alphaX0) >> alphaShift;
      if (ax < 0 || ay < 0 || ax >= alpha->width || ay >= alpha->height) {
        memcpy(p, t, format.bpp);
        continue;
      }
      // One alpha byte per position; pitch steps between its rows.
      const XLONG a = alpha->pixels[ay * alpha->pitch + ax];
      if (format.bpp == 2) {
        // a = 255 gives 0 steps and leaves the texel as is; a = 128 gives 31 - 16 = 15 steps.
        format.FromRGB555(p, xShadeDown(format.ToRGB555(t), 31 - a / 8));
      } else {
        // Each byte loses 256 - a and stops at 0: a byte of 200 with a = 156 becomes 100, and a =
        // 0 makes every byte 0.
        for (int k = 0; k < 3; k++)
          p[k] = static_cast<XUBYTE>(t[k] > 256 - a ? t[k] - (256 - a) : 0);
      }
    }
  }
};

// 2 x 2 box filter: `cols` x `rows` output pixels from twice as many source pixels each way.
void BoxFilter(const TPixelFormat& f, XUBYTE* dest, ptrdiff_t destPitch, const XUBYTE* src,
               ptrdiff_t srcPitch, XLONG cols, XLONG rows) {
  for (XLONG j = 0; j < rows; j++) {
    // Output row j reads source rows 2j and 2j + 1.
    const XUBYTE* s0 = src + 2 * j * srcPitch;
    const XUBYTE* s1 = s0 + srcPitch;
    XUBYTE* d = dest + j * destPitch;
    for (XLONG i = 0; i < cols; i++, d += f.bpp, s0 += 2 * f.bpp, s1 += 2 * f.bpp) {
      if (f.bpp == 2) {
        // Each channel is unpacked from the four words with the layout's shift and mask and
        // averaged on its own; the >> 2 truncates, so 31, 31, 31, 30 give 123 >> 2 = 30.
        const XUWORD w[4] = {Word(s0), Word(s0 + 2), Word(s1), Word(s1 + 2)};
        XUWORD out = 0;
        for (int c = 0; c < 3; c++) {
          XLONG sum = 0;
          for (XUWORD x : w) sum += (x >> f.l16.shift[c]) & f.l16.mask[c];
          out = static_cast<XUWORD>(out | ((sum >> 2) << f.l16.shift[c]));
        }
        PutWord(d, out);
      } else {
        // 24-bit pixels are averaged byte by byte, three bytes to a pixel.
        for (int k = 0; k < 3; k++)
          d[k] = static_cast<XUBYTE>((s0[k] + s0[3 + k] + s1[k] + s1[3 + k]) >> 2);
      }
    }
  }
}

}  // namespace

// Quad state.

void CScreenBase::SetTexture(CBitmap* newTexture) { texture = newTexture; }

// Stored as u0, v0, u1, v1 ..., which CalcDrawList reads as texCoords[2 * i] and texCoords[2 * i +
// 1] for vertex i; the values are 16.16, as Texel takes u >> 16 for the texel column.
void CScreenBase::SetTextureCoords(XLONG texU0, XLONG texV0, XLONG texU1, XLONG texV1, XLONG texU2,
                                   XLONG texV2, XLONG texU3, XLONG texV3) {
  const XLONG c[8] = {texU0, texV0, texU1, texV1, texU2, texV2, texU3, texV3};
  memcpy(texCoords, c, sizeof(c));
}

// MakeDrawList and MakeFilterDrawList rewrite these vertices in place, so the polygon must be set
// again before each draw; a second draw would halve or move them once more.
void CScreenBase::SetPolygon(XLONG x0, XLONG y0, XFLOAT z0, XLONG x1, XLONG y1, XFLOAT z1, XLONG x2,
                             XLONG y2, XFLOAT z2, XLONG x3, XLONG y3, XFLOAT z3) {
  polygon[0] = {x0, y0, z0};
  polygon[1] = {x1, y1, z1};
  polygon[2] = {x2, y2, z2};
  polygon[3] = {x3, y3, z3};
}

// A nonzero polygonModeB sends 16- and 24-bit quads through the 2 x 2 filtered path in
// DrawPolygonSoftware.
void CScreenBase::SetPolygonMode(XLONG a, XLONG b) {
  polygonModeA = a;
  polygonModeB = b;
}

// Draw lists.

XLONG CScreenBase::CalcDrawList(XLONG& minX, XLONG& minY, XLONG& maxX, XLONG& maxY) {
  // The strict comparisons keep the lowest-numbered vertex when two share the top or bottom row.
  int top = 0, bottom = 0;
  minX = maxX = polygon[0].x;
  for (int i = 1; i < 4; i++) {
    if (polygon[i].y < polygon[top].y) top = i;
    if (polygon[i].y > polygon[bottom].y) bottom = i;
    minX = std::min(minX, polygon[i].x);
    maxX = std::max(maxX, polygon[i].x);
  }
  minY = polygon[top].y;
  maxY = polygon[bottom].y;
  // All four on one row fill no row: nothing to draw.
  if (minY == maxY) return 0;
  XLONG* tables[2][3] = {{sideAX, sideAU, sideAV}, {sideBX, sideBU, sideBV}};
  for (int side = 0; side < 2; side++) {
    const int step = side == 0 ? 3 : 1;  // side A through decreasing vertex numbers
    XLONG* const* t = tables[side];
    // Each side walks from the top vertex to the bottom one, one edge at a time, both sides ending
    // on the bottom vertex.
    for (int a = top; a != bottom; a = (a + step) % 4) {
      const int b = (a + step) % 4;
      const XLONGLONG ya = polygon[a].y, yb = polygon[b].y, dy = yb - ya;
      // An edge that climbs back up is left out of the table.
      if (dy < 0) continue;
      const XLONGLONG xa = polygon[a].x, ua = texCoords[2 * a], va = texCoords[2 * a + 1];
      XLONGLONG xStep = 0, uStep = 0, vStep = 0;
      // A flat edge (dy == 0) keeps zero steps and writes its one row at xa.
      if (dy > 0) {
        // Only x is scaled to 16.16 here; u and v already are. x going from 10 to 20 over dy = 5
        // gives 10 * 65536 / 5 = 131072, two pixels a row.
        xStep = (polygon[b].x - xa) * 65536 / dy;
        uStep = (texCoords[2 * b] - ua) / dy;
        vStep = (texCoords[2 * b + 1] - va) / dy;
      }
      // The edge starts at its first row inside the table and stops after the last.
      const XLONGLONG first = std::max<XLONGLONG>(ya, 0), last = std::min<XLONGLONG>(yb, kLastRow);
      // An edge starting above row 0 starts as if it had walked the hidden rows: ya = -3 gives x =
      // xa * 65536 + 3 * xStep at row 0.
      XLONGLONG x = xa * 65536 + xStep * (first - ya);
      XLONGLONG u = ua + uStep * (first - ya), v = va + vStep * (first - ya);
      // Rows shared by two edges of a side, at the vertex between them, keep the value of the
      // later edge.
      for (XLONGLONG row = first; row <= last; row++, x += xStep, u += uStep, v += vStep) {
        t[0][row] = static_cast<XLONG>(x >> 16);
        t[1][row] = static_cast<XLONG>(u);
        t[2][row] = static_cast<XLONG>(v);
      }
    }
  }
  // drawFirst and drawLast stay in the members that the rasterisers read to bound their row loops.
  drawFirst = std::max(minY, 0);
  drawLast = std::min(maxY, kLastRow);
  // A quad wholly above or below the table draws nothing.
  if (drawFirst > kLastRow || drawLast < 0 || drawLast < drawFirst) return 0;
  return 1;
}

// Vertices arrive in half pixels; the arithmetic shift floors them to whole pixels, so -3 becomes
// -2.
XLONG CScreenBase::MakeDrawList(XLONG& minX, XLONG& minY, XLONG& maxX, XLONG& maxY) {
  for (auto& p : polygon) {
    p.x >>= 1;
    p.y >>= 1;
  }
  return CalcDrawList(minX, minY, maxX, maxY);
}

XLONG CScreenBase::MakeFilterDrawList(XLONG& originX, XLONG& originY, XLONG& minX, XLONG& minY,
                                      XLONG& maxX, XLONG& maxY) {
  // The origin is the quad's least corner, so after the move every vertex lies at 0 or above and
  // the tables start near row 0.
  originX = originY = INT32_MAX;
  for (const auto& p : polygon) {
    originX = std::min(originX, p.x);
    originY = std::min(originY, p.y);
  }
  // An even origin keeps each 2 x 2 block of half pixels on one destination pixel.
  originX &= ~1;
  originY &= ~1;
  for (auto& p : polygon) {
    // Saturating keeps far-off vertices within 32 bits: a least x of 101 gives origin 100, and
    // that vertex moves to 1.
    p.x = xSaturate32(XLONGLONG{p.x} - originX);
    p.y = xSaturate32(XLONGLONG{p.y} - originY);
  }
  return CalcDrawList(minX, minY, maxX, maxY);
}

void CScreenBase::CopyFiltered(int x, int y, unsigned char* dest, int destPitch, int,
                               unsigned char* source, int sourcePitch, int sourceRows) {
  // 8-bit targets have no filtered copy; without a mode nothing is written.
  if (!activeMode || activeMode->depth == 8) return;
  const TBltBuffer s = ScreenBuffer();
  const TPixelFormat f(s);
  // With y < 0, x is a raw start: pixels at 16 bits, bytes at 24.
  XUBYTE* start = y < 0 ? dest + static_cast<ptrdiff_t>(x) * (f.bpp == 2 ? 2 : 1)
                        : dest + static_cast<ptrdiff_t>(y) * destPitch + x * f.bpp;
  // Source rows are taken to be packed, so the pitch gives the width: a 64-byte pitch at 16 bits
  // is 32 pixels and 16 output columns.
  BoxFilter(f, start, destPitch, source, sourcePitch, sourcePitch / f.bpp / 2, sourceRows / 2);
}

// The rasterisers.

XLONG CScreenBase::DrawPolygonSoftware(const TBltBuffer& target, CRect* clipRect, CRect*& drawn,
                                       CRect*& extent) {
  // Bytes per pixel of the target, which the texture must match.
  const XLONG bpp = target.depth / 8;
  if (!texture || !texture->pixels)
    return xErrorTxt("CScreenBase::DrawPolygonSoftware: no texture");
  if (texture->bytesPerPixel != bpp)
    return xErrorTxt("CScreenBase::DrawPolygonSoftware: texture and target differ in format");
  // A missing buffer or clip draws nothing and raises no error.
  if (!target.pixels || !target.bounds || !clipRect) return 0;
  // The clip, kept inside the target.
  CRect limit;
  // `clipped` is false when the clip misses the target; the quad is then reported as drawn but
  // empty.
  const bool clipped = xOverlap(*clipRect, *target.bounds, &limit);
  TRowPainter painter{&target, texture, nullptr, 0, 0, 0, TPixelFormat(target)};
  // The shade table must exist before a 16-bit alpha quad can be drawn; failing to build it fails
  // the draw.
  if (alphaFlag == 1 && alpha && alpha->pixels && bpp != 1) {
    if (bpp == 2 && !glb->shadeBuilt && !PreCalcShade()) return 0;
    painter.alpha = alpha;
  }
  CRect empty;
  if (polygonModeB != 0 && bpp != 1) {
    XLONG ox, oy, minX, minY, maxX, maxY;
    if (!MakeFilterDrawList(ox, oy, minX, minY, maxX, maxY)) return 0;
    // The extent is in destination pixels: least x 1 with origin 100 gives (1 + 100) / 2 = 50.
    if (extent)
      extent->Set(xSaturate32((XLONGLONG{minX} + ox) / 2), xSaturate32((XLONGLONG{minY} + oy) / 2),
                  xSaturate32((XLONGLONG{maxX} + ox) / 2), xSaturate32((XLONGLONG{maxY} + oy) / 2));
    // The box in half pixels of the moved quad, widened to whole destination pixels.
    const XLONGLONG bx0 = std::max<XLONGLONG>(minX, 2 * XLONGLONG{limit.left} - ox) & ~1LL;
    const XLONGLONG by0 = std::max<XLONGLONG>(drawFirst, 2 * XLONGLONG{limit.top} - oy) & ~1LL;
    const XLONGLONG bx1 = std::min<XLONGLONG>(maxX, 2 * XLONGLONG{limit.right} + 1 - ox) | 1;
    const XLONGLONG by1 = std::min<XLONGLONG>(drawLast, 2 * XLONGLONG{limit.bottom} + 1 - oy) | 1;
    // A quad that misses the clip counts as drawn, with an empty drawn rectangle.
    if (!clipped || bx0 > bx1 || by0 > by1) {
      if (drawn) *drawn = empty;
      return 1;
    }
    const XLONG cols = static_cast<XLONG>(bx1 - bx0 + 1), rows = static_cast<XLONG>(by1 - by0 + 1);
    // bx0 and ox are both even, so the halving is exact.
    const XLONG destX = static_cast<XLONG>((bx0 + ox) / 2),
                destY = static_cast<XLONG>((by0 + oy) / 2);
    const ptrdiff_t workPitch = static_cast<ptrdiff_t>(cols) * bpp;
    // A buffer of half pixels, cols * bpp bytes a row, freed once the filter has written the
    // result back.
    XUBYTE* work = static_cast<XUBYTE*>(XALLOC(static_cast<size_t>(workPitch) * rows));
    if (!work) return xError(XERR_NOMEM);
    // What lies behind, each destination pixel repeated 2 x 2, so the edges blend with it.
    for (XLONG j = 0; j < rows; j++) {
      // Work rows 2k and 2k + 1 both read destination row destY + k.
      const XUBYTE* src = target.pixels + static_cast<ptrdiff_t>(destY + j / 2) * target.pitch +
                          static_cast<ptrdiff_t>(destX) * bpp;
      XUBYTE* w = work + j * workPitch;
      for (XLONG i = 0; i < cols; i++) memcpy(w + i * bpp, src + (i / 2) * bpp, bpp);
    }
    // The alpha layer is read at the destination pixel: half-pixel position plus origin, halved.
    painter.alphaShift = 1;
    painter.alphaX0 = ox;
    painter.alphaY0 = oy;
    // Widening may add a row on either side that the draw list does not hold.
    for (XLONGLONG r = std::max<XLONGLONG>(by0, drawFirst); r <= std::min<XLONGLONG>(by1, drawLast);
         r++)
      painter.Paint(*this, static_cast<XLONG>(r), work + (r - by0) * workPitch, bx0, bx0, bx1, r);
    // Writes the averaged blocks, cols / 2 by rows / 2 pixels, back over the target at destX,
    // destY.
    BoxFilter(painter.format,
              target.pixels + static_cast<ptrdiff_t>(destY) * target.pitch +
                  static_cast<ptrdiff_t>(destX) * bpp,
              target.pitch, work, workPitch, cols / 2, rows / 2);
    XFREE(work);
    // What was written, in destination pixels.
    if (drawn) drawn->Set(destX, destY, destX + cols / 2 - 1, destY + rows / 2 - 1);
    return 1;
  }
  XLONG minX, minY, maxX, maxY;
  if (!MakeDrawList(minX, minY, maxX, maxY)) return 0;
  // The extent is the whole quad before clipping.
  if (extent) extent->Set(minX, minY, maxX, maxY);
  CRect box;
  if (!clipped || !xOverlap(CRect(minX, minY, maxX, maxY), limit, &box)) {
    if (drawn) *drawn = empty;
    return 1;
  }
  if (drawn) *drawn = box;
  // Rows are bounded by both the clip and the rows the draw list holds.
  const XLONG first = std::max(drawFirst, limit.top), last = std::min(drawLast, limit.bottom);
  // Rows start at column 0 of the target, so Paint's column0 is 0 and clipping comes from limit.
  for (XLONG r = first; r <= last; r++)
    painter.Paint(*this, r, target.pixels + static_cast<ptrdiff_t>(r) * target.pitch, 0, limit.left,
                  limit.right, r);
  return 1;
}

XLONG CScreenBase::DrawShadowPolygonSoftware(const TBltBuffer& target, CRect*& drawn) {
  if (!target.pixels || !target.bounds) return 0;
  XLONG minX, minY, maxX, maxY;
  if (!MakeDrawList(minX, minY, maxX, maxY)) return 0;
  // Steps outside 0 .. SHADOW_FULL are clamped before use.
  const XLONG steps = std::clamp<XLONG>(shadowSteps, 0, SHADOW_FULL);
  const TPixelFormat f(target);
  // Width and height come from the right and bottom bounds, so the bounds must start at 0, as
  // TargetOf sets them.
  const XLONG width = target.bounds->right + 1, height = target.bounds->bottom + 1;
  if (f.bpp == 2 && !glb->shadeBuilt && !PreCalcShade()) return 0;
  // 16-bit shadows go back through the screen table when the target has the screen's layout.
  const bool viaTable = f.bpp == 2 && glb->rgb555ToScreen && f.l16.shift[0] == glb->redShift16 &&
                        f.l16.loss[0] == glb->redLoss16 && f.l16.shift[1] == glb->greenShift16 &&
                        f.l16.loss[1] == glb->greenLoss16 && f.l16.shift[2] == glb->blueShift16 &&
                        f.l16.loss[2] == glb->blueLoss16;
  TRGBA black(0, 0, 0, 0);
  // The palette entry nearest to black, from the target's palette or else the screen's own,
  // darkens 8-bit shadows.
  const XUBYTE dark =
      static_cast<XUBYTE>((target.palette ? target.palette : &palette)->FindMatch(&black));
  for (XLONG r = drawFirst; r <= std::min(drawLast, height - 1); r++) {
    XLONG a = sideAX[r], b = sideBX[r];
    // Rows whose span is empty, reversed or one pixel wide are skipped.
    if (b < 0 || a >= width || b <= a) continue;
    a = std::max(a, 0);
    b = std::min(b, width - 1);
    XUBYTE* row = target.pixels + static_cast<ptrdiff_t>(r) * target.pitch;
    // 8-bit shadows are all or nothing: below half of SHADOW_FULL they draw no pixels.
    if (f.bpp == 1) {
      // A checkerboard: every second pixel up to b, not b itself.
      if (2 * steps >= SHADOW_FULL)
        for (XLONG x = a + (r & 1); x < b; x += 2) row[x] = dark;
      continue;
    }
    if (steps == 0) continue;
    // The 16- and 24-bit loops include column b.
    for (XUBYTE* p = row + a * f.bpp; p <= row + b * f.bpp; p += f.bpp) {
      if (f.bpp == 2) {
        const XUWORD shaded = xShadeDown(f.ToRGB555(p), steps);
        if (viaTable)
          PutWord(p, glb->rgb555ToScreen[shaded]);
        else
          f.FromRGB555(p, shaded);
      } else {
        // Each step takes 8 off every byte: 4 steps take 32, so a byte of 20 becomes 0.
        const XLONG off = 8 * steps;
        for (int k = 0; k < 3; k++) p[k] = static_cast<XUBYTE>(p[k] > off ? p[k] - off : 0);
      }
    }
  }
  // Reports the whole quad in pixels, not the clipped rows.
  if (drawn) drawn->Set(minX, minY, maxX, maxY);
  return 1;
}

// Quads into the persistent layer and into bitmaps.

XLONG CScreenBase::DrawPolygonPersistent(CRect*& drawn) {
  // Quads reach the persistent layer only while persistentFlag is 1.
  if (persistentFlag != 1 || !persistent) return 0;
  CRect whole;
  // DrawPolygonSoftware writes the clipped rectangle into workRect and the whole quad's extent
  // into the caller's `drawn`.
  CRect* work = &workRect;
  if (!DrawPolygonSoftware(TargetOf(persistent, &whole), &clip, work, drawn)) return 0;
  workRect.Normalize();
  persistent->modified = 1;
  // The clear area reaches 2 pixels past the right and bottom of what was drawn.
  AddClearAreaPersistent(workRect.left, workRect.top, workRect.right + 2, workRect.bottom + 2);
  if (drawn) drawn->Normalize();
  return 1;
}

XLONG CScreenBase::DrawPolygonBitmap(CBitmap* target, CRect*& drawn) {
  if (!target || !target->pixels) return 0;
  CRect whole;
  CRect* work = &workRect;
  // A bitmap is clipped by its own clip rectangle, not the screen's.
  if (!DrawPolygonSoftware(TargetOf(target, &whole), &target->clip, work, drawn)) return 0;
  target->modified = 1;
  if (drawn) drawn->Normalize();
  return 1;
}

XLONG CScreenBase::DrawShadowPolygonPersistent(CRect*& drawn) {
  if (persistentFlag != 1 || !persistent) return 0;
  CRect whole;
  CRect* work = &workRect;
  // The shadow rasteriser fills workRect with the unclipped box, which is copied out to the
  // caller.
  if (!DrawShadowPolygonSoftware(TargetOf(persistent, &whole), work)) return 0;
  workRect.Normalize();
  persistent->modified = 1;
  AddClearAreaPersistent(workRect.left, workRect.top, workRect.right + 2, workRect.bottom + 2);
  if (drawn) *drawn = workRect;
  return 1;
}

XLONG CScreenBase::DrawShadowPolygonBitmap(CBitmap* target, CRect*& drawn) {
  if (!target || !target->pixels) return 0;
  CRect whole;
  CRect* work = &workRect;
  // workRect gets the shadow's whole box here too, normalized before it is copied out.
  if (!DrawShadowPolygonSoftware(TargetOf(target, &whole), work)) return 0;
  workRect.Normalize();
  target->modified = 1;
  if (drawn) *drawn = workRect;
  return 1;
}
