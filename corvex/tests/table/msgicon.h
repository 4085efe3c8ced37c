#pragma once
// The message box's icons: the 48 x 48 cells of the message kit's strip "iconBm", compared with
// what a box shows.
#include "corvex/gfx/bitmap.h"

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
