#pragma once
// Where a player's name shows in the shown frame or a picture: the pixels of the name's rows that
// its colour tints, against the same rows before the name was there, and whether the ink ends in
// the dots of a cut name.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/tests/support/shown_frame.h"

class CNameInk {
public:
  // The rows [top, top + height) from `left` to `right` (exclusive) of the shown frame, or of a
  // picture.
  CNameInk(const CShownFrame& shown, XLONG left, XLONG top, XLONG right, XLONG height)
      : left(left), top(top), width(right - left), height(height) {
    for (XLONG y = top; y < top + height; y++)
      for (XLONG x = left; x < right; x++) pixels.push_back(shown.Pixel(x, y));
  }
  // The same of the active screen as it stands.
  CNameInk(XLONG left, XLONG top, XLONG right, XLONG height)
      : left(left), top(top), width(right - left), height(height) {
    for (XULONG c : ShownPixels(left, top, width, height))
      pixels.push_back(TRGBA(XUBYTE(c >> 16), XUBYTE(c >> 8), XUBYTE(c)));
  }
  CNameInk(CBitmap& picture, XLONG left, XLONG top, XLONG right, XLONG height)
      : left(left), top(top), width(right - left), height(height) {
    for (XLONG y = top; y < top + height; y++)
      for (XLONG x = left; x < right; x++) {
        TRGBA c(0, 0, 0);
        picture.GetPixel(x, y, &c);
        pixels.push_back(c);
      }
  }
  bool operator==(const CNameInk& o) const {
    return std::equal(pixels.begin(), pixels.end(), o.pixels.begin(), o.pixels.end(),
                      [](const TRGBA& a, const TRGBA& b) {
                        return a.red == b.red && a.green == b.green && a.blue == b.blue;
                      });
  }

  // Marks the pixels that lie nearer `ink` than they did in `before` (the same rows), or without
  // an ink, that differ from them.
  void Against(const CNameInk& before, const TRGBA* ink = nullptr) {
    auto off = [&](const TRGBA& c, const TRGBA& from) {
      return std::abs(c.red - from.red) + std::abs(c.green - from.green) +
             std::abs(c.blue - from.blue);
    };
    inked.assign(pixels.size(), false);
    for (size_t i = 0; i < pixels.size(); i++)
      inked[i] = ink ? off(pixels[i], *ink) < off(before.pixels[i], *ink)
                     : off(pixels[i], before.pixels[i]) > 0;
  }
  bool Inked(XLONG x, XLONG y) const {
    return x >= left && x < left + width && y >= top && y < top + height &&
           inked[size_t((y - top) * width + (x - left))];
  }
  // The leftmost and rightmost inked columns, -1 for none.
  XLONG Leftmost() const {
    for (XLONG x = left; x < left + width; x++)
      if (Column(x)) return x;
    return -1;
  }
  XLONG Rightmost() const {
    for (XLONG x = left + width - 1; x >= left; x--)
      if (Column(x)) return x;
    return -1;
  }
  // True when the ink spans as wide as one of `fonts` lays `text` out, within its glyphs' blended
  // edges: the whole text in that font.
  bool SpansAsWideAs(const char* text, std::initializer_list<CFont*> fonts) const {
    const XLONG span = Rightmost() - Leftmost() + 1;
    for (CFont* f : fonts) {
      const XLONG w = f ? f->GetTextWidth(text, XWORD(-1), XWORD(-1), FONT_SINGLE_LINE) : -99;
      if (Rightmost() >= 0 && span >= w - 4 && span <= w + 1) return true;
    }
    return false;
  }
  // True when the ink's last `font`-drawn "..." columns hold ink only on the dot's rows (drawn
  // from `textTop`, the text's first row): a cut name's end, never a letter's.
  bool EndsInDots(CFont* font, XLONG textTop) const {
    XLONG dotTop = 0, dotBottom = 0;
    if (!font || !font->GetInkRows(".", dotTop, dotBottom)) return false;
    const XLONG right = Rightmost();
    const XLONG dots = font->GetTextWidth("...", XWORD(-1), XWORD(-1), FONT_SINGLE_LINE);
    if (right < 0) return false;
    for (XLONG x = right - dots + 3; x <= right; x++)
      for (XLONG y = top; y < top + height; y++)
        if (Inked(x, y) && (y < textTop + dotTop - 1 || y > textTop + dotBottom)) return false;
    return true;
  }

private:
  bool Column(XLONG x) const {
    for (XLONG y = top; y < top + height; y++)
      if (Inked(x, y)) return true;
    return false;
  }

  XLONG left, top, width, height;
  std::vector<TRGBA> pixels;
  std::vector<bool> inked;
};
