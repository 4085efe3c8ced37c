#pragma once
// The canvas of the lobby's generated pictures: shapes with smoothed edges (each pixel sampled
// 4 x 4 times), gradients, and text rasterised with FreeType from Debian's DejaVu faces. Only
// arithmetic on the pixels drawn, so a build always gives the same bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bmpdraw.h"

struct TPointF {
  double x, y;
};

// Whether (x, y) lies inside the polygon `p` by the even-odd rule.
inline bool xInsidePolygon(const std::vector<TPointF>& p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) &&
        x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  return in;
}

// The colour between a (t = 0) and b (t = 1).
inline TRGBA xMixColor(TRGBA a, TRGBA b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](XUBYTE p, XUBYTE q) { return static_cast<XUBYTE>(std::lround(p + (q - p) * t)); };
  return TRGBA(m(a.red, b.red), m(a.green, b.green), m(a.blue, b.blue));
}

// `c` with each channel scaled by `f` (above 1 lightens), clamped.
inline TRGBA xShadeColor(TRGBA c, double f) {
  auto s = [f](XUBYTE p) { return static_cast<XUBYTE>(std::clamp(std::lround(p * f), 0L, 255L)); };
  return TRGBA(s(c.red), s(c.green), s(c.blue));
}

class CArtCanvas : public CCanvas {
public:
  using CCanvas::CCanvas;

  XLONG Width() const { return bitmap.width; }
  XLONG Height() const { return bitmap.height; }

  TRGBA Get(XLONG x, XLONG y) const {
    TRGBA c(0, 0, 0);
    if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height) bitmap.GetPixel(x, y, &c);
    return c;
  }
  // Shapes and text stay inside the clip: a picture of a sheet never spills into its neighbours.
  void Clip(XLONG x, XLONG y, XLONG w, XLONG h) {
    clipLeft = x, clipTop = y, clipRight = x + w, clipBottom = y + h;
  }
  void NoClip() { Clip(0, 0, bitmap.width, bitmap.height); }

  // `c` laid over the pixel with `cover` from 0 (nothing) to 1 (all).
  void Blend(XLONG x, XLONG y, TRGBA c, double cover) {
    if (cover <= 0 || x < clipLeft || y < clipTop || x >= clipRight || y >= clipBottom) return;
    Put(x, y, cover >= 1 ? c : xMixColor(Get(x, y), c, cover));
  }

  // Top-to-bottom and left-to-right gradients over a rectangle.
  void VGradient(XLONG x, XLONG y, XLONG w, XLONG h, TRGBA top, TRGBA bottom) {
    for (XLONG j = 0; j < h; j++)
      Fill(x, y + j, w, 1, xMixColor(top, bottom, h > 1 ? double(j) / (h - 1) : 0));
  }
  void HGradient(XLONG x, XLONG y, XLONG w, XLONG h, TRGBA left, TRGBA right) {
    for (XLONG i = 0; i < w; i++)
      Fill(x + i, y, 1, h, xMixColor(left, right, w > 1 ? double(i) / (w - 1) : 0));
  }
  // From `centre` at (cx, cy) to `edge` at distance r and beyond, over the whole canvas.
  void RadialGradient(double cx, double cy, double r, TRGBA centre, TRGBA edge) {
    for (XLONG y = 0; y < bitmap.height; y++)
      for (XLONG x = 0; x < bitmap.width; x++)
        Put(x, y, xMixColor(centre, edge, std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r));
  }

  // Every pixel of the box (x0, y0)-(x1, y1) covered by `inside` (a test on a point in pixel
  // units, pixel centres at .5) in the share of its 16 samples that fall inside.
  template <typename TInside>
  void Shape(double x0, double y0, double x1, double y1, TRGBA c, TInside inside) {
    const XLONG left = static_cast<XLONG>(std::floor(x0)), top = static_cast<XLONG>(std::floor(y0));
    const XLONG right = static_cast<XLONG>(std::ceil(x1)),
                bottom = static_cast<XLONG>(std::ceil(y1));
    for (XLONG y = std::max<XLONG>(top, 0); y < std::min<XLONG>(bottom, bitmap.height); y++)
      for (XLONG x = std::max<XLONG>(left, 0); x < std::min<XLONG>(right, bitmap.width); x++) {
        int hits = 0;
        for (int sy = 0; sy < 4; sy++)
          for (int sx = 0; sx < 4; sx++) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        Blend(x, y, c, hits / 16.0);
      }
  }

  void Disc(double cx, double cy, double r, TRGBA c) {
    Shape(cx - r, cy - r, cx + r, cy + r, c,
          [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
  }
  void Ellipse(double cx, double cy, double rx, double ry, TRGBA c) {
    Shape(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](double x, double y) {
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      return u * u + v * v <= 1;
    });
  }
  // The band between radii r0 and r1.
  void Ring(double cx, double cy, double r0, double r1, TRGBA c) {
    Shape(cx - r1, cy - r1, cx + r1, cy + r1, c, [=](double x, double y) {
      const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      return d >= r0 * r0 && d <= r1 * r1;
    });
  }
  void RoundRect(double x, double y, double w, double h, double r, TRGBA c) {
    Shape(x, y, x + w, y + h, c, [=](double px, double py) {
      const double dx = std::max({x + r - px, px - (x + w - r), 0.0});
      const double dy = std::max({y + r - py, py - (y + h - r), 0.0});
      return px >= x && px <= x + w && py >= y && py <= y + h && dx * dx + dy * dy <= r * r;
    });
  }
  // A frame of `thickness` along the inside of the rounded rectangle.
  void RoundFrame(double x, double y, double w, double h, double r, double thickness, TRGBA c) {
    const double t = thickness;
    const double ir = std::max(r - t, 0.0);
    Shape(x, y, x + w, y + h, c, [=](double px, double py) {
      auto in = [&](double bx, double by, double bw, double bh, double br) {
        const double dx = std::max({bx + br - px, px - (bx + bw - br), 0.0});
        const double dy = std::max({by + br - py, py - (by + bh - br), 0.0});
        return px >= bx && px <= bx + bw && py >= by && py <= by + bh &&
               dx * dx + dy * dy <= br * br;
      };
      return in(x, y, w, h, r) && !in(x + t, y + t, w - 2 * t, h - 2 * t, ir);
    });
  }
  // A stroke of `width` with round ends.
  void Line(double x0, double y0, double x1, double y1, double width, TRGBA c) {
    const double half = width / 2;
    Shape(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
          std::max(y0, y1) + half, c, [=](double x, double y) {
            const double vx = x1 - x0, vy = y1 - y0;
            const double len = vx * vx + vy * vy;
            const double t =
                len > 0 ? std::clamp(((x - x0) * vx + (y - y0) * vy) / len, 0.0, 1.0) : 0;
            const double dx = x - (x0 + t * vx), dy = y - (y0 + t * vy);
            return dx * dx + dy * dy <= half * half;
          });
  }
  // A polygon filled by the even-odd rule.
  void Polygon(const std::vector<TPointF>& p, TRGBA c) {
    double x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
    for (const TPointF& q : p) {
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
      x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    Shape(x0, y0, x1, y1, c, [&p](double x, double y) { return xInsidePolygon(p, x, y); });
  }

  // The four card suits, `size` pixels tall, centred on (cx, cy): 0 spades, 1 hearts,
  // 2 diamonds, 3 clubs.
  void Suit(int suit, double cx, double cy, double size, TRGBA c) {
    const double s = size / 2;
    switch (suit) {
      case 0:  // an upturned heart on a stem
        Disc(cx - s * 0.42, cy + s * 0.05, s * 0.45, c);
        Disc(cx + s * 0.42, cy + s * 0.05, s * 0.45, c);
        Polygon({{cx, cy - s}, {cx + s * 0.86, cy + s * 0.05}, {cx - s * 0.86, cy + s * 0.05}}, c);
        Polygon({{cx, cy + s * 0.1}, {cx + s * 0.35, cy + s}, {cx - s * 0.35, cy + s}}, c);
        break;
      case 1:
        Disc(cx - s * 0.45, cy - s * 0.35, s * 0.5, c);
        Disc(cx + s * 0.45, cy - s * 0.35, s * 0.5, c);
        Polygon({{cx - s * 0.93, cy - s * 0.2}, {cx + s * 0.93, cy - s * 0.2}, {cx, cy + s}}, c);
        break;
      case 2:
        Polygon({{cx, cy - s}, {cx + s * 0.7, cy}, {cx, cy + s}, {cx - s * 0.7, cy}}, c);
        break;
      default:
        Disc(cx, cy - s * 0.48, s * 0.4, c);
        Disc(cx - s * 0.48, cy + s * 0.1, s * 0.4, c);
        Disc(cx + s * 0.48, cy + s * 0.1, s * 0.4, c);
        Polygon({{cx, cy - s * 0.1}, {cx + s * 0.3, cy + s}, {cx - s * 0.3, cy + s}}, c);
        break;
    }
  }

private:
  XLONG clipLeft = 0, clipTop = 0, clipRight = 1 << 30, clipBottom = 1 << 30;
};

// Text set in a DejaVu face at a pixel size: the glyphs as FreeType renders them (hinted, 8-bit
// coverage) laid over the canvas.
class CArtFont {
public:
  // `pixels` high; `wide` other than 0 widens (or narrows) the glyphs to that many pixels an em.
  CArtFont(const std::string& face, int pixels, int wide = 0) {
    if (FT_Init_FreeType(&library)) return;
    if (FT_New_Face(library, face.c_str(), 0, &this->face) ||
        FT_Set_Pixel_Sizes(this->face, static_cast<FT_UInt>(wide), static_cast<FT_UInt>(pixels))) {
      std::fprintf(stderr, "cannot open the face %s\n", face.c_str());
      return;
    }
    ok = true;
  }
  ~CArtFont() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  CArtFont(const CArtFont&) = delete;
  CArtFont& operator=(const CArtFont&) = delete;

  bool Ok() const { return ok; }
  int Ascender() const { return ok ? static_cast<int>(face->size->metrics.ascender >> 6) : 0; }
  int Width(const std::string& text) {
    int w = 0;
    for (unsigned char ch : text)
      if (ok && !FT_Load_Char(face, ch, FT_LOAD_DEFAULT))
        w += static_cast<int>(face->glyph->advance.x >> 6);
    return w;
  }
  // The advance of one character given by its Unicode code point.
  int GlyphWidth(unsigned long code) {
    if (!ok || FT_Load_Char(face, code, FT_LOAD_DEFAULT)) return 0;
    return static_cast<int>(face->glyph->advance.x >> 6);
  }
  // One character by its Unicode code point, the top of its line at y, its left edge at x; its
  // advance.
  int Glyph(CArtCanvas& canvas, XLONG x, XLONG y, unsigned long code, TRGBA c) {
    if (!ok || FT_Load_Char(face, code, FT_LOAD_RENDER)) return 0;
    const int baseline = y + Ascender();
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    for (unsigned row = 0; row < b.rows; row++)
      for (unsigned col = 0; col < b.width; col++)
        canvas.Blend(x + g->bitmap_left + static_cast<XLONG>(col),
                     baseline - g->bitmap_top + static_cast<XLONG>(row), c,
                     b.buffer[static_cast<ptrdiff_t>(row) * b.pitch + col] / 255.0);
    return static_cast<int>(g->advance.x >> 6);
  }
  // `text` with the top of its line at y, its left edge at x.
  void Draw(CArtCanvas& canvas, XLONG x, XLONG y, const std::string& text, TRGBA c) {
    for (unsigned char ch : text) x += Glyph(canvas, x, y, ch, c);
  }
  // Centred on cx, with a one-pixel shadow below right when `shadow` differs from `c`.
  void Centred(CArtCanvas& canvas, XLONG cx, XLONG y, const std::string& text, TRGBA c,
               TRGBA shadow) {
    const XLONG x = cx - Width(text) / 2;
    if (shadow != c) Draw(canvas, x + 1, y + 1, text, shadow);
    Draw(canvas, x, y, text, c);
  }

private:
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool ok = false;
};
