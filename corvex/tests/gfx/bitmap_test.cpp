/*
 * Exercises CBitmap creation, pixel access in packed 16-bit, 24-bit, 32-bit and indexed layouts,
 * blits, in-place depth conversion with colour-key handling, and picture loading chosen by
 * extension. The fixture makes 24-bit bitmaps with channels at shifts 0, 8 and 16. It also lists
 * the files under a folder, so a test can show that nothing was written. Each test checks both the
 * return value and the resulting fields (pitch, depth, isRGB, clip, pixels), and on failure the
 * text left for LastError.
 */
#include <filesystem>
#include <set>

#include "corvex/tests/support/fixture.h"

namespace {

class BitmapTest : public CorvexTest {
protected:
  // A 24-bit bitmap laid out as the loaders make them (red shift 0, blue first in memory).
  static void Make24(CBitmap& bm, int w, int h, const std::vector<TRGBA>& colours) {
    // Fails the calling test if creation fails; the colours repeat in order when fewer than w*h
    // are given, filling row by row.
    ASSERT_EQ(bm.CreateRGB(w, h, 24, 8, 8, 8, 0, 8, 16, 0), 1);
    for (int i = 0; i < w * h; i++) bm.PutPixel(i % w, i / w, &colours[i % colours.size()]);
  }
  static std::set<std::string> FilesBelow(const std::string& root) {
    std::set<std::string> out;
    // Stores full path strings, so two listings compare as sets.
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) out.insert(e.path());
    return out;
  }
};

}  // namespace

TEST_F(BitmapTest, CreateAndPixelEdgeCases) {
  // Each row gives the size, depth and kind, whether creation succeeds, and the expected pitch.
  // Rows are padded to four bytes: 3 pixels of 24 bits take 9 bytes, padded to 12; 5 indexed
  // pixels take 5, padded to 8. The largest side of 16384 at 24 bits gives 49152, while 16384
  // squared at four bytes is 1 GiB, over the 256 MiB limit.
  struct Case {
    const char* what;
    int w, h, depth;
    bool rgba;
    XLONG ok;
    XLONG pitch;
  } cases[] = {
      {"24-bit 3 wide", 3, 2, 24, true, 1, 12},
      {"8-bit 5 wide", 5, 2, 8, false, 1, 8},
      {"RGBA depth 15", 4, 4, 15, true, 0, 0},
      {"index depth 15", 4, 4, 15, false, 1, 8},
      {"32-bit 1 wide", 1, 1, 32, true, 1, 4},
      {"zero width", 0, 5, 8, false, 0, 0},
      {"negative height", 4, -1, 24, true, 0, 0},
      {"side above 16384", 16385, 1, 8, false, 0, 0},
      {"buffer above 256 MiB", 16384, 16384, 32, true, 0, 0},
      {"largest side", 16384, 1, 24, true, 1, 49152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBitmap bm;
    // RGBA creation places red, green, blue and alpha at shifts 0, 8, 16 and 24; index creation is
    // given no palette.
    const XLONG r = c.rgba ? bm.CreateRGBA(c.w, c.h, c.depth, 8, 8, 8, 8, 0, 8, 16, 24, 0)
                           : bm.CreateIndex(c.w, c.h, c.depth, nullptr, 0);
    EXPECT_EQ(r, c.ok);
    // A refused size must leave pixels null.
    if (!c.ok) {
      EXPECT_EQ(bm.pixels, nullptr);
      continue;
    }
    EXPECT_EQ(bm.pitch, c.pitch);
    EXPECT_EQ(bm.isRGB, c.rgba ? 1 : 0);
    // Clip edges are inclusive, so a 3-wide bitmap has right edge 2.
    EXPECT_EQ(bm.clip.right, c.w - 1);
    EXPECT_EQ(bm.clip.bottom, c.h - 1);
  }
  // CreateIndex refuses the same oversize buffer and records its own message.
  CBitmap big;
  EXPECT_EQ(big.CreateIndex(16384, 16384, 32, nullptr, 0), 0);
  EXPECT_EQ(LastError(), "CBitmap::CreateIndex: unsupported bitmap size");
}

TEST_F(BitmapTest, PixelLayouts) {
  CBitmap b565;
  ASSERT_EQ(b565.CreateRGB(2, 2, 16, 5, 6, 5, 11, 5, 0, 0), 1);
  TRGBA white(255, 255, 255), c(1, 2, 3, 77);
  b565.PutPixel(1, 1, &white);
  // Pixel (1,1) starts at one pitch plus 2 bytes; white fills every bit of the word, which is read
  // low byte first.
  EXPECT_EQ(b565.pixels[b565.pitch + 2] | b565.pixels[b565.pitch + 3] << 8, 0xFFFF);
  b565.GetPixel(1, 1, &c);
  // Reading back shifts the 5- and 6-bit fields to the top of the byte, so 31 becomes 248 and 63
  // becomes 252; alpha keeps the caller's 77 because the layout has none.
  EXPECT_EQ(c, TRGBA(248, 252, 248, 77));

  CBitmap b24;
  Make24(b24, 2, 1, {TRGBA(10, 20, 30)});
  EXPECT_EQ(b24.pixels[0], 30);  // blue first in memory
  EXPECT_EQ(b24.pixels[2], 10);

  CBitmap b32;
  // Red is at shift 16, green at 8, blue at 0 and alpha at 24.
  ASSERT_EQ(b32.CreateRGBA(1, 1, 32, 8, 8, 8, 8, 16, 8, 0, 24, 0), 1);
  TRGBA argb(1, 2, 3, 4), back;
  b32.PutPixel(0, 0, &argb);
  EXPECT_EQ(b32.pixels[0], 4);  // alpha at shift 24 is the first byte
  // Red at shift 16 is the second byte.
  EXPECT_EQ(b32.pixels[1], 1);
  b32.GetPixel(0, &back);
  // The round trip keeps all four channels.
  EXPECT_EQ(back, argb);

  CPalette pal;
  TRGBA green(0, 200, 0);
  pal.SetIndex(&green, 40);
  CBitmap b8;
  ASSERT_EQ(b8.CreateIndex(2, 1, 8, &pal, 0), 1);
  // An indexed bitmap stores the palette index of the colour (40), not the colour itself.
  b8.PutPixel(1, 0, &green);
  EXPECT_EQ(b8.pixels[1], 40);
  TRGBA got(9, 9, 9, 9);
  b8.GetPixel(1, 0, &got);
  // GetPixel fills red, green and blue from the palette entry and leaves the caller's alpha of 9.
  EXPECT_EQ(got, TRGBA(0, 200, 0, 9));
}

TEST_F(BitmapTest, BltPairsAndUnsupportedSources) {
  CBitmap src32, dst16;
  ASSERT_EQ(src32.CreateRGBA(2, 2, 32, 8, 8, 8, 8, 16, 8, 0, 24, 0), 1);
  memset(src32.pixels, 0xFF, src32.pitch * 2);
  ASSERT_EQ(dst16.CreateRGB(2, 2, 16, 5, 5, 5, 10, 5, 0, 0), 1);
  dst16.modified = 0;
  // A 32-bit source into a 5-5-5 target still returns 1 and sets modified, yet all 8 target bytes
  // stay 0 although the source is all 0xFF.
  EXPECT_EQ(dst16.Blt(&src32, 0, 0, 0, 0, -1, -1, 0, 0, 0), 1);
  EXPECT_EQ(dst16.modified, 1);
  for (int i = 0; i < 8; i++) EXPECT_EQ(dst16.pixels[i], 0);

  // Full-size copy with -1 sizes, at an offset, clipped to the target.
  CBitmap src24, dst24;
  Make24(src24, 3, 2, {TRGBA(1, 2, 3), TRGBA(4, 5, 6)});
  ASSERT_EQ(dst24.CreateRGB(3, 2, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  // Sizes of -1 mean the source's full size; placed at x 1, the 3-wide copy is cut to 2 columns by
  // the target, so source (0,0) lands at (1,0) and source (1,0) lands at (2,0).
  EXPECT_EQ(dst24.Blt(&src24, 0, 0, 1, 0, -1, -1, 0, 0, 0), 1);
  TRGBA c;
  dst24.GetPixel(1, 0, &c);
  EXPECT_EQ(c, TRGBA(1, 2, 3, c.alpha));
  dst24.GetPixel(2, 0, &c);
  EXPECT_EQ(c, TRGBA(4, 5, 6, c.alpha));
  // BltScale with null rectangles also succeeds.
  EXPECT_EQ(dst24.BltScale(&src24, nullptr, nullptr, 0), 1);
}

TEST_F(BitmapTest, ConvertIndexReservesTheKeyIndexForTheKeyColour) {
  CPalette pal;
  const TRGBA key(200, 40, 80), nearKey(202, 42, 82), blue(0, 0, 248);
  pal.SetIndex(&key, 30);
  pal.SetIndex(&blue, 31);
  CBitmap bm;
  Make24(bm, 4, 3, {key, nearKey, blue, TRGBA(64, 64, 64)});
  // Flags 0 keep the key pass: the key colour takes its own index 30, and any other colour whose
  // best match is 30 is sent to FindSecondBest instead.
  ASSERT_EQ(bm.ConvertIndex(-1, -1, 8, &pal, 0), 1);
  EXPECT_EQ(bm.depth, 8);
  // 4 pixels of one byte already fill a four-byte row.
  EXPECT_EQ(bm.pitch, 4);
  EXPECT_EQ(bm.isRGB, 0);
  const XLONG second = pal.FindSecondBest(&key);
  for (int i = 0; i < 12; i++) {
    // Column 0 is the key (30), column 1 is the near-key colour (second best), column 2 is blue
    // (31), and column 3 is grey, expected at 64.
    const XUBYTE want = i % 4 == 0 ? 30 : (i % 4 == 1 ? second : (i % 4 == 2 ? 31 : 64));
    EXPECT_EQ(bm.pixels[(i / 4) * bm.pitch + i % 4], want) << i;
  }
  TRGBA c;
  // After conversion, the bitmap's palette holds the key colour at 30.
  bm.palette->GetIndex(&c, 30);
  EXPECT_EQ(c, TRGBA(200, 40, 80, c.alpha));

  // From 8 bits: every index maps to the new palette, the key index stays reserved.
  CPalette other;
  TRGBA grey30(30, 30, 30);
  other.SetIndex(&key, 100);
  other.SetIndex(&grey30, 101);
  // An 8-bit bitmap is remapped colour by colour: the key's 30 becomes 100, and the near-key pixel
  // again avoids the key index.
  ASSERT_EQ(bm.ConvertIndex(-1, -1, 8, &other, 0), 1);
  EXPECT_EQ(bm.pixels[0], 100);
  EXPECT_EQ(bm.pixels[1], other.FindSecondBest(&key));
  EXPECT_EQ(bm.pixels[3], 64);
  // Flags 2: no key pass.
  CBitmap plain;
  Make24(plain, 2, 1, {key, nearKey});
  // With flags 2 there is no key pass, so the near-key colour takes its nearest entry, the key's
  // 30.
  ASSERT_EQ(plain.ConvertIndex(-1, -1, 8, &pal, 2), 1);
  EXPECT_EQ(plain.pixels[0], 30);
  EXPECT_EQ(plain.pixels[1], 30);
}

TEST_F(BitmapTest, ConvertRGBKeepsThePackedKeyForTheKeyColour) {
  const TRGBA key(200, 40, 80), samePacked(201, 41, 81), other(8, 16, 24);
  CBitmap bm;
  Make24(bm, 3, 2, {key, samePacked, other});
  ASSERT_EQ(bm.ConvertRGB(-1, -1, 16, 5, 6, 5, 11, 5, 0, 0), 1);
  // 3 pixels of 2 bytes give 6, padded to 8.
  EXPECT_EQ(bm.pitch, 8);
  // The key packs as 25<<11 | 10<<5 | 10, from 200>>3, 40>>2 and 80>>3.
  const int packed = (200 >> 3) << 11 | (40 >> 2) << 5 | 80 >> 3;
  // Red is the third byte of a loaded pixel; 25 is not below 4, so the substitute steps down.
  const int substitute = (200 / 8 - 1) << 11 | (40 >> 2) << 5 | 80 >> 3;
  auto word = [&](int x, int y) {
    return bm.pixels[y * bm.pitch + 2 * x] | bm.pixels[y * bm.pitch + 2 * x + 1] << 8;
  };
  EXPECT_EQ(word(0, 0), packed);
  EXPECT_EQ(word(1, 0), substitute);
  // (8,16,24) packs exactly to 1, 4 and 3.
  EXPECT_EQ(word(2, 0), 1 << 11 | 4 << 5 | 3);
  EXPECT_EQ(word(0, 1), packed);
  EXPECT_EQ(word(1, 1), substitute);
  // Already in that layout: nothing to do.
  EXPECT_EQ(bm.ConvertRGB(-1, -1, 16, 5, 6, 5, 11, 5, 0, 0), 1);
  // 16 to 24 bits and back through an indexed picture.
  ASSERT_EQ(bm.ConvertRGB(-1, -1, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  TRGBA c;
  bm.GetPixel(2, 0, &c);
  // These channels have zero low bits, so widening restores them exactly.
  EXPECT_EQ(c, TRGBA(8, 16, 24, c.alpha));
}

TEST_F(BitmapTest, ConvertIndexRefusesDepthsWithoutAPath) {
  // Neither 16 nor 32 bits has a path to indexed; the call fails and leaves the buffer pointer,
  // depth and bytes as they were.
  for (int depth : {16, 32}) {
    SCOPED_TRACE(depth);
    CBitmap bm;
    ASSERT_EQ(bm.CreateRGBA(2, 2, depth, 5, 5, 5, 0, 10, 5, 0, 0, 0), 1);
    memset(bm.pixels, 0x42, bm.pitch * 2);
    XUBYTE* before = bm.pixels;
    EXPECT_EQ(bm.ConvertIndex(-1, -1, 8, nullptr, 0), 0);
    EXPECT_EQ(LastError(), "CBitmap::ConvertIndex: unsupported source depth");
    EXPECT_EQ(bm.pixels, before);
    EXPECT_EQ(bm.depth, depth);
    EXPECT_EQ(bm.pixels[0], 0x42);
  }
  CBitmap bm32;
  ASSERT_EQ(bm32.CreateRGBA(2, 2, 32, 8, 8, 8, 8, 16, 8, 0, 24, 0), 1);
  // A 32-bit to 5-5-5 RGB conversion is refused as well.
  EXPECT_EQ(bm32.ConvertRGB(-1, -1, 16, 5, 5, 5, 10, 5, 0, 0), 0);
}

TEST_F(BitmapTest, ConvertIndexIntoTwoPalettesWritesNoFile) {
  CPalette reds, blues;
  // The palette name climbs two folders, and the checks below look for a .tab file there and under
  // an empty name.
  snprintf(reds.name, sizeof(reds.name), "%s", "../../x");
  for (int i = 0; i < 256; i++) {
    TRGBA r(i, 0, 0), b(0, 0, i);
    reds.SetIndex(&r, i);
    blues.SetIndex(&b, i);
  }
  const std::vector<TRGBA> colours = {TRGBA(0, 0, 0), TRGBA(128, 0, 64), TRGBA(16, 8, 200),
                                      TRGBA(248, 248, 248)};
  const auto before = FilesBelow(dir);
  // Converting into reds, blues and reds again gives each palette's FindMatch result, and the
  // folder listing is unchanged afterwards.
  for (const CPalette* pal : {&reds, &blues, &reds}) {
    CBitmap bm;
    Make24(bm, 4, 1, colours);
    ASSERT_EQ(bm.ConvertIndex(-1, -1, 8, pal, 2), 1);
    for (int i = 0; i < 4; i++) EXPECT_EQ(bm.pixels[i], pal->FindMatch(&colours[i])) << i;
  }
  EXPECT_EQ(FilesBelow(dir), before);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "../../x.tab"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / ".tab"));
}

TEST_F(BitmapTest, LoadPicksTheTypeByExtension) {
  // Load needs the framework started; it is shut down at the end.
  xInit(0, nullptr);
  CBitmap bm;
  EXPECT_EQ(bm.Load("picture.gif", 0), 0);
  // An unknown extension and a missing extension both give XERR_PICFORMAT.
  EXPECT_EQ(LastCode(), XERR_PICFORMAT);
  EXPECT_EQ(bm.Load("noextension", 0), 0);
  EXPECT_EQ(LastCode(), XERR_PICFORMAT);
  EXPECT_EQ(bm.Load("PICTURE.BMP", 0), 0);
  // Extensions match in any case: .BMP reaches the BMP loader, which fails only because the file
  // is absent.
  EXPECT_EQ(LastError(), "BMP - Unable to open \"PICTURE.BMP\"");
  // GetType resolves a mixed-case .JpG to the JPEG type too.
  EXPECT_EQ(glb->picTypes->GetType("a.JpG"), static_cast<CPicType*>(sglb->jpgPicType));
  xExit();
}
