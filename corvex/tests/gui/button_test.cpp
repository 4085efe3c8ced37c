// The four basic controls: a button's reports, hot key, disabled state and transparent hits; a
// frame that paints nothing; title-bar dragging and its close button; the bevel's greys; default
// looks.
#include "corvex/tests/gfx/font_support.h"
#include "corvex/tests/gui/control_fixture.h"

class ButtonTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    button.Create(42, "OK", 10, 10, 50, 20, 0, 0);
    Attach(button);
  }
  void TearDown() override {
    window.RemoveAllCntrl();
    button.Destroy();
    ControlTest::TearDown();
  }

  CButton button;
};

TEST_F(ButtonTest, ReportsEnterPressReleaseAndLeave) {
  ASSERT_TRUE(window.IsActive());
  EXPECT_EQ(Mouse(button, 20, 20, false), 1);
  EXPECT_EQ(Sent(), std::vector<XLONG>{3});
  EXPECT_EQ(button.GetState(), CS_HOVER);
  EXPECT_EQ(Mouse(button, 20, 20, true), 1);
  EXPECT_EQ(button.GetState(), CS_PRESSED);
  EXPECT_EQ(Mouse(button, 21, 20, false), 1);
  EXPECT_EQ(button.GetState(), CS_HOVER);
  EXPECT_EQ(Mouse(button, 200, 150, false), 0);
  EXPECT_EQ(button.GetState(), CS_NORMAL);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (TSent{1, 7, 42, 0}));
  EXPECT_EQ(sent[1], (TSent{2, 7, 42, 0}));
  EXPECT_EQ(sent[2], (TSent{19, 7, 42, 0}));
}

TEST_F(ButtonTest, ReleasingOutsideIsNoClick) {
  Mouse(button, 20, 20, false);
  Mouse(button, 20, 20, true);
  Sent();
  Mouse(button, 200, 150, true);
  EXPECT_EQ(button.GetState(), CS_HOVER);
  Mouse(button, 200, 150, false);
  EXPECT_EQ(Sent(), std::vector<XLONG>{19});
  EXPECT_EQ(button.GetState(), CS_NORMAL);
}

TEST_F(ButtonTest, HotKeyPressesAndReleases) {
  button.SetHotkey(13);
  EXPECT_EQ(Key(button, 13, true), 1);
  EXPECT_EQ(Key(button, 13, false), 1);
  EXPECT_EQ(Key(button, 'x', true), 0);
  EXPECT_EQ(Sent(), (std::vector<XLONG>{1, 2}));
}

TEST_F(ButtonTest, DisabledOrHiddenTakesNothing) {
  button.SetHotkey(13);
  // A hidden button stays hidden under the pointer: the lobby hides buttons that share a place.
  for (XLONG state : {CS_DISABLED, CS_HIDDEN}) {
    button.SetState(state);
    EXPECT_EQ(Mouse(button, 20, 20, false), 0);
    EXPECT_EQ(Mouse(button, 20, 20, true), 0);
    EXPECT_EQ(Key(button, 13, true), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(button.GetState(), state);
    button.SetState(CS_NORMAL);
  }
}

// A press the button was disabled or hidden under is over: held on until the button is usable
// again (a game's next turn), it neither presses it again nor clicks on its release. A new press
// clicks as ever.
TEST_F(ButtonTest, APressCutOffByDisablingNeverClicks) {
  for (XLONG state : {CS_DISABLED, CS_HIDDEN}) {
    Mouse(button, 20, 20, false);
    Mouse(button, 20, 20, true);
    ASSERT_EQ(button.GetState(), CS_PRESSED);
    button.SetState(state);
    Mouse(button, 20, 20, true);
    button.SetState(CS_NORMAL);
    Sent();
    EXPECT_EQ(Mouse(button, 20, 20, true), 1);
    EXPECT_NE(button.GetState(), CS_PRESSED);
    // The release only finds the pointer over it.
    Mouse(button, 20, 20, false);
    EXPECT_EQ(Sent(), std::vector<XLONG>{3}) << state;
    Mouse(button, 20, 20, true);
    Mouse(button, 20, 20, false);
    EXPECT_EQ(Sent(), (std::vector<XLONG>{1, 2})) << state;
    Mouse(button, 200, 150, false);
    Sent();
  }
}

TEST_F(ButtonTest, InactiveWindowDropsHover) {
  window.active = 0;
  Mouse(button, 20, 20, false);
  EXPECT_EQ(Sent(), (std::vector<XLONG>{3, 19}));
  EXPECT_EQ(button.GetState(), CS_NORMAL);
}

TEST_F(ButtonTest, TransparentBitmapIgnoresItsKeyColour) {
  // Key colour on the left half, a face on the right; the button is wider than the bitmap.
  CBitmap face;
  ASSERT_EQ(face.CreateRGB(20, 20, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  for (XLONG y = 0; y < 20; y++)
    for (XLONG x = 0; x < 20; x++) {
      const TRGBA c = x < 10 ? TRGBA(255, 0, 255) : TRGBA(90, 90, 90);
      face.PutPixel(x, y, &c);
    }
  button.SetFlag(CF_NO_BACKGROUND | CF_BITMAP | CF_TRANSPARENT);
  button.SetBitmap(&face, &face, &face, &face);
  struct Case {
    XLONG x;
    XLONG taken;
  } cases[] = {{12, 0}, {25, 1}, {35, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mouse(button, c.x, 15, false), c.taken) << c.x;
    EXPECT_EQ(Mouse(button, c.x, 15, true), c.taken) << c.x;
    EXPECT_EQ(Mouse(button, c.x, 15, false), c.taken) << c.x;
    EXPECT_EQ(Sent().empty(), !c.taken) << c.x;
    Mouse(button, 300, 300, false);
    Sent();
  }
  // With the hit-test exemption every pixel counts.
  button.SetFlag(CF_NO_HIT_TEST);
  EXPECT_EQ(Mouse(button, 12, 15, false), 1);
  // Drawn once or tiled, the smaller bitmap stays inside the button.
  ASSERT_EQ(screen->MakeScreenBitmap(&face, 0), 1);
  button.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(Grey(WIN_X + 10 + 15, WIN_Y + 15), 90);
  EXPECT_EQ(Grey(WIN_X + 10 + 35, WIN_Y + 15), 0);
  button.SetFlag(CF_TILE);
  button.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(Grey(WIN_X + 10 + 35, WIN_Y + 15), 90);
  EXPECT_EQ(Grey(WIN_X + 10 + 50, WIN_Y + 15), 0);
}

TEST_F(ButtonTest, BevelShowsTheSetsGreys) {
  button.SetFlag(CF_BEVEL);
  button.SetText(nullptr);
  button.Draw(WIN_X, WIN_Y, 0);
  const XLONG left = WIN_X + 10, top = WIN_Y + 10;
  EXPECT_EQ(Grey(left + 25, top), 250);       // lit top edge
  EXPECT_EQ(Grey(left + 25, top + 10), 190);  // face
  EXPECT_EQ(Grey(left + 25, top + 19), 32);   // shaded bottom edge
  EXPECT_EQ(Grey(left, top + 10), 250);       // lit left edge
  EXPECT_EQ(Grey(left + 49, top + 10), 32);   // shaded right edge
  EXPECT_EQ(Grey(left, top), 255);            // top-left mitre
  EXPECT_EQ(Grey(left + 49, top + 19), 0);    // bottom-right mitre
  EXPECT_EQ(Grey(left - 1, top - 1), 0);      // no outline
  button.SetFlag(CF_OUTLINED);
  button.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(Grey(left - 1, top + 5), 80);
}

TEST_F(ButtonTest, SkippedLayerDrawsNothing) {
  button.SetFlag(CF_BEVEL);
  button.layerSkip[1] = 1;
  EXPECT_EQ(button.Draw(WIN_X, WIN_Y, 1), 0);
  EXPECT_EQ(Grey(WIN_X + 35, WIN_Y + 20), 0);
}

TEST_F(ButtonTest, NewButtonsTakeTheDefaultLook) {
  auto* look = new CButton;
  look->Create(1, nullptr, 0, 0, 10, 10, 0, CF_BEVEL);
  look->SetBevelSize(3);
  look->SetDefault();
  CButton b;
  b.Create(2, "x", 0, 0, 10, 10, 0, CF_BITMAP);
  EXPECT_EQ(b.bevelSize, 3);
  EXPECT_EQ(b.GetFlags(), CF_BITMAP | CF_BEVEL);
  EXPECT_EQ(b.cursor, &glb->winCtrl->buttonCursor);
  // A template that goes away is no longer copied.
  delete look;
  EXPECT_EQ(glb->winCtrl->defaultButton, nullptr);
  CButton c;
  c.Create(3, "y", 0, 0, 10, 10, 0, 0);
  EXPECT_EQ(c.bevelSize, 1);
}

TEST_F(ControlTest, FrameWithoutBackgroundLetsPressesThrough) {
  struct Case {
    XLONG flags;
    XLONG taken;
  } cases[] = {{0, 1}, {CF_NO_BACKGROUND, 0}, {CF_NO_BACKGROUND | CF_BITMAP, 1}};
  for (const Case& c : cases) {
    CFrame frame;
    frame.Create(nullptr, 300, 200, &window);
    frame.SetFlag(c.flags);
    EXPECT_EQ(frame.GuiMsgHandler(8, 150, 100, 1, nullptr), c.taken) << c.flags;
    EXPECT_EQ(frame.GetState(), CS_PRESSED);
    EXPECT_EQ(frame.GuiMsgHandler(8, 150, 100, 0, nullptr), c.taken) << c.flags;
    EXPECT_EQ(frame.GetState(), CS_NORMAL);
    EXPECT_EQ(frame.GuiMsgHandler(8, 400, 100, 1, nullptr), 0);
  }
}

TEST_F(ControlTest, TitlebarDragEndsWhenReleasedOutside) {
  window.SetFlag(XWIN_DRAG);
  CTitlebar bar;
  bar.Create("Title", 300, 16, &window, 1);
  Mouse(bar, 50, 0, false);
  EXPECT_TRUE(Sent().empty());
  Mouse(bar, 50, 0, true);
  EXPECT_EQ(bar.GetState(), CS_PRESSED);
  EXPECT_TRUE(window.GetFlags() & XWIN_DRAGGING);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (TSent{9, 7, 50, 0}));
  sent.clear();
  Mouse(bar, 60, 40, true);
  EXPECT_TRUE(window.GetFlags() & XWIN_DRAGGING);
  Mouse(bar, 60, 40, false);
  EXPECT_EQ(Sent(), std::vector<XLONG>{10});
  EXPECT_FALSE(window.GetFlags() & XWIN_DRAGGING);
  EXPECT_NE(bar.GetState(), CS_PRESSED);
}

TEST_F(ControlTest, TitlebarCloseButtonClicksForTheWindow) {
  CTitlebar bar;
  bar.Create("Title", 300, 16, &window, 0x80001);
  ASSERT_TRUE(bar.closeButton);
  EXPECT_EQ(bar.closeButton->GetID(), ID_CLOSE_BUTTON);
  XLONG bx, by;
  bar.closeButton->GetPos(bx, by);
  EXPECT_EQ(bx, 300 - 14 - 1);
  EXPECT_EQ(by, 1);
  Mouse(bar, bx + 5, 5, false);
  Mouse(bar, bx + 5, 5, true);
  Mouse(bar, bx + 5, 5, false);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], (TSent{2, 7, ID_CLOSE_BUTTON, 0}));
  EXPECT_EQ(bar.GetState(), CS_HOVER);
  // Moving the bar takes its parts along.
  bar.SetPos(5, 5);
  bar.closeButton->GetPos(bx, by);
  EXPECT_EQ(bx, 5 + 300 - 14 - 1);
  EXPECT_EQ(by, 6);
}

TEST_F(ControlTest, TitlebarFollowsActivation) {
  CTitlebar bar;
  bar.Create("Title", 300, 16, &window, 1);
  bar.GuiMsgHandler(11, 7, 0, 0, nullptr);
  EXPECT_EQ(bar.GetState(), CS_NORMAL);
  bar.GuiMsgHandler(11, 7, 0, 1, nullptr);
  EXPECT_EQ(bar.GetState(), CS_HOVER);
}

TEST_F(ControlTest, StaticTextStaysInsideItsBorder) {
  CFont font;
  CBitmap picture;
  fonttest::SetConsecutive(font, picture, 'a', {6, 6, 6, 6}, 10, 1);
  CStatic label;
  char text[] = "abcd abcd abcd abcd abcd";
  label.Create(text, 20, 20, 40, 30, CF_NO_BACKGROUND | CF_BEVEL);
  label.SetFont(&font, nullptr);
  Attach(label);
  EXPECT_EQ(label.GetID(), ID_STATIC);
  EXPECT_EQ(label.GuiMsgHandler(8, 25, 25, 0, nullptr), 1);
  EXPECT_EQ(label.GuiMsgHandler(8, 5, 5, 0, nullptr), 0);
  label.Draw(WIN_X, WIN_Y, 0);
  // Text lies inside the border plus one pixel: (x + 2, y + 2) to (x + 37, y + 27).
  const XLONG left = WIN_X + 20, top = WIN_Y + 20;
  XLONG lit = 0, outside = 0;
  for (XLONG y = top - 2; y < top + 32; y++)
    for (XLONG x = left - 2; x < left + 42; x++) {
      const bool inner = x >= left + 2 && x <= left + 37 && y >= top + 2 && y <= top + 27;
      const bool border = x >= left && x < left + 40 && y >= top && y < top + 30 && !inner &&
                          (x == left || y == top || x == left + 39 || y == top + 29);
      if (border) continue;
      if (Grey(x, y)) (inner ? lit : outside)++;
    }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(outside, 0);
  window.RemoveCntrl(&label);
}

TEST_F(ControlTest, AStaticPictureLeavesNoStalePixelWhetherOrNotItCoversTheControl) {
  // The screen holds an old picture (grey 7); after a draw no pixel of the control may keep it:
  // a picture covering the control may skip the fill, any other case needs it.
  struct TCase {
    const char* what;
    XLONG width, height, depth, extraFlags, offsetX;
    bool allPicture;  // every pixel shows the picture (grey 200)
  } cases[] = {
      {"covering", 40, 30, 24, 0, 0, true},       {"narrower", 20, 30, 24, 0, 0, false},
      {"shorter", 40, 10, 24, 0, 0, false},       {"moved right", 40, 30, 24, 0, 10, false},
      {"another depth", 40, 30, 32, 0, 0, false}, {"bevelled", 40, 30, 24, CF_BEVEL, 0, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    CBitmap picture;
    if (k.depth == 32) {
      ASSERT_EQ(picture.CreateRGBA(k.width, k.height, 32, 8, 8, 8, 8, 16, 8, 0, 24, 0), 1);
    } else {
      ASSERT_EQ(picture.CreateRGB(k.width, k.height, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    }
    const TRGBA grey(200, 200, 200);
    for (XLONG y = 0; y < k.height; y++)
      for (XLONG x = 0; x < k.width; x++) picture.PutPixel(x, y, &grey);
    CStatic shown;
    shown.Create("", 20, 20, 40, 30, CF_BITMAP | k.extraFlags);
    shown.SetBitmap(&picture, &picture, &picture, &picture);
    shown.bitmapOffsetX = k.offsetX;
    Attach(shown);
    screen->FillRect(0, 0, 640, 480, TRGBA(7, 7, 7));
    shown.Draw(WIN_X, WIN_Y, 0);
    XLONG stale = 0, notPicture = 0;
    for (XLONG y = WIN_Y + 20; y < WIN_Y + 50; y++)
      for (XLONG x = WIN_X + 20; x < WIN_X + 60; x++) {
        stale += Grey(x, y) == 7;
        notPicture += Grey(x, y) != 200;
      }
    EXPECT_EQ(stale, 0);
    if (k.allPicture) {
      EXPECT_EQ(notPicture, 0);
    }
    window.RemoveCntrl(&shown);
  }
}
