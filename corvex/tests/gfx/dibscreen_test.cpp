// The windowed screen under the dummy video driver: its modes, how the window is opened, which
// rectangles reach the window each frame, and the window's events.
#include <string>

#include "corvex/tests/gfx/driver_fixture.h"

namespace {

bool Same(const TRGBA& a, const TRGBA& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

using DibScreenTest = DriverTest;

TEST_F(DibScreenTest, ModesInOrderAndAddedModesNumberFrom1024) {
  CDibScreen* s = sglb->dibScreen;
  struct Row {
    XLONG w, h, depth, id, fillId;
  };
  const Row rows[] = {{640, 480, 24, 13, 18}, {640, 480, 16, 14, 17},  {640, 480, 8, 15, 16},
                      {800, 600, 8, 19, 20},  {800, 600, 16, 21, 22},  {800, 600, 24, 23, 24},
                      {1024, 768, 8, 25, 26}, {1024, 768, 16, 27, 28}, {1024, 768, 24, 29, 30}};
  s->ModeFirst();
  for (const Row& r : rows) {
    for (XLONG copy = 0; copy < 2; copy++) {
      ASSERT_TRUE(s->ModeExists());
      const SVmode& m = *s->ModeGet();
      const std::string name = "Windows " + std::to_string(r.w) + "*" + std::to_string(r.h) + " " +
                               std::to_string(r.depth) + "bit";
      EXPECT_EQ(std::string(m.name), name);
      EXPECT_EQ(m.id, copy ? r.fillId : r.id) << name;
      EXPECT_EQ(m.windowed, copy ? 2 : 1) << name;
      EXPECT_EQ(m.pitch, r.w * r.depth / 8) << name;
      EXPECT_EQ(m.palettised, r.depth == 8 ? 1 : 0);
      if (r.depth == 16) {
        EXPECT_EQ((m.redBits << 16) | (m.greenBits << 8) | m.blueBits, 0x050505);
        EXPECT_EQ((m.redShift << 16) | (m.greenShift << 8) | m.blueShift, 0x0A0500);
      } else if (r.depth == 24) {
        EXPECT_EQ((m.redShift << 16) | (m.greenShift << 8) | m.blueShift, 0x000810);
      }
      s->ModeNext();
    }
  }
  EXPECT_FALSE(s->ModeExists());
  ASSERT_EQ(s->AddWindowVideoMode(320, 200, 16, -1), 1);
  EXPECT_EQ(s->AddWindowVideoMode(320, 200, 32, -1), 0);
  EXPECT_EQ(s->modes.GetNumNodes(), 20);
  s->ModeFirst();
  for (int i = 0; i < 18; i++) s->ModeNext();
  EXPECT_EQ(s->ModeGet()->id, 1024);
  EXPECT_STREQ(s->ModeGet()->name, "Windows 16bit");
  s->ModeNext();
  EXPECT_EQ(s->ModeGet()->id, 1025);
  EXPECT_EQ(s->ModeGet()->windowed, 2);
}

TEST_F(DibScreenTest, OpensWindowsAsTheDesktopAllows) {
  for (XLONG depth : {16, 24}) {
    CDibScreen* s = Dib(800, 600, depth);
    EXPECT_EQ(s->GetDepth(), depth);
    EXPECT_EQ(rec.decoration, XPRESENT_RESIZABLE);  // default properties 3
    EXPECT_EQ(rec.windowWidth * 10000 + rec.windowHeight, 8000600);
    EXPECT_EQ(rec.windowX * 10000 + rec.windowY, 1120084);  // centred
    EXPECT_EQ(s->mouseX + s->mouseY, 0);
    s->ExitMode();
  }
  // The table of window properties: title bar, frame, neither.
  const struct {
    XULONG properties;
    XLONG decoration;
  } props[] = {{1, XPRESENT_DECORATED}, {2, XPRESENT_RESIZABLE}, {0, XPRESENT_BORDERLESS}};
  for (const auto& p : props) {
    sglb->dibScreen->SetDefaultScreenWindowProperties(p.properties);
    Dib(640, 480, 16);
    EXPECT_EQ(rec.decoration, p.decoration) << p.properties;
    sglb->dibScreen->ExitMode();
  }
  sglb->dibScreen->SetDefaultScreenWindowProperties(3);

  // As tall as the desktop: borderless, if it fits at all.
  Dib(1024, 768, 16);
  EXPECT_EQ(rec.decoration, XPRESENT_BORDERLESS);
  EXPECT_EQ(rec.windowX + rec.windowY, 0);
  sglb->dibScreen->ExitMode();
  ASSERT_EQ(sglb->dibScreen->AddWindowVideoMode(2048, 2048, 16, -1), 1);
  EXPECT_EQ(sglb->dibScreen->InitModeRez(2048, 2048, 16, -1), 0);
  EXPECT_EQ(LastError(), "Desktop area is to small!");
  sglb->dibScreen->ExitMode();

  // Desktop-filling: the picture sits in the middle and the mouse is told so.
  CDibScreen* s = Dib(800, 600, 16, 2);
  EXPECT_EQ(rec.windowWidth * 10000 + rec.windowHeight, 10240768);
  EXPECT_EQ(s->windowOffsetX * 1000 + s->windowOffsetY, 112084);
  EXPECT_EQ(s->mouseX * 1000 + s->mouseY, 112084);
  Frame(s);
  EXPECT_TRUE(Same(Surface(112, 84), Back(s, 0, 0)));
}

TEST_F(DibScreenTest, EachFrameShowsExactlyWhatChanged) {
  CDibScreen* s = Dib(800, 600, 16);
  PatternedPersistent(s);
  Frame(s);  // the whole persistent layer
  ASSERT_EQ(rec.rectCount, 1);
  EXPECT_TRUE(rec.rects[0].IsEqual(CRect(0, 0, 799, 599)));
  EXPECT_TRUE(Same(Surface(799, 599), Back(s, 799, 599)));
  EXPECT_TRUE(Same(Surface(400, 300), Back(s, 400, 300)));

  CBitmap red;
  Solid(s, red, 30, 20, TRGBA(255, 0, 0));
  // A pixel changed behind the lists' back is never shown.
  XUBYTE* stray = s->LockScreenBuffer() + 500 * s->GetActiveMode()->pitch + 600 * 2;
  stray[0] = stray[1] = 0xFF;
  const TRGBA before = Surface(600, 500);
  Frame(s, [&] { s->DrawBitmapScreen(&red, 0, 0, 100, 50, -1, -1, 0, 0); });
  ASSERT_EQ(rec.rectCount, 1);
  EXPECT_TRUE(rec.rects[0].IsEqual(CRect(100, 50, 129, 69)));
  EXPECT_TRUE(Same(Surface(100, 50), TRGBA(255, 0, 0)));
  EXPECT_TRUE(Same(Surface(129, 69), TRGBA(255, 0, 0)));
  EXPECT_TRUE(Same(Surface(130, 69), Back(s, 130, 69)));
  EXPECT_TRUE(Same(Surface(600, 500), before));
  EXPECT_FALSE(Same(Back(s, 600, 500), before));

  // The next frame restores where the bitmap was, and shows only that.
  Frame(s);
  ASSERT_EQ(rec.rectCount, 1);
  EXPECT_TRUE(rec.rects[0].IsEqual(CRect(100, 50, 129, 69)));
  EXPECT_TRUE(Same(Surface(100, 50), Back(s, 100, 50)));

  // Flip off: the list empties and nothing reaches the window; on again: everything.
  ASSERT_EQ(s->SetFlipScreen(0), 1);
  const XLONG presents = rec.presents;
  Frame(s, [&] { s->DrawBitmapScreen(&red, 0, 0, 10, 10, -1, -1, 0, 0); });
  EXPECT_EQ(rec.presents, presents);
  EXPECT_EQ(s->flipCount[0], 0);
  ASSERT_EQ(s->SetFlipScreen(1), 1);
  Frame(s);
  EXPECT_EQ(rec.presents, presents + 1);
  ASSERT_EQ(rec.rectCount, 1);
  EXPECT_TRUE(rec.rects[0].IsEqual(CRect(0, 0, 799, 599)));
  EXPECT_TRUE(Same(Surface(600, 500), Back(s, 600, 500)));
}

TEST_F(DibScreenTest, WindowEventsExposeMinimiseRestore) {
  CDibScreen* s = Dib(640, 480, 24);
  PatternedPersistent(s);
  Frame(s);
  Frame(s);
  // Exposed: the whole picture again, with nothing drawn, as a repaint of the whole window (the
  // black around the picture too).
  XLONG presents = rec.presents;
  const XLONG repaints = rec.repaints;
  Push(SDL_WINDOWEVENT_EXPOSED);
  xPlatformPumpMessages(nullptr);
  EXPECT_EQ(rec.presents, presents + 1);
  EXPECT_EQ(rec.repaints, repaints + 1);
  ASSERT_EQ(rec.rectCount, 1);
  EXPECT_TRUE(rec.rects[0].IsEqual(CRect(0, 0, 639, 479)));

  // Minimised: frames show and restore nothing.
  Push(SDL_WINDOWEVENT_MINIMIZED);
  xPlatformPumpMessages(nullptr);
  EXPECT_EQ(s->active, 0);
  XUBYTE* p = s->LockScreenBuffer() + 10 * s->GetActiveMode()->pitch + 10 * 3;
  p[0] = p[1] = p[2] = 0x11;
  s->AddClearArea(0, 0, 20, 20);
  presents = rec.presents;
  Frame(s);
  EXPECT_EQ(rec.presents, presents);
  EXPECT_EQ(p[0], 0x11);

  // Restored: active again and the whole screen comes back from the persistent layer.
  Push(SDL_WINDOWEVENT_RESTORED);
  xPlatformPumpMessages(nullptr);
  EXPECT_EQ(s->active, 1);
  Frame(s);
  Frame(s);
  ASSERT_GE(rec.rectCount, 1);
  EXPECT_TRUE(rec.rects[0].IsEqual(CRect(0, 0, 639, 479)));
  EXPECT_TRUE(Same(Back(s, 10, 10), TRGBA(70, 50, 0)));
  EXPECT_TRUE(Same(Surface(10, 10), TRGBA(70, 50, 0)));
}

TEST_F(DibScreenTest, WindowMovesAndSizes) {
  CDibScreen* s = Dib(640, 480, 16);
  PatternedPersistent(s);
  Frame(s);
  XLONG x = -1, y = -1, w = -1, h = -1;
  ASSERT_EQ(s->GetScreenPos(&x, &y, &w, &h), 1);
  EXPECT_EQ(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                std::to_string(h),
            "192,144 640x480");

  ASSERT_EQ(s->SetScreenPos(10, 20), 1);
  xPlatformPumpMessages(nullptr);
  ASSERT_EQ(s->GetScreenPos(&x, &y, nullptr, nullptr), 1);
  EXPECT_EQ(x * 1000 + y, 10020);
  EXPECT_EQ(rec.windowWidth * 10000 + rec.windowHeight, 6400480);  // the size stays

  // Larger: the size change comes back as a message, which centres the picture and shows it.
  const XLONG presents = rec.presents;
  ASSERT_EQ(s->SetScreenSize(800, 600), 1);
  xPlatformPumpMessages(nullptr);
  ASSERT_EQ(s->GetScreenPos(&x, &y, &w, &h), 1);
  EXPECT_EQ(x * 1000 + y, 10020);
  EXPECT_EQ(w * 10000 + h, 8000600);
  EXPECT_EQ(s->windowOffsetX * 1000 + s->windowOffsetY, 80060);
  EXPECT_EQ(s->mouseX * 1000 + s->mouseY, 80060);
  EXPECT_EQ(rec.presents, presents + 1);
  EXPECT_EQ(rec.offsetX * 1000 + rec.offsetY, 80060);
  EXPECT_TRUE(Same(Surface(80, 60), Back(s, 0, 0)));
  EXPECT_TRUE(Same(Surface(719, 539), Back(s, 639, 479)));

  // Smaller than the picture: it starts at the corner.
  ASSERT_EQ(s->SetScreenSize(320, 200), 1);
  xPlatformPumpMessages(nullptr);
  EXPECT_EQ(s->windowOffsetX + s->windowOffsetY, 0);
  EXPECT_TRUE(Same(Surface(319, 199), Back(s, 319, 199)));
}

TEST_F(DibScreenTest, EightBitModeShowsThroughThePalette) {
  CDibScreen* s = Dib(640, 480, 8);
  TRGBA colours[256];
  SetRampPalette(s, colours);
  XUBYTE* row = s->LockScreenBuffer() + 7 * 640;
  row[5] = 200;
  row[6] = 3;
  s->AddClearArea(0, 0, 639, 479);
  Frame(s);
  EXPECT_TRUE(Same(Surface(5, 7), colours[200]));
  EXPECT_TRUE(Same(Surface(6, 7), colours[3]));
}

TEST_F(DibScreenTest, DepthBeforeAModeIsTheDesktops) {
  EXPECT_EQ(sglb->dibScreen->GetDepth(), 24);
  ASSERT_NE(sglb->dxScreen, nullptr);
  EXPECT_EQ(sglb->dxScreen->GetDepth(), 24);
  rec.next = nullptr;
  rec.desktopBits = 32;
  EXPECT_EQ(sglb->dibScreen->GetDepth(), 24);
  rec.desktopBits = 16;
  EXPECT_EQ(sglb->dxScreen->GetDepth(), 16);
}
