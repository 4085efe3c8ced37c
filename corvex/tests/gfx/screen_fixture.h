#pragma once
// A memory screen opened at a given size and depth and made the active screen.
#include <cstring>
#include <memory>
#include <string>

#include "corvex/tests/support/fixture.h"

// A w x h picture from a formula colour(x, y), converted to the screen's format.
template <typename F>
void ScreenPicture(CScreenBase& s, CBitmap& b, XLONG w, XLONG h, F colour) {
  ASSERT_EQ(b.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  for (XLONG y = 0; y < h; y++)
    for (XLONG x = 0; x < w; x++) {
      TRGBA c = colour(x, y);
      b.PutPixel(x, y, &c);
    }
  ASSERT_EQ(s.MakeScreenBitmap(&b, 0), 1);
}

class ScreenTest : public CorvexTest {
protected:
  void TearDown() override {
    if (glb) glb->activeScreen = nullptr;
    screen.reset();
    CorvexTest::TearDown();
  }
  // Opens width x height at depth; the screen becomes the active one.
  CMemoryScreen* Open(XLONG width = 640, XLONG height = 480, XLONG depth = 16) {
    screen = std::make_unique<CMemoryScreen>();
    screen->GetVideoModes();
    EXPECT_EQ(screen->InitModeRez(width, height, depth, -1), 1);
    glb->activeScreen = screen.get();
    return screen.get();
  }
  SVmode& Mode() { return *screen->GetActiveMode(); }
  XUBYTE* Pixel(XLONG x, XLONG y) {
    return screen->LockScreenBuffer() + y * Mode().pitch + x * Mode().bytesPerPixel;
  }
  // The pixel's bytes as one number (little-endian).
  XULONG Read(XLONG x, XLONG y) {
    XULONG v = 0;
    memcpy(&v, Pixel(x, y), Mode().bytesPerPixel);
    return v;
  }
  std::string Snapshot() {
    return std::string(reinterpret_cast<char*>(screen->LockScreenBuffer()),
                       static_cast<size_t>(Mode().pitch) * Mode().height);
  }

  std::unique_ptr<CMemoryScreen> screen;
};
