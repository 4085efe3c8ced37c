#pragma once
// The message box's icons: the 48 x 48 cells of the message kit's strip "iconBm", compared with
// what a box shows.
#include <algorithm>
#include <cmath>

#include "corvex/gfx/bitmap.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"

inline constexpr XLONG kMessageIconSize = 48;

// How many pixels of cell `cell` of `strip` differ from `shown(x, y)` (a TRGBA), the cell's
// background (the strip's corner colour, drawn see-through or not) left out; `compared` gets how
// many were compared.
template <class F>
int IconMisses(CBitmap* strip, XLONG cell, int& compared, F shown) {
  TRGBA key;
  strip->GetPixel(0, 0, &key);
  int misses = 0;
  compared = 0;
  for (XLONG y = 0; y < kMessageIconSize; y++)
    for (XLONG x = 0; x < kMessageIconSize; x++) {
      TRGBA want;
      strip->GetPixel(cell * kMessageIconSize + x, y, &want);
      if (want.red == key.red && want.green == key.green && want.blue == key.blue) continue;
      const TRGBA got = shown(x, y);
      compared++;
      misses += got.red != want.red || got.green != want.green || got.blue != want.blue;
    }
  return misses;
}

// The contrast ratio of two colours (1 to 21) by their relative luminance; 4.5 is the usual
// floor for reading text.
inline double ContrastRatio(TRGBA a, TRGBA b) {
  auto luminance = [](TRGBA c) {
    auto lin = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How an open message box reads, through `at(x, y)` (a TRGBA at the box's point x, y): its face
// (beside the icon, under nothing), the icon's background pixels that do not show that face (a
// tile), and the title's ink: its pixels in the title's text colour and that colour's contrast
// with the face.
struct SMessageBoxLook {
  TRGBA face;
  int tile = 0, titleInk = 0;
  double titleContrast = 0;
};

template <class F>
SMessageBoxLook ReadMessageBox(CDialog* box, CBitmap* strip, XLONG cell, F at) {
  SMessageBoxLook look;
  CControlBase* icon = box->GetCtrl(11);
  CControlBase* title = box->GetCtrl(12);
  if (!icon || !title) return look;
  look.face = at(icon->x + kMessageIconSize + 6, icon->y + kMessageIconSize - 8);
  TRGBA key;
  strip->GetPixel(0, 0, &key);
  auto same = [](TRGBA a, TRGBA b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  };
  for (XLONG y = 0; y < kMessageIconSize; y++)
    for (XLONG x = 0; x < kMessageIconSize; x++) {
      TRGBA want;
      strip->GetPixel(cell * kMessageIconSize + x, y, &want);
      if (same(want, key) && !same(at(icon->x + x, icon->y + y), look.face)) look.tile++;
    }
  for (XLONG y = 0; y < title->height; y++)
    for (XLONG x = 0; x < title->width; x++)
      look.titleInk += same(at(title->x + x, title->y + y), title->textColor);
  look.titleContrast = ContrastRatio(title->textColor, look.face);
  return look;
}
