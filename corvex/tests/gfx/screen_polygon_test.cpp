// The quad rasteriser: coverage against a point-in-quad reference, exact texture copies, the
// alpha path, its edge cases, and far-off quads into every kind of target.
#include <cmath>
#include <random>
#include <vector>

#include "corvex/tests/gfx/screen_fixture.h"

namespace {

// A point in screen pixels, as a double so that distances can be fractional.
struct Pt {
  double x, y;
};
using Quad = std::vector<Pt>;  // pixels, clockwise on the screen

// Sets the quad (pixels, given at twice the resolution) and texture corners covering `tex`.
void SetQuad(CScreenBase& s, const Quad& q, const CBitmap& tex) {
  // Coordinates are doubled to the half pixels SetPolygon takes, keeping .5 positions exact.
  s.SetPolygon(XLONG(2 * q[0].x), XLONG(2 * q[0].y), 0, XLONG(2 * q[1].x), XLONG(2 * q[1].y), 0,
               XLONG(2 * q[2].x), XLONG(2 * q[2].y), 0, XLONG(2 * q[3].x), XLONG(2 * q[3].y), 0);
  // u and v are 16.16 fixed point just under the texture's size, so the whole texture spans the
  // quad.
  const XLONG u = (tex.width << 16) - 1, v = (tex.height << 16) - 1;
  s.SetTextureCoords(0, 0, u, 0, u, v, 0, v);
}

// Signed distance of p inside every edge (positive inside); the smallest.
double Inside(const Quad& q, Pt p) {
  double area = 0;
  for (int i = 0; i < 4; i++) area += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
  double least = 1e18;
  for (int i = 0; i < 4; i++) {
    const Pt a = q[i], b = q[(i + 1) % 4];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // A zero-length edge (a repeated vertex) has no direction and is skipped.
    if (len == 0) continue;
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    least = std::min(least, (area > 0 ? cross : -cross) / len);
  }
  return least;
}

// Distance from p to the nearest edge segment when p is outside, 0 when it is inside.
double Outside(const Quad& q, Pt p) {
  if (Inside(q, p) >= 0) return 0;
  double best = 1e18;
  for (int i = 0; i < 4; i++) {
    const Pt a = q[i], b = q[(i + 1) % 4];
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    // t is the projection of p onto the edge, clamped to the segment; a zero-length edge measures
    // to its end point.
    const double t = len ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// Convex quads in drawing order: a table, then seeded random ones.
std::vector<Quad> Quads() {
  // The table covers a rectangle, a diamond, a trapezoid, a thin sliver, a repeated vertex, quads
  // past each screen edge and a one-pixel square.
  std::vector<Quad> qs = {
      {{10, 10}, {50, 10}, {50, 40}, {10, 40}},
      {{100, 50}, {140, 90}, {100, 130}, {60, 90}},
      {{20, 200}, {80, 200}, {120, 260}, {0, 260}},
      {{300, 10}, {302, 10}, {340, 200}, {338, 200}},
      {{200, 300}, {260, 320}, {250, 400}, {190, 380}},
      {{400, 100}, {450, 150}, {450, 150}, {380, 170}},
      {{-20, -20}, {60, -10}, {50, 50}, {-10, 40}},
      {{600, 440}, {700, 450}, {690, 520}, {590, 500}},
      {{320, 240}, {321, 240}, {321, 241}, {320, 241}},
  };
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 40; n++) {
    const double cx = 40 + unit(rng) * 560, cy = 40 + unit(rng) * 400, r = 5 + unit(rng) * 120;
    std::vector<double> angles(4);
    for (double& a : angles) a = unit(rng) * 2 * M_PI;
    // Four points on one circle taken in angle order form a convex quad, and with y pointing down
    // increasing angle runs clockwise.
    std::sort(angles.begin(), angles.end());  // increasing angle: clockwise with y down
    Quad q;
    for (double a : angles)
      q.push_back({std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))});
    qs.push_back(q);
  }
  return qs;
}

}  // namespace

using PolygonTest = ScreenTest;

TEST_F(PolygonTest, CoverageAgainstAPointInQuadReference) {
  struct {
    XLONG depth, filtered;
  } modes[] = {{8, 0}, {16, 0}, {24, 0}, {16, 1}, {24, 1}};
  for (const auto& m : modes) {
    Open(640, 480, m.depth);
    CBitmap tex;
    ScreenPicture(*screen, tex, 16, 16, [](XLONG, XLONG) { return TRGBA(255, 255, 255); });
    XULONG white = 0;
    // white holds the texel's bytes in the screen's own format, which is how a covered pixel
    // should read.
    memcpy(&white, tex.pixels, tex.bytesPerPixel);
    screen->SetTexture(&tex);
    screen->SetPolygonMode(0, m.filtered);
    int n = 0;
    for (const Quad& q : Quads()) {
      n++;
      // The whole buffer is zeroed, so any nonzero pixel was written by this quad.
      memset(screen->LockScreenBuffer(), 0, Mode().pitch * Mode().height);
      SetQuad(*screen, q, tex);
      CRect extent, *drawn = &extent;
      ASSERT_EQ(screen->DrawPolygonScreen(drawn), 1) << n;
      // The reference is asked near the quad; elsewhere nothing may be written at all.
      double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
      for (const Pt& v : q) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
      }
      XLONG near = 0, all = 0;
      const std::vector<XUBYTE> blankRow(static_cast<size_t>(Mode().width) * Mode().bytesPerPixel);
      for (XLONG y = 0; y < Mode().height; y++) {
        // A row away from the quad is only counted, and one with no byte set counts nothing.
        if ((y < y0 - 2 || y > y1 + 2) &&
            memcmp(Pixel(0, y), blankRow.data(), blankRow.size()) == 0)
          continue;
        for (XLONG x = 0; x < Mode().width; x++) {
          const XULONG v = Read(x, y);
          all += v != 0;
          if (x < x0 - 2 || x > x1 + 2 || y < y0 - 2 || y > y1 + 2) continue;
          near += v != 0;
          // A pixel samples the quad at (x, y); filtered, at x and x + 0.5 on two rows.
          const double c = m.filtered ? 0.25 : 0;
          const Pt p{x + c, y + c};
          if (v != 0) {
            // Every written pixel must lie within 1 pixel of the quad; this band allows for
            // rounding at the edges.
            ASSERT_LE(Outside(q, p), 1.0)
                << "quad " << n << " wrote " << x << "," << y << " depth " << m.depth;
          }
          // Any pixel more than 1 pixel inside the quad must be covered with the full texel
          // colour.
          if (Inside(q, p) > 1.0) {
            ASSERT_EQ(v, white) << "quad " << n << " missed " << x << "," << y;
          }
        }
      }
      ASSERT_EQ(all, near) << "quad " << n;
    }
  }
}

TEST_F(PolygonTest, TextureSizedQuadCopiesTheTexture) {
  for (XLONG depth : {8, 16, 24}) {
    Open(640, 480, depth);
    std::mt19937 rng(depth);
    CBitmap tex;
    ScreenPicture(*screen, tex, 37, 23, [&](XLONG, XLONG) { return TRGBA(rng(), rng(), rng()); });
    screen->SetTexture(&tex);
    const XLONG x0 = 101, y0 = 53;
    // Corners 36 and 22 pixels apart, inclusive, give 37 × 23 pixels: one pixel per texel, so
    // bytes must match exactly.
    SetQuad(*screen, {{x0, y0}, {x0 + 36., y0}, {x0 + 36., y0 + 22.}, {x0, y0 + 22.}}, tex);
    CRect* none = nullptr;
    ASSERT_EQ(screen->DrawPolygonScreen(none), 1);
    XLONG changed = 0;
    for (XLONG y = 0; y < Mode().height; y++)
      for (XLONG x = 0; x < Mode().width; x++) changed += Read(x, y) != 0;
    XLONG nonZero = 0;
    for (XLONG y = 0; y < 23; y++)
      for (XLONG x = 0; x < 37; x++) {
        const XUBYTE* t = tex.pixels + y * tex.pitch + x * tex.bytesPerPixel;
        ASSERT_EQ(memcmp(Pixel(x0 + x, y0 + y), t, tex.bytesPerPixel), 0)
            << depth << " " << x << "," << y;
        XULONG v = 0;
        memcpy(&v, t, tex.bytesPerPixel);
        nonZero += v != 0;
      }
    EXPECT_EQ(changed, nonZero);  // nothing outside
  }
}

TEST_F(PolygonTest, AlphaLayerDarkensTexels) {
  for (XLONG depth : {16, 24}) {
    Open(640, 480, depth);
    CBitmap tex;
    ScreenPicture(*screen, tex, 8, 8, [](XLONG, XLONG) { return TRGBA(200, 120, 40); });
    ASSERT_EQ(screen->SetAlphaBufferMode(1), 1);
    const XLONG alphas[] = {255, 128, 7, 0};
    for (XLONG i = 0; i < 4; i++)
      screen->alpha->pixels[20 * screen->alpha->pitch + 10 + i] = alphas[i];
    screen->SetTexture(&tex);
    SetQuad(*screen, {{10, 20}, {13, 20}, {13, 20}, {10, 20}}, tex);
    // This quad, set last, is the one drawn: columns 10..13 on rows 20..21.
    SetQuad(*screen, {{10, 20}, {13, 20}, {13, 21}, {10, 21}}, tex);
    CRect* none = nullptr;
    ASSERT_EQ(screen->DrawPolygonScreen(none), 1);
    for (XLONG i = 0; i < 4; i++) {
      const XULONG v = Read(10 + i, 20), a = alphas[i];
      if (depth == 16) {
        // In 16 bits the channel falls by k = 31 - a / 8, e.g. a = 128 gives k = 15, so red 200 >>
        // 3 = 25 becomes 10 and green 15 and blue 5 fall to 0.
        const int k = 31 - a / 8;
        EXPECT_EQ((v >> 10) & 31, XULONG(std::max(0, 25 - k))) << a;
        EXPECT_EQ((v >> 5) & 31, XULONG(std::max(0, 15 - k)));
        EXPECT_EQ(v & 31, XULONG(std::max(0, 5 - k)));
      } else {
        // In 24 bits the channel falls by 256 - a: a = 255 takes 1 off each channel, and a = 0
        // clears them.
        const int d = 256 - a;
        EXPECT_EQ(v >> 16, XULONG(std::max(0, 200 - d))) << a;
        EXPECT_EQ((v >> 8) & 255, XULONG(std::max(0, 120 - d)));
        EXPECT_EQ(v & 255, XULONG(std::max(0, 40 - d)));
      }
    }
  }
}

TEST_F(PolygonTest, EdgeCases) {
  Open(640, 480, 16);
  CBitmap tex;
  ScreenPicture(*screen, tex, 8, 8, [](XLONG x, XLONG y) { return TRGBA(x * 30, y * 30, 99); });
  screen->SetTexture(&tex);
  const std::string blank = Snapshot();
  CRect extent, *drawn = &extent;
  // Left of the clip: nothing drawn, result 1, (0, 0, 0, 0).
  screen->SetClip(100, 100, 300, 300);
  SetQuad(*screen, {{10, 150}, {50, 150}, {50, 190}, {10, 190}}, tex);
  CRect clipped(1, 1, 1, 1), *work = &clipped, *ext = &extent;
  // The screen buffer is used as a target whose bounds are the whole screen, so
  // DrawPolygonSoftware can be called directly and its two out-rectangles seen.
  TBltBuffer target = screen->ScreenBuffer();
  CRect whole(0, 0, 639, 479);
  target.bounds = &whole;
  // A quad wholly left of the clip still returns 1, with a null work rectangle and the unclipped
  // extent.
  EXPECT_EQ(screen->DrawPolygonSoftware(target, &screen->clip, work, ext), 1);
  EXPECT_TRUE(clipped.IsNull());
  EXPECT_TRUE(extent.IsEqual(CRect(10, 150, 50, 190)));
  EXPECT_EQ(Snapshot(), blank);
  screen->SetClip(0, 0, 639, 479);
  // Rows below 2047: nothing.
  SetQuad(*screen, {{10, 2100}, {50, 2100}, {50, 2190}, {10, 2190}}, tex);
  // The test expects 0, and nothing drawn, once the rows lie past 2047.
  EXPECT_EQ(screen->DrawPolygonScreen(drawn), 0);
  SetQuad(*screen, {{10, 2100}, {50, 2100}, {50, 2190}, {10, 2190}}, tex);
  EXPECT_EQ(screen->DrawShadowPolygonScreen(drawn), 0);
  // All four on one row: nothing.
  SetQuad(*screen, {{10, 20}, {50, 20}, {60, 20}, {5, 20}}, tex);
  EXPECT_EQ(screen->DrawPolygonScreen(drawn), 0);
  // Side B left of side A (counter-clockwise): nothing.
  SetQuad(*screen, {{10, 10}, {10, 40}, {50, 40}, {50, 10}}, tex);
  EXPECT_EQ(screen->DrawPolygonScreen(drawn), 1);
  EXPECT_EQ(Snapshot(), blank);
  // A second draw without SetPolygon halves the vertices again.
  SetQuad(*screen, {{200, 100}, {240, 100}, {240, 140}, {200, 140}}, tex);
  ASSERT_EQ(screen->DrawPolygonScreen(drawn), 1);
  EXPECT_TRUE(extent.IsEqual(CRect(200, 100, 240, 140)));
  ASSERT_EQ(screen->DrawPolygonScreen(drawn), 1);
  // With no new SetPolygon, each corner is halved again: (200,100,240,140) becomes
  // (100,50,120,70).
  EXPECT_TRUE(extent.IsEqual(CRect(100, 50, 120, 70)));
  // No texture, or one of another format: 0 with a text.
  screen->SetTexture(nullptr);
  EXPECT_EQ(screen->DrawPolygonScreen(drawn), 0);
  EXPECT_NE(LastError().find("no texture"), std::string::npos);
  CBitmap wide;
  // A 24-bit texture does not match this 16-bit screen.
  ASSERT_EQ(wide.CreateRGB(8, 8, 24, 8, 8, 8, 0, 8, 16, 0), 1);
  screen->SetTexture(&wide);
  EXPECT_EQ(screen->DrawPolygonScreen(drawn), 0);
  EXPECT_NE(LastError().find("format"), std::string::npos);
}

TEST_F(PolygonTest, FilteredDrawing) {
  // On 8 bits filtered drawing is plain drawing.
  Open(640, 480, 8);
  CBitmap tex;
  ScreenPicture(*screen, tex, 8, 8, [](XLONG x, XLONG y) { return TRGBA(x * 30, y * 30, 99); });
  screen->SetTexture(&tex);
  const Quad tilted = {{100, 60}, {180, 80}, {160, 170}, {90, 150}};
  CRect* none = nullptr;
  SetQuad(*screen, tilted, tex);
  ASSERT_EQ(screen->DrawPolygonScreen(none), 1);
  const std::string plain = Snapshot();
  // The buffer is zeroed so that the filtered draw starts from the same state as the plain one.
  memset(screen->LockScreenBuffer(), 0, plain.size());
  screen->SetPolygonMode(0, 1);
  SetQuad(*screen, tilted, tex);
  ASSERT_EQ(screen->DrawPolygonScreen(none), 1);
  EXPECT_EQ(Snapshot(), plain);
  // A one-colour quad over the same colour changes nothing, also where it blends at its edges.
  for (XLONG depth : {16, 24}) {
    Open(640, 480, depth);
    CBitmap one;
    ScreenPicture(*screen, one, 8, 8, [](XLONG, XLONG) { return TRGBA(90, 160, 230); });
    // Against a background of the texture's own colour, any blend at the edges can only give that
    // same colour back.
    screen->FillRect(0, 0, 640, 480, TRGBA(90, 160, 230));
    const std::string before = Snapshot();
    screen->SetTexture(&one);
    screen->SetPolygonMode(0, 1);
    for (const Quad& q : Quads()) {
      SetQuad(*screen, q, one);
      ASSERT_EQ(screen->DrawPolygonScreen(none), 1);
    }
    EXPECT_EQ(Snapshot(), before) << depth;
  }
}

TEST_F(PolygonTest, FarOffQuadsStayInsideEveryTarget) {
  // Coordinates as large as 1 << 30 and the 32-bit limits stress the rasteriser's arithmetic; the
  // small quads check near-edge and cut cases.
  const XLONG big = 1 << 30;
  const XLONG corners[][8] = {
      {-40, 100, 60, 100, 60, 200, -40, 200},
      {600, 100, 700, 100, 700, 200, 600, 200},
      {100, -50, 200, -50, 200, 50, 100, 50},
      {100, 440, 200, 440, 200, 900, 100, 900},
      {-big, -big, big, -big, big, big, -big, big},
      {-big, 10, big, 10, big, 20, -big, 20},
      {10, -big, 20, -big, 20, big, 10, big},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX},
      {5, 5, 8, 6, 7, 9, 4, 8},
      {-3, 2, 12, 2, 12, 12, -3, 12},
  };
  // Texture corners inside the texture, far beyond it, and at the 32-bit limits.
  const XLONG texCorners[][8] = {
      {0, 0, (8 << 16) - 1, 0, (8 << 16) - 1, (8 << 16) - 1, 0, (8 << 16) - 1},
      {-(100 << 16), -(50 << 16), 900 << 16, 0, 900 << 16, 900 << 16, 0, 900 << 16},
      {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, 0, INT32_MAX, INT32_MAX},
  };
  for (XLONG depth : {8, 16, 24}) {
    Open(640, 480, depth);
    CScreenBase& s = *screen;
    ASSERT_EQ(s.SetPersistentMode(1), 1);
    CBitmap tex, small;
    ScreenPicture(s, tex, 8, 8, [](XLONG x, XLONG y) { return TRGBA(x * 30, y * 30, 200); });
    ScreenPicture(s, small, 10, 10, [](XLONG, XLONG) { return TRGBA(1, 2, 3); });
    // small's clip leaves a two-pixel border on the left and top, and three pixels on the right
    // and bottom, that must stay untouched.
    small.clip.Set(2, 2, 7, 7);
    s.SetTexture(&tex);
    // The copies from before each drawing keep their memory from one drawing to the next: a new
    // screen-sized copy each time was most of the test's time under the sanitizers.
    std::string screenBefore, persistentBefore, smallBefore;
    // 10 quads × 3 texture sets × 2 filter modes × 3 targets × 2 draw kinds gives 360 draws per
    // depth.
    for (const auto& q : corners)
      for (const auto& t : texCorners)
        for (XLONG filtered : {0, 1})
          for (int target = 0; target < 3; target++)
            for (bool shadow : {false, true}) {
              screenBefore.assign(reinterpret_cast<char*>(s.LockScreenBuffer()),
                                  static_cast<size_t>(Mode().pitch) * Mode().height);
              persistentBefore.assign(
                  reinterpret_cast<char*>(s.persistent->pixels),
                  static_cast<size_t>(s.persistent->pitch) * s.persistent->height);
              smallBefore.assign(reinterpret_cast<char*>(small.pixels),
                                 static_cast<size_t>(small.pitch) * small.height);
              s.SetPolygonMode(0, filtered);
              s.SetPolygon(q[0], q[1], 0, q[2], q[3], 0, q[4], q[5], 0, q[6], q[7], 0);
              s.SetTextureCoords(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
              CRect r, *drawn = &r;
              if (target == 0)
                shadow ? s.DrawShadowPolygonScreen(drawn) : s.DrawPolygonScreen(drawn);
              if (target == 1)
                shadow ? s.DrawShadowPolygonPersistent(drawn) : s.DrawPolygonPersistent(drawn);
              if (target == 2)
                shadow ? s.DrawShadowPolygonBitmap(&small, drawn)
                       : s.DrawPolygonBitmap(&small, drawn);
              // Each draw may change only its own target: the screen, the persistent layer or
              // small.
              if (target != 0) {
                ASSERT_EQ(0,
                          memcmp(s.LockScreenBuffer(), screenBefore.data(), screenBefore.size()));
              }
              if (target != 1) {
                ASSERT_EQ(0, memcmp(s.persistent->pixels, persistentBefore.data(),
                                    persistentBefore.size()));
              }
              if (target != 2) {
                ASSERT_EQ(0, memcmp(small.pixels, smallBefore.data(), smallBefore.size()));
              }
              // Textured quads keep to the bitmap's clip.
              for (XLONG y = 0; y < 10 && target == 2 && !shadow; y++)
                for (XLONG x = 0; x < 10; x++) {
                  const size_t at = y * small.pitch + x * small.bytesPerPixel;
                  if (!small.clip.IsPntInRect(x, y)) {
                    ASSERT_EQ(
                        0, memcmp(small.pixels + at, smallBefore.data() + at, small.bytesPerPixel));
                  }
                }
              // Flipping and clearing between draws restores the screen from the persistent layer
              // before the next snapshot.
              s.FlipPage();
              s.ClearBuffer();
            }
  }
}
