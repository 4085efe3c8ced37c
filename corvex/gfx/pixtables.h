#pragma once
// The framework-wide pixel tables (kept in glb): the RGB555-to-index table of a palette, the
// 16-bit screen layout with its RGB555-to-screen table, and the shade, additive, shadow and
// 24-bit saturation tables used for darkening and alpha. RGB555 is the internal 16-bit form:
// red in bits 10-14, green 5-9, blue 0-4.
#include "corvex/core/globals.h"
#include "corvex/core/types.h"

class CPalette;

// Shade cube, additive cube and shadow table (factor 2); built once. 0 when out of memory.
CORVEX_API XLONG PreCalcShade();
CORVEX_API void DeleteShade();
CORVEX_API void PreCalcShade24();
CORVEX_API void CalcShadow(XFLOAT factor);
// Records the 16-bit screen layout and rebuilds the RGB555-to-screen table; 0 when out of memory.
CORVEX_API XUWORD Set16Bit(XUWORD redShift, XUWORD redLoss, XUWORD greenShift, XUWORD greenLoss,
                           XUWORD blueShift, XUWORD blueLoss);

// The 32768-entry RGB555-to-index table of `palette`: entry (r << 10) | (g << 5) | b is the
// palette index nearest to (r x 8, g x 8, b x 8). Built in memory for the palette's colours and
// match range, and built again when asked for another palette. Null when out of memory.
CORVEX_API const XUBYTE* xGetColorTable(const CPalette* palette);
CORVEX_API void xFreeColorTable();
// Frees every table above; xFreeGlobals calls it.
CORVEX_API void xFreePixelTables();

inline XUWORD xPackRGB555(XLONG r, XLONG g, XLONG b) {
  return static_cast<XUWORD>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | ((b & 0xFF) >> 3));
}

// A pixel of the Set16Bit layout to 8-bit values: each channel's top 5 bits times 8.
inline void xUnpackScreenPixel(XUWORD w, XUBYTE* r, XUBYTE* g, XUBYTE* b) {
  *r = static_cast<XUBYTE>(((w >> glb->redShift16) << glb->redLoss16) & 0xF8);
  *g = static_cast<XUBYTE>(((w >> glb->greenShift16) << glb->greenLoss16) & 0xF8);
  *b = static_cast<XUBYTE>(((w >> glb->blueShift16) << glb->blueLoss16) & 0xF8);
}

inline XUWORD xPackScreenPixel(XLONG r, XLONG g, XLONG b) {
  return static_cast<XUWORD>((((r & 0xFF) >> glb->redLoss16) << glb->redShift16) |
                             (((g & 0xFF) >> glb->greenLoss16) << glb->greenShift16) |
                             (((b & 0xFF) >> glb->blueLoss16) << glb->blueShift16));
}

inline XUWORD xScreenPixelToRGB555(XUWORD w) {
  XUBYTE r, g, b;
  xUnpackScreenPixel(w, &r, &g, &b);
  return xPackRGB555(r, g, b);
}
