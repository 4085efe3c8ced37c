// XBF files: what Save writes Load reads back whole, and each missing part is named.
#include <functional>

#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/gfx/picture_fixture.h"

using namespace fonttest;

namespace {

// Builds XBF inputs: a grey font picture with its table, and files with chosen chunks left out.
class FontFileTest : public PictureTest {
protected:
  // An 8-bit grey picture with the glyphs of DrawGlyphs.
  static void GreyGlyphs(CBitmap& grey, std::vector<TCharData>& table) {
    CBitmap colour;
    table = DrawGlyphs(colour, {{'a', 4}, {'b', 7}, {'c', 5}}, 11);
    // The 65535 width ends the table that SetFont reads.
    table.push_back({0, 0, 65535, 0, 0});
    ASSERT_EQ(grey.CreateIndex(colour.width, colour.height, 8, &CPalette::Grey(), 0), 1);
    for (XLONG y = 0; y < colour.height; y++)
      for (XLONG x = 0; x < colour.width; x++) {
        TRGBA p;
        colour.GetPixel(x, y, &p);
        // The glyphs are grey, so a pixel's blue is its level and goes straight into the 8-bit
        // byte; rows advance by pitch, not by width.
        grey.pixels[y * grey.pitch + x] = p.blue;
      }
  }

  // Writes an XIFF file with `body` inside its chunk "XBF" (or a chunk of another name).
  static void WriteXbf(const char* name, const std::function<void(CXIFF&)>& body,
                       const char* outer = "XBF") {
    CXIFF f;
    ASSERT_EQ(f.Open(name, XFILE_WRITE), 1);
    ASSERT_EQ(f.AddChunk(outer, 0), 1);
    body(f);
    // The outer chunk is ended before Close, after the body's own chunks.
    f.EndChunk();
    f.Close();
  }
};

void Header(CXIFF& f, XUBYTE version) {
  f.AddChunk("HEADER", 0);
  f.WriteByte(version);
  // Loading a file with this header gives lineHeight 13, the third word.
  for (XUWORD w : {11, 1, 13}) f.WriteWord(w);
  f.EndChunk();
}

void Letters(CXIFF& f) {
  f.AddChunk("LETTER DATA", 0);
  for (int i = 0; i < CFont::LETTERS; i++) {
    // Every letter record is 4 wide; after loading, two such letters measure 10.
    for (XUWORD w : {1, 0, 4}) f.WriteWord(w);
    f.WriteByte(XUBYTE{0});
    f.WriteByte(XUBYTE{0});
  }
  f.EndChunk();
}

}  // namespace

TEST_F(FontFileTest, SaveThenLoadKeepsHeaderLettersAndPicture) {
  CBitmap grey;
  std::vector<TCharData> table;
  GreyGlyphs(grey, table);
  CFont font;
  // Glyphs start at 'a', 11 tall, with spacing 2.
  font.SetFont(&grey, table.data(), 'a', 11, 2);
  font.SetBasic('~', FONT_UP, 3);
  font.SetCtrlCode(5, FONT_DOWN);
  // SetBasic on the line feed also sets lineHeight, which must come back as 17.
  font.SetBasic('\n', FONT_NEWLINE, 17);
  ASSERT_EQ(font.Save("f.xbf", 0), 1);

  // The saved bytes are handed to CorvexFuzzSeed under xbf, as each bad file is below.
  CorvexFuzzSeed("xbf", ReadFile("f.xbf"));
  CFont back;
  ASSERT_EQ(back.Load("f.xbf", 0), 1) << LastError();
  EXPECT_EQ(back.height, 11);
  EXPECT_EQ(back.spacing, 2);
  EXPECT_EQ(back.lineHeight, 17);
  EXPECT_EQ(back.flags & 1, 1);
  for (int i = 0; i < CFont::LETTERS; i++) {
    SCOPED_TRACE(i);
    const TCharData &a = font.letters[i], &b = back.letters[i];
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.value, b.value);
  }
  ASSERT_EQ(back.picture->width, grey.width);
  ASSERT_EQ(back.picture->height, grey.height);
  ASSERT_EQ(back.picture->depth, 8);
  // Rows are compared one at a time because the two pitches may differ, and bytes past the width
  // are skipped.
  for (XLONG y = 0; y < grey.height; y++)
    EXPECT_EQ(memcmp(back.picture->pixels + y * back.picture->pitch, grey.pixels + y * grey.pitch,
                     grey.width),
              0);
  // The colour picture is the font picture in 24 bits, red first.
  ASSERT_NE(back.colourPicture, nullptr);
  EXPECT_EQ(back.colourPicture->depth, 24);
  EXPECT_EQ(back.colourPicture->redShift, 16);
  EXPECT_EQ(back.colourPicture->clip.right, grey.width - 1);
  TRGBA p;
  back.colourPicture->GetPixel(1, 1, &p);
  // Row 1, column 1 of the grey picture sits at pitch + 1.
  EXPECT_EQ(p.blue, grey.pixels[grey.pitch + 1]);

  ASSERT_EQ(back.Save("g.xbf", 0), 1);
  // A loaded font saves to the very bytes it came from.
  EXPECT_EQ(ReadFile("g.xbf"), ReadFile("f.xbf"));
}

TEST_F(FontFileTest, LoadNamesWhatIsMissing) {
  CBitmap grey;
  std::vector<TCharData> table;
  GreyGlyphs(grey, table);
  auto bitmap = [&](CXIFF& f) {
    f.AddChunk("FONT BITMAP", 0);
    sglb->bmpPicType->Save(&f, &grey, nullptr, nullptr, 0);
    f.EndChunk();
  };
  WriteXbf("whole.xbf", [&](CXIFF& f) {
    Header(f, 1);
    Letters(f);
    bitmap(f);
  });
  // A header alone, inside a chunk named XBG instead of XBF.
  WriteXbf(
      "other.xbf", [&](CXIFF& f) { Header(f, 1); }, "XBG");
  WriteXbf("noheader.xbf", [&](CXIFF& f) {
    Letters(f);
    bitmap(f);
  });
  WriteXbf("version2.xbf", [&](CXIFF& f) {
    Header(f, 2);
    Letters(f);
    bitmap(f);
  });
  WriteXbf("noletters.xbf", [&](CXIFF& f) {
    Header(f, 1);
    bitmap(f);
  });
  WriteXbf("nobitmap.xbf", [&](CXIFF& f) {
    Header(f, 1);
    Letters(f);
  });

  // The whole file is loaded first so that each failed load can be checked against a known font.
  CFont font;
  ASSERT_EQ(font.Load("whole.xbf", 0), 1) << LastError();
  EXPECT_EQ(font.lineHeight, 13);
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"other.xbf", "Not a XBF file"},
      {"noheader.xbf", "Header chunk missing in XBF file"},
      {"version2.xbf", "Unsupported XBF version"},
      {"noletters.xbf", "Letter data chunk missing in XBF file"},
      {"nobitmap.xbf", "Bitmap chunk missing in XBF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CorvexFuzzSeed("xbf", ReadFile(c.file));
    EXPECT_EQ(font.Load(c.file, 0), 0);
    EXPECT_EQ(LastError(), c.text);
    // A failed load leaves the font it was given.
    EXPECT_EQ(font.lineHeight, 13);
    // Two of the whole file's letters, 4 wide plus 1 each, still measure 10.
    EXPECT_EQ(font.GetTextWidth("\x01\x02", -1, -1, 0), 10);
  }
  // A missing or empty file also fails; only the result is checked.
  EXPECT_EQ(font.Load("missing.xbf", 0), 0);
  WriteFile("empty.xbf", "");
  EXPECT_EQ(font.Load("empty.xbf", 0), 0);
}
