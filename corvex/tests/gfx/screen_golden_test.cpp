// A scripted ten-frame scene at 16 and 24 bits: the buffer after each FlipPage must hash to the
// stored value. A change in any drawing rule shows here as a changed frame.
#include <cmath>
#include <cstdio>

#include "corvex/tests/gfx/screen_fixture.h"

namespace {

constexpr int kFrames = 10;

// A quad of the card's size turned by `angle` about (cx, cy), in half pixels.
void Card(CScreenBase& s, double cx, double cy, double w, double h, double angle) {
  // c and n are the cosine and sine of the angle; each corner offset (±w, ±h) is rotated about the
  // centre, then doubled and rounded into half pixels, e.g. angle 0, cx 200, w 35 gives the first
  // corner x = 2 * (200 - 35) = 330.
  const double c = std::cos(angle), n = std::sin(angle);
  const double local[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
  XLONG v[8];
  for (int i = 0; i < 4; i++) {
    v[2 * i] = XLONG(std::lround(2 * (cx + local[i][0] * c - local[i][1] * n)));
    v[2 * i + 1] = XLONG(std::lround(2 * (cy + local[i][0] * n + local[i][1] * c)));
  }
  // The corners go in the order (-w,-h), (w,-h), (w,h), (-w,h), and every z is 0.
  s.SetPolygon(v[0], v[1], 0, v[2], v[3], 0, v[4], v[5], 0, v[6], v[7], 0);
}

std::vector<XULONG> RunScene(CMemoryScreen& s) {
  std::vector<XULONG> hashes;
  CBitmap back, sprite, card;
  ScreenPicture(s, back, 640, 480, [](XLONG x, XLONG y) {
    // x * 255 / 639 spreads 0..639 over 0..255, and y * 255 / 479 does the same down the screen;
    // the blue channel is an xor pattern.
    return TRGBA(x * 255 / 639, y * 255 / 479, (x ^ y) & 255);
  });
  // The key colour frames a disc.
  ScreenPicture(s, sprite, 48, 48, [](XLONG x, XLONG y) {
    const XLONG dx = x - 24, dy = y - 24;
    // dx² + dy² < 400 is a disc of radius 20 about (24, 24); for x, y up to 47 the green 200 - 4y
    // stays at 12 or more and the blue 4x at 188 or less, so no channel wraps.
    return dx * dx + dy * dy < 400 ? TRGBA(250, 200 - 4 * y, 4 * x) : TRGBA(255, 0, 255);
  });
  ScreenPicture(s, card, 71, 96, [](XLONG x, XLONG y) {
    // A three-pixel dark border on each side of the 71 by 96 card.
    const bool edge = x < 3 || y < 3 || x > 67 || y > 92;
    return edge ? TRGBA(20, 20, 20) : TRGBA(240, (x * 7 + y * 3) & 255, (y * 11) & 255);
  });
  // The persistent layer has to be on before DrawBitmapPersistent and the persistent polygon draws
  // of frame 3.
  EXPECT_EQ(s.SetPersistentMode(1), 1);
  s.DrawBitmapPersistent(&back, 0, 0, 0, 0, -1, -1, 0, 0);
  s.SetTexture(&card);
  // Texture corners are 16.16 fixed point; one less than width << 16 keeps the far edge inside the
  // last texel column, 70, and row, 95.
  const XLONG u = (71 << 16) - 1, v = (96 << 16) - 1;
  CRect* none = nullptr;
  for (int f = 0; f < kFrames; f++) {
    if (f == 3) {  // a card and its shadow laid on the table for good
      // The shadow goes down first, 8 pixels right of and below the card drawn over it next.
      Card(s, 520, 100, 35, 48, 0.3);
      s.SetTextureCoords(0, 0, u, 0, u, v, 0, v);
      s.DrawShadowPolygonPersistent(none);
      Card(s, 512, 92, 35, 48, 0.3);
      s.SetTextureCoords(0, 0, u, 0, u, v, 0, v);
      s.DrawPolygonPersistent(none);
    }
    // Five sprites, each moving 13 pixels right per frame, with y in 300..389 from the % 90.
    for (int i = 0; i < 5; i++)
      s.DrawBitmapScreen(&sprite, 0, 0, 40 + i * 90 + f * 13, 300 + ((i * 37 + f * 11) % 90), -1,
                         -1, 1, 0);
    // Only the eight lines use the inset clip; it is reset before the fills.
    s.SetClip(20, 20, 619, 459);
    for (int i = 0; i < 8; i++)
      s.DrawLine(i * 80 - 30, f * 40, 640 - i * 70, 480 - f * 30 + i, TRGBA(255, i * 30, f * 25));
    s.SetClip(0, 0, 639, 479);
    s.FillRect(300 + f * 5, 20, 60, 40, TRGBA(0, 128 + f * 10, 64));
    s.FillRectAlpha(100, 150 + f * 8, 200, 50, f * 11);
    // The clear area matches the 200 by 50 alpha fill: right 100 + 199 = 299, bottom 150 + f * 8 +
    // 49.
    s.AddClearArea(100, 150 + f * 8, 299, 199 + f * 8);
    s.SetPolygonMode(0, 0);
    Card(s, 200 + f * 20, 120, 35, 48, 0.1 * f);
    s.SetTextureCoords(0, 0, u, 0, u, v, 0, v);
    s.DrawPolygonScreen(none);
    Card(s, 420 - f * 10, 360, 30, 40, -0.05 * f);
    s.DrawShadowPolygonScreen(none);
    Card(s, 412 - f * 10, 352, 30, 40, -0.05 * f);
    s.SetTextureCoords(0, 0, u, 0, u, v, 0, v);
    s.SetPolygonMode(0, 1);
    s.DrawPolygonScreen(none);
    // Only frame 6 greys the persistent layer, so it shows in frames 6 to 9.
    if (f == 6) s.SetScreenToPersistentGrey();
    s.FlipPage();
    XULONG crc = 0;
    // The CRC starts at 0 and covers pitch * height bytes, padding included, using polynomial
    // 0x04C11DB7.
    xCalcCrc(s.LockScreenBuffer(), s.GetActiveMode()->pitch * s.GetActiveMode()->height, &crc,
             0x04C11DB7);
    hashes.push_back(crc);
    // Clearing after each hash means every frame starts from the restored state.
    s.ClearBuffer();
  }
  return hashes;
}

std::string Listed(const std::vector<XULONG>& v) {
  std::string s;
  char b[16];
  for (XULONG h : v) {
    // "0x%08X, " needs 12 characters plus the terminator, so 16 bytes is enough.
    snprintf(b, sizeof(b), "0x%08X, ", h);
    s += b;
  }
  return s;
}

}  // namespace

using GoldenTest = ScreenTest;

TEST_F(GoldenTest, TenFramesAt16And24Bits) {
  const struct {
    XLONG depth;
    std::vector<XULONG> want;
  } scenes[] = {
      {16,
       {0x5C35EB95, 0xD94257D8, 0x9CCB1D1D, 0x6CB48A53, 0x005BA006, 0xB7DC7B8C, 0x41468C42,
        0x8771BD4C, 0x63C02D19, 0x32C0D437}},
      {24,
       {0x3E33D0FE, 0x76848E72, 0xDF0757E1, 0xBDC7C260, 0x742C96E2, 0xD041DA26, 0x9661633C,
        0x2A1C676D, 0x98D18CD8, 0x68ECB514}},
  };
  for (const auto& scene : scenes) {
    Open(640, 480, scene.depth);
    const std::vector<XULONG> got = RunScene(*screen);
    EXPECT_EQ(got, scene.want) << scene.depth << " bits: " << Listed(got);
    // The same script twice gives the same frames.
    Open(640, 480, scene.depth);
    // Reopening starts from a fresh screen, so this second run shows that no state carries over
    // between runs.
    EXPECT_EQ(RunScene(*screen), got);
  }
}
