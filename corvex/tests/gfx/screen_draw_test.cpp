// Fills, darkening, the grey copy and lines of the screen, read back from the buffer.
#include <cmath>
#include <random>

#include "corvex/tests/gfx/screen_fixture.h"

namespace {

// 5-bit channels of a 5-5-5 pixel.
int R5(XULONG p) { return (p >> 10) & 31; }
int G5(XULONG p) { return (p >> 5) & 31; }
int B5(XULONG p) { return p & 31; }

}  // namespace

using ScreenDrawTest = ScreenTest;

TEST_F(ScreenDrawTest, FillRectAtEachDepth) {
  struct {
    XLONG depth;
    XULONG want;
  } cases[] = {{16, (25u << 10) | (12u << 5) | 3u}, {24, (200u << 16) | (100u << 8) | 24u}};
  for (const auto& c : cases) {
    Open(640, 480, c.depth);
    // The right and bottom edges of the clip are inclusive, so the 30 x 100 rectangle at (0, 20)
    // is cut to x 10..29 and y 20..29.
    screen->SetClip(10, 10, 49, 29);
    screen->FillRect(0, 20, 30, 100, TRGBA(200, 100, 24));
    // At 16 bits, 200, 100 and 24 lose three bits each, giving 25, 12 and 3. At 24 bits the bytes
    // are read little-endian, as r << 16 | g << 8 | b.
    EXPECT_EQ(Read(10, 20), c.want) << c.depth;
    EXPECT_EQ(Read(29, 29), c.want);
    EXPECT_EQ(Read(9, 20), 0u);   // left of the clip
    EXPECT_EQ(Read(10, 30), 0u);  // below the clip
    EXPECT_EQ(Read(30, 25), 0u);  // right of the rectangle
    EXPECT_EQ(Read(15, 19), 0u);  // above the rectangle
  }
  Open(640, 480, 8);
  TRGBA colours[256];
  // Entry i is (i, 255 - i, 0), so (7, 248, 0) matches entry 7 exactly.
  for (int i = 0; i < 256; i++) colours[i].Set(i, 255 - i, 0, 0);
  CPalette p;
  p.SetPalette(colours);
  screen->SetPalette(&p);
  // The negative origin is cut at 0, so only x and y 0..4 are filled.
  screen->FillRect(-5, -5, 10, 10, TRGBA(7, 248, 0));
  EXPECT_EQ(Read(0, 0), 7u);
  EXPECT_EQ(Read(4, 4), 7u);
  EXPECT_EQ(Read(5, 4), 0u);
}

TEST_F(ScreenDrawTest, FillRectAlphaDarkensByLevel) {
  for (XLONG depth : {8, 16, 24}) {
    for (XLONG level : {0, 50, 100}) {
      Open(640, 480, depth);
      // A ramp of colours, so that saturation at 0 shows.
      for (XLONG x = 0; x < 64; x++)
        screen->FillRect(x, 0, 1, 4, TRGBA(x * 4, 255 - x * 4, (x * 37) & 255));
      const std::string before = Snapshot();
      std::vector<XULONG> old;
      for (XLONG x = 0; x < 64; x++) old.push_back(Read(x, 1));
      // Each channel loses level percent of its full scale, with the result floored at 0. At 8
      // bits the pixels are left unchanged.
      screen->FillRectAlpha(0, 1, 64, 2, level);
      for (XLONG x = 0; x < 64; x++) {
        const XULONG o = old[x], now = Read(x, 1);
        ASSERT_EQ(Read(x, 0), o);  // outside the rectangle
        if (depth == 8) {
          ASSERT_EQ(now, o);
        } else if (depth == 16) {
          // For example, level 50 gives k = 1550 / 100 = 15 steps at 16 bits, and at 24 bits d =
          // 12750 / 100 = 127.
          const int k = level * 31 / 100;
          ASSERT_EQ(R5(now), std::max(0, R5(o) - k)) << level << " " << x;
          ASSERT_EQ(G5(now), std::max(0, G5(o) - k));
          ASSERT_EQ(B5(now), std::max(0, B5(o) - k));
        } else {
          const int d = level * 255 / 100;
          for (int b = 0; b < 3; b++)
            ASSERT_EQ((now >> (8 * b)) & 255,
                      static_cast<XULONG>(std::max<int>(0, ((o >> (8 * b)) & 255) - d)));
        }
      }
      if (level == 0) {
        // At level 0 the whole buffer, not just the rectangle, stays byte-identical.
        EXPECT_EQ(Snapshot(), before);
      }
    }
  }
}

TEST_F(ScreenDrawTest, GreyCopyFollowsItsFormulas) {
  for (XLONG depth : {8, 16, 24}) {
    Open(640, 480, depth);
    // Seeding with the depth makes each depth's random screen reproducible.
    std::mt19937 rng(depth);
    XUBYTE* px = screen->LockScreenBuffer();
    for (XLONG i = 0; i < Mode().pitch * Mode().height; i++) px[i] = static_cast<XUBYTE>(rng());
    if (depth == 16)
      for (XLONG i = 1; i < Mode().pitch * Mode().height; i += 2) px[i] &= 0x7F;
    ASSERT_EQ(screen->SetPersistentMode(1), 1);
    // The count is reset so that the one entry the grey copy records can be checked on its own.
    screen->clearCount[0] = 0;
    ASSERT_EQ(screen->SetScreenToPersistentGrey(), 1);
    EXPECT_EQ(screen->persistent->pixels[0], 0);  // nothing until message 2
    SendMsg(2, 0, 0);
    EXPECT_EQ(screen->greyRequest, 0);
    // Message 2 performs the pending copy, clears the request and records the whole screen in the
    // clear list.
    EXPECT_EQ(screen->clearCount[0], 1);
    EXPECT_TRUE(screen->clearList[0][0].IsEqual(CRect(0, 0, Mode().width, Mode().height)));
    TRGBA black(0, 0, 0, 0);
    const XLONG dark = screen->palette.FindMatch(&black);
    const CBitmap& g = *screen->persistent;
    for (XLONG y = 0; y < Mode().height; y += 7) {
      for (XLONG x = 0; x < Mode().width; x += 3) {
        const XULONG s = Read(x, y);
        XULONG got = 0;
        memcpy(&got, g.pixels + y * g.pitch + x * g.bytesPerPixel, g.bytesPerPixel);
        if (depth == 8) {
          // At 8 bits the copy is a checkerboard: where x + y is even it keeps the source index,
          // and elsewhere it uses the palette's closest match to black.
          ASSERT_EQ(got, (x + y) % 2 == 0 ? s : static_cast<XULONG>(dark)) << x << "," << y;
        } else if (depth == 16) {
          // For example, channels 30, 12 and 3 give 45 / 6 = 7, so the grey is 7 in each channel.
          const XULONG v = (R5(s) + G5(s) + B5(s)) / 6;
          ASSERT_EQ(got, v << 10 | v << 5 | v);
        } else {
          const XULONG v = ((s & 255) + ((s >> 8) & 255) + (s >> 16)) / 6;
          ASSERT_EQ(got, v << 16 | v << 8 | v);
        }
      }
    }
  }
}

namespace {

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  // The parameter t is the projection of p onto ab as a fraction of the segment's length, clamped
  // to the segment. A zero-length segment uses a.
  double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

TEST_F(ScreenDrawTest, LinesOnAGridAroundTheClip) {
  screen = std::make_unique<CMemoryScreen>();
  // This is a 16 x 16 mode at 8 bits, so the buffer is 256 bytes with a pitch of 16, as the memset
  // and px[y * 16 + x] assume.
  ASSERT_EQ(screen->AddWindowVideoMode(16, 16, 8, -1), 1);
  ASSERT_EQ(screen->InitModeRez(16, 16, 8, -1), 1);
  glb->activeScreen = screen.get();
  const CRect clip(3, 3, 10, 10);  // 8 x 8, the grid runs 3 past it on each side
  const TRGBA white(255, 255, 255);
  const XULONG ink = static_cast<XULONG>(screen->palette.FindMatch(&white));
  // The ink must be nonzero so that a lit pixel differs from the cleared buffer.
  ASSERT_NE(ink, 0u);
  XUBYTE* px = screen->LockScreenBuffer();
  // This runs every pair of endpoints over 0..13, 14^4 = 38416 lines, including lines of a single
  // point.
  for (XLONG x1 = 0; x1 < 14; x1++)
    for (XLONG y1 = 0; y1 < 14; y1++)
      for (XLONG x2 = 0; x2 < 14; x2++)
        for (XLONG y2 = 0; y2 < 14; y2++) {
          screen->SetClip(clip.left, clip.top, clip.right, clip.bottom);
          memset(px, 0, 256);
          screen->DrawLine(x1, y1, x2, y2, white);
          // The exact pixel set is checked only when both ends are inside the clip. Otherwise the
          // only check is that nothing outside the clip is lit.
          const bool inside = clip.IsPntInRect(x1, y1) && clip.IsPntInRect(x2, y2);
          for (XLONG y = 0; y < 16; y++)
            for (XLONG x = 0; x < 16; x++) {
              const bool lit = px[y * 16 + x] != 0;
              if (lit) {
                ASSERT_TRUE(clip.IsPntInRect(x, y)) << x1 << y1 << x2 << y2;
              }
              if (!inside) continue;
              // The ideal line: along the major axis from the end with the smaller coordinate,
              // the minor offset rounded half toward the other end.
              const XLONG dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
              const bool xMajor = dx >= dy;
              const XLONG ax = (xMajor ? x1 <= x2 : y1 <= y2) ? x1 : x2;
              const XLONG ay = ax == x1 && (xMajor ? x1 <= x2 : y1 <= y2) ? y1 : y2;
              const XLONG bx = ax == x1 && ay == y1 ? x2 : x1, by = ax == x1 && ay == y1 ? y2 : y1;
              const XLONG major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
              const XLONG i = xMajor ? x - ax : y - ay;
              bool want = false;
              if (i >= 0 && i <= major) {
                // For example, from (0, 0) to (4, 1), with major 4 and minor 1: i = 1 gives 6 / 8
                // = 0 and i = 2 gives 8 / 8 = 1, so y becomes 1 from x = 2.
                const XLONG off = major ? (2 * i * minor + major) / (2 * major) : 0;
                const XLONG m =
                    xMajor ? ay + (by >= ay ? off : -off) : ax + (bx >= ax ? off : -off);
                want = xMajor ? y == m : x == m;
              }
              ASSERT_EQ(lit, want)
                  << x1 << "," << y1 << "-" << x2 << "," << y2 << " at " << x << "," << y;
            }
          XLONG a = x1, b = y1, c = x2, d = y2;
          // ClipLine rewrites the endpoints in place and returns nonzero when part of the line
          // remains. The new ends must be inside the clip and within one pixel of the true
          // segment, which allows for rounding.
          if (screen->ClipLine(a, b, c, d)) {
            ASSERT_TRUE(clip.IsPntInRect(a, b) && clip.IsPntInRect(c, d));
            ASSERT_LE(SegmentDistance(a, b, x1, y1, x2, y2), 1.0);
            ASSERT_LE(SegmentDistance(c, d, x1, y1, x2, y2), 1.0);
          }
        }
}
