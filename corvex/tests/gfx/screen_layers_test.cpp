// The layer operations the tables and games call: keeping the persistent layer as the picture
// later frames restore, the scaled persistent draw, and drawing into the alpha layer through the
// grey palette. Expected indexes come from a nearest-grey model of their own.
#include <string>

#include "corvex/tests/gfx/screen_fixture.h"

namespace {

using ScreenLayersTest = ScreenTest;

// The grey palette's index nearest to (r, g, b): entry i is (i, i, i) and the last entry, 255,
// is never chosen; of equally near entries the lower wins.
int NearestGrey(int r, int g, int b) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 255; i++) {
    const int d = (r - i) * (r - i) + (g - i) * (g - i) + (b - i) * (b - i);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// The second nearest, over every entry but the nearest (the last one included).
int SecondGrey(int r, int g, int b) {
  const int first = NearestGrey(r, g, b);
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 256; i++) {
    const int d = (r - i) * (r - i) + (g - i) * (g - i) + (b - i) * (b - i);
    if (i != first && d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// A true-colour pixel reaches the grey palette through its five top bits per channel.
int QuantisedGrey(const TRGBA& c) {
  return NearestGrey(c.red & 0xF8, c.green & 0xF8, c.blue & 0xF8);
}

}  // namespace

TEST_F(ScreenLayersTest, CachedPersistentLayerIsWhatFramesRestore) {
  for (XLONG depth : {16, 24}) {
    SCOPED_TRACE(depth);
    Open(800, 600, depth);
    CMemoryScreen& s = *screen;
    s.CachePersistentBitmap();  // no layer yet: nothing to keep
    ASSERT_EQ(s.SetPersistentMode(1), 1);
    CBitmap table, chip;
    ScreenPicture(s, table, 800, 600, [](XLONG x, XLONG y) {
      return TRGBA(static_cast<XUBYTE>(x), static_cast<XUBYTE>(y), static_cast<XUBYTE>(x ^ y));
    });
    ScreenPicture(s, chip, 20, 20, [](XLONG, XLONG) { return TRGBA(255, 255, 255); });
    s.DrawBitmapPersistent(&table, 0, 0, 0, 0, 800, 600, 0, 0);
    const std::string drawn(reinterpret_cast<char*>(s.persistent->pixels),
                            static_cast<size_t>(s.persistent->pitch) * 600);
    EXPECT_EQ(s.persistent->state, 0);
    s.CachePersistentBitmap();
    // Kept as it is, marked as being in the screen's format.
    EXPECT_EQ(s.persistent->state, 1);
    EXPECT_EQ(s.persistent->depth, depth);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.persistent->pixels), drawn.size()), drawn);
    // Frames put the table back wherever something was drawn over it.
    s.FlipPage();
    s.ClearBuffer();
    const std::string background = Snapshot();
    s.DrawBitmapScreen(&chip, 0, 0, 390, 290, -1, -1, 0, 0);
    EXPECT_NE(Snapshot(), background);
    s.FlipPage();
    s.ClearBuffer();
    EXPECT_EQ(Snapshot(), background);
  }
}

TEST_F(ScreenLayersTest, ScaledPersistentDrawRecordsItsTarget) {
  Open(640, 480, 16);
  CMemoryScreen& s = *screen;
  CBitmap picture;
  ScreenPicture(s, picture, 8, 8, [](XLONG, XLONG) { return TRGBA(255, 0, 0); });
  CRect from(0, 0, 7, 7), to(120, 90, 40, 10);           // corners in any order
  s.DrawBitmapPersistentScale(&picture, &from, &to, 0);  // the layer is off: nothing
  ASSERT_EQ(s.SetPersistentMode(1), 1);
  s.persistentCount[0] = s.persistentCount[1] = 0;
  s.DrawBitmapPersistentScale(&picture, &from, &to, 0);
  for (int p = 0; p < 2; p++) {
    ASSERT_EQ(s.persistentCount[p], 1) << p;
    EXPECT_TRUE(s.persistentList[p][0].IsEqual(CRect(40, 10, 120, 90))) << p;
  }
  // Scaling copies nothing (the layer is only marked changed there).
  EXPECT_EQ(s.persistent->modified, 1);
  const XUBYTE* px = s.persistent->pixels;
  for (XLONG i = 0; i < s.persistent->pitch * s.persistent->height; i++) ASSERT_EQ(px[i], 0) << i;
  s.DrawBitmapPersistentScale(&picture, &from, nullptr, 0);
  EXPECT_EQ(s.persistentCount[0], 1);
}

TEST_F(ScreenLayersTest, AlphaDrawsTheBitmapAsGreyIndexes) {
  Open(640, 480, 16);
  CMemoryScreen& s = *screen;
  // Key colour first; then a colour whose quantised grey is the key's index, which must move to
  // the second-best entry so that the key index stays the key's alone; then plain colours.
  const TRGBA colours[] = {TRGBA(96, 96, 96),    TRGBA(97, 98, 99), TRGBA(200, 10, 60),
                           TRGBA(255, 255, 255), TRGBA(0, 0, 0),    TRGBA(13, 140, 77)};
  const int n = static_cast<int>(sizeof(colours) / sizeof(colours[0]));
  CBitmap b;
  ASSERT_EQ(b.CreateRGB(n, 2, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  for (int i = 0; i < n; i++) {
    b.PutPixel(i, 0, &colours[i]);
    b.PutPixel(i, 1, &colours[(i + 1) % n]);
  }
  const int keyIndex = NearestGrey(96, 96, 96);
  auto expected = [&](const TRGBA& c) {
    if (c == colours[0]) return keyIndex;
    const int v = QuantisedGrey(c);
    return v == keyIndex ? SecondGrey(96, 96, 96) : v;
  };
  EXPECT_EQ(expected(colours[1]), 95);  // the model's own view of the key rule

  s.DrawBitmapAlpha(&b, 0, 0, 0, 0, -1, -1, 0, 0);  // the layer is off: the bitmap stays
  EXPECT_EQ(b.depth, 24);
  ASSERT_EQ(s.SetAlphaBufferMode(1), 1);
  CBitmap* a = s.alpha;
  memset(a->pixels, 7, static_cast<size_t>(a->pitch) * a->height);
  s.DrawBitmapAlpha(&b, 0, 0, 100, 50, -1, -1, 0, 0);
  EXPECT_EQ(b.depth, 8);  // converted in place
  TRGBA entry;
  b.palette->GetIndex(&entry, 200);
  EXPECT_EQ(entry, TRGBA(200, 200, 200, entry.alpha));
  for (int y = 0; y < 2; y++)
    for (int i = 0; i < n; i++) {
      const TRGBA& c = y == 0 ? colours[i] : colours[(i + 1) % n];
      EXPECT_EQ(a->pixels[(50 + y) * a->pitch + 100 + i], expected(c)) << i << "," << y;
    }
  EXPECT_EQ(a->pixels[50 * a->pitch + 100 + n], 7);
  EXPECT_EQ(a->pixels[52 * a->pitch + 100], 7);

  // A part of it, with the colour key and cut at the layer's edge.
  memset(a->pixels, 7, static_cast<size_t>(a->pitch) * a->height);
  s.DrawBitmapAlpha(&b, 1, 0, 636, 479, 5, 2, 1, 0);
  const XUBYTE* row = a->pixels + 479 * a->pitch;
  EXPECT_EQ(row[636], expected(colours[1]));
  EXPECT_EQ(row[637], expected(colours[2]));
  EXPECT_EQ(row[638], expected(colours[3]));
  EXPECT_EQ(row[639], expected(colours[4]));
  // The key's own index is not copied.
  memset(a->pixels, 7, static_cast<size_t>(a->pitch) * a->height);
  s.DrawBitmapAlpha(&b, 0, 0, 0, 0, -1, -1, 1, 0);
  EXPECT_EQ(a->pixels[0], 7);
  EXPECT_EQ(a->pixels[1], expected(colours[1]));
  EXPECT_EQ(a->pixels[a->pitch + n - 1], 7);  // the key colour again, on the second row

  // A bitmap the grey conversion cannot take (16 bits) is left alone and draws nothing.
  CBitmap wide;
  ScreenPicture(s, wide, 4, 4, [](XLONG, XLONG) { return TRGBA(255, 255, 255); });
  memset(a->pixels, 7, static_cast<size_t>(a->pitch) * a->height);
  s.DrawBitmapAlpha(&wide, 0, 0, 0, 0, -1, -1, 0, 0);
  EXPECT_EQ(wide.depth, 16);
  EXPECT_EQ(a->pixels[0], 7);
}
