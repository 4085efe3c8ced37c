// msgicons OUT.bmp: draws the message box's icon strip, a 24-bit BMP of ten 48 x 48 icons side by
// side (icon k at x = 48 k): a disc with a glyph, 0 information, 1 warning, 2 error, 3 question;
// icons 4 to 9 are discs of their own colour carrying k - 3 dots.
// data/xrs/message.xrs names the strip "iconBm"; the message box cuts icon k out of it.
#include "bmpdraw.h"

namespace {

constexpr XLONG kIcon = 48, kIcons = 10;
const TRGBA kBackground(205, 205, 205);
const TRGBA kGlyph(255, 255, 255);
const TRGBA kDiscs[kIcons] = {
    TRGBA(40, 90, 190),  TRGBA(220, 160, 20), TRGBA(190, 30, 30), TRGBA(40, 140, 70),
    TRGBA(110, 60, 160), TRGBA(0, 130, 140),  TRGBA(150, 90, 40), TRGBA(90, 90, 100),
    TRGBA(200, 80, 140), TRGBA(60, 60, 60),
};

class CStrip : public CCanvas {
public:
  using CCanvas::CCanvas;
  // A filled disc of radius r around (cx, cy).
  void Disc(XLONG cx, XLONG cy, XLONG r, TRGBA c) {
    for (XLONG dy = -r; dy <= r; dy++)
      for (XLONG dx = -r; dx <= r; dx++)
        if (dx * dx + dy * dy <= r * r) Put(cx + dx, cy + dy, c);
  }
};

// Icon k with its left edge at x.
void DrawIcon(CStrip& s, XLONG k, XLONG x) {
  const XLONG cx = x + kIcon / 2, cy = kIcon / 2;
  s.Disc(cx, cy, 21, kDiscs[k]);
  switch (k) {
    case 0:  // "i"
      s.Fill(cx - 3, 10, 6, 6, kGlyph);
      s.Fill(cx - 3, 19, 6, 19, kGlyph);
      break;
    case 1:  // "!"
      s.Fill(cx - 3, 9, 6, 20, kGlyph);
      s.Fill(cx - 3, 32, 6, 6, kGlyph);
      break;
    case 2:  // a cross of two strokes
      for (XLONG i = 0; i < 22; i++) {
        s.Fill(cx - 11 + i - 2, cy - 11 + i - 2, 5, 5, kGlyph);
        s.Fill(cx + 11 - i - 2, cy - 11 + i - 2, 5, 5, kGlyph);
      }
      break;
    case 3:  // "?": a hook over a dot
      s.Fill(cx - 9, 10, 18, 5, kGlyph);
      s.Fill(cx + 5, 10, 5, 12, kGlyph);
      s.Fill(cx - 2, 20, 12, 5, kGlyph);
      s.Fill(cx - 2, 20, 5, 9, kGlyph);
      s.Fill(cx - 2, 32, 5, 5, kGlyph);
      break;
    default:
      for (XLONG d = 0; d < k - 3; d++) s.Disc(x + 9 + d * 6, cy, 2, kGlyph);
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return xRunDrawTool(argc, argv, "msgicons", kIcon * kIcons, kIcon, [](CBitmap& b) {
    CStrip s(b);
    s.Fill(0, 0, kIcon * kIcons, kIcon, kBackground);
    for (XLONG k = 0; k < kIcons; k++) DrawIcon(s, k, k * kIcon);
  });
}
