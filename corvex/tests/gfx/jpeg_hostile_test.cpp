// JPEG files no encoder writes: hostile tables and coefficient codes, broken headers, sizes
// beyond the caps and files cut short. Each is refused with a text or decoded within bounds.
#include "corvex/tests/gfx/jpeg_support.h"
#include "corvex/tests/gfx/picture_fixture.h"

using namespace jpegtest;

namespace {

// The two most common refusal texts; LastError must equal the expected text exactly.
constexpr char kCorrupt[] = "JPG - Corrupt file";
constexpr char kComponents[] = "JPG - Unsupported number of colour components";

class JpegHostileTest : public PictureTest {
protected:
  // Loads the bytes; the bitmap is left for the caller to look at.
  XLONG Load(const std::string& bytes, CBitmap& bm) {
    // Every case uses the same file name, so each load overwrites the last one. The bytes are also
    // handed to CorvexFuzzSeed under "jpeg".
    WriteFile("h.jpg", bytes);
    CorvexFuzzSeed("jpeg", bytes);
    // The allocation count of glb->memory must be the same after the load as before it. Whatever
    // the reader takes from that pool during the load it must give back, whether it loads the file
    // or refuses it.
    const XLONG before = glb->memory->GetBytesAlloc();
    const XLONG result = bm.Load("h.jpg", 0);
    EXPECT_EQ(glb->memory->GetBytesAlloc(), before);
    return result;
  }

  // 1 when every pixel of the bitmap is grey `value`.
  static bool Flat(const CBitmap& bm, int value) {
    // Rows are pitch bytes apart, but only width * 3 bytes of each row are checked, so row padding
    // is ignored. An 8x8 bitmap has 24 checked bytes in each of its 8 rows.
    for (XLONG y = 0; y < bm.height; y++)
      for (XLONG x = 0; x < bm.width * 3; x++)
        if (bm.pixels[static_cast<size_t>(y) * bm.pitch + x] != value) return false;
    return true;
  }
};

// A colour file of 8x8 pixels from frame and scan components, with one table of each class
// whose single code "0" is symbol 0, and the bits for `blocks` empty blocks.
std::string ColourFile(const std::vector<FrameComp>& frame, const std::vector<ScanComp>& scan,
                       int blocks = 3) {
  // Both tables hold one code of length 1, the bit 0, for symbol 0. As DC that is a difference of
  // size 0; as AC it is the end of block. So each empty block costs the two bits 00, and 3 blocks
  // give 6 zero bits. With every quantiser 1 and every coefficient 0, each sample decodes to
  // mid-grey 128.
  return Soi() + Jfif() + Dqt(0, 1) + Dht(0, 0, {1}, {0}) + Dht(1, 0, {1}, {0}) +
         Sof0(8, 8, frame) + Sos(scan) + Bits(std::string(2 * blocks, '0')) + Eoi();
}

// Component ids 1 to 3, each sampled 1x1 with quantisation table 0. The scan takes them in frame
// order with DC and AC table 0.
const std::vector<FrameComp> kYCC = {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}};
const std::vector<ScanComp> kYCCScan = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};

}  // namespace

TEST_F(JpegHostileTest, HandMadeFiles) {
  // Tables with no SOI and no frame; the cases put SOI in front and a frame and scan behind.
  const std::string body = Jfif() + Dqt(0, 1) + Dht(0, 0, {1}, {0}) + Dht(1, 0, {1}, {0});
  const std::string scan = Sos({{1, 0, 0}}) + Bits("00") + Eoi();
  // A DHT body for class 0, table 0. Byte 0 holds class and number, and bytes 1 to 16 the code
  // counts: 2 codes of length 15 and 255 of length 16. That makes 257 symbols, one more than 256.
  std::string many(1 + 16, '\0');
  many[0] = 0x00;
  many[15] = 2;
  many[16] = static_cast<char>(255);

  // The AC cases use the codes 0 and 10. For "run 15 from coefficient 49" the bits 0, 0 0 0, 10, 1
  // read as DC 0, then three ZRLs covering coefficients 1 to 48, then run 15 of size 1, which
  // would land at 64. Cases expecting 1 need no text; cases expecting 0 must give it exactly.
  struct Case {
    const char* what;
    std::string file;
    XLONG result;
    const char* text;  // with result 0
  } cases[] = {
      {"one empty block is mid-grey", GreyFile({1}, {0}, {1}, {0}, "00"), 1, ""},
      {"a three-component frame", ColourFile(kYCC, kYCCScan), 1, ""},
      {"scan components in another order", ColourFile(kYCC, {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1,
       ""},
      // Sizes beyond what 8-bit samples can give read as 0: no bits taken, no value.
      {"DC size 12", GreyFile({1}, {12}, {1}, {0}, "00"), 1, ""},
      {"AC size 11 ends the block", GreyFile({1}, {0}, {1, 1}, {0x0B, 0x00}, "00"), 1, ""},
      // A run or ZRL past coefficient 63 ends the block there.
      {"five ZRLs", GreyFile({1}, {0}, {1, 1}, {0xF0, 0x00}, "000000"), 1, ""},
      {"run 15 from coefficient 49", GreyFile({1}, {0}, {1, 1}, {0xF0, 0xF1}, "0000101"), 1, ""},
      {"no code matches 16 bits", GreyFile({1}, {0}, {1}, {0}, "0111111111111111111111"), 1, ""},
      {"Huffman codes overflow", GreyFile({3}, {0, 1, 2}, {1}, {0}, "00"), 0, kCorrupt},
      {"Huffman counts beyond the segment", GreyFile({5}, {0, 1}, {1}, {0}, "00"), 0, kCorrupt},
      {"more than 256 symbols", Soi() + Jfif() + Segment(0xC4, many + std::string(257, '\1')), 0,
       kCorrupt},
      {"Huffman class 2", Soi() + Jfif() + Dht(2, 0, {1}, {0}), 0, kCorrupt},
      {"Huffman table 4", Soi() + Jfif() + Dht(0, 4, {1}, {0}), 0, kCorrupt},
      {"quantisation table 4 in the frame", Soi() + body + Sof0(8, 8, {{1, 1, 1, 4}}) + scan, 0,
       kCorrupt},
      {"quantisation table 4 in DQT", Soi() + Jfif() + Dqt(4, 1), 0, kCorrupt},
      {"16-bit quantisation table longer than its segment",
       Soi() + Jfif() + Segment(0xDB, "\x10" + std::string(64, '\1')), 0, kCorrupt},
      {"segment length below 2", Soi() + Jfif() + std::string("\xFF\xDB\x00\x01", 4), 0, kCorrupt},
      {"two components", ColourFile({{1, 1, 1, 0}, {2, 1, 1, 0}}, {{1, 0, 0}, {2, 0, 0}}, 2), 0,
       kComponents},
      {"four components",
       ColourFile({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}, {4, 1, 1, 0}},
                  {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 4),
       0, kComponents},
      {"no component", Soi() + body + Sof0(8, 8, {}) + scan, 0, kComponents},
      {"a component named twice", ColourFile(kYCC, {{1, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 0, kCorrupt},
      {"a component the frame lacks", ColourFile(kYCC, {{1, 0, 0}, {2, 0, 0}, {9, 0, 0}}), 0,
       kCorrupt},
      {"first scan without every component", ColourFile(kYCC, {{1, 0, 0}, {2, 0, 0}}), 0,
       "JPG - Multi-scan files are not supported"},
      {"no Huffman tables", Soi() + Jfif() + Dqt(0, 1) + Sof0(8, 8, {{1, 1, 1, 0}}) + scan, 0,
       kCorrupt},
      {"no quantisation table",
       Soi() + Jfif() + Dht(0, 0, {1}, {0}) + Dht(1, 0, {1}, {0}) + Sof0(8, 8, {{1, 1, 1, 0}}) +
           scan,
       0, kCorrupt},
      {"scan tables missing", ColourFile(kYCC, {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}}), 0, kCorrupt},
      {"65500x65500", Soi() + body + Sof0(65500, 65500, {{1, 1, 1, 0}}) + scan, 0,
       "JPG - Unsupported picture size"},
      {"16385 wide", Soi() + body + Sof0(16385, 1, {{1, 1, 1, 0}}) + scan, 0,
       "JPG - Unsupported picture size"},
      {"height 0 and no DNL", Soi() + body + Sof0(8, 0, {{1, 1, 1, 0}}) + scan, 0,
       "JPG - Unsupported picture size"},
      {"height from a DNL",
       Soi() + body + Sof0(8, 0, {{1, 1, 1, 0}}) + Segment(0xDC, {0, 8}) + scan, 1, ""},
      {"width 0", Soi() + body + Sof0(0, 8, {{1, 1, 1, 0}}) + scan, 0,
       "JPG - Unsupported picture size"},
      {"sampling factor 0", ColourFile({{1, 0, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}, kYCCScan), 0,
       kCorrupt},
      {"sampling 3 against 2", ColourFile({{1, 3, 1, 0}, {2, 2, 1, 0}, {3, 1, 1, 0}}, kYCCScan), 0,
       "JPG - Unsupported sampling factors"},
      {"11 blocks in an MCU", ColourFile({{1, 4, 2, 0}, {2, 1, 2, 0}, {3, 1, 1, 0}}, kYCCScan), 0,
       kCorrupt},
      {"eleven components", Soi() + body + Sof0(8, 8, std::vector<FrameComp>(11, {1, 1, 1, 0})), 0,
       kComponents},
      {"no SOI", Jfif() + Dqt(0, 1), 0, "JPG - Not a JFIF file"},
      {"APP0 that is not JFIF", Soi() + Segment(0xE0, std::string("JFXX\0\1\1", 7)), 0,
       "JPG - Not a JFIF file"},
      {"JFIF version 2", Soi() + Segment(0xE0, std::string("JFIF\0\2\1", 7)), 0,
       "JPG - Not a JFIF file"},
      {"end of image before a frame", Soi() + body + Eoi(), 0, kCorrupt},
      {"scan before the frame", Soi() + body + scan, 0, kCorrupt},
      {"restart interval of length 5", Soi() + body + Segment(0xDD, {0, 1, 0}), 0, kCorrupt},
      {"APP segment running past the end", Soi() + Jfif() + Segment(0xE1, "abc").substr(0, 5), 0,
       kCorrupt},
      {"empty file", "", 0, "JPG - Not a JFIF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBitmap bm;
    const XLONG result = Load(c.file, bm);
    EXPECT_EQ(result, c.result) << LastError();
    // A refusal must give its text; a load must give an 8-wide picture of grey 128, which is what
    // blocks decoding to all zeros give.
    if (!c.result) {
      EXPECT_EQ(LastError(), c.text);
    } else {
      EXPECT_EQ(bm.width, 8);
      EXPECT_TRUE(Flat(bm, 128));
    }
  }
}

// One bitmap takes three loads in this order. The first defines tables and a restart interval of
// 1. The second defines no tables and must be refused, not decoded with the first file's tables.
// The third must still load after that refusal.
TEST_F(JpegHostileTest, EachLoadStartsClean) {
  // A file that names tables but defines none must not borrow the tables of the file before.
  const std::string scan = Sos({{1, 0, 0}}) + Bits("00") + Eoi();
  const std::string full = GreyFile({1}, {0}, {1}, {0}, "00");
  const std::string bare = Soi() + Jfif() + Sof0(8, 8, {{1, 1, 1, 0}}) + scan;
  // Two 8x8 blocks side by side, one MCU per restart interval, with bits for only the first block.
  const std::string restart = Soi() + Jfif() + Dqt(0, 1) + Dht(0, 0, {1}, {0}) +
                              Dht(1, 0, {1}, {0}) + Segment(0xDD, {0, 1}) +
                              Sof0(16, 8, {{1, 1, 1, 0}}) + scan;
  CBitmap bm;
  ASSERT_EQ(Load(restart, bm), 1);
  EXPECT_EQ(Load(bare, bm), 0);
  EXPECT_EQ(LastError(), kCorrupt);
  ASSERT_EQ(Load(full, bm), 1);
  EXPECT_TRUE(Flat(bm, 128));
}

// cjpeg files with single header bytes changed; each must be refused with its text.
TEST_F(JpegHostileTest, PatchedEncoderFiles) {
  WriteFile("in.ppm", MakePpm(40, 24));
  ASSERT_TRUE(RunCommand("cjpeg -baseline -sample 2x2 -outfile p.jpg in.ppm"));
  const std::string plain = ReadFile("p.jpg");
  const size_t sof = FindMarker(plain, 0xC0), dht = FindMarker(plain, 0xC4);
  ASSERT_NE(sof, std::string::npos);
  ASSERT_NE(dht, std::string::npos);

  // Counting from the SOF0 marker: +4 is precision, +5 and +6 height, +7 and +8 width, +9 the
  // component count, then 3 bytes per component from +10. 0xFF 0xDC in both sizes gives 65500 by
  // 65500.
  std::string huge = plain;  // 65500 x 65500
  huge[sof + 5] = huge[sof + 7] = static_cast<char>(0xFF);
  huge[sof + 6] = huge[sof + 8] = static_cast<char>(0xDC);
  // +13 is the second component's id, +14 its sampling and +15 its quantisation table number.
  std::string quant4 = plain;  // the second component's table number
  quant4[sof + 10 + 3 + 2] = 4;
  std::string overflow = plain;  // four codes of length 1, taken from the length-2 count
  // In DHT, +4 holds class and number and +5 on are the counts. Four codes of length 1 are more
  // than one bit can tell apart.
  overflow[dht + 5] = 4;
  overflow[dht + 6] = static_cast<char>(static_cast<uint8_t>(overflow[dht + 6]) - 4);
  std::string twoComps = plain;
  twoComps[sof + 9] = 2;

  struct Case {
    const char* what;
    std::string file;
    const char* text;
  } cases[] = {
      {"65500x65500 header", huge, "JPG - Unsupported picture size"},
      {"quantisation table 4", quant4, kCorrupt},
      {"overflowing Huffman codes", overflow, kCorrupt},
      {"two components", twoComps, kComponents},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBitmap bm;
    EXPECT_EQ(Load(c.file, bm), 0);
    EXPECT_EQ(LastError(), c.text);
  }
}

TEST_F(JpegHostileTest, FilesCutShort) {
  // Cut in the headers: refused with a text. Cut in the entropy-coded data: decoded, the rest
  // from zero bits, exactly as if zeros followed the cut.
  struct Source {
    const char* args;
    int w, h;
  } sources[] = {
      {"-baseline -sample 2x2 -restart 5B", 203, 101},
      {"-baseline -sample 1x1 -optimize", 160, 97},
      {"-baseline -grayscale", 57, 31},
  };
  for (const Source& s : sources) {
    WriteFile("in.ppm", MakePpm(s.w, s.h));
    ASSERT_TRUE(RunCommand(std::string("cjpeg ") + s.args + " -outfile p.jpg in.ppm"));
    const std::string plain = ReadFile("p.jpg");
    const size_t sos = FindMarker(plain, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    // The SOS length counts its own two bytes but not the marker, so marker + 2 + length is the
    // first entropy-coded byte. A three-component scan has length 12, which puts the data at sos +
    // 14.
    const size_t dataStart =
        sos + 2 +
        (static_cast<uint8_t>(plain[sos + 2]) << 8 | static_cast<uint8_t>(plain[sos + 3]));
    // Cuts at i/20 of the size for i from 0 to 19: the empty file comes first, and the whole file
    // is never loaded.
    for (int i = 0; i < 20; i++) {
      const size_t cut = plain.size() * i / 20;
      SCOPED_TRACE(std::string(s.args) + " cut at " + std::to_string(cut));
      const std::string part = plain.substr(0, cut);
      CBitmap bm;
      const XLONG result = Load(part, bm);
      // Any cut before the data, including one inside the scan header, must be refused with some
      // text.
      if (cut < dataStart) {
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(LastError().empty());
        continue;
      }
      ASSERT_EQ(result, 1) << LastError();
      // A cut right after 0xFF loses that byte: it reads as zeros too.
      std::string padded = part;
      if (!padded.empty() && static_cast<uint8_t>(padded.back()) == 0xFF) padded.back() = 0;
      // 2 zero bytes per pixel are appended, 41006 for 203x101, with no EOI after them. The padded
      // file must decode to the same bytes at the same pitch.
      padded.append(static_cast<size_t>(s.w) * s.h * 2, '\0');
      CBitmap zeros;
      ASSERT_EQ(Load(padded, zeros), 1);
      ASSERT_EQ(zeros.pitch, bm.pitch);
      EXPECT_EQ(memcmp(zeros.pixels, bm.pixels, static_cast<size_t>(bm.pitch) * bm.height), 0);
    }
  }
}
