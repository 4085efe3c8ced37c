// The drag button: presses and releases reach the owner, hover never does; a slider's thumb is
// one and stays silent while dragged.
#include "corvex/tests/gui/control_fixture.h"

class DragbuttonTest : public ControlTest {
protected:
  void TearDown() override {
    window.RemoveAllCntrl();
    drag.Destroy();
    ControlTest::TearDown();
  }
  CDragbutton drag;
};

TEST_F(DragbuttonTest, SendsPressAndReleaseButNeverHover) {
  ASSERT_EQ(drag.Create(30, nullptr, 10, 10, 20, 20, 0, CF_BEVEL), 1);
  Attach(drag);
  struct Step {
    XLONG x, y;
    bool down, active;
    std::vector<XLONG> sent;
    XLONG state;
  } script[] = {
      {15, 15, false, true, {}, CS_HOVER},                  // enters silently
      {15, 15, true, true, {GUIMSG_PRESSED}, CS_PRESSED},   // press
      {50, 50, true, true, {}, CS_HOVER},                   // dragged off while held
      {15, 15, true, true, {GUIMSG_PRESSED}, CS_PRESSED},   // and back
      {16, 15, false, true, {GUIMSG_RELEASED}, CS_HOVER},   // click
      {50, 50, false, true, {}, CS_NORMAL},                 // leaves silently
      {15, 15, false, false, {}, CS_NORMAL},                // inactive window: no hover
      {15, 15, true, false, {GUIMSG_PRESSED}, CS_PRESSED},  // but presses still count
      {15, 15, false, false, {GUIMSG_RELEASED}, CS_NORMAL},
  };
  for (const Step& s : script) {
    window.active = s.active ? 1 : 0;
    Mouse(drag, s.x, s.y, s.down);
    EXPECT_EQ(Sent(), s.sent) << s.x << "," << s.y << " down " << s.down;
    EXPECT_EQ(drag.GetState(), s.state) << s.x << "," << s.y << " down " << s.down;
  }
}

TEST_F(DragbuttonTest, TakesTheFirstButtonLookTheDefaultCursorAndNoDefaultButton) {
  CButton look;
  look.Create(1, nullptr, 0, 0, 5, 5, 0, CF_OUTLINED);
  look.SetDefault();
  drag.Create(31, nullptr, 0, 0, 10, 10, 0, 0);
  CWinCtrl* wc = glb->winCtrl;
  EXPECT_EQ(drag.colors[0], wc->buttonColors[0]);
  EXPECT_EQ(drag.colors[1], wc->buttonColors[0]);
  EXPECT_EQ(drag.colors[2], wc->buttonColors[0]);
  EXPECT_EQ(drag.colors[3], wc->buttonColors[3]);
  EXPECT_EQ(drag.cursor, &wc->defaultCursor);
  EXPECT_EQ(drag.GetFlags() & CF_OUTLINED, 0);
}

TEST_F(DragbuttonTest, DrawsItsBevelAndFillsInside) {
  ASSERT_EQ(drag.Create(30, nullptr, 10, 10, 20, 20, 0, CF_BEVEL), 1);
  Attach(drag);
  drag.Draw(WIN_X, WIN_Y, 0);
  const TCntrlColor* set = drag.colors[0];
  EXPECT_EQ(Grey(WIN_X + 15, WIN_Y + 10), set->color[1].green);  // lit top edge
  EXPECT_EQ(Grey(WIN_X + 29, WIN_Y + 15), set->color[3].green);  // shaded right edge
  EXPECT_EQ(Grey(WIN_X + 15, WIN_Y + 15), set->color[2].green);  // inside
}

TEST_F(DragbuttonTest, SliderThumbIsADragButtonThatNeverReportsHover) {
  CSlider slider;
  ASSERT_EQ(slider.Create(60, 10, 10, 16, 116, 1, 20, 1, 5, CF_BEVEL), 1);
  Attach(slider);
  XLONG tx, ty;
  slider.thumb.GetPos(tx, ty);
  // Hover, press and drag on the thumb: the owner hears of the value only.
  Mouse(slider, tx + 2, ty + 2, false);
  EXPECT_EQ(slider.thumb.GetState(), CS_HOVER);
  Mouse(slider, tx + 2, ty + 2, true);
  Mouse(slider, tx + 2, ty + 40, true);
  Mouse(slider, tx + 2, ty + 40, false);
  Mouse(slider, 200, 200, false);
  for (const TSent& s : sent) EXPECT_EQ(s.msg, GUIMSG_VALUE);
  EXPECT_GT(slider.GetValue(), 1);
  slider.Destroy();
}
