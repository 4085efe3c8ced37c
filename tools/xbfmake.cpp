// xbfmake FACE PIXELS OUT.xbf: rasterises a TrueType face with FreeType into a bitmap font.
// Codes 33-126 and 160-254 are their Latin-1 glyphs, each cell as wide as the glyph's advance
// and as tall as the face's ascender to descender, white on black in an 8-bit grey picture whose
// top-left pixel is background. 0 ends the text, 10 is a new line of the face's line height, 32
// a space of its advance; every other code is undefined.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "corvex/testing.h"

namespace {

constexpr int kPictureWidth = 256;

struct Cell {
  int code;
  int advance;
  std::vector<XUBYTE> coverage;  // advance x height
};

bool Defined(int code) { return (code >= 33 && code <= 126) || (code >= 160 && code <= 254); }

int Fail(const char* what, const char* detail) {
  fprintf(stderr, "xbfmake: %s %s\n", what, detail);
  return 1;
}

// The glyph as FreeType renders it by default (hinted, 8-bit coverage), placed on the baseline
// of a cell `advance` wide and ascender + descender tall, and cut to that cell.
bool Render(FT_Face face, int code, int ascender, int height, Cell* cell) {
  if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER)) return false;
  const FT_GlyphSlot g = face->glyph;
  cell->code = code;
  cell->advance = static_cast<int>(g->advance.x >> 6);
  cell->coverage.assign(static_cast<size_t>(cell->advance) * height, 0);
  const FT_Bitmap& b = g->bitmap;
  for (unsigned row = 0; row < b.rows; row++) {
    const int y = ascender - g->bitmap_top + static_cast<int>(row);
    if (y < 0 || y >= height) continue;
    for (unsigned col = 0; col < b.width; col++) {
      const int x = g->bitmap_left + static_cast<int>(col);
      if (x < 0 || x >= cell->advance) continue;
      cell->coverage[static_cast<size_t>(y) * cell->advance + x] =
          b.buffer[static_cast<ptrdiff_t>(row) * b.pitch + col];
    }
  }
  return true;
}

int Convert(const char* facePath, int pixels, const char* out) {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library)) return Fail("cannot start FreeType", "");
  if (FT_New_Face(library, facePath, 0, &face) || FT_Set_Pixel_Sizes(face, 0, pixels)) {
    FT_Done_FreeType(library);
    return Fail("cannot open the face", facePath);
  }
  const FT_Size_Metrics& m = face->size->metrics;
  const int ascender = static_cast<int>(m.ascender >> 6);
  const int height = static_cast<int>((m.ascender - m.descender) >> 6);
  const int lineHeight = static_cast<int>(m.height >> 6);
  std::vector<Cell> cells;
  int space = 0;
  bool ok = true;
  for (int code = 32; code <= 254 && ok; code++) {
    Cell cell;
    if (code != 32 && !Defined(code)) continue;
    ok = Render(face, code, ascender, height, &cell);
    if (code == 32)
      space = cell.advance;
    else
      cells.push_back(cell);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) return Fail("a glyph is missing from", facePath);
  if (space > 254 || lineHeight > 254 || height < 1) return Fail("size out of range:", out);

  // Cells row by row from x = 1, so that the top-left pixel stays background.
  CFont font;
  int x = 1, rows = 1;
  for (const Cell& c : cells) {
    if (x + c.advance > kPictureWidth) {
      x = 0;
      rows++;
    }
    font.letters[c.code] = {static_cast<XUWORD>(x), static_cast<XUWORD>((rows - 1) * height),
                            static_cast<XUWORD>(c.advance), FONT_GLYPH, 0};
    x += c.advance;
  }
  CBitmap picture;
  if (!picture.CreateIndex(kPictureWidth, rows * height, 8, &CPalette::Grey(), 0))
    return Fail("cannot make the picture for", out);
  for (const Cell& c : cells) {
    const TCharData& l = font.letters[c.code];
    for (int y = 0; y < height; y++)
      std::copy_n(&c.coverage[static_cast<size_t>(y) * c.advance], c.advance,
                  picture.pixels + static_cast<size_t>(l.y + y) * picture.pitch + l.x);
  }
  font.height = static_cast<XUWORD>(height);
  font.spacing = 0;
  font.picture = &picture;  // not owned
  font.SetBasic(0, FONT_END, 0);
  font.SetBasic('\n', FONT_NEWLINE, lineHeight);
  font.SetBasic(' ', FONT_RIGHT, space);
  const XLONG saved = font.Save(out, 0);
  font.picture = nullptr;
  return saved ? 0 : Fail("cannot write", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: xbfmake FACE PIXELS OUT.xbf\n");
    return 2;
  }
  const int pixels = atoi(argv[2]);
  if (pixels < 4 || pixels > 96) return Fail("pixel size out of range:", argv[2]);
  CGlobalsScope globals;
  int result = 1;
  if (globals.Started()) {
    CBMPPic bmp;  // registers itself: the font's picture is written by it
    result = Convert(argv[1], pixels, argv[3]);
    if (result) fprintf(stderr, "xbfmake: %s\n", xGetErrorObject()->GetError(nullptr));
  }
  return result;
}
