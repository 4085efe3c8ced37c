#pragma once
// Resource containers over pictures and fonts written at test time, with the window manager and
// a memory screen of a chosen depth (or none).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"

class ResTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(xInit(0, nullptr), 1);
    if (!glb->winCtrl->buttonColors[0]) {
      ASSERT_EQ(glb->winCtrl->Create(), 1);
    }
  }
  void TearDown() override {
    res.reset();
    glb->winCtrl->RemoveAll();
    glb->activeScreen = nullptr;
    screen.reset();
    xExit();
    CorvexTest::TearDown();
  }

  void OpenScreen(XLONG depth) {
    screen = std::make_unique<CMemoryScreen>();
    screen->GetVideoModes();
    ASSERT_EQ(screen->InitModeRez(640, 480, depth, -1), 1);
    glb->activeScreen = screen.get();
  }

  // A 24-bit BMP whose pixel (x, y) is colour(x, y).
  static void WriteBmp(const std::string& name, XLONG w, XLONG h,
                       const std::function<TRGBA(XLONG, XLONG)>& colour) {
    CBitmap bm;
    ASSERT_EQ(bm.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    for (XLONG y = 0; y < h; y++)
      for (XLONG x = 0; x < w; x++) {
        const TRGBA c = colour(x, y);
        bm.PutPixel(x, y, &c);
      }
    ASSERT_EQ(sglb->bmpPicType->Save(name.c_str(), &bm, nullptr, nullptr, 0), 1) << name;
  }
  static void WriteSolidBmp(const std::string& name, XLONG w, XLONG h, TRGBA c) {
    WriteBmp(name, w, h, [c](XLONG, XLONG) { return c; });
  }
  // An 8-bit BMP whose palette entry i is (i, 255 - i, i / 2).
  static void WritePaletteBmp(const std::string& name) {
    CPalette pal;
    for (int i = 0; i < 256; i++) pal.entries[i] = TRGBA(i, 255 - i, i / 2, 0);
    CBitmap bm;
    ASSERT_EQ(bm.CreateIndex(4, 4, 8, &pal, 0), 1);
    ASSERT_EQ(sglb->bmpPicType->Save(name.c_str(), &bm, nullptr, nullptr, 0), 1);
  }
  // A font whose letters 'a' to 'c' are 3 x 5 cells of a grey picture.
  static void WriteFont(const std::string& name) {
    CBitmap picture;
    ASSERT_EQ(picture.CreateIndex(9, 5, 8, &CPalette::Grey(), 0), 1);
    TCharData table[4] = {{0, 0, 3, FONT_GLYPH, 0},
                          {3, 0, 3, FONT_GLYPH, 0},
                          {6, 0, 3, FONT_GLYPH, 0},
                          {0, 0, 65535, FONT_GLYPH, 0}};
    CFont font;
    ASSERT_EQ(font.SetFont(&picture, table, 'a', 5, 1), 1);
    ASSERT_EQ(font.Save(name.c_str(), 0), 1);
  }

  // A script's text loaded from a file, so both load paths see the same bytes.
  XLONG LoadText(const std::string& text) {
    WriteFile("t.xrs", "; script\n" + text);
    res = std::make_unique<CResData>();
    return res->Load("t.xrs");
  }

  std::unique_ptr<CMemoryScreen> screen;
  std::unique_ptr<CResData> res;
};
