// Files the BMP reader refuses, each with its own text, before anything is allocated for a
// picture it cannot hold; plain and scrambled alike.
#include <functional>

#include "corvex/tests/gfx/bmp_peers.h"

using namespace bmptest;

namespace {

using BmpRefuseTest = BmpTest;

// Shared by the 4-bit and the 1-bit files from ppmtobmp, which the reader refuses alike.
const char kFewColours[] = "BMP - Unsupported number of colors (<256)";
// Expected for both the 16-bit and the 32-bit patch of the bits-per-pixel field at offset 28.
const char kBits[] = "BMP - Unsupported number of bits per pixel";
// One text for every size refusal: width 2^31-1, width 0, height 16385, and a picture whose pixels
// alone would need 768 MiB.
const char kSize[] = "BMP - Unsupported picture size";
const char kRle[] = "BMP - Corrupt RLE data";
const char kHeader[] = "BMP - Failed to read file header";
// Has no "BMP -" prefix. It comes whenever the data ends early: a cut file, an RLE stream without
// its end code, or a pixel offset beyond the file.
const char kRead[] = "Error reading file";

// A valid 4 x 2 file of 8 bits, uncompressed.
std::string Base() { return Make8(4, 2, 0, 0, Bytes("\x01\x02\x03\x04\x05\x06\x07\x08")); }
// Built as Base is, but with 1 where Base passes 0, the way the read tests make RLE files, so
// `codes` take the place of the raw rows as RLE8 data.
std::string Rle(const std::string& codes) { return Make8(4, 2, 0, 1, codes); }
// Each call starts from a fresh Base, so one case's patch never shows up in another.
std::string Patched(const std::function<void(std::string&)>& patch) {
  std::string s = Base();
  patch(s);
  return s;
}

}  // namespace

TEST_F(BmpRefuseTest, RefusalsCarryTheirTexts) {
  // Two colours, so that the 1- and 4-bit forms can be made.
  std::string ppm = "P6\n37 20\n255\n";
  // Every third pixel is black and the rest are red.
  for (int i = 0; i < 37 * 20; i++) ppm += i % 3 ? Bytes("\xff\x00\x00") : std::string(3, '\0');
  WriteFile("two.ppm", ppm);
  Shell(
      "ppmtobmp -bpp 4 two.ppm > bpp4.bmp; ppmtobmp -bpp 1 two.ppm > bpp1.bmp; "
      "ppmtobmp -os2 -bpp 24 two.ppm > os2.bmp");
  const std::string os2 = ReadFile("os2.bmp");
  ASSERT_GT(os2.size(), 54u);
  // Offset 14 holds the info header's size; 12 confirms that ppmtobmp wrote the old core header,
  // which the os2 case below must be refused for.
  ASSERT_EQ(os2[14], 12);

  // Taken before any load and compared after all of them, when each CBitmap is gone, so no refusal
  // may leave tracked memory behind.
  const XLONG tracked = glb->memory->GetBytesAlloc();
  struct Case {
    const char* what;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"ppmtobmp -bpp 4", ReadFile("bpp4.bmp"), kFewColours},
      {"ppmtobmp -bpp 1", ReadFile("bpp1.bmp"), kFewColours},
      {"ppmtobmp -os2", os2, "BMP - Unsupported bitmap file format. (BITMAPCOREHEADER)"},
      {"type BX", Patched([](std::string& s) { s[1] = 'X'; }), "BMP - Not a (windows) bitmap file"},
      {"header size 56", Patched([](std::string& s) { Put32(s, 14, 56); }),
       "BMP - Unsupported bitmap file format."},
      {"compression 2", Patched([](std::string& s) { Put32(s, 30, 2); }),
       "BMP - There is no support for compressed bitmaps which aren't 8bit"},
      {"16 bits", Patched([](std::string& s) { Put16(s, 28, 16); }), kBits},
      {"32 bits", Patched([](std::string& s) { Put16(s, 28, 32); }), kBits},
      {"colours used 300", Patched([](std::string& s) { Put32(s, 46, 300); }),
       "BMP - Unsupported number of colors (>256)"},
      {"height -3", Patched([](std::string& s) { Put32(s, 22, static_cast<unsigned>(-3)); }),
       "BMP - Top-down bitmaps are not supported"},
      {"width 2^31-1", Patched([](std::string& s) { Put32(s, 18, 0x7FFFFFFF); }), kSize},
      {"width 0", Patched([](std::string& s) { Put32(s, 18, 0); }), kSize},
      {"height 16385", Patched([](std::string& s) { Put32(s, 22, 16385); }), kSize},
      {"768 MiB of 24-bit pixels", Patched([](std::string& s) {
         // 16384 x 16384 pixels of 3 bytes each is 805306368 bytes, 768 MiB, with each side one
         // below the height of 16385 refused just above.
         Put32(s, 18, 16384);
         Put32(s, 22, 16384);
         Put16(s, 28, 24);
       }),
       kSize},
      {"RLE run past the row", Rle(Bytes("\x05\x01\x00\x01")), kRle},
      {"RLE run into the next row's padding", Rle(Bytes("\x02\x01\x03\x01\x00\x01")), kRle},
      {"RLE literal past the row", Rle(Bytes("\x00\x05\x01\x02\x03\x04\x05\x00")), kRle},
      {"RLE delta above the top", Rle(Bytes("\x00\x02\x00\x02\x00\x01")), kRle},
      {"RLE delta past the row", Rle(Bytes("\x00\x02\x05\x00\x00\x01")), kRle},
      {"RLE run above the top", Rle(Bytes("\x00\x00\x00\x00\x01\x07\x00\x01")), kRle},
      {"RLE without an end", Rle(Bytes("\x02\x01")), kRead},
      {"RLE8 of 24 bits", Patched([](std::string& s) {
         // A 24-bit file marked RLE8 (compression 1) must get the same refusal as compression 2.
         Put16(s, 28, 24);
         Put32(s, 30, 1);
       }),
       "BMP - There is no support for compressed bitmaps which aren't 8bit"},
      {"cut in the header", Base().substr(0, 30), kHeader},
      {"cut in the colour table", Base().substr(0, 54 + 100), "BMP - Failed to read colortable"},
      {"cut in the pixels", Base().substr(0, Base().size() - 2), kRead},
      {"pixel offset past the end", Patched([](std::string& s) { Put32(s, 10, 0x90000000); }),
       kRead},
  };
  // Each case is added to the fuzz seeds once, then loaded from its plain and from its scrambled
  // bytes, and both loads must fail with the same text.
  for (const Case& c : cases) {
    CorvexFuzzSeed("bmp", c.bytes);
    for (bool scrambled : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (scrambled ? " scrambled" : ""));
      WriteFile("bad.bmp", scrambled ? Scramble(c.bytes) : c.bytes);
      CBitmap bm;
      // Load answers 0 on every refusal; the text is compared whole, so any change of wording
      // fails here.
      EXPECT_EQ(bm.Load("bad.bmp", 0), 0);
      EXPECT_EQ(LastError(), c.text);
    }
  }
  EXPECT_EQ(glb->memory->GetBytesAlloc(), tracked);
}

TEST_F(BmpRefuseTest, AFailedReadKeepsWhatWasRead) {
  // Rows are stored bottom first: cutting the last file row leaves the bottom row in place.
  WriteFile("cut.bmp", Base().substr(0, Base().size() - 2));
  // Base's file rows are 01 02 03 04 (bottom) then 05 06 07 08 (top). Cutting two bytes loses 07
  // 08, but the bottom row, already read, lands at pixels[4..7], since pixels hold the top row
  // first.
  CBitmap bm;
  ASSERT_EQ(bm.Load("cut.bmp", 0), 0);
  // The pixel buffer is kept after the failed read.
  ASSERT_NE(bm.pixels, nullptr);
  EXPECT_EQ(bm.pixels[4], 1);
  EXPECT_EQ(bm.pixels[7], 4);
  // A fresh type answers without an error of its own.
  CBMPPic other;
  EXPECT_STREQ(other.GetError(), "BMP - No error");
  // The same CBitmap, after its failed load, reports a missing file with the name in quotes.
  EXPECT_EQ(bm.Load("absent.bmp", 0), 0);
  EXPECT_EQ(LastError(), "BMP - Unable to open \"absent.bmp\"");
}
