#pragma once
// A 24-bit memory screen with the picture types, and a card sheet of flat colours (face k of
// suit s: red 40 s + 20, green 18 k + 10, blue 200) with a magenta back, written as BMP files.
#include "corvex/tests/gfx/screen_fixture.h"
#include "std/table/cardstack3d.h"
#include "std/table/cardtable3d.h"
#include "std/table/move3d.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"

inline TRGBA FaceColour(XLONG suit, XLONG value) {
  return TRGBA(static_cast<XUBYTE>(40 * suit + 20), static_cast<XUBYTE>(18 * value + 10), 200);
}
inline TRGBA BackColour() { return TRGBA(255, 0, 255); }

class CardSceneTest : public ScreenTest {
protected:
  static constexpr XLONG kFace = 8;

  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(xInit(0, nullptr), 1);
    Open(800, 600, 24);
    xInit3DView(36.4, 27.0);
  }
  void TearDown() override {
    glb->activeScreen = nullptr;
    screen.reset();
    xExit();
    ScreenTest::TearDown();
  }
  static void WritePicture(const char* name, XLONG w, XLONG h,
                           TRGBA (*colour)(XLONG x, XLONG y)) {
    CBitmap b;
    ASSERT_EQ(b.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    for (XLONG y = 0; y < h; y++)
      for (XLONG x = 0; x < w; x++) {
        const TRGBA c = colour(x, y);
        b.PutPixel(x, y, &c);
      }
    CBMPPic bmp;
    ASSERT_EQ(bmp.Save(name, &b, nullptr, nullptr, 0), 1);
  }
  // sheet.bmp and back.bmp, loaded into `table` with cards 1 x 1.4 units.
  void LoadCards(CCardTable3D& table) {
    WritePicture("sheet.bmp", 13 * kFace, 4 * kFace,
                 [](XLONG x, XLONG y) { return FaceColour(y / kFace, x / kFace); });
    WritePicture("back.bmp", kFace, kFace, [](XLONG, XLONG) { return BackColour(); });
    table.SetCardFaceSize(kFace, kFace);
    table.SetCardSize(1.0, 1.4);
    ASSERT_EQ(table.LoadCardBitmaps("sheet.bmp", "back.bmp"), 1);
  }
  TRGBA ReadColour(XLONG x, XLONG y) {
    const XULONG v = Read(x, y);
    return TRGBA(static_cast<XUBYTE>(v >> 16), static_cast<XUBYTE>(v >> 8),
                 static_cast<XUBYTE>(v));
  }
};
