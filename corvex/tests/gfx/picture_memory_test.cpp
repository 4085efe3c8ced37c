// The JPEG and BMP readers' memory source against their file source: the same bytes, whole, cut
// short, damaged or scrambled, load to the same picture or are refused with the same text.
#include "corvex/tests/gfx/bmp_peers.h"
#include "corvex/tests/gfx/jpeg_support.h"

namespace {

using PictureMemoryTest = bmptest::BmpTest;

// A load's result, its text and everything of the bitmap it leaves.
std::string Outcome(XLONG result, CPicType& type, const CBitmap& bm) {
  std::string s = std::to_string(result) + " \"" + type.GetError() + "\" " +
                  std::to_string(bm.width) + "x" + std::to_string(bm.height) + "x" +
                  std::to_string(bm.depth) + " pitch " + std::to_string(bm.pitch);
  if (bm.pixels) s.append(reinterpret_cast<const char*>(bm.pixels), bm.pitch * bm.height);
  if (bm.palette)
    for (const TRGBA& c : bm.palette->entries)
      s += {char(c.red), char(c.green), char(c.blue), char(c.alpha)};
  return s;
}

// The variants of a file each source must agree on: whole, cut at a spread of lengths, with
// single bytes flipped, and the scrambled twin of each.
std::vector<std::string> Variants(const std::string& file) {
  std::vector<std::string> out = {file, ""};
  for (size_t cut = 1; cut < file.size(); cut += 1 + file.size() / 23)
    out.push_back(file.substr(0, cut));
  for (size_t at = 0; at < file.size(); at += 1 + file.size() / 17) {
    std::string flipped = file;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    out.push_back(flipped);
  }
  const size_t plain = out.size();
  for (size_t i = 0; i < plain; i++) out.push_back(bmptest::Scramble(out[i]));
  return out;
}

template <class TType>
void ExpectSourcesAgree(TType& type, const std::string& file, const char* name) {
  int loaded = 0;
  for (const std::string& bytes : Variants(file)) {
    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
    std::ofstream(name, std::ios::binary) << bytes;
    CBitmap fromFile, fromMemory;
    const XLONG r = type.Load(name, &fromFile, nullptr);
    const std::string viaFile = Outcome(r, type, fromFile);
    const XLONG m = type.LoadMemory(bytes.data(), static_cast<XULONG>(bytes.size()), &fromMemory);
    EXPECT_EQ(Outcome(m, type, fromMemory), viaFile);
    loaded += r;
  }
  // The whole file and its scrambled twin at least.
  EXPECT_GE(loaded, 2);
}

}  // namespace

TEST_F(PictureMemoryTest, JpegFromMemoryAsFromTheFile) {
  WriteFile("in.ppm", jpegtest::MakePpm(33, 17));
  CJPGPic type;
  for (const char* args : {"-sample 2x2 -restart 1", "-sample 1x1 -optimize", "-grayscale"}) {
    SCOPED_TRACE(args);
    ASSERT_TRUE(
        jpegtest::RunCommand(std::string("cjpeg -baseline ") + args + " -outfile p.jpg in.ppm"));
    ExpectSourcesAgree(type, ReadFile("p.jpg"), "v.jpg");
  }
}

TEST_F(PictureMemoryTest, BmpFromMemoryAsFromTheFile) {
  bmptest::WritePpm("in.ppm", 13, 7, 5);
  CBMPPic type;
  for (const char* command :
       {"ppmtobmp -bpp 24 in.ppm > p.bmp", "pnmquant 256 in.ppm | ppmtobmp -bpp 8 > p.bmp",
        "convert in.ppm -type Palette -compress RLE BMP3:p.bmp"}) {
    SCOPED_TRACE(command);
    bmptest::Shell(command);
    ExpectSourcesAgree(type, ReadFile("p.bmp"), "v.bmp");
  }
}

TEST_F(PictureMemoryTest, NoBytesAndNoBitmapAreRefused) {
  CBitmap bm;
  CJPGPic jpeg;
  EXPECT_EQ(jpeg.LoadMemory(nullptr, 10, &bm), 0);
  EXPECT_EQ(jpeg.LoadMemory("\xFF\xD8", 2, nullptr), 0);
  EXPECT_STREQ(jpeg.GetError(), "JPG - Not a JFIF file");
  CBMPPic bmp;
  EXPECT_EQ(bmp.LoadMemory(nullptr, 10, &bm), 0);
  EXPECT_EQ(bmp.LoadMemory("BM", 2, nullptr), 0);
  EXPECT_STREQ(bmp.GetError(), "BMP - Failed to read file header");
  EXPECT_EQ(bm.pixels, nullptr);
}
