// The screen drivers on a real X display (run under xvfb-run, see CMakeLists.txt): the desktop's
// depth, and screenshots of the root window showing exactly the back buffer where the window is.
#include <time.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "corvex/tests/gfx/bmp_peers.h"
#include "corvex/tests/gfx/driver_fixture.h"

class ScreenXvfbTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    // The depth of the Xvfb screen, from "WxHxD".
    const char* screen = std::getenv("CORVEX_XVFB_SCREEN");
    const char* x = screen ? strrchr(screen, 'x') : nullptr;
    depth = x ? static_cast<XLONG>(strtol(x + 1, nullptr, 10)) : 0;
    ASSERT_TRUE(depth == 16 || depth == 24) << "CORVEX_XVFB_SCREEN";
  }

  // A scene over several frames, so the picture is built from partial flips.
  static void Scene(CScreenBase* s) {
    PatternedPersistent(s);
    Frame(s);
    CBitmap red, blue;
    Solid(s, red, 40, 30, TRGBA(255, 0, 0));
    Solid(s, blue, 25, 60, TRGBA(8, 16, 248));
    Frame(s, [&] {
      s->DrawBitmapScreen(&red, 0, 0, 10, 20, -1, -1, 0, 0);
      s->DrawBitmapScreen(&blue, 0, 0, 700, 500, -1, -1, 0, 0);
    });
    Frame(s, [&] {
      s->DrawBitmapScreen(&red, 0, 0, 30, 35, -1, -1, 0, 0);
      s->DrawBitmapScreen(&blue, 0, 0, 775, 540, -1, -1, 0, 0);
    });
  }

  // Pumps window messages until `done` holds, for at most two seconds: X answers a move or a
  // size change a little later.
  static bool PumpUntil(const std::function<bool()>& done, int turns = 200) {
    for (int i = 0; i < turns && !done(); i++) {
      xPlatformPumpMessages(nullptr);
      const timespec tick = {0, 10 * 1000 * 1000};
      nanosleep(&tick, nullptr);
    }
    return done();
  }

  // Screenshots the root window and expects the page `shown` of the screen at (left, top), each
  // root pixel taken from the page pixel (x * sourceWidth / width, y * sourceHeight / height)
  // when the picture is shown scaled to width x height. Exact at 24 bits; at 16 bits the top
  // 5 bits of each channel, all the windowed 5-5-5 buffer holds.
  // X shows a present a little later, later still on a busy machine: the shot is taken again
  // for up to two seconds until it matches, and the last one's differences are reported.
  void ExpectShown(CScreenBase* s, XLONG shown, XLONG left, XLONG top, XLONG width, XLONG height) {
    std::vector<std::string> failures;
    for (int attempt = 0; attempt < 20; attempt++) {
      failures.clear();
      Compare(s, shown, left, top, width, height, &failures);
      if (failures.empty() || HasFatalFailure()) break;
      PumpUntil([] { return false; }, 10);
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
  // Compares one shot of the root window with the page; each difference, at most five and then
  // their count, goes into `failures`.
  void Compare(CScreenBase* s, XLONG shown, XLONG left, XLONG top, XLONG width, XLONG height,
               std::vector<std::string>* failures) {
    std::string shot;
    ASSERT_TRUE(bmptest::TryShell("import -window root -depth 8 ppm:-", &shot));
    const bmptest::Pnm root = bmptest::ParsePnm(shot);
    ASSERT_EQ(root.width * 10000 + root.height, 10240768);
    const SVmode& m = *s->GetActiveMode();
    const XLONG current = s->page;
    s->page = shown;
    const XUBYTE* buffer = s->LockScreenBuffer();
    s->page = current;
    const int drop = depth == 16 ? 3 : 0;
    int wrong = 0;
    for (XLONG y = 0; y < height; y++)
      for (XLONG x = 0; x < width; x++) {
        const XUBYTE* p =
            buffer + y * m.height / height * m.pitch + x * m.width / width * m.bytesPerPixel;
        const unsigned v = p[0] | (p[1] << 8);
        const TRGBA want = m.depth == 24
                               ? TRGBA(p[2], p[1], p[0])
                               : TRGBA((v >> m.redShift) & 31,
                                       (v >> m.greenShift) >> (m.greenBits - 5) & 31, v & 31);
        const TRGBA& got = root.pixels[static_cast<size_t>(y + top) * root.width + x + left];
        const TRGBA seen(got.red >> drop, got.green >> drop, got.blue >> drop);
        if (!(seen == want) && wrong++ < 5)
          failures->push_back("at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                              std::to_string(seen.red) + " " + std::to_string(seen.green) + " " +
                              std::to_string(seen.blue) + " for " + std::to_string(want.red) +
                              " " + std::to_string(want.green) + " " + std::to_string(want.blue));
      }
    if (wrong > 0) failures->push_back(std::to_string(wrong) + " pixels differ");
  }

  XLONG depth = 0;
};

TEST_F(ScreenXvfbTest, WindowShowsTheBackBuffer) {
  EXPECT_EQ(sglb->dibScreen->GetDepth(), depth);
  CDibScreen* s = Dib(800, 600, depth);
  ASSERT_EQ(s->GetDepth(), depth);
  Scene(s);
  XLONG x = 0, y = 0;
  ASSERT_EQ(s->GetScreenPos(&x, &y, nullptr, nullptr), 1);
  EXPECT_EQ(x * 1000 + y, 112084);  // centred on the 1024x768 desktop
  ExpectShown(s, s->page, 112, 84, 800, 600);
}

TEST_F(ScreenXvfbTest, MovedAndSizedWindowShowsTheBackBuffer) {
  CDibScreen* s = Dib(800, 600, depth);
  Scene(s);
  ASSERT_EQ(s->SetScreenPos(30, 40), 1);
  ASSERT_EQ(s->SetScreenSize(900, 700), 1);
  // The size change centres the picture in the larger window and shows it whole.
  ASSERT_TRUE(PumpUntil([&] { return s->windowOffsetX == 50 && s->windowOffsetY == 50; }));
  XLONG x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(s->GetScreenPos(&x, &y, &w, &h), 1);
  EXPECT_EQ(x * 1000 + y, 30040);
  EXPECT_EQ(w * 10000 + h, 9000700);
  ExpectShown(s, s->page, 80, 90, 800, 600);
}

TEST_F(ScreenXvfbTest, FullScreenFillsTheDesktop) {
  EXPECT_EQ(sglb->dxScreen->GetDepth(), depth);
  CDxScreen* s = Dx(800, 600, depth);
  Scene(s);
  // The page just flipped is the one shown.
  ExpectShown(s, s->page ^ 1, 0, 0, 1024, 768);
}
