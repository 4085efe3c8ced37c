#pragma once
// A cell of a picture sheet that a control shows without a copy: the sheet's own rows. The cell
// owns nothing, so it is never converted, resized or drawn into; the sheet outlives it.
#include "corvex/gfx/bitmap.h"

class CSheetCell : public CBitmap {
public:
  CSheetCell() = default;
  ~CSheetCell() override { Forget(); }

  // Points at the w x h cell at (x, y) of `sheet`; 0 when the cell is empty or not all inside.
  XLONG Show(const CBitmap* sheet, XLONG x, XLONG y, XLONG w, XLONG h) {
    if (!sheet || !sheet->pixels || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > sheet->width ||
        y + h > sheet->height)
      return 0;
    pixels = sheet->pixels + static_cast<size_t>(y) * sheet->pitch +
             static_cast<size_t>(x) * sheet->bytesPerPixel;
    palette = sheet->palette;
    width = w;
    height = h;
    depth = sheet->depth;
    pitch = sheet->pitch;
    bytesPerPixel = sheet->bytesPerPixel;
    redBits = sheet->redBits;
    greenBits = sheet->greenBits;
    blueBits = sheet->blueBits;
    alphaBits = sheet->alphaBits;
    redShift = sheet->redShift;
    greenShift = sheet->greenShift;
    blueShift = sheet->blueShift;
    alphaShift = sheet->alphaShift;
    isRGB = sheet->isRGB;
    modified = 1;
    clip.Set(0, 0, w - 1, h - 1);
    state = 0;
    return 1;
  }

  XLONG Free() override {
    Forget();
    return 1;
  }
  XLONG CreateIndex(XLONG, XLONG, XLONG, const CPalette*, XLONG) override { return 0; }
  XLONG CreateRGB(XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG) override {
    return 0;
  }
  XLONG CreateRGBA(XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG,
                   XLONG) override {
    return 0;
  }
  XLONG Load(const char*, XLONG) override { return 0; }
  XLONG ConvertIndex(XLONG, XLONG, XLONG, const CPalette*, XLONG) override { return 0; }
  XLONG ConvertRGB(XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG) override {
    return 0;
  }
  XLONG Blt(CBitmapBase*, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG, XLONG) override {
    return 0;
  }
  XLONG BltScale(CBitmapBase*, CRect*, CRect*, XLONG) override { return 0; }

private:
  void Forget() {
    pixels = nullptr;
    palette = nullptr;
    width = height = 0;
  }
};
