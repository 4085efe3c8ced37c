// BMP files made by netpbm and ImageMagick load with the pixels bmptopnm reads from them, plain
// and scrambled.
#include "corvex/tests/gfx/bmp_peers.h"

using namespace bmptest;

namespace {

using BmpReadTest = BmpTest;

struct Maker {
  const char* what;
  const char* command;  // %1: the PPM, %2: the BMP
  // ImageMagick's RLE rows also encode the padding to 4 bytes, which bmptopnm refuses; the
  // same picture written uncompressed then gives the pixels.
  bool twin;
};
const Maker kMakers[] = {
    {"ppmtobmp24", "ppmtobmp -bpp 24 %1 > %2", false},
    {"ppmtobmp8", "pnmquant 256 %1 | ppmtobmp -bpp 8 > %2", false},
    {"convert", "convert %1 BMP3:%2", false},
    {"palette", "convert %1 -type Palette BMP3:%2", true},
    {"rle", "convert %1 -type Palette -compress RLE BMP3:%2", true},
    {"twin", "convert %1 -type Palette -compress None BMP3:%2", false},
};
const int kWidths[] = {1, 2, 3, 4, 5, 37};

std::string Fill(std::string pattern, const std::string& ppm, const std::string& bmp) {
  pattern.replace(pattern.find("%1"), 2, ppm);
  pattern.replace(pattern.find("%2"), 2, bmp);
  return pattern;
}

std::string BmpName(const Maker& m, int width) {
  return std::string(m.what) + "_" + std::to_string(width) + ".bmp";
}

}  // namespace

TEST_F(BmpReadTest, PeerFilesLoadWithThePixelsBmptopnmReads) {
  // The peers are slow at quantising; they all run at once.
  std::string script;
  for (int width : kWidths) {
    const std::string ppm = "w" + std::to_string(width) + ".ppm";
    WritePpm(ppm, width, 20, width);
    for (const Maker& m : kMakers) script += "(" + Fill(m.command, ppm, BmpName(m, width)) + ") & ";
  }
  Shell(script + "wait");
  int rleFiles = 0, twins = 0, depths[33] = {};
  for (int width : kWidths) {
    for (const Maker& m : kMakers) {
      const std::string bmp = BmpName(m, width);
      SCOPED_TRACE(bmp);
      const std::string bytes = ReadFile(bmp);
      ASSERT_GT(bytes.size(), 54u);
      if (bytes[30] == 1) rleFiles++;
      CorvexFuzzSeed("bmp", bytes);
      std::string printed;
      if (!TryShell("bmptopnm " + bmp, &printed)) {
        ASSERT_TRUE(m.twin) << "bmptopnm refuses " << bmp;
        printed = Shell("bmptopnm " + BmpName(kMakers[5], width));
        twins++;
      }
      const Pnm want = ParsePnm(printed);
      CBitmap plain;
      ASSERT_EQ(plain.Load(bmp.c_str(), 0), 1) << LastError();
      depths[plain.depth]++;
      EXPECT_EQ(plain.pitch, plain.width * plain.bytesPerPixel);
      ExpectPixels(plain, want);
      WriteFile("scrambled.bmp", Scramble(bytes));
      CBitmap scrambled;
      ASSERT_EQ(scrambled.Load("scrambled.bmp", 0), 1) << LastError();
      ExpectPixels(scrambled, want);
      EXPECT_EQ(scrambled.depth, plain.depth);
    }
  }
  EXPECT_GT(rleFiles, 0);
  EXPECT_LT(twins, rleFiles);  // bmptopnm reads some RLE files itself
  EXPECT_GT(depths[8], 0);
  EXPECT_GT(depths[24], 0);
}

TEST_F(BmpReadTest, SixteenColoursUsedKeepTheRestOfTheGreyRamp) {
  // 3 x 2, rows padded to 4, bottom row first: indexes 15 0 200 / 1 2 3.
  const std::string rows = Bytes("\x01\x02\x03\x00\x0F\x00\xC8\x00");
  WriteFile("p16.bmp", Make8(3, 2, 16, 0, rows));
  CBitmap bm;
  ASSERT_EQ(bm.Load("p16.bmp", 0), 1) << LastError();
  ASSERT_NE(bm.palette, nullptr);
  EXPECT_EQ(bm.isRGB, 0);
  EXPECT_EQ(bm.pitch, 3);
  TRGBA c;
  for (int i = 0; i < 256; i++) {
    bm.palette->GetIndex(&c, i);
    const TRGBA want = i < 16 ? TRGBA(i, 255 - i, 3 * i) : TRGBA(i, i, i);
    ASSERT_EQ(c, TRGBA(want.red, want.green, want.blue, c.alpha)) << i;
  }
  EXPECT_EQ(bm.palette->entries[3].alpha, 255);  // the flags byte of a read entry
  const XUBYTE top[3] = {15, 0, 200}, bottom[3] = {1, 2, 3};
  EXPECT_EQ(0, memcmp(bm.pixels, top, 3));
  EXPECT_EQ(0, memcmp(bm.pixels + 3, bottom, 3));
  bm.GetPixel(2, 0, &c);
  EXPECT_EQ(c, TRGBA(200, 200, 200, c.alpha));
}

TEST_F(BmpReadTest, RleDeltasLiteralsAndEndsOfLine) {
  // 5 x 3: bottom row a run and an odd literal; middle row skipped by a delta; top row a run.
  const std::string rle = Bytes(
      "\x02\x07"                  // 7 7
      "\x00\x03\x01\x02\x03\x00"  // literal 1 2 3, padded
      "\x00\x00"                  // end of line
      "\x00\x02\x01\x01"          // delta: right 1, up 1 (into the top row)
      "\x04\x09"                  // 9 9 9 9 from x = 1
      "\x00\x01");                // end of picture
  WriteFile("rle.bmp", Make8(5, 3, 0, 1, rle));
  CorvexFuzzSeed("bmp", Make8(5, 3, 0, 1, rle));
  CBitmap bm;
  ASSERT_EQ(bm.Load("rle.bmp", 0), 1) << LastError();
  const XUBYTE want[15] = {0, 9, 9, 9, 9, 0, 0, 0, 0, 0, 7, 7, 1, 2, 3};
  EXPECT_EQ(0, memcmp(bm.pixels, want, 15));
}
