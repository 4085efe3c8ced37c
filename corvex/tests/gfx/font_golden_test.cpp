// A paragraph written on the memory screen with a font drawn in code: wrapped and centred in a
// box, in a colour copy through the recorded path and plainly through the GUI path, at 16 and
// 24 bits. The screen must hash to the stored value; any change in layout or drawing shows here.
#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/gfx/screen_fixture.h"

using namespace fonttest;

namespace {

constexpr char kParagraph[] =
    "Place your bets, please. The wheel turns, the ball runs against it and drops into a "
    "pocket: red or black, odd or even, one number of thirty-seven.\nNo more bets!";

XULONG RenderParagraph(CMemoryScreen& s) {
  // Printable ASCII, glyph widths 3 to 7, 10 pixels tall, spacing 1.
  std::vector<Glyph> glyphs;
  for (int c = '!'; c <= '~'; c++) glyphs.push_back({static_cast<char>(c), 3 + c % 5});
  CBitmap picture;
  std::vector<TCharData> table = DrawGlyphs(picture, glyphs, 10);
  table.push_back({0, 0, 65535, 0, 0});
  CFont font;
  font.SetFont(&picture, table.data(), '!', 10, 1);
  s.FillRect(0, 0, 640, 480, TRGBA(10, 40, 20));
  const TRGBA gold(250, 200, 60);
  EXPECT_EQ(font.CreateColor(gold), 1);
  EXPECT_EQ(font.Text(nullptr, kParagraph, 100, 60, 300, 200, &gold, nullptr,
                      FONT_CENTRE_X | FONT_CENTRE_Y),
            -1);
  EXPECT_EQ(font.Text(xTxtTarget(TXT_GUI), kParagraph, 420, 300, 200, 170, nullptr, nullptr, 0),
            -1);
  XULONG crc = 0;
  xCalcCrc(s.LockScreenBuffer(), s.GetActiveMode()->pitch * s.GetActiveMode()->height, &crc,
           0x04C11DB7);
  return crc;
}

}  // namespace

using FontGoldenTest = ScreenTest;

TEST_F(FontGoldenTest, WrappedCentredParagraph) {
  const struct {
    XLONG depth;
    XULONG want;
  } renders[] = {{16, 0xEF7283C1}, {24, 0x1634E16B}};
  for (const auto& r : renders) {
    SCOPED_TRACE(r.depth);
    Open(640, 480, r.depth);
    char got[16];
    snprintf(got, sizeof(got), "0x%08X", RenderParagraph(*screen));
    char want[16];
    snprintf(want, sizeof(want), "0x%08X", r.want);
    EXPECT_STREQ(got, want);
  }
}
