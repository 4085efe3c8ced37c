// The control base: state memory, animations on the fake clock, frame rates, strip cutting, the
// clip list, text buffers, the text colour before a font, and bitmap drawing.
#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/gui/control_fixture.h"

namespace {

// A control with the base's behaviour and a size, added to the window.
struct TPlain : CControlBase {
  // The position is relative to the window: at the default (10, 10) a repaint lands at (WIN_X +
  // 10, WIN_Y + 10) on the screen.
  TPlain(CWindowBase& w, XLONG x = 10, XLONG y = 10, XLONG width = 40, XLONG height = 20) {
    Create(5);
    SetSize(width, height);
    SetPos(x, y);
    w.AddCntrl(this);
    SetParent(w.GetID(), &w);
  }
};

// An animation of `n` frames that are bitmaps of their own (owned by the animation).
TCntrlAnim* Frames(int n, std::vector<CBitmap*>* out) {
  // The bitmaps go both into the animation and into `out`; `out` only keeps their addresses so
  // that a test can tell which frame is current by comparing pointers.
  TCntrlAnim* anim = new TCntrlAnim;
  for (int i = 0; i < n; i++) {
    CBitmap* b = new CBitmap;
    anim->InsertLast(b);
    out->push_back(b);
  }
  // Makes the first frame current, so that the play-mode tests can spell the frames from 'A'.
  anim->First();
  return anim;
}

}  // namespace

class ControlBaseTest : public ControlTest {};

TEST_F(ControlBaseTest, EnablingReturnsToTheStateBeforeDisabling) {
  struct Case {
    XLONG before, after;
  } cases[] = {{CS_HOVER, CS_HOVER}, {CS_PRESSED, CS_NORMAL}, {CS_NORMAL, CS_NORMAL}};
  for (const Case& c : cases) {
    TPlain p(window);
    if (c.before != CS_NORMAL) {
      EXPECT_EQ(p.SetState(c.before), 1);
    }
    EXPECT_EQ(p.SetState(CS_DISABLED), 1);
    EXPECT_EQ(p.GetState(), CS_DISABLED);
    EXPECT_EQ(p.SetState(CS_NORMAL), 1);
    EXPECT_EQ(p.GetState(), c.after) << "from state " << c.before;
    // The window still holds a pointer to `p`, and `p` is destroyed at the end of each turn, so
    // the control has to be removed first.
    window.RemoveCntrl(&p);
  }
}

TEST_F(ControlBaseTest, TheSameStateAsksForNoRepaint) {
  TPlain p(window);
  const XLONG page = screen->page;
  // Zeroing the page's repaint count lets the test count only the areas that this control queues.
  screen->guiCount[page] = 0;
  EXPECT_EQ(p.SetState(CS_NORMAL), 0);
  EXPECT_EQ(screen->guiCount[page], 0);
  EXPECT_EQ(p.SetState(CS_HOVER), 1);
  ASSERT_EQ(screen->guiCount[page], 1);
  const CRect& r = screen->guiList[page][0];
  EXPECT_EQ(r.left, WIN_X + 10);
  EXPECT_EQ(r.top, WIN_Y + 10);
}

TEST_F(ControlBaseTest, PlayModesStepFramesOnTheClock) {
  struct Case {
    XLONG mode;
    const char* shown;  // frames A, B, C shown at start and after each 20 ms
  } cases[] = {{ANIM_PINGPONG, "ABCCBAAB"}, {ANIM_LOOP, "ABCABCAB"}, {ANIM_ONCE, "ABCCCCCC"}};
  for (const Case& c : cases) {
    TPlain p(window);
    std::vector<CBitmap*> frames;
    std::unique_ptr<TCntrlAnim> anim(Frames(3, &frames));
    ASSERT_EQ(p.SetAnimBitmap(anim.get(), CS_NORMAL, c.mode), 1);
    EXPECT_TRUE(p.GetFlags() & CF_ANIM_NORMAL);
    xUpdateObjTimers();  // starts the timer's clock
    std::string shown;
    for (int i = 0; i < 8; i++) {
      // The first sample is taken before any tick, so the first letter is always the starting
      // frame.
      if (i) Tick(20);
      shown += static_cast<char>(
          'A' + (std::find(frames.begin(), frames.end(), p.bitmaps[0]) - frames.begin()));
    }
    EXPECT_EQ(shown, c.shown) << "mode " << c.mode;
    // The animation is declared after `p`, so its unique_ptr frees it before `p`'s destructor
    // runs; Destroy therefore has to run here, while the animation still exists.
    p.Destroy();
    window.RemoveCntrl(&p);
  }
}

TEST_F(ControlBaseTest, NoFrameAdvancesInAHiddenWindow) {
  TPlain p(window);
  std::vector<CBitmap*> frames;
  std::unique_ptr<TCntrlAnim> anim(Frames(3, &frames));
  p.SetAnimBitmap(anim.get(), CS_NORMAL, ANIM_LOOP);
  xUpdateObjTimers();
  window.SetFlag(XWIN_HIDDEN);
  // Five ticks (100 ms) pass while the window is hidden, yet a single tick after it shows again
  // moves the animation only one frame. So the hidden time is not made up.
  for (int i = 0; i < 5; i++) Tick(20);
  EXPECT_EQ(p.bitmaps[0], frames[0]);
  window.RemoveFlag(XWIN_HIDDEN);
  Tick(20);
  EXPECT_EQ(p.bitmaps[0], frames[1]);
}

TEST_F(ControlBaseTest, EnteringAnAnimatedStateStartsAtItsFirstFrame) {
  TPlain p(window);
  std::vector<CBitmap*> frames;
  std::unique_ptr<TCntrlAnim> anim(Frames(3, &frames));
  p.SetAnimBitmap(anim.get(), CS_HOVER, ANIM_LOOP);
  // Moves the animation to its last frame. Entering hover must reset it to frame 0, so one tick
  // gives frame 1 rather than wrapping from C to A.
  anim->Last();
  xUpdateObjTimers();
  p.SetState(CS_HOVER);
  Tick(20);
  EXPECT_EQ(p.bitmaps[2], frames[1]);
}

TEST_F(ControlBaseTest, FrameRateReachesTheStatesBelowTheOneAsked) {
  struct Case {
    XLONG state;
    XULONG normal, pressed, hover;
  } cases[] = {{CS_NORMAL, 50, 50, 50}, {CS_PRESSED, 20, 50, 50}, {CS_HOVER, 20, 20, 50}};
  for (const Case& c : cases) {
    TPlain p(window);
    std::vector<CBitmap*> frames;
    std::unique_ptr<TCntrlAnim> normal(Frames(2, &frames)), pressed(Frames(2, &frames)),
        hover(Frames(2, &frames));
    p.SetAnimBitmap(normal.get(), CS_NORMAL, ANIM_LOOP);
    p.SetAnimBitmap(pressed.get(), CS_PRESSED, ANIM_LOOP);
    p.SetAnimBitmap(hover.get(), CS_HOVER, ANIM_LOOP);
    EXPECT_EQ(p.SetFrameRate(c.state, 50), 1);
    EXPECT_EQ(normal->interval, c.normal);
    EXPECT_EQ(pressed->interval, c.pressed);
    EXPECT_EQ(hover->interval, c.hover);
    p.Destroy();
    window.RemoveCntrl(&p);
  }
}

TEST_F(ControlBaseTest, FrameRateFailsOnAFlaggedStateWithoutAnimation) {
  TPlain p(window);
  p.SetFlag(CF_ANIM_HOVER);
  // Fails only when the state's animation flag is set but no animation is present. CS_DISABLED has
  // neither, so it succeeds.
  EXPECT_EQ(p.SetFrameRate(CS_HOVER, 50), 0);
  EXPECT_EQ(p.SetFrameRate(CS_DISABLED, 50), 1);
}

TEST_F(ControlBaseTest, CutAnimFramesCutsCellsRowByRow) {
  CBitmap strip;
  ASSERT_EQ(strip.CreateRGB(40, 20, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  for (XLONG y = 0; y < 20; y++)
    for (XLONG x = 0; x < 40; x++) {
      // Cell column c and row r get grey c*50 + r*20, so each cell can be recognised by its value.
      const XUBYTE v = static_cast<XUBYTE>(x / 10 * 50 + y / 10 * 20);
      const TRGBA c(v, v, v);
      strip.PutPixel(x, y, &c);
    }
  // A count of 0 with 4 columns and 2 rows gives all 8 cells. The final 0 makes each cell an
  // inclusive rectangle on the shared strip, for example cell 5 is (10, 10)-(19, 19).
  std::unique_ptr<TCntrlAnim> cells(xCutAnimFrames(&strip, 10, 10, 0, 4, 2, 0));
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells->strip, &strip);
  EXPECT_EQ(cells->interval, 20u);
  ASSERT_EQ(cells->GetNumNodes(), 8);
  int i = 0;
  for (cells->First(); cells->Exists(); cells->Next(), i++) {
    const CRect* r = static_cast<CRect*>(cells->Get());
    EXPECT_EQ(r->left, i % 4 * 10);
    EXPECT_EQ(r->top, i / 4 * 10);
    EXPECT_EQ(r->right, i % 4 * 10 + 9);
    EXPECT_EQ(r->bottom, i / 4 * 10 + 9);
  }

  // A final 1 gives each cell a bitmap of its own and leaves `strip` null. Rows 0 with a count of
  // 5 stops after five cells. The fifth cell (index 4) is column 0, row 1, so its grey is 0*50 +
  // 1*20 = 20.
  std::unique_ptr<TCntrlAnim> own(xCutAnimFrames(&strip, 10, 10, 5, 4, 0, 1));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->strip, nullptr);
  ASSERT_EQ(own->GetNumNodes(), 5);
  own->Last();
  const CBitmap* fifth = static_cast<CBitmap*>(own->Get());
  EXPECT_EQ(fifth->width, 10);
  EXPECT_EQ(fifth->height, 10);
  TRGBA p;
  fifth->GetPixel(5, 5, &p);
  EXPECT_EQ(p.red, 20);
  EXPECT_EQ(p.green, 20);
  EXPECT_EQ(p.blue, 20);
}

TEST_F(ControlBaseTest, CutAnimFramesCutsNoCellOutsideTheSource) {
  CBitmap strip;
  ASSERT_EQ(strip.CreateRGB(40, 20, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  struct Case {
    XLONG w, h, count, columns, rows;
    XLONG frames;  // -1: null
  } cases[] = {
      {15, 10, 0, 4, 2, 4},   // two of four columns fit
      {10, 10, 20, 4, 0, 8},  // no row limit: two rows fit
      {50, 10, 0, 1, 1, -1},  // wider than the source
      {10, 10, 0, 4, 0, -1},  // no frame count at all
      {0, 10, 4, 4, 1, -1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TCntrlAnim> a(xCutAnimFrames(&strip, c.w, c.h, c.count, c.columns, c.rows, 0));
    if (c.frames < 0) {
      EXPECT_FALSE(a) << c.w << "x" << c.h;
    } else {
      ASSERT_TRUE(a);
      EXPECT_EQ(a->GetNumNodes(), c.frames) << c.w << "x" << c.h;
    }
  }
  EXPECT_EQ(xCutAnimFrames(nullptr, 10, 10, 1, 1, 1, 0), nullptr);
}

TEST_F(ControlBaseTest, ClipListKeepsEveryAreaWithinItsBounds) {
  for (XLONG translucent : {0, 1}) {
    TPlain p(window, 0, 0, 300, 200);
    if (translucent) p.SetFlag(CF_TRANSLUCENT);
    std::vector<CRect> asked;
    // 150 areas of 10x10 on a 20-pixel grid, 15 per row over 10 rows, span the whole 300x200
    // control. Since clipCount stays within CLIP_SIZE, the list must merge areas, and every area
    // asked for must still lie inside some merged rectangle.
    for (XLONG i = 0; i < 150; i++) {
      CRect a(WIN_X + i % 15 * 20, WIN_Y + i / 15 * 20, WIN_X + i % 15 * 20 + 9,
              WIN_Y + i / 15 * 20 + 9);
      asked.push_back(a);
      EXPECT_EQ(p.Validate(&a, 0), 1);
      EXPECT_LE(p.clipCount, CControlBase::CLIP_SIZE);
    }
    for (const CRect& a : asked) {
      bool covered = false;
      for (XLONG i = 0; i < p.clipCount; i++) {
        const CRect& c = p.clipList[i];
        covered |= c.left <= a.left && c.top <= a.top && c.right >= a.right && c.bottom >= a.bottom;
      }
      EXPECT_TRUE(covered) << a.left << "," << a.top;
    }
    // This area lies wholly above and to the left of the window, so it is refused.
    CRect outside(0, 0, WIN_X - 1, WIN_Y - 1);
    EXPECT_EQ(p.Validate(&outside, 0), 0);
    window.RemoveCntrl(&p);
  }
}

// The sanitizer build's leak and free checks see a buffer kept or a borrowed one freed.
TEST_F(ControlBaseTest, OnlyAnOwnedTextBufferIsFreed) {
  TPlain p(window);
  char* owned = p.AllocBuffer(32);
  ASSERT_TRUE(owned);
  EXPECT_STREQ(owned, "");
  EXPECT_EQ(p.GetTextBufferSize(), 32);
  char borrowed[] = "kept";
  p.SetText(borrowed);
  EXPECT_EQ(p.GetTextBuffer(0), borrowed);
  // A borrowed text has no size: nothing may be written into it by size.
  EXPECT_EQ(p.GetTextBufferSize(), 0);
  // Destroy must leave the borrowed text untouched and resets the id to 0.
  p.Destroy();
  EXPECT_STREQ(borrowed, "kept");
  EXPECT_EQ(p.GetID(), 0);

  ASSERT_TRUE(p.AllocBuffer(8));
  p.Destroy();
  EXPECT_EQ(p.GetTextBuffer(0), nullptr);
  // A zero-size request gives no buffer and leaves the size at 0.
  EXPECT_EQ(p.AllocBuffer(0), nullptr);
  EXPECT_EQ(p.GetTextBufferSize(), 0);
}

TEST_F(ControlBaseTest, TextColourSetBeforeAFontIsMadeWithTheFont) {
  CFont font;
  CBitmap picture;
  fonttest::SetConsecutive(font, picture, 'a', {3, 4}, 6, 1);
  TPlain p(window);
  EXPECT_EQ(p.SetTextColor(TRGBA(200, 10, 10)), 1);
  // Before a font is set, the colour is only kept on the control. SetFont then adds it to the font
  // as its single colour.
  EXPECT_EQ(font.colours.GetNumNodes(), 0);
  p.SetFont(&font, nullptr);
  ASSERT_EQ(font.colours.GetNumNodes(), 1);
  font.colours.First();
  EXPECT_EQ(static_cast<TFontColour*>(font.colours.Get())->colour.red, 200);
}

TEST_F(ControlBaseTest, DrawBitmapDrawsTheStripCellOrNothing) {
  TPlain p(window);
  p.SetFlag(CF_BITMAP);
  const std::string before(reinterpret_cast<char*>(screen->LockScreenBuffer()), 640 * 480 * 3);
  // With CF_BITMAP set, a null bitmap leaves every byte of the 640x480x3 screen as it was.
  p.DrawBitmap(nullptr, WIN_X, WIN_Y);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(screen->LockScreenBuffer()), 640 * 480 * 3),
            before);

  CBitmap strip;
  ASSERT_EQ(strip.CreateRGB(20, 10, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  for (XLONG y = 0; y < 10; y++)
    for (XLONG x = 0; x < 20; x++) {
      // The left cell is grey 60 and the right one 160.
      const TRGBA c(x < 10 ? 60 : 160, x < 10 ? 60 : 160, x < 10 ? 60 : 160);
      strip.PutPixel(x, y, &c);
    }
  ASSERT_EQ(screen->MakeScreenBitmap(&strip, 0), 1);
  std::unique_ptr<TCntrlAnim> cells(xCutAnimFrames(&strip, 10, 10, 2, 2, 1, 0));
  ASSERT_TRUE(cells);
  cells->Last();
  p.SetAnimBitmap(cells.get(), CS_NORMAL, ANIM_LOOP);
  // An animation cut from a strip gives no bitmap of its own; the control draws from frameStrip
  // instead.
  EXPECT_EQ(p.bitmaps[0], nullptr);
  ASSERT_EQ(p.frameStrip, &strip);
  // DrawBitmap adds the control's (10, 10) to the given origin. Grey 160 shows that the right-hand
  // cell, made current by Last(), is drawn. The 0 at WIN_X + 20 shows that the draw stops after
  // the cell's 10 pixels.
  p.DrawBitmap(p.bitmaps[0], WIN_X, WIN_Y);
  EXPECT_EQ(Grey(WIN_X + 10, WIN_Y + 10), 160);
  EXPECT_EQ(Grey(WIN_X + 19, WIN_Y + 19), 160);
  EXPECT_EQ(Grey(WIN_X + 20, WIN_Y + 10), 0);
  p.Destroy();
}
