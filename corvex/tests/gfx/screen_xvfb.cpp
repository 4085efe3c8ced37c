// The windowed screen on a real X display (run under xvfb-run, see CMakeLists.txt): the desktop's
// depth, and a screenshot of the root window showing exactly the back buffer where the window is.
#include <cstdlib>
#include <string>

#include "corvex/tests/gfx/bmp_peers.h"
#include "corvex/tests/gfx/driver_fixture.h"

namespace {

// The depth of the Xvfb screen, from "WxHxD".
XLONG ScreenDepth() {
  const char* screen = std::getenv("CORVEX_XVFB_SCREEN");
  const char* x = screen ? strrchr(screen, 'x') : nullptr;
  return x ? static_cast<XLONG>(strtol(x + 1, nullptr, 10)) : 0;
}

}  // namespace

using ScreenXvfbTest = DriverTest;

TEST_F(ScreenXvfbTest, ScreenshotEqualsTheBackBuffer) {
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  const XLONG depth = ScreenDepth();
  ASSERT_TRUE(depth == 16 || depth == 24) << "CORVEX_XVFB_SCREEN";
  EXPECT_EQ(sglb->dibScreen->GetDepth(), depth);

  CDibScreen* s = Dib(800, 600, depth);
  ASSERT_EQ(s->GetDepth(), depth);
  // A scene over several frames, so the picture is built from partial flips.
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

  int wx = 0, wy = 0;
  SDL_GetWindowPosition(static_cast<SDL_Window*>(sglb->window), &wx, &wy);
  EXPECT_EQ(wx * 1000 + wy, 112084);  // centred on the 1024x768 desktop

  std::string shot;
  ASSERT_TRUE(bmptest::TryShell("import -window root -depth 8 ppm:-", &shot));
  const bmptest::Pnm root = bmptest::ParsePnm(shot);
  ASSERT_EQ(root.width * 10000 + root.height, 10240768);

  const SVmode& m = *s->GetActiveMode();
  const XUBYTE* buffer = s->LockScreenBuffer();
  // At 16 bits the buffer holds 5 bits a channel, which the screenshot keeps at the top.
  const int drop = depth == 16 ? 3 : 0;
  int wrong = 0;
  for (XLONG y = 0; y < m.height; y++)
    for (XLONG x = 0; x < m.width; x++) {
      const XUBYTE* p = buffer + y * m.pitch + x * m.bytesPerPixel;
      const unsigned v = p[0] | (p[1] << 8);
      const TRGBA want =
          depth == 16 ? TRGBA((v >> 10) & 31, (v >> 5) & 31, v & 31) : TRGBA(p[2], p[1], p[0]);
      const TRGBA& got = root.pixels[static_cast<size_t>(y + wy) * root.width + x + wx];
      const TRGBA seen(got.red >> drop, got.green >> drop, got.blue >> drop);
      if (!(seen == want) && wrong++ < 5)
        ADD_FAILURE() << "at " << x << "," << y << ": " << int(seen.red) << " " << int(seen.green)
                      << " " << int(seen.blue) << " for " << int(want.red) << " " << int(want.green)
                      << " " << int(want.blue);
    }
  EXPECT_EQ(wrong, 0);
}
