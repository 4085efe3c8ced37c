// Saved BMP files read back through bmptopnm and through our own reader with the same pixels.
#include <random>

#include "corvex/tests/gfx/bmp_peers.h"

using namespace bmptest;

namespace {

class BmpWriteTest : public BmpTest {
protected:
  // Reads every pixel of `bm` through GetPixel, top row first, into the form ParsePnm gives, with
  // alpha set to 0 so that only colour is compared.
  static Pnm PixelsOf(CBitmap& bm) {
    Pnm p;
    p.width = bm.width;
    p.height = bm.height;
    for (int y = 0; y < bm.height; y++)
      for (int x = 0; x < bm.width; x++) {
        TRGBA c(0, 0, 0);
        bm.GetPixel(x, y, &c);
        c.alpha = 0;
        p.pixels.push_back(c);
      }
    return p;
  }
  // Saves, then checks the file with bmptopnm, with our reader and in its scrambled form.
  void SaveAndCheck(CBitmap& bm, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_EQ(bm.Save(name.c_str(), nullptr, nullptr, nullptr, 0), 1) << LastError();
    // The expected pixels come from the bitmap in memory, before anything is read back.
    const Pnm want = PixelsOf(bm);
    const std::string bytes = ReadFile(name);
    CorvexFuzzSeed("bmp", bytes);
    const size_t rowBytes = static_cast<size_t>(bm.width) * bm.bytesPerPixel;
    const size_t table = bm.depth == 8 ? 1024 : 0;
    // The 54 header bytes, a 1024-byte table of 256 four-byte entries for 8 bits, then rows padded
    // to 4. For width 5 at 24 bits and height 4, 15 bytes pad to 16, giving 54 + 64 = 118.
    EXPECT_EQ(bytes.size(), 54 + table + ((rowBytes + 3) & ~size_t{3}) * bm.height);
    // bmptopnm's reading of the file is compared with the bitmap that was saved.
    ExpectPixels(bm, PeerRead(name));
    CBitmap back;
    ASSERT_EQ(back.Load(name.c_str(), 0), 1) << LastError();
    EXPECT_EQ(back.depth, bm.depth);
    ExpectPixels(back, want);
    WriteFile("s_" + name, Scramble(bytes));
    CBitmap scrambled;
    ASSERT_EQ(scrambled.Load(("s_" + name).c_str(), 0), 1) << LastError();
    ExpectPixels(scrambled, want);
  }
  // A fixed seed of 11 gives the same palettes and pixels on every run.
  std::mt19937 rng{11};
};

}  // namespace

TEST_F(BmpWriteTest, EightBitWithPalette) {
  CPalette pal;
  for (int i = 0; i < 256; i++) {
    TRGBA c(rng() & 255, rng() & 255, rng() & 255);
    pal.SetIndex(&c, i);
  }
  // Widths 1 to 5 give row lengths at every remainder mod 4, so each padding length gets written.
  for (int width = 1; width <= 5; width++) {
    CBitmap bm;
    ASSERT_EQ(bm.CreateIndex(width, 3, 8, &pal, 0), 1);
    // pitch * 3 covers every byte of the three rows, including any pitch padding.
    for (int i = 0; i < bm.pitch * 3; i++) bm.pixels[i] = static_cast<XUBYTE>(rng());
    SaveAndCheck(bm, "p8_" + std::to_string(width) + ".bmp");
  }
  CBitmap none;
  // An 8-bit bitmap without a palette can be created, but Save answers 0 for it.
  ASSERT_EQ(none.CreateIndex(2, 2, 8, nullptr, 0), 1);
  EXPECT_EQ(none.Save("none.bmp", nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(BmpWriteTest, TwentyFourBitBlueFirstAndRedFirst) {
  for (int redShift : {0, 16}) {
    for (int width = 1; width <= 5; width++) {
      CBitmap bm;
      // With redShift 0, red sits at shift 0 and blue at 16; with 16 it is the other way round.
      // Either way the file must give bmptopnm the same colours.
      ASSERT_EQ(bm.CreateRGB(width, 4, 24, 8, 8, 8, redShift, 8, 16 - redShift, 0), 1);
      for (int i = 0; i < bm.pitch * 4; i++) bm.pixels[i] = static_cast<XUBYTE>(rng());
      SaveAndCheck(bm, "rgb" + std::to_string(redShift) + "_" + std::to_string(width) + ".bmp");
    }
  }
}

TEST_F(BmpWriteTest, RedFirstWithFlagTwoWritesRowsTopFirst) {
  CBitmap bm;
  ASSERT_EQ(bm.CreateRGB(2, 2, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  TRGBA top(250, 0, 0), bottom(0, 0, 250);
  for (int x = 0; x < 2; x++) {
    bm.PutPixel(x, 0, &top);
    bm.PutPixel(x, 1, &bottom);
  }
  CPicType* bmp = glb->picTypes->GetType("x.bmp");
  // Flag 2 writes the rows top first into a file read bottom first, so bmptopnm sees the picture
  // upside down: its first pixel is the bottom colour and its fourth, the last, is the top colour.
  ASSERT_EQ(bmp->Save("flip.bmp", &bm, nullptr, nullptr, 2), 1);
  const Pnm p = PeerRead("flip.bmp");
  EXPECT_EQ(p.pixels[0], TRGBA(0, 0, 250));
  EXPECT_EQ(p.pixels[3], TRGBA(250, 0, 0));
  CRect area(0, 0, 1, 1);
  // Saving only part of the bitmap is refused with its own text.
  EXPECT_EQ(bmp->Save("area.bmp", &bm, nullptr, &area, 0), 0);
  EXPECT_STREQ(bmp->GetError(), "BMP - Feature isnt implemented yet");
}

TEST_F(BmpWriteTest, LoadedBitmapsWithUnpaddedRowsSaveCorrectly) {
  for (int width = 1; width <= 5; width++) {
    const std::string ppm = "in" + std::to_string(width) + ".ppm";
    WritePpm(ppm, width, 6, 100 + width);
    for (int bits : {8, 24}) {
      const std::string in = "in" + std::to_string(width) + "_" + std::to_string(bits) + ".bmp";
      Shell(bits == 8 ? "pnmquant 256 " + ppm + " | ppmtobmp -bpp 8 > " + in
                      : "ppmtobmp -bpp 24 " + ppm + " > " + in);
      CBitmap bm;
      ASSERT_EQ(bm.Load(in.c_str(), 0), 1) << LastError();
      // Loaded rows are not padded: width 3 at 24 bits has a pitch of 9 while its file row needs
      // 12, so the size check in SaveAndCheck shows that padding is added on save.
      ASSERT_EQ(bm.pitch, width * bits / 8);  // unpadded
      SaveAndCheck(bm, "re_" + in);
    }
  }
}

TEST_F(BmpWriteTest, DatedSaveTakesTheFirstFreeNumber) {
  CBitmap bm;
  ASSERT_EQ(bm.CreateRGB(2, 2, 24, 8, 8, 8, 0, 8, 16, 0), 1);
  TDate d;
  GetCurrentDate(&d);
  char first[64], second[64];
  snprintf(first, sizeof(first), "shot%04d-%02d-%02d_01.bmp", d.year, d.month, d.day);
  snprintf(second, sizeof(second), "shot%04d-%02d-%02d_02.bmp", d.year, d.month, d.day);
  // Flag 1 saves under the name with the date and the first unused two-digit number added; the
  // plain name itself is never written.
  ASSERT_EQ(bm.Save("shot.bmp", nullptr, nullptr, nullptr, 1), 1);
  EXPECT_TRUE(xFileExists(first));
  EXPECT_FALSE(xFileExists(second));
  ASSERT_EQ(bm.Save("shot.bmp", nullptr, nullptr, nullptr, 1), 1);
  EXPECT_TRUE(xFileExists(second));
  EXPECT_FALSE(xFileExists("shot.bmp"));
  EXPECT_EQ(bm.Save("shot.gif", nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(bm.Save("dir/sub/x.bmp", nullptr, nullptr, nullptr, 0), 1);  // folders made
}
