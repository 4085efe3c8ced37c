// The full-screen screen under the dummy video driver: its modes, the two pages and their own
// lists, losing and regaining the focus, and the picture scaled over the desktop.
#include <string>

#include "corvex/tests/gfx/driver_fixture.h"

namespace {

// The bytes of page `which`.
std::string PageBytes(CScreenBase* s, XLONG which) {
  const XLONG current = s->page;
  s->page = which;
  const SVmode& m = *s->GetActiveMode();
  std::string bytes(reinterpret_cast<char*>(s->LockScreenBuffer()),
                    static_cast<size_t>(m.pitch) * m.height);
  s->page = current;
  return bytes;
}

}  // namespace

class DxScreenTest : public DriverTest {
protected:
  // A 640x480 screen of `depth` bits whose two pages both hold the patterned layer, as `clean`.
  CDxScreen* Settled(XLONG depth, std::string& clean) {
    CDxScreen* s = Dx(640, 480, depth);
    PatternedPersistent(s);
    Frame(s);
    Frame(s);
    clean = PageBytes(s, 0);
    return s;
  }
};

TEST_F(DxScreenTest, NineModesWithoutThirtyTwoBits) {
  CDxScreen* s = sglb->dxScreen;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ScreenAvailable(), 1);
  EXPECT_EQ(s->modes.GetNumNodes(), 9);
  int count = 0;
  for (s->ModeFirst(); s->ModeExists(); s->ModeNext(), count++) {
    const SVmode& m = *s->ModeGet();
    const XLONG sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    const XLONG depths[] = {8, 16, 24};
    EXPECT_EQ(m.width, sizes[count / 3][0]);
    EXPECT_EQ(m.height, sizes[count / 3][1]);
    EXPECT_EQ(m.depth, depths[count % 3]);
    EXPECT_EQ(m.windowed, 0);
    const char* names[] = {"Direct X fullscreen (8 bit colour, 256 colours)",
                           "Direct X fullscreen (16 bit colour, 32K or 64K colours)",
                           "Direct X fullscreen (24 bit colour, 16M colours)"};
    EXPECT_STREQ(m.name, names[count % 3]);
    if (m.depth == 16) {
      EXPECT_EQ((m.redBits << 16) | (m.greenBits << 8) | m.blueBits, 0x050605);
      EXPECT_EQ((m.redShift << 16) | (m.greenShift << 8) | m.blueShift, 0x0B0500);
    }
    if (m.depth == 24) {
      EXPECT_EQ((m.redShift << 16) | (m.greenShift << 8) | m.blueShift, 0x000810);
    }
    EXPECT_EQ(m.palettised, m.depth == 8);
  }
  EXPECT_EQ(s->AddWindowVideoMode(320, 200, 16, -1), 0);
  EXPECT_EQ(s->modes.GetNumNodes(), 9);
}

TEST_F(DxScreenTest, PagesAlternateAndKeepTheirOwnLists) {
  CDxScreen* s = Dx(640, 480, 16);
  EXPECT_EQ(rec.fullScreen, 1);
  EXPECT_EQ(rec.cursor, 0);
  PatternedPersistent(s);
  Frame(s);
  Frame(s);  // both pages now hold the persistent layer
  const std::string clean = PageBytes(s, 0);
  ASSERT_EQ(PageBytes(s, 1), clean);

  CBitmap red;
  Solid(s, red, 16, 16, TRGBA(255, 0, 0));
  ASSERT_EQ(s->page, 0);
  Frame(s, [&] { s->DrawBitmapScreen(&red, 0, 0, 50, 60, -1, -1, 0, 0); });
  EXPECT_NE(PageBytes(s, 0), clean);
  EXPECT_EQ(rec.presents, 3);
  ASSERT_EQ(s->page, 1);
  Frame(s);  // page 1: nothing of the bitmap; page 0 keeps it
  EXPECT_EQ(PageBytes(s, 1), clean);
  EXPECT_NE(PageBytes(s, 0), clean);
  EXPECT_EQ(s->clearCount[0], 1);
  ASSERT_EQ(s->page, 0);
  s->ClearBuffer();  // page 0 restores from its own list
  EXPECT_EQ(PageBytes(s, 0), clean);
  EXPECT_EQ(s->clearCount[0], 0);
}

// A window that moves in a frame leaves its old place on the page drawn that frame before the
// windows draw, and on the other page at that page's next frame: no page shows it twice.
TEST_F(DxScreenTest, AWindowThatMovesShowsOnceOnEachPage) {
  std::string clean;
  CDxScreen* s = Settled(24, clean);
  CBitmap window;
  Solid(s, window, 100, 40, TRGBA(200, 200, 200));
  // The window stands at (100, 100) on both pages.
  for (int i = 0; i < 2; i++)
    Frame(s, [&] { s->DrawBitmapScreenGui(&window, 0, 0, 100, 100, -1, -1, 0, 0); });
  ASSERT_EQ(s->page, 0);
  ASSERT_NE(PageBytes(s, 0), clean);
  ASSERT_NE(PageBytes(s, 1), clean);
  // Page by page, the window moves to (300, 100) as the window manager moves it: the old place
  // is left, the flip's validation runs, then the windows draw.
  for (XLONG p = 0; p < 2; p++) {
    SCOPED_TRACE(testing::Message() << "page " << p);
    ASSERT_EQ(s->page, p);
    s->ClearBuffer();
    if (p == 0) s->AddClearAreaGui(100, 100, 199, 139);
    s->Validate();
    s->DrawBitmapScreenGui(&window, 0, 0, 300, 100, -1, -1, 0, 0);
    s->FlipPage();
    xPlatformPumpMessages(nullptr);
    const std::string shown = PageBytes(s, p);
    const SVmode& m = *s->GetActiveMode();
    // The old place holds the layer again on the page just shown.
    for (XLONG y : {100, 120, 139})
      for (XLONG x : {100, 150, 199}) {
        const size_t at = static_cast<size_t>(y) * m.pitch + static_cast<size_t>(x) * 3;
        EXPECT_EQ(shown.substr(at, 3), clean.substr(at, 3)) << "at " << x << "," << y;
      }
  }
}

TEST_F(DxScreenTest, FocusLostStopsEverythingAndRegainedRepaintsBothPages) {
  std::string clean;
  CDxScreen* s = Settled(24, clean);

  Push(SDL_WINDOWEVENT_FOCUS_LOST);
  xPlatformPumpMessages(nullptr);
  EXPECT_EQ(s->active, 0);
  CBitmap red;
  Solid(s, red, 16, 16, TRGBA(255, 0, 0));
  const XLONG presents = rec.presents;
  Frame(s, [&] { s->DrawBitmapScreen(&red, 0, 0, 5, 5, -1, -1, 0, 0); });
  EXPECT_EQ(rec.presents, presents);
  EXPECT_EQ(PageBytes(s, s->page), clean);

  // Meanwhile the pages were lost: scribble on both, as another program would have.
  for (XLONG p = 0; p < 2; p++) {
    s->page = p;
    memset(s->LockScreenBuffer(), 0x5A, 640 * 3 * 10);
  }
  s->page = 0;
  Push(SDL_WINDOWEVENT_FOCUS_GAINED);
  xPlatformPumpMessages(nullptr);
  EXPECT_EQ(s->active, 1);
  EXPECT_EQ(s->OkToDrawToScreen(), 1);
  EXPECT_EQ(PageBytes(s, 0), clean);
  EXPECT_EQ(PageBytes(s, 1), clean);
  EXPECT_EQ(rec.presents, presents + 1);  // the front page shown again
}

TEST_F(DxScreenTest, PictureFillsTheDesktop) {
  for (XLONG w : {640, 800}) {
    CDxScreen* s = Dx(w, w * 3 / 4, 16);
    CBitmap colours[4];
    const TRGBA c[] = {TRGBA(255, 0, 0), TRGBA(0, 255, 0), TRGBA(0, 0, 255), TRGBA(255, 255, 0)};
    for (int i = 0; i < 4; i++) Solid(s, colours[i], 8, 8, c[i]);
    const XLONG h = w * 3 / 4;
    Frame(s, [&] {
      s->DrawBitmapScreen(&colours[0], 0, 0, 0, 0, -1, -1, 0, 0);
      s->DrawBitmapScreen(&colours[1], 0, 0, w - 8, 0, -1, -1, 0, 0);
      s->DrawBitmapScreen(&colours[2], 0, 0, 0, h - 8, -1, -1, 0, 0);
      s->DrawBitmapScreen(&colours[3], 0, 0, w - 8, h - 8, -1, -1, 0, 0);
      s->DrawBitmapScreen(&colours[2], 0, 0, w / 2 - 4, h / 2 - 4, -1, -1, 0, 0);
    });
    EXPECT_EQ(rec.scaled, 1);
    EXPECT_EQ(s->mouseX + s->mouseY, 0);
    EXPECT_EQ(s->shownWidth * 10000 + s->shownHeight, 10240768);
    // SDL widens a 6-bit channel to 254 or 255 depending on its path.
    auto same = [](TRGBA a, TRGBA b) {
      return abs(a.red - b.red) <= 1 && abs(a.green - b.green) <= 1 && abs(a.blue - b.blue) <= 1;
    };
    EXPECT_TRUE(same(Surface(0, 0), c[0])) << w;
    EXPECT_TRUE(same(Surface(1023, 0), c[1])) << w;
    EXPECT_TRUE(same(Surface(0, 767), c[2])) << w;
    EXPECT_TRUE(same(Surface(1023, 767), c[3])) << w;
    EXPECT_TRUE(same(Surface(512, 384), c[2])) << w;
    s->ExitMode();
  }
}

TEST_F(DxScreenTest, EightBitModeShowsThroughThePalette) {
  CDxScreen* s = Dx(640, 480, 8);
  TRGBA colours[256];
  SetRampPalette(s, colours);
  XUBYTE* page = s->LockScreenBuffer();
  for (XLONG y = 0; y < 480; y++)
    for (XLONG x = 0; x < 640; x++) page[y * 640 + x] = static_cast<XUBYTE>((x / 5) ^ (y / 3));
  s->AddClearArea(0, 0, 639, 479);
  Frame(s);
  EXPECT_EQ(rec.scaled, 1);
  // Each desktop pixel shows the palette colour of the page pixel it was scaled from.
  int wrong = 0;
  for (XLONG ty = 0; ty < 768; ty += 7)
    for (XLONG tx = 0; tx < 1024; tx += 5) {
      const XLONG x = tx * 640 / 1024, y = ty * 480 / 768;
      const TRGBA want = colours[static_cast<XUBYTE>((x / 5) ^ (y / 3))];
      if (!(Surface(tx, ty) == want) && wrong++ < 3) ADD_FAILURE() << tx << "," << ty;
    }
  EXPECT_EQ(wrong, 0);
}
