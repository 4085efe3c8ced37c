// guisheet OUT.bmp: draws the framework's default GUI sheet, a 24-bit BMP of 16 x 16 cells:
//   row 0: the caret (2 x 14 at 0, 0) and the check mark (12 x 12 at 16, 0);
//   rows 1 to 4: close (14 x 14), drop, arrow up and arrow down (16 x 16), each in the four
//   control states normal, pressed, hover and disabled, left to right.
// data/xrs/default.xrs names these rectangles; the two change together.
#include "bmpdraw.h"

namespace {

constexpr XLONG kCell = 16;
constexpr XLONG kWidth = 4 * kCell, kHeight = 5 * kCell;

struct TLook {
  TRGBA face, lit, shaded, glyph;
  XLONG offset;  // a pressed glyph sits one pixel down and right
};
// Normal, pressed, hover, disabled.
const TLook kLooks[4] = {
    {TRGBA(196, 200, 212), TRGBA(250, 250, 252), TRGBA(96, 100, 116), TRGBA(24, 28, 40), 0},
    {TRGBA(160, 164, 180), TRGBA(96, 100, 116), TRGBA(250, 250, 252), TRGBA(24, 28, 40), 1},
    {TRGBA(222, 226, 238), TRGBA(255, 255, 255), TRGBA(110, 114, 130), TRGBA(16, 60, 130), 0},
    {TRGBA(184, 184, 188), TRGBA(220, 220, 222), TRGBA(140, 140, 144), TRGBA(128, 128, 132), 0},
};
const TRGBA kOutline(56, 60, 72);
const TRGBA kMark(24, 28, 40);

class CSheet : public CCanvas {
public:
  using CCanvas::CCanvas;
  // A bevelled button face of w x h at (x, y).
  void Button(XLONG x, XLONG y, XLONG w, XLONG h, const TLook& look) {
    Fill(x, y, w, h, kOutline);
    Fill(x + 1, y + 1, w - 2, h - 2, look.shaded);
    Fill(x + 1, y + 1, w - 3, h - 3, look.lit);
    Fill(x + 2, y + 2, w - 4, h - 4, look.face);
  }
  // A triangle of rows 1, 3, 5, ... pixels pointing up or down, centred on (cx, top).
  void Triangle(XLONG cx, XLONG top, XLONG rows, bool up, TRGBA c) {
    for (XLONG r = 0; r < rows; r++) {
      const XLONG half = up ? r : rows - 1 - r;
      Fill(cx - half, top + r, 2 * half + 1, 1, c);
    }
  }
};

void Draw(CSheet& s) {
  s.Fill(0, 0, 2, 14, kMark);  // caret
  // Check mark: a short stroke down to the right, then a long one up to the right, two wide.
  for (XLONG i = 0; i < 4; i++) s.Fill(16 + 1 + i, 5 + i, 2, 2, kMark);
  for (XLONG i = 0; i < 7; i++) s.Fill(16 + 4 + i, 8 - i, 2, 2, kMark);
  for (XLONG state = 0; state < 4; state++) {
    const TLook& look = kLooks[state];
    const XLONG x = state * kCell, o = look.offset;
    // Close: an X of two-pixel strokes.
    s.Button(x, kCell, 14, 14, look);
    for (XLONG i = 0; i < 7; i++) {
      s.Fill(x + 3 + i + o, kCell + 3 + i + o, 2, 1, look.glyph);
      s.Fill(x + 9 - i + o, kCell + 3 + i + o, 2, 1, look.glyph);
    }
    // Drop and arrow down point down; arrow up points up.
    s.Button(x, 2 * kCell, kCell, kCell, look);
    s.Triangle(x + 7 + o, 2 * kCell + 6 + o, 4, false, look.glyph);
    s.Button(x, 3 * kCell, kCell, kCell, look);
    s.Triangle(x + 7 + o, 3 * kCell + 5 + o, 4, true, look.glyph);
    s.Button(x, 4 * kCell, kCell, kCell, look);
    s.Triangle(x + 7 + o, 4 * kCell + 6 + o, 4, false, look.glyph);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return xRunDrawTool(argc, argv, "guisheet", kWidth, kHeight, [](CBitmap& b) {
    CSheet s(b);
    Draw(s);
  });
}
