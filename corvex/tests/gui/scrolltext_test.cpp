// The scrolling text on the fake clock: scrolling in, the pause and end codes, Stop and Start,
// and fast scrolling with glyphs wider than the old strip's margin.
#include <cstring>

#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/gui/control_fixture.h"

namespace {

// A memory screen that records the clear areas asked of it.
class ClearRecorder : public CMemoryScreen {
public:
  void AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom) override {
    cleared.push_back(CRect(left, top, right, bottom));
    CMemoryScreen::AddClearAreaGui(left, top, right, bottom);
  }
  std::vector<CRect> cleared;
};

}  // namespace

class ScrollTextTest : public ControlTest {
protected:
  static constexpr XULONG INTERVAL = 10;

  void SetUp() override {
    ControlTest::SetUp();
    auto recorder = std::make_unique<ClearRecorder>();
    recorder->GetVideoModes();
    ASSERT_EQ(recorder->InitModeRez(640, 480, 24, -1), 1);
    glb->activeScreen = recorder.get();
    clears = recorder.get();
    screen = std::move(recorder);
  }
  void TearDown() override {
    window.RemoveAllCntrl();
    scroll.Destroy();
    ControlTest::TearDown();
  }
  // Glyphs for 'a' and 'b' (6 wide, spacing 1: an advance of 7); the blank advances 4.
  void MakeFont(std::vector<int> widths, int spacing) {
    fonttest::SetConsecutive(font, picture, 'a', widths, 10, spacing);
    glb->winCtrl->SetDefaultFont(&font);
  }
  // Lit pixels of the screen inside the control.
  XLONG Lit() {
    XLONG n = 0;
    XLONG sx, sy, w, h;
    scroll.GetPos(sx, sy);
    scroll.GetSize(w, h);
    for (XLONG y = WIN_Y + sy; y < WIN_Y + sy + h; y++)
      for (XLONG x = WIN_X + sx; x < WIN_X + sx + w; x++) n += Grey(x, y) != 0;
    return n;
  }
  // One tick, then the control drawn on a cleared area.
  void Step() {
    Tick(INTERVAL);
    XLONG sx, sy, w, h;
    scroll.GetPos(sx, sy);
    scroll.GetSize(w, h);
    screen->FillRect(WIN_X + sx, WIN_Y + sy, w, h, TRGBA(0, 0, 0));
    scroll.Draw(WIN_X, WIN_Y, 0);
  }

  ClearRecorder* clears = nullptr;
  CFont font;
  CBitmap picture;
  CScrollText scroll;
};

TEST_F(ScrollTextTest, ScrollsInPausesSeventyFiveTicksThenStopsAndClears) {
  MakeFont({6, 6}, 1);
  char text[] = "ab\x03\x07";
  ASSERT_EQ(scroll.Create(text, 10, 10, 20, 10, 1, 0), 1);
  Attach(scroll);
  EXPECT_EQ(scroll.blanks, 20 / 4 + 1);
  EXPECT_NE(scroll.scrollText, text);  // a copy
  ASSERT_EQ(scroll.Start(INTERVAL), 1);
  xUpdateObjTimers();  // the timer's clock starts
  // The blanks (24 pixels) and the two letters (14) pass one pixel a tick; the letters show.
  XLONG most = 0;
  for (int i = 0; i < 24 + 14; i++) {
    Step();
    most = std::max(most, Lit());
  }
  EXPECT_GT(most, 0);
  EXPECT_EQ(scroll.scrollText[scroll.index], 3);
  Step();  // the pause code
  for (int i = 0; i < 75; i++) {
    EXPECT_EQ(scroll.IsScrolling(), 1) << i;
    EXPECT_EQ(scroll.pause, 75 - i);
    Step();
  }
  EXPECT_EQ(scroll.IsScrolling(), 1);
  clears->cleared.clear();
  Step();  // the end code
  EXPECT_EQ(scroll.IsScrolling(), 0);
  EXPECT_EQ(scroll.scrollText, nullptr);
  ASSERT_EQ(clears->cleared.size(), 1u);
  const CRect& c = clears->cleared[0];
  EXPECT_EQ(c.left, WIN_X + 10);
  EXPECT_EQ(c.top, WIN_Y + 10);
  EXPECT_EQ(c.right, WIN_X + 10 + 19);
  EXPECT_EQ(c.bottom, WIN_Y + 10 + 9);
  for (XLONG i = 0; i < scroll.strip->pitch * scroll.strip->height; i++)
    ASSERT_EQ(scroll.strip->pixels[i], 0) << i;
  // Nothing runs any more; a stopped text has nothing to start.
  for (int i = 0; i < 5; i++) Step();
  EXPECT_EQ(Lit(), 0);
  EXPECT_EQ(scroll.Start(INTERVAL), 0);
  EXPECT_EQ(scroll.IsScrolling(), 0);
  char again[] = "ba";
  scroll.SetText(again);
  EXPECT_EQ(scroll.Start(INTERVAL), 1);
  EXPECT_EQ(scroll.index, 0);
  EXPECT_EQ(scroll.offset, 0);
}

TEST_F(ScrollTextTest, FastScrollingWithWideGlyphsStaysInsideTheStrip) {
  // Glyphs of 30 pixels and 40 pixels a step: several characters pass in one step.
  MakeFont({30, 24, 3}, 2);
  std::string text;
  for (int i = 0; i < 40; i++) text += "abc ";
  ASSERT_EQ(scroll.Create(text.c_str(), 10, 10, 50, 12, 40, 0), 1);
  Attach(scroll);
  EXPECT_GE(scroll.strip->width, 50 + 32 + 40);
  ASSERT_EQ(scroll.Start(INTERVAL), 1);
  xUpdateObjTimers();
  XLONG lit = 0;
  for (int i = 0; i < 300; i++) {
    Step();
    ASSERT_GE(scroll.offset, 0);
    ASSERT_LT(scroll.offset, 32 + 40);
    lit += Lit() > 0;
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(scroll.IsScrolling(), 1);  // no end code: it wraps round
  scroll.Stop();
  EXPECT_EQ(scroll.Start(INTERVAL), 0);
}

TEST_F(ScrollTextTest, ZeroWidthBlanksAndGlyphsNeitherDivideNorHang) {
  MakeFont({0, 0}, 0);
  font.SetBasic(' ', FONT_RIGHT, 0);
  char text[] = "ab";
  ASSERT_EQ(scroll.Create(text, 0, 0, 8, 10, 1, 0), 1);
  EXPECT_EQ(scroll.blanks, 8 / 1 + 1);
  ASSERT_EQ(scroll.Start(INTERVAL), 1);
  xUpdateObjTimers();
  for (int i = 0; i < 5; i++) Step();
  EXPECT_EQ(scroll.IsScrolling(), 1);
  scroll.Stop();
  scroll.SetPixPerFrame(3);
  EXPECT_EQ(scroll.strip->width, 8 + 3);
}

// A width no strip can have (a script's number) costs no more blanks than the widest strip.
TEST_F(ScrollTextTest, AWidthBeyondAnyBitmapTakesNoMoreBlanksThanTheWidestStrip) {
  MakeFont({0, 0}, 0);
  font.SetBasic(' ', FONT_RIGHT, 0);
  char text[] = "ab";
  ASSERT_EQ(scroll.Create(text, 0, 0, 2000000000, 10, 1, 0), 1);
  EXPECT_EQ(scroll.strip, nullptr);
  EXPECT_EQ(scroll.blanks, CBitmapBase::MAX_SIDE + 1);
  scroll.Stop();
}

// On an 8-bit screen the strip's background is the index the font's copy in the text colour
// keeps for its own background, so every pixel of the text shows, also where the palette holds
// the text's colour at index 0.
TEST_F(ScrollTextTest, OnAnEightBitScreenTheWholeTextShowsWhateverIndexZeroHolds) {
  const TRGBA white(255, 255, 255), black(0, 0, 0), blue(0, 0, 255);
  struct TCase {
    const char* what;
    XLONG whiteAt, blackAt;
  } const cases[] = {{"black at index 0", 1, 0}, {"the text's white at index 0", 0, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(screen->InitModeRez(640, 480, 8, -1), 1);
    CPalette pal;
    for (XLONG i = 0; i < 256; i++) pal.SetIndex(&blue, i);
    pal.SetIndex(&white, c.whiteAt);
    pal.SetIndex(&black, c.blackAt);
    screen->SetPalette(&pal);
    CFont glyphs;
    CBitmap sheet;
    fonttest::SetConsecutive(glyphs, sheet, 'a', {6, 6}, 10, 1);
    glb->winCtrl->SetDefaultFont(&glyphs);
    ASSERT_EQ(glyphs.CreateColor(white), 1);
    CScrollText text;
    char letters[] = "abab";
    ASSERT_EQ(text.Create(letters, 10, 10, 40, 10, 1, 0), 1);
    ASSERT_EQ(text.strip->depth, 8);
    Attach(text);
    ASSERT_EQ(text.Start(INTERVAL), 1);
    xUpdateObjTimers();
    // Once the blanks have passed, the letters fill the left of the control.
    XLONG most = 0;
    for (int i = 0; i < 40; i++) {
      Tick(INTERVAL);
      screen->FillRect(WIN_X + 10, WIN_Y + 10, 40, 10, black);
      text.Draw(WIN_X, WIN_Y, 0);
      XLONG lit = 0;
      const XUBYTE* buffer = screen->LockScreenBuffer();
      for (XLONG y = WIN_Y + 10; y < WIN_Y + 20; y++)
        for (XLONG x = WIN_X + 10; x < WIN_X + 50; x++) lit += buffer[y * 640 + x] == c.whiteAt;
      most = std::max(most, lit);
    }
    // The strip's last column lies past the letters: its background.
    EXPECT_EQ(text.strip->pixels[text.strip->pitch * 9 + text.strip->width - 1], c.blackAt);
    // Two letters of 6 x 10, three pixels in four lit.
    EXPECT_GE(most, 2 * 6 * 10 / 2);
    window.RemoveAllCntrl();
    text.Destroy();
    glb->winCtrl->SetDefaultFont(nullptr);
  }
}
