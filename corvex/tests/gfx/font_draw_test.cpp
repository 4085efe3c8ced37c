// Drawing text: colour copies of the font picture, drawing into a bitmap, and onto the active
// screen through the recorded (target 0) and the GUI (target -1) paths.
#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/gfx/screen_fixture.h"

using namespace fonttest;

namespace {

// Glyphs a, b and c are 4, 6 and 5 wide, 9 tall, with spacing 1, placed at picture x 1, 5 and 11
// of a picture 16 wide.
class FontDrawTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetConsecutive(font, picture, 'a', {4, 6, 5}, 9, 1);
  }

  CBitmap picture;
  CFont font;
};

}  // namespace

// CreateColor answers 1 when it adds a colour copy. A colour that differs only in its fourth value
// answers 0 and adds no node, while a new colour answers 1 again.
TEST_F(FontDrawTest, CreateColorScalesByBlue) {
  const TRGBA colour(200, 100, 50);
  ASSERT_EQ(font.CreateColor(colour), 1);
  EXPECT_EQ(font.CreateColor(TRGBA(200, 100, 50, 7)), 0);
  ASSERT_EQ(font.colours.GetNumNodes(), 1);
  font.colours.First();
  const TFontColour& copy = *static_cast<TFontColour*>(font.colours.Get());
  EXPECT_EQ(copy.originX, 0);
  EXPECT_EQ(copy.originY, 0);
  ASSERT_EQ(copy.picture->width, picture.width);
  ASSERT_EQ(copy.picture->height, picture.height);
  int lit = 0;
  for (XLONG y = 0; y < picture.height; y++)
    for (XLONG x = 0; x < picture.width; x++) {
      TRGBA p, q;
      picture.GetPixel(x, y, &p);
      copy.picture->GetPixel(x, y, &q);
      lit += p.blue != 0;
      // Each channel is the colour's channel times the picture's blue over 255, in integer
      // division. Glyph a's grey is (40 + 7 * 97) % 256 = 207, giving red 200 * 207 / 255 = 162.
      ASSERT_EQ(q.red, 200 * p.blue / 255) << x << "," << y;
      ASSERT_EQ(q.green, 100 * p.blue / 255);
      ASSERT_EQ(q.blue, 50 * p.blue / 255);
    }
  // Roughly three quarters of the 15 by 9 glyph pixels are lit, so this shows the loop met real
  // glyph pixels and not only black ones.
  EXPECT_GT(lit, 20);
  EXPECT_EQ(font.CreateColor(TRGBA(0, 0, 1)), 1);
}

TEST_F(FontDrawTest, TextIntoABitmapWithTheColourCopy) {
  const TRGBA colour(200, 100, 50), back(9, 9, 9);
  ASSERT_EQ(font.CreateColor(colour), 1);
  CBitmap target;
  ASSERT_EQ(target.CreateRGB(40, 20, 24, 8, 8, 8, 0, 8, 16, 0), 1);
  for (XLONG y = 0; y < 20; y++)
    for (XLONG x = 0; x < 40; x++) target.PutPixel(x, y, &back);
  EXPECT_EQ(font.Text(&target, "abc", 3, 2, 40, 20, &colour, nullptr, 0), -1);
  // Glyph b starts at x 5 of the picture and is drawn at 3 + 4 + 1.
  for (XLONG y = 0; y < 9; y++)
    for (XLONG x = 0; x < 6; x++) {
      TRGBA p, q;
      picture.GetPixel(5 + x, y, &p);
      target.GetPixel(8 + x, 2 + y, &q);
      // Black picture pixels keep the (9, 9, 9) background, so the copy's zero pixels are not
      // written.
      const TRGBA want =
          p.blue ? TRGBA(200 * p.blue / 255, 100 * p.blue / 255, 50 * p.blue / 255) : back;
      ASSERT_EQ(q.red, want.red) << x << "," << y;
      ASSERT_EQ(q.green, want.green);
      ASSERT_EQ(q.blue, want.blue);
    }
}

TEST_F(FontDrawTest, TextOntoTheScreen) {
  for (XLONG depth : {16, 24}) {
    SCOPED_TRACE(depth);
    Open(640, 480, depth);
    ASSERT_EQ(screen->SetPersistentMode(1), 1);
    CFont f;
    CBitmap pic;
    SetConsecutive(f, pic, 'a', {4, 6, 5}, 9, 1);
    const TRGBA colour(255, 255, 255);
    ASSERT_EQ(f.CreateColor(colour), 1);

    const std::string before = Snapshot();
    // The GUI path must add no recorded rectangle on this page, and the screen path must add at
    // least one.
    const XLONG count = screen->clearCount[screen->page];
    EXPECT_EQ(f.Text(xTxtTarget(TXT_GUI), "abc", 10, 10, 100, 50, &colour, nullptr, 0), -1);
    EXPECT_EQ(screen->clearCount[screen->page], count);
    EXPECT_NE(Snapshot(), before);
    // (0 * 3 + 0 * 5 + 97) % 4 is 1, not 0, so the pattern lights the text's top-left pixel.
    EXPECT_NE(Read(10, 10), 0u);  // glyph a lights (0, 0)

    EXPECT_EQ(f.Text(xTxtTarget(TXT_SCREEN), "abc", 10, 30, 100, 50, &colour, nullptr, 0), -1);
    ASSERT_GT(screen->clearCount[screen->page], count);
    auto recorded = [&](XLONG x, XLONG y) {
      for (XLONG i = count; i < screen->clearCount[screen->page]; i++)
        if (screen->clearList[screen->page][i].IsPntInRect(x, y)) return true;
      return false;
    };
    // a spans x 10 to 13, b 15 to 20 and c 22 to 26, on rows 30 to 38. So (26, 38) is the last
    // pixel inside, and (27, 30) and (10, 39) lie just outside.
    EXPECT_TRUE(recorded(10, 30));  // glyph a's corner
    EXPECT_TRUE(recorded(26, 38));  // glyph c's far corner
    EXPECT_FALSE(recorded(27, 30));
    EXPECT_FALSE(recorded(10, 39));
    EXPECT_NE(Read(10, 30), 0u);
    // Width 65535 is the screen's width, on one line.
    TTextInfo info;
    const XWORD unlimited = static_cast<XWORD>(65535);
    f.Text(nullptr, "abc abc", 0, 60, unlimited, unlimited, nullptr, &info, 0);
    EXPECT_EQ(info.penY, 60);
    // Each abc advances 4 + 1 + 6 + 1 + 5 + 1 = 18 and the space advances 4, so the pen ends at 40
    // on the starting line.
    EXPECT_EQ(info.penX, 18 + 4 + 18);
  }
}
