#pragma once
// The picture generators of the build: a clipped canvas over a 24-bit bitmap, and the tool's
// whole run (state records, bitmap, drawing, BMP file).
#include <cstdio>

#include "corvex/testing.h"

class CCanvas {
public:
  explicit CCanvas(CBitmap& b) : bitmap(b) {}
  void Put(XLONG x, XLONG y, TRGBA c) {
    if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height) bitmap.PutPixel(x, y, &c);
  }
  void Fill(XLONG x, XLONG y, XLONG w, XLONG h, TRGBA c) {
    for (XLONG j = 0; j < h; j++)
      for (XLONG i = 0; i < w; i++) Put(x + i, y + j, c);
  }

protected:
  CBitmap& bitmap;
};

// `tool OUT.bmp`: draws a width x height picture with `draw` (given the CBitmap) and writes it;
// the exit status.
template <typename TDraw>
int xRunDrawTool(int argc, char** argv, const char* tool, XLONG width, XLONG height, TDraw draw) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUT.bmp\n", tool);
    return 2;
  }
  CGlobalsScope globals;
  int result = 1;
  if (globals.Started()) {
    CBMPPic bmp;
    CBitmap picture;
    if (picture.CreateRGB(width, height, 24, 8, 8, 8, 16, 8, 0, 0)) {
      draw(picture);
      result = bmp.Save(argv[1], &picture, nullptr, nullptr, 0) ? 0 : 1;
    }
    if (result) fprintf(stderr, "%s: cannot write %s\n", tool, argv[1]);
  }
  return result;
}
