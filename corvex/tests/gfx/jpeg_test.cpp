// JPEG pictures against the reference decoder: files made by cjpeg over a table of settings must
// load to exactly the pixels djpeg gives with the accurate integer transform and no smoothing.
#include "corvex/tests/gfx/jpeg_support.h"
#include "corvex/tests/gfx/picture_fixture.h"

using namespace jpegtest;

namespace {

// The library is started for each test through PictureTest.
class JpegTest : public PictureTest {
protected:
  // Differences between the bitmap (blue first) and the reference, described; empty when none.
  static std::string Compare(const CBitmap& bm, const Pnm& ref) {
    // The bitmap must be 24-bit. A size or depth mismatch is reported alone, without comparing
    // pixels.
    if (bm.width != ref.width || bm.height != ref.height || bm.depth != 24)
      return "size " + std::to_string(bm.width) + "x" + std::to_string(bm.height);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < ref.height; y++) {
      for (int x = 0; x < ref.width; x++) {
        // Bitmap pixels are blue, green, red; a grey reference has one byte per pixel, which all
        // three reads below take.
        const uint8_t* p = bm.pixels + static_cast<size_t>(y) * bm.pitch + x * 3;
        const char* q = ref.pixels.data() + (static_cast<size_t>(y) * ref.width + x) * ref.channels;
        const int r = static_cast<uint8_t>(q[0]);
        const int g = static_cast<uint8_t>(q[ref.channels == 3 ? 1 : 0]);
        const int b = static_cast<uint8_t>(q[ref.channels == 3 ? 2 : 0]);
        if (p[2] != r || p[1] != g || p[0] != b) {
          // Every differing pixel is counted, but only the first is described.
          if (!wrong++)
            first = "at " + std::to_string(x) + "," + std::to_string(y) + ": ours " +
                    std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) +
                    " djpeg " + std::to_string(r) + "," + std::to_string(g) + "," +
                    std::to_string(b);
        }
      }
    }
    return wrong ? std::to_string(wrong) + " pixels differ, first " + first : "";
  }

  static std::string Cjpeg(const std::string& args, const std::string& ppm,
                           const std::string& out) {
    // An empty string means cjpeg failed; callers assert it is not empty.
    if (!RunCommand("cjpeg " + args + " -outfile " + out + " " + ppm)) return "";
    return ReadFile(out);
  }
};

}  // namespace

TEST_F(JpegTest, LoadsExactlyWhatDjpegWrites) {
  struct Setting {
    const char* args;
  } settings[] = {
      {"-quality 5 -sample 1x1"},
      {"-quality 50 -sample 2x1"},
      {"-quality 75 -sample 2x2"},
      {"-quality 95 -sample 1x2"},
      {"-quality 100 -sample 2x2"},
      {"-quality 75 -sample 1x1 -restart 0"},
      {"-quality 75 -sample 2x2 -restart 1"},
      {"-quality 90 -sample 2x1 -restart 5B"},
      {"-quality 90 -sample 2x2 -optimize"},
      {"-quality 60 -sample 1x2 -optimize -restart 5B"},
      {"-quality 80 -grayscale"},
      {"-quality 100 -grayscale -optimize -restart 1"},
  };
  // None of these sizes is a multiple of 8, so every setting also ends in partial blocks at the
  // right and bottom edges.
  const int sizes[][2] = {{1, 1}, {17, 9}, {801, 601}};
  for (const auto& size : sizes) {
    const std::string ppm = "in.ppm";
    WriteFile(ppm, MakePpm(size[0], size[1]));
    for (const Setting& s : settings) {
      const std::string what =
          std::string(s.args) + " at " + std::to_string(size[0]) + "x" + std::to_string(size[1]);
      SCOPED_TRACE(what);
      const std::string jpeg = Cjpeg(std::string("-baseline ") + s.args, ppm, "p.jpg");
      ASSERT_FALSE(jpeg.empty());
      // Only the two small sizes are passed to CorvexFuzzSeed.
      if (size[0] < 100) CorvexFuzzSeed("jpeg", jpeg);
      const Pnm ref = Djpeg("p.jpg");

      CBitmap bm;
      ASSERT_EQ(bm.Load("p.jpg", 0), 1) << LastError();
      EXPECT_EQ(Compare(bm, ref), "");
      // The clip rectangle is inclusive: right and bottom are one less than width and height.
      EXPECT_EQ(bm.clip.right, size[0] - 1);
      EXPECT_EQ(bm.clip.bottom, size[1] - 1);

      // The scrambled twin must load to the same pitch and the same pixel bytes as the plain file.
      WriteFile("s.jpg", Scramble(jpeg));
      CBitmap twin;
      ASSERT_EQ(twin.Load("s.jpg", 0), 1) << LastError();
      ASSERT_EQ(twin.pitch, bm.pitch);
      EXPECT_EQ(memcmp(twin.pixels, bm.pixels, static_cast<size_t>(bm.pitch) * bm.height), 0);
    }
  }
}

TEST_F(JpegTest, RefusalsCarryTheirTexts) {
  WriteFile("in.ppm", MakePpm(33, 20));
  const std::string plain = Cjpeg("-baseline", "in.ppm", "plain.jpg");
  ASSERT_FALSE(plain.empty());
  // A cjpeg scan script of three scans, one for each of components 0, 1 and 2, so no single scan
  // holds every component.
  WriteFile("scans.txt", "0;\n1;\n2;\n");

  std::string precision = plain;
  const size_t sof = FindMarker(precision, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // Byte +4 from the SOF0 marker is the sample precision.
  precision[sof + 4] = 12;
  std::string app1 = plain;
  // Bytes 0 and 1 are SOI, and byte 3 is the code of the first segment's marker, expected to be
  // APP0. Making it APP1 leaves no JFIF segment first.
  ASSERT_EQ(static_cast<uint8_t>(app1[3]), 0xE0);
  app1[3] = static_cast<char>(0xE1);

  struct Case {
    const char* what;
    std::string file;
    const char* text;
  } cases[] = {
      {"progressive", Cjpeg("-progressive", "in.ppm", "t.jpg"),
       "Unhandle jpeg format. We only support baseline jpegs!"},
      {"arithmetic", Cjpeg("-arithmetic", "in.ppm", "t.jpg"),
       "Unhandle jpeg format. We only support baseline jpegs!"},
      {"12-bit precision", precision, "JPG - Unsupported sample precision"},
      {"one component per scan", Cjpeg("-baseline -scans scans.txt", "in.ppm", "t.jpg"),
       "JPG - Multi-scan files are not supported"},
      {"APP1 first", app1, "JPG - Not a JFIF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.file.empty());
    CorvexFuzzSeed("jpeg", c.file);
    WriteFile("t.jpg", c.file);
    CBitmap bm;
    EXPECT_EQ(bm.Load("t.jpg", 0), 0);
    EXPECT_EQ(LastError(), c.text);
    // The JPEG type's own GetError must give the same text as LastError.
    EXPECT_STREQ(sglb->jpgPicType->GetError(), c.text);
  }

  CBitmap bm;
  // The same bytes under a .jpeg name are refused with XERR_PICFORMAT; TypeAnswersForJpgOnly shows
  // that extension finds no type.
  WriteFile("photo.jpeg", plain);
  EXPECT_EQ(bm.Load("photo.jpeg", 0), 0);
  EXPECT_EQ(LastCode(), XERR_PICFORMAT);
  EXPECT_EQ(bm.Load("missing.jpg", 0), 0);
  EXPECT_EQ(LastError(), "JPG - Unable to open \"missing.jpg\"");

  // Saving a loaded JPEG returns 0 with its text and must leave no file behind.
  ASSERT_EQ(bm.Load("plain.jpg", 0), 1);
  EXPECT_EQ(bm.Save("out.jpg", nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(LastError(), "JPG - Save function not yet implemented");
  EXPECT_FALSE(xFileExists("out.jpg"));
}

// Files of another encoder: grey and colour load as djpeg gives them; a CMYK frame is refused even
// behind a JFIF segment, since its components are no Y, Cb and Cr.
TEST_F(JpegTest, OnlyGreyAndColourFramesLoad) {
  WriteFile("in.ppm", MakePpm(33, 20));
  for (const char* space : {"Gray", "sRGB"}) {
    SCOPED_TRACE(space);
    ASSERT_TRUE(RunCommand(std::string("convert in.ppm -colorspace ") + space + " p.jpg"));
    CorvexFuzzSeed("jpeg", ReadFile("p.jpg"));
    CBitmap bm;
    ASSERT_EQ(bm.Load("p.jpg", 0), 1) << LastError();
    EXPECT_EQ(Compare(bm, Djpeg("p.jpg")), "");
  }

  // ImageMagick writes CMYK behind an Adobe segment; a JFIF one goes in front of it.
  ASSERT_TRUE(RunCommand("convert in.ppm -colorspace CMYK cmyk.jpg"));
  // The script copies the first file with a JFIF APP0 segment, length field 16, inserted right
  // after its two SOI bytes.
  WriteFile("splice.py",
            "import sys\n"
            "data = open(sys.argv[1], 'rb').read()\n"
            "app0 = b'\\xff\\xe0\\x00\\x10JFIF\\x00\\x01\\x01\\x00\\x00\\x01\\x00\\x01\\x00\\x00'\n"
            "open(sys.argv[2], 'wb').write(data[:2] + app0 + data[2:])\n");
  ASSERT_TRUE(RunCommand("/usr/bin/python3 splice.py cmyk.jpg jfif.jpg"));
  const std::string cmyk = ReadFile("jfif.jpg");
  const size_t sof = FindMarker(cmyk, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // Byte +9 of SOF0 is the component count, 4 for CMYK.
  ASSERT_EQ(cmyk[sof + 9], 4);
  CorvexFuzzSeed("jpeg", cmyk);
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"jfif.jpg", "JPG - Unsupported number of colour components"},
      {"cmyk.jpg", "JPG - Not a JFIF file"},
  };
  // With the JFIF segment in front, the four components are refused. The file as written fails the
  // JFIF check before that. Either way no pixels remain.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CBitmap bm;
    EXPECT_EQ(bm.Load(c.file, 0), 0);
    EXPECT_EQ(LastError(), c.text);
    EXPECT_EQ(bm.pixels, nullptr);
  }
}

TEST_F(JpegTest, TypeAnswersForJpgOnly) {
  const char *ext = nullptr, *desc = nullptr;
  sglb->jpgPicType->GetDesc(&ext, &desc);
  EXPECT_STREQ(ext, "jpg");
  EXPECT_STREQ(desc, "JPEG");
  // Upper case and a directory in the path still find the type.
  EXPECT_EQ(glb->picTypes->GetType("a/B.JPG"), sglb->jpgPicType);
  EXPECT_EQ(glb->picTypes->GetType("b.jpeg"), nullptr);
}
