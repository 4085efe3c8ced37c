#pragma once
// Fonts drawn in code for the font tests: glyph pictures with a black background and each glyph
// a pattern of its own, laid out left to right from x = 1.
#include <string>
#include <vector>

#include "corvex/testing.h"

namespace fonttest {

struct Glyph {
  char code;
  int width;
};

// A 24-bit picture (red first, as the colour pictures are) holding the glyphs side by side from
// x = 1, `height` tall, and the table SetFont takes, ending in a width of 65535. The glyph of
// code c lights pixel (x, y) when (x * 3 + y * 5 + c) % 4 != 0, in grey (40 + 7 * c) % 256, or
// white when `white`.
inline std::vector<TCharData> DrawGlyphs(CBitmap& picture, const std::vector<Glyph>& glyphs,
                                         int height, bool white = false) {
  int width = 1;
  for (const Glyph& g : glyphs) width += g.width;
  picture.CreateRGB(width, height, 24, 8, 8, 8, 16, 8, 0, 0);
  std::vector<TCharData> table;
  int x0 = 1;
  for (const Glyph& g : glyphs) {
    const auto c = static_cast<unsigned char>(g.code);
    const XUBYTE v = white ? 255 : static_cast<XUBYTE>(40 + 7 * c);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < g.width; x++)
        if ((x * 3 + y * 5 + c) % 4) {
          const TRGBA p(v, v, v);
          picture.PutPixel(x0 + x, y, &p);
        }
    table.push_back({static_cast<XUWORD>(x0), 0, static_cast<XUWORD>(g.width), 0, 0});
    x0 += g.width;
  }
  return table;
}

// Glyphs for the consecutive codes from `first`, then the end of the table.
inline void SetConsecutive(CFont& font, CBitmap& picture, char first,
                           const std::vector<int>& widths, int height, int spacing) {
  std::vector<Glyph> glyphs;
  for (size_t i = 0; i < widths.size(); i++)
    glyphs.push_back({static_cast<char>(first + i), widths[i]});
  std::vector<TCharData> table = DrawGlyphs(picture, glyphs, height);
  table.push_back({0, 0, 65535, 0, 0});
  font.SetFont(&picture, table.data(), static_cast<unsigned char>(first), height, spacing);
}

}  // namespace fonttest
