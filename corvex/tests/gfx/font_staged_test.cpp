// The fonts the build rasterised into the staged xrs/ folder: each loads, writes "Ag" as
// FreeType itself renders it, keeps the face's space advance and line height, and saves again
// to the same bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <sstream>

#include "corvex/tests/gfx/picture_fixture.h"

namespace {

// One line of fonts.txt: the face file, its pixel size and the staged file's name, read in that
// order.
struct Staged {
  std::string face, name;
  int pixels;
};

std::vector<Staged> StagedFonts() {
  std::ifstream list(std::string(getenv("CORVEX_TEST_SRC")) + "/data/fonts.txt");
  std::vector<Staged> out;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Staged s;
    fields >> s.face >> s.pixels >> s.name;
    out.push_back(s);
  }
  return out;
}

class FontStagedTest : public PictureTest {
protected:
  void SetUp() override {
    PictureTest::SetUp();
    // Each test gets its own FreeType library, freed in TearDown before the base fixture's
    // teardown.
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
  }
  void TearDown() override {
    FT_Done_FreeType(library);
    PictureTest::TearDown();
  }
  FT_Library library;
};

}  // namespace

TEST_F(FontStagedTest, EveryStagedFontMatchesFreeType) {
  const std::vector<Staged> fonts = StagedFonts();
  // An empty or short list fails here rather than passing with nothing checked.
  ASSERT_GE(fonts.size(), 5u);
  for (const Staged& s : fonts) {
    SCOPED_TRACE(s.name);
    // Built piece by piece: GCC 12 mistakes a literal + string chain for an overflow.
    std::string path = CORVEX_STAGE_DIR, facePath = CORVEX_FONT_DIR;
    path.append("/xrs/").append(s.name);
    facePath.append("/").append(s.face);
    CFont font;
    ASSERT_EQ(font.Load(path.c_str(), 0), 1) << LastError();

    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, facePath.c_str(), 0, &face), 0);
    // Width 0 asks FreeType for the same size as the height.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, s.pixels), 0);
    const FT_Size_Metrics& m = face->size->metrics;
    // FreeType metrics are 26.6 fixed point, so >> 6 keeps whole pixels: an ascender of 832 is 13.
    const int ascender = static_cast<int>(m.ascender >> 6);
    // The descender is negative, so this is the full box: 832 and -256 give 1088 >> 6 = 17.
    EXPECT_EQ(font.height, (m.ascender - m.descender) >> 6);
    EXPECT_EQ(font.lineHeight, m.height >> 6);
    EXPECT_EQ(font.letters[XUBYTE{'\n'}].kind, FONT_NEWLINE);
    EXPECT_EQ(font.letters[XUBYTE{'\n'}].value, m.height >> 6);
    EXPECT_EQ(font.letters[0].kind, FONT_END);
    // Codes with no glyph are empty glyphs, 0 wide.
    for (int undefined : {1, 9, 11, 31, 127, 159}) {
      EXPECT_EQ(font.letters[undefined].kind, FONT_GLYPH) << undefined;
      EXPECT_EQ(font.letters[undefined].width, 0) << undefined;
    }
    ASSERT_EQ(FT_Load_Char(face, ' ', FT_LOAD_DEFAULT), 0);
    EXPECT_EQ(font.letters[XUBYTE{' '}].kind, FONT_RIGHT);
    EXPECT_EQ(font.letters[XUBYTE{' '}].value, face->glyph->advance.x >> 6);

    // "Ag" composed from FreeType's own renderings on one baseline, beside the font's drawing.
    const int w = 64, h = font.height;
    std::vector<int> expect(static_cast<size_t>(w) * h, 0);
    int pen = 0;
    for (char c : {'A', 'g'}) {
      ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER), 0);
      const FT_GlyphSlot g = face->glyph;
      EXPECT_EQ(font.letters[static_cast<int>(c)].width, g->advance.x >> 6) << c;
      for (unsigned row = 0; row < g->bitmap.rows; row++)
        for (unsigned col = 0; col < g->bitmap.width; col++) {
          const int x = pen + g->bitmap_left + static_cast<int>(col);
          // Row ascender is the baseline. With ascender 13 and bitmap_top 10, the glyph's first
          // row lands at y 3.
          const int y = ascender - g->bitmap_top + static_cast<int>(row);
          // Any rendered pixel outside the 64 by height box fails, so the box holds both glyphs
          // whole.
          ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << c;
          expect[static_cast<size_t>(y) * w + x] = g->bitmap.buffer[row * g->bitmap.pitch + col];
        }
      // g starts at A's advance with no spacing added, so a zero difference needs the font to
      // place it there too.
      pen += static_cast<int>(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    CBitmap drawn;
    ASSERT_EQ(drawn.CreateRGB(w, h, 24, 8, 8, 8, 0, 8, 16, 0), 1);
    EXPECT_EQ(font.Text(&drawn, "Ag", 0, 0, w, h, nullptr, nullptr, 0), -1);
    int differ = 0, lit = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // Only the first byte of each pixel is compared with FreeType's coverage.
        const int v = drawn.pixels[y * drawn.pitch + x * 3];
        differ += v != expect[static_cast<size_t>(y) * w + x];
        lit += v != 0;
      }
    EXPECT_EQ(differ, 0);
    // A blank drawing would match a blank expectation, so enough lit pixels are required.
    EXPECT_GT(lit, s.pixels * 2);

    ASSERT_EQ(font.Save("again.xbf", 0), 1);
    // Saving the loaded font must reproduce the staged file byte for byte.
    EXPECT_TRUE(ReadFile("again.xbf") == ReadFile(path));
  }
}
