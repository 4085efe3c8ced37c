// Text layout with a font drawn in code: control codes, wrapping, single-line cuts, centring,
// asked lines, and bytes and letter tables that must not take the layout out of bounds.
#include <memory>
#include <tuple>

#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/support/fixture.h"

using namespace fonttest;

namespace {

class FontLayoutTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    // a and b 4 wide, c 5, d 6, e 3; spacing 1; 12 tall, so a line feed is 14 and a space 4.
    SetConsecutive(font, picture, 'a', {4, 4, 5, 6, 3}, 12, 1);
    ASSERT_EQ(target.CreateRGB(200, 100, 24, 8, 8, 8, 0, 8, 16, 0), 1);
  }

  CBitmap picture, target;
  CFont font;
};

}  // namespace

TEST_F(FontLayoutTest, LayoutCases) {
  constexpr XWORD kWhole = -1;  // 65535
  struct Case {
    const char* what;
    const char* text;
    XWORD width, height;
    XLONG flags;
    XLONG result;  // -1: the whole text; else (height << 16) | width
    XWORD penX, penY, width_, height_;
  } cases[] = {
      {"a line feed is 14 down", "a\na", 100, 100, 0, -1, 5, 14, 5, 26},
      {"a space is 4 right", "a a", 100, 100, 0, -1, 14, 0, 14, 12},
      {"a NUL ends the text", "ab\0cd", 100, 100, 0, -1, 10, 0, 10, 12},
      {"glyphs of 5 and 6 with spacing 1", "cd", 100, 100, 0, -1, 13, 0, 13, 12},
      {"the second word wraps in 20", "aaaa bbbb", 20, 100, 0, -1, 20, 14, 20, 26},
      {"width 65535 never wraps", "aaaa bbbb aaaa", kWhole, kWhole, 0, -1, 68, 0, 68, 12},
      {"centred line", "ab", 40, 100, FONT_CENTRE_X, -1, 25, 0, 10, 12},
      {"centred lines", "aaaa bbbb", 30, 100, FONT_CENTRE_X, -1, 25, 14, 20, 26},
      {"centred block", "ab", 40, 40, FONT_CENTRE_Y, -1, 10, 14, 10, 12},
      {"single line drops the word", "aaaa bbbb", 22, 100, FONT_SINGLE_LINE | FONT_DROP_CUT,
       12 << 16 | 20, 24, 0, 20, 12},
      {"single line cuts the word", "aaaa bbbb a", 30, 100, FONT_SINGLE_LINE, 12 << 16 | 30, 44, 0,
       30, 12},
      {"single line ends at a line feed", "ab\ncd", 100, 100, FONT_SINGLE_LINE, 12 << 16 | 10, 10,
       0, 10, 12},
      {"a word wider than the box is cut where it starts", "eeeeeeeeeeee", 20, 100, 0, -1, 48, 0,
       48, 12},
      {"below the box nothing is drawn", "a\na\na\na\na\na\na\na", 100, 20, 0, -1, 5, 98, 5, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTextInfo info;
    EXPECT_EQ(font.Text(&target, c.text, 0, 0, c.width, c.height, nullptr, &info, c.flags),
              c.result);
    EXPECT_EQ(info.penX, c.penX);
    EXPECT_EQ(info.penY, c.penY);
    EXPECT_EQ(info.width, c.width_);
    EXPECT_EQ(info.height, c.height_);
  }
}

TEST_F(FontLayoutTest, CentringAndCuttingDraw) {
  // Glyph a's column 0 lights rows y with (5y + 97) % 4 != 0, row 0 among them.
  auto lit = [&](int x, int y) {
    const XUBYTE* p = target.pixels + y * target.pitch + x * 3;
    return p[0] | p[1] | p[2];
  };
  font.Text(&target, "ab", 0, 0, 40, 40, nullptr, nullptr, FONT_CENTRE_X | FONT_CENTRE_Y);
  EXPECT_TRUE(lit(15, 14));
  EXPECT_FALSE(lit(14, 14));
  EXPECT_FALSE(lit(15, 13));

  CBitmap cut;
  ASSERT_EQ(cut.CreateRGB(60, 20, 24, 8, 8, 8, 0, 8, 16, 0), 1);
  font.Text(&cut, "aaaaaaaaaa", 2, 0, 20, 20, nullptr, nullptr, FONT_SINGLE_LINE);
  for (int y = 0; y < 20; y++)
    for (int x = 22; x < 60; x++) ASSERT_EQ(cut.pixels[y * cut.pitch + x * 3], 0) << x << "," << y;
  // Rows below the box are not drawn.
  font.Text(&cut, "a", 40, 0, 20, 5, nullptr, nullptr, 0);
  for (int x = 40; x < 44; x++) EXPECT_EQ(cut.pixels[5 * cut.pitch + x * 3 + 1], 0);
}

TEST_F(FontLayoutTest, MeasuresAndLines) {
  EXPECT_EQ(font.GetTextWidth("cd", -1, -1, 0), 13);
  EXPECT_EQ(font.GetTextHeight("aaaa bbbb", 20, -1, 0), 26);
  EXPECT_EQ(font.GetTextSize("", -1, -1, 0), 12 << 16);

  TTextInfo info;
  EXPECT_EQ(font.GetLineIndex("ab\ncd", -1, -1, 2, &info, 0), 1);
  EXPECT_EQ(info.start, 3);
  EXPECT_EQ(info.end, 5);
  EXPECT_EQ(font.GetLineIndex("ab\ncd", -1, -1, 1, &info, 0), 1);
  EXPECT_EQ(info.start, 0);
  EXPECT_EQ(info.end, 2);
  EXPECT_EQ(font.GetLineIndex("aaaa bbbb aa", 20, -1, 2, &info, 0), 1);
  EXPECT_EQ(info.start, 5);
  EXPECT_EQ(info.end, 10);
  EXPECT_EQ(font.GetLineIndex("ab\ncd", -1, -1, 3, &info, 0), 0);
  EXPECT_EQ(info.start, 0);
  EXPECT_EQ(info.end, 0);

  EXPECT_EQ(font.SetBasic('A', FONT_RIGHT, 255), 0);
  EXPECT_EQ(font.SetBasic('A', FONT_RIGHT, 254), 1);
  EXPECT_EQ(font.SetBasic(255, FONT_RIGHT, 1), 0);
  EXPECT_EQ(font.SetBasic('\n', FONT_NEWLINE, 20), 1);
  EXPECT_EQ(font.lineHeight, 20);
  EXPECT_EQ(font.Create(), 0);
  EXPECT_EQ(LastCode(), XERR_NOTIMPL);

  // From code 32 the table's first entry is the space, which SetFont then makes 4 wide.
  CFont from32;
  CBitmap pic;
  SetConsecutive(from32, pic, ' ', {7, 3}, 12, 1);
  EXPECT_EQ(from32.GetTextWidth(" !", -1, -1, 0), 4 + 4);
  EXPECT_EQ(from32.letters[XUBYTE{' '}].kind, FONT_RIGHT);
}

// The rows a text's glyphs ink, from the glyphs of its letters only: a's rows 3 to 8, b's 5 to 9,
// the rest of each glyph box blank.
TEST_F(FontLayoutTest, InkRowsOfTheTextsOwnGlyphs) {
  const TRGBA black(0, 0, 0);
  for (const auto& [code, top, bottom] : {std::tuple{'a', 3, 9}, {'b', 5, 10}})
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < font.letters[XUBYTE(code)].width; x++)
        if (y < top || y >= bottom) picture.PutPixel(font.letters[XUBYTE(code)].x + x, y, &black);
  struct Case {
    const char* text;
    XLONG result, top, bottom;
  } cases[] = {{"a", 1, 3, 9},  {"b", 1, 5, 10}, {"ab", 1, 3, 10}, {"b a", 1, 3, 10},
               {"c", 1, 0, 12}, {" ", 0, 12, 0}, {"", 0, 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    XLONG top = -1, bottom = -1;
    EXPECT_EQ(font.GetInkRows(c.text, top, bottom), c.result);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

TEST_F(FontLayoutTest, HostileBytesAndTables) {
  // Bytes above 127 index the table as unsigned; 255 has no record and is an undefined letter.
  font.letters[200] = {1, 0, 7, FONT_GLYPH, 0};
  EXPECT_EQ(font.GetTextWidth("\xC8", -1, -1, 0), 8);
  EXPECT_EQ(font.GetTextWidth("\x96", -1, -1, 0), 1);
  EXPECT_EQ(font.GetTextWidth("a\xFF"
                              "b",
                              -1, -1, 0),
            11);
  std::string high;
  for (int c = 128; c <= 255; c++) high += static_cast<char>(c);
  EXPECT_EQ(font.Text(&target, high.c_str(), 0, 0, 150, 60, nullptr, nullptr, 0), -1);

  // An inline parameter due where the text ends: the NUL ends it, nothing past it is read.
  font.SetCtrlCode(5, FONT_RIGHT);
  std::unique_ptr<char[]> exact(new char[3]{'a', 5, 0});
  EXPECT_EQ(font.GetTextWidth(exact.get(), -1, -1, 0), 5);
  EXPECT_EQ(font.Text(&target, exact.get(), 0, 0, 100, 100, nullptr, nullptr, 0), -1);
  EXPECT_EQ(font.GetTextWidth("a\x05\x0A"
                              "b",
                              -1, -1, 0),
            20);

  // A NUL ends the text even where code 0's letter is a glyph.
  font.letters[0] = {1, 0, 5, FONT_GLYPH, 0};
  EXPECT_EQ(font.GetTextWidth("ab", -1, -1, 0), 10);
  EXPECT_EQ(font.Text(&target, "ab", 0, 0, 100, 100, nullptr, nullptr, 0), -1);

  // Glyph boxes beyond the picture are cut to it, for drawing and for colour copies.
  font.letters[XUBYTE{'x'}] = {1000, 0, 5, FONT_GLYPH, 0};
  font.letters[XUBYTE{'y'}] = {static_cast<XUWORD>(picture.width - 2), 0, 10, FONT_GLYPH, 0};
  font.letters[XUBYTE{'z'}] = {1, 500, 3, FONT_GLYPH, 0};
  EXPECT_EQ(font.Text(&target, "xyz", 0, 0, 100, 100, nullptr, nullptr, 0), -1);
  EXPECT_EQ(font.CreateColor(TRGBA(10, 200, 30)), 1);
  TRGBA green(10, 200, 30);
  EXPECT_EQ(font.Text(&target, "xyzab", 0, 20, 100, 100, &green, nullptr, 0), -1);

  // A 1x1 picture under a table of wider glyphs.
  CBitmap tiny;
  ASSERT_EQ(tiny.CreateRGB(1, 1, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  const TCharData table[] = {{0, 0, 5, 0, 0}, {3, 2, 6, 0, 0}, {0, 0, 65535, 0, 0}};
  CFont small;
  small.SetFont(&tiny, table, 'a', 9, 1);
  EXPECT_EQ(small.Text(&target, "abab", 0, 0, 100, 100, nullptr, nullptr, 0), -1);
  EXPECT_EQ(small.CreateColor(TRGBA(1, 2, 3)), 1);
  TRGBA c(1, 2, 3);
  EXPECT_EQ(small.Text(&target, "ba", 0, 0, 100, 100, &c, nullptr, 0), -1);
}

// A name in a room too narrow for it: whole in the font, else whole in the smaller font, else cut
// between characters in the smaller one and ended with "...", within the room.
TEST(FontFitTest, WholeSmallerOrCutWithDots) {
  CBitmap bigPicture, smallPicture;
  CFont big, small;
  // From '.': the dot 2 wide, '/' 1, the digits 6 (big) or 4 (small); spacing 1, so a digit
  // advances 7 or 5 and "..." is 9 wide in both.
  SetConsecutive(big, bigPicture, '.', {2, 1, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, 12, 1);
  SetConsecutive(small, smallPicture, '.', {2, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 10, 1);
  struct Case {
    const char* what;
    const char* text;
    XLONG width;
    bool smaller, cut;
    CFont* font;
    const char* shown;
  } cases[] = {
      {"fits the font", "012", 21, true, false, &big, "012"},
      {"fits the smaller font", "01234", 30, true, false, &small, "01234"},
      {"cut in the smaller font", "012345678", 30, true, false, &small, "0123..."},
      {"cut in the font without a smaller one", "012345678", 30, false, false, &big, "012..."},
      {"already cut: dots even where it fits", "01", 30, true, true, &big, "01..."},
      {"already cut, in the smaller font", "0123", 30, true, true, &small, "0123..."},
      {"every line whole in the smaller font", "01\n01234", 30, true, false, &small, "01\n01234"},
      {"the lines too long cut, the others kept", "01\n012345678", 30, true, false, &small,
       "01\n0123..."},
      {"no room but for the dots", "0123", 5, true, false, &small, "..."},
      {"nothing", "", 30, true, false, &big, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TFittedText fitted = xFitText(&big, c.smaller ? &small : nullptr, c.text, c.width, c.cut);
    EXPECT_EQ(fitted.font, c.font);
    EXPECT_EQ(fitted.text, c.shown);
  }
}
