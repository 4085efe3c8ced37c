// Value controls: the progress bar's fill, the time-out pie against Pillow's pieslice, and the
// slider's arrows, drags and ranges.
#include <cmath>
#include <cstdio>
#include <string>

#include "corvex/tests/gui/control_fixture.h"
#include "corvex/tests/support/output.h"

namespace {

// A 24-bit bitmap of one grey level.
void Flat(CBitmap& b, XLONG w, XLONG h, XUBYTE grey) {
  // A helper that returns void can use ASSERT_EQ, and a failed create returns from Flat only, so
  // the calling test keeps running and its pixel checks then fail.
  ASSERT_EQ(b.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  const TRGBA c(grey, grey, grey);
  // Every pixel gets the same value in all three channels, so the tests can read any one channel
  // (they read green) as the grey level.
  for (XLONG y = 0; y < h; y++)
    for (XLONG x = 0; x < w; x++) b.PutPixel(x, y, &c);
}

// The lines the Pillow script prints for these arguments.
std::vector<std::string> PillowPies(const std::string& args) {
  // The script's arguments are passed through unchanged; each output line is read as one pie mask
  // of side × side characters, row by row.
  const std::string command = "/usr/bin/python3 " + std::string(getenv("CORVEX_TEST_SRC")) +
                              "/corvex/tests/gui/pie_reference.py " + args;
  return OutputLines(command);
}

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double len2 = vx * vx + vy * vy;
  // t is where the projection of the point falls along the segment; a zero-length segment uses a
  // itself. Example: point (3,1) and segment (0,0)-(2,0) give t = 6/4 = 1.5, which is clamped to
  // 1, so the distance is measured to (2,0) and comes to √2.
  double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

}  // namespace

class ValueTest : public ControlTest {
protected:
  // A pie of radius r centred in a white square of side 2r + 6 at the window's corner.
  void MakePie(CTimeout& pie, CBitmap& white, XLONG r) {
    // There are three pixels of margin on each side of the circle: r = 20 gives a side of 46 with
    // the centre at (23,23).
    const XLONG side = 2 * r + 6, c = r + 3;
    Flat(white, side, side, 255);
    ASSERT_EQ(pie.Create(50, 0, 0, side, side, c, c, r, 0), 1);
    Attach(pie);
    pie.SetBitmap(&white, nullptr, nullptr, nullptr);
  }
};

TEST_F(ValueTest, ProgressBarAtItsMidpointFillsHalf) {
  for (const XLONG minimum : {0, 10}) {
    CProgress bar;
    // A width of 102 leaves an inner width of 100, so one unit of a 100-wide range is one column.
    ASSERT_EQ(bar.Create(40, 10, 10, 102, 20, 0), 1);
    Attach(bar);
    bar.SetRange(minimum, minimum + 100);
    bar.SetValue(minimum + 50);
    bar.Draw(WIN_X, WIN_Y, 0);
    // The bar's colour is the set's first colour and the background is its third; the check needs
    // them to differ to show anything.
    const XLONG bar0 = bar.colors[0]->color[0].green, back = bar.colors[0]->color[2].green;
    ASSERT_NE(bar0, back);
    // Inner width 100: columns 1 to 50 are the bar, 51 on the background.
    const XLONG row = WIN_Y + 20;
    // Column 1 is the first inner column after the border, column 50 the last one filled at half,
    // column 51 the background.
    EXPECT_EQ(Grey(WIN_X + 10 + 1, row), bar0) << minimum;
    EXPECT_EQ(Grey(WIN_X + 10 + 50, row), bar0) << minimum;
    EXPECT_EQ(Grey(WIN_X + 10 + 51, row), back) << minimum;
    bar.Destroy();
    // Clearing the manager's controls lets the next minimum attach a new bar from scratch.
    glb->winCtrl->RemoveAll();
  }
}

TEST_F(ValueTest, ProgressValueStaysInItsRangeAndAnEmptyRangeDrawsNoBar) {
  CProgress bar;
  ASSERT_EQ(bar.Create(40, 10, 10, 102, 20, 0), 1);
  Attach(bar);
  bar.SetRange(10, 20);
  bar.SetValue(5);
  EXPECT_EQ(bar.GetValue(), 10);
  bar.SetValue(25);
  EXPECT_EQ(bar.GetValue(), 20);
  // With an empty range, the first inner column must show only the background.
  bar.SetRange(20, 20);
  bar.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(Grey(WIN_X + 11, WIN_Y + 20), bar.colors[0]->color[2].green);
  // The same message returns 1 at (15,15), inside the bar placed at (10,10), and 0 at (5,5),
  // outside it.
  EXPECT_EQ(bar.GuiMsgHandler(8, 15, 15, 0, nullptr), 1);
  EXPECT_EQ(bar.GuiMsgHandler(8, 5, 5, 0, nullptr), 0);
  EXPECT_TRUE(Sent().empty());
  bar.Destroy();
}

TEST_F(ValueTest, TimeoutPieAgreesWithPillow) {
  for (const XLONG r : {5, 20, 47}) {
    for (const XLONG minimum : {0, 10}) {
      const XLONG side = 2 * r + 6, c = r + 3;
      std::vector<XLONG> values;
      std::string args =
          std::to_string(r) + " " + std::to_string(minimum) + " " + std::to_string(minimum + 100);
      for (XLONG k = 0; k < 10; k++) {
        // The values are 4, 14 … 94 above the minimum.
        values.push_back(minimum + 4 + k * 10);
        args += " " + std::to_string(values.back());
      }
      const std::vector<std::string> masks = PillowPies(args);
      ASSERT_EQ(masks.size(), values.size()) << "python3-pil missing?";
      CBitmap white;
      CTimeout pie;
      MakePie(pie, white, r);
      pie.SetRange(minimum, minimum + 100);
      for (size_t i = 0; i < values.size(); i++) {
        pie.SetValue(values[i]);
        pie.Draw(WIN_X, WIN_Y, 0);
        // The remaining fraction of a full turn is measured from the top; y grows downward, so
        // −π/2 points up. Example: value − minimum = 54 leaves 0.46 of a turn, 0.46·2π − π/2 ≈
        // 1.32 rad, and with r = 20, c = 23 the end is at about (28.0, 42.4).
        const double angle = (100.0 - (values[i] - minimum)) / 100.0 * 2 * M_PI - M_PI / 2;
        const double ex = c + r * std::cos(angle), ey = c + r * std::sin(angle);
        XLONG black = 0;
        for (XLONG y = 0; y < side; y++)
          for (XLONG x = 0; x < side; x++) {
            TRGBA px;
            pie.surface->GetPixel(x, y, &px);
            const bool ours = px.green == 0;
            black += ours;
            // A pixel that disagrees with Pillow is accepted only within one pixel of the rim, the
            // radius to the top, or the radius to the end.
            if (ours == (masks[i][y * side + x] == '1')) continue;
            const double mx = x + 0.5, my = y + 0.5;
            const double near = std::min({std::fabs(std::hypot(mx - c, my - c) - r),
                                          SegmentDistance(mx, my, c, c, c, c - r),
                                          SegmentDistance(mx, my, c, c, ex, ey)});
            EXPECT_LE(near, 1.0) << "r " << r << " min " << minimum << " value " << values[i]
                                 << " at " << x << "," << y;
          }
        EXPECT_GT(black, 0);
      }
      pie.Destroy();
      glb->winCtrl->RemoveAll();
    }
  }
}

TEST_F(ValueTest, TimeoutIsAFullCircleAtItsEndsAndNothingOnAnEmptyRange) {
  const XLONG r = 20, side = 2 * r + 6, c = r + 3;
  CBitmap white;
  CTimeout pie;
  MakePie(pie, white, r);
  pie.SetRange(10, 30);
  auto blacks = [&] {
    XLONG n = 0;
    for (XLONG y = 0; y < side; y++)
      for (XLONG x = 0; x < side; x++) {
        TRGBA px;
        pie.surface->GetPixel(x, y, &px);
        n += px.green == 0;
      }
    return n;
  };
  XLONG full = 0;
  for (const XLONG v : {10, 30}) {
    pie.SetValue(v);
    pie.Draw(WIN_X, WIN_Y, 0);
    full = blacks();
    // A full disc is expected at both ends of the range. For r = 20 that is about 1257 black
    // pixels, within ±126.
    EXPECT_NEAR(full, M_PI * r * r, 2 * M_PI * r) << v;
  }
  // The surface reaches the screen at the control's place.
  EXPECT_EQ(Grey(WIN_X + c, WIN_Y + c), 0);
  EXPECT_EQ(Grey(WIN_X + 1, WIN_Y + 1), 255);
  pie.SetValue(20);
  pie.Draw(WIN_X, WIN_Y, 0);
  // Value 20 is the middle of 10..30, so half the disc is expected, within 2r.
  EXPECT_NEAR(blacks(), full / 2, 2 * r);

  // Repainting the surface white first means the zero count below shows that an empty range draws
  // nothing, not that the previous half disc was left behind.
  Flat(*pie.surface, side, side, 255);
  pie.SetRange(30, 30);
  pie.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(blacks(), 0);
  pie.Destroy();
}

TEST_F(ValueTest, TimeoutWithoutASurfaceFailsWithItsText) {
  CTimeout pie;
  // A width of 0 makes Create fail and record an error text, and Draw still returns 1 afterwards.
  EXPECT_EQ(pie.Create(50, 0, 0, 0, 10, 5, 5, 4, 0), 0);
  EXPECT_STREQ(glb->error.GetError(nullptr), "Couldn't create dib section: 0!");
  pie.SetValue(50);
  EXPECT_EQ(pie.Draw(WIN_X, WIN_Y, 0), 1);
}

class SliderTest : public ControlTest {
protected:
  // Vertical, 16 wide and 116 high at (10, 10): arrows of 16, a track of 84.
  void MakeVertical(XLONG min, XLONG max, XLONG value, XLONG page) {
    ASSERT_EQ(slider.Create(60, 10, 10, 16, 116, min, max, value, page, CF_BEVEL), 1);
    Attach(slider);
  }
  void Click(XLONG mx, XLONG my) {
    // Release, press, release makes the press start fresh each time.
    Mouse(slider, mx, my, false);
    Mouse(slider, mx, my, true);
    Mouse(slider, mx, my, false);
  }
  void TearDown() override {
    slider.Destroy();
    ControlTest::TearDown();
  }
  CSlider slider;
};

TEST_F(SliderTest, ArrowsNeverLeaveTheRangeAndReportOnlyChanges) {
  MakeVertical(1, 20, 1, 5);
  // The expected values fit top = max − page + 1 = 16 and a thumb of 84·5/20 = 21 pixels.
  EXPECT_EQ(slider.top, 16);
  EXPECT_EQ(slider.thumbLength, 84 * 5 / 20);
  // The slider spans y 10..125; y 12 is on the up arrow and y 120 on the down arrow.
  Click(18, 12);  // up at the minimum
  EXPECT_EQ(slider.GetValue(), 1);
  EXPECT_TRUE(Sent().empty());
  for (int i = 0; i < 20; i++) Click(18, 120);
  EXPECT_EQ(slider.GetValue(), 16);
  // Twenty down clicks stop at 16, and only the 15 that changed the value send a message.
  EXPECT_EQ(Sent(), std::vector<XLONG>(15, GUIMSG_VALUE));
  for (int i = 0; i < 20; i++) Click(18, 12);
  EXPECT_EQ(slider.GetValue(), 1);
  EXPECT_EQ(Sent(), std::vector<XLONG>(15, GUIMSG_VALUE));
}

TEST_F(SliderTest, DragFollowsThePointerAndItsTrackEndGivesTop) {
  MakeVertical(1, 20, 1, 5);
  const XLONG room = 84 - slider.thumbLength;
  Mouse(slider, 18, 30, false);
  Mouse(slider, 18, 30, true);
  EXPECT_EQ(slider.GetState(), CS_PRESSED);
  // y 30 is 4 pixels into the track, which starts at 26; 1 + 4·15/63 = 1.
  EXPECT_EQ(slider.GetValue(), 1 + 4 * 15 / room);
  Sent();
  // The track's end, then far outside the slider while still held.
  Mouse(slider, 18, 10 + 16 + room, true);
  EXPECT_EQ(slider.GetValue(), 16);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_VALUE});
  Mouse(slider, 300, 400, true);
  EXPECT_EQ(slider.GetValue(), 16);
  EXPECT_TRUE(Sent().empty());
  Mouse(slider, 18, -50, true);
  EXPECT_EQ(slider.GetValue(), 1);
  Mouse(slider, 18, -50, false);
  EXPECT_EQ(slider.GetState(), CS_NORMAL);
  Mouse(slider, 18, 80, true);  // a press that began elsewhere does not drag
  EXPECT_EQ(slider.GetValue(), 1);
  // The one message is the move back to 1 at y −50.
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_VALUE});
}

TEST_F(SliderTest, RangesKeepTheValueAndTheThumbInBounds) {
  struct Case {
    XLONG min, max, page, top, thumb;
  } cases[] = {
      {1, 0, 5, 1, 84},     // empty range: one value, a full thumb
      {1, 3, 10, 1, 84},    // a page beyond the range
      {0, 99, 10, 90, 8},   // thumb in proportion
      {0, 999, 1, 999, 6},  // never below 6
  };
  MakeVertical(1, 20, 7, 5);
  for (const Case& c : cases) {
    slider.SetRange(c.min, c.max, c.page);
    EXPECT_EQ(slider.top, c.top) << c.min << " " << c.max;
    EXPECT_EQ(slider.thumbLength, c.thumb) << c.min << " " << c.max;
    EXPECT_GE(slider.GetValue(), c.min);
    EXPECT_LE(slider.GetValue(), c.top);
    // The up arrow, the down arrow, a track press and a drag far below all keep the value in [min,
    // top].
    for (XLONG my : {12, 120, 40}) Click(18, my);
    Mouse(slider, 18, 400, true);
    Mouse(slider, 18, 400, false);
    EXPECT_GE(slider.GetValue(), c.min);
    EXPECT_LE(slider.GetValue(), c.top);
    slider.Draw(WIN_X, WIN_Y, 0);
    XLONG tx, ty;
    slider.thumb.GetPos(tx, ty);
    // The drawn thumb stays inside the track, y 26..110.
    EXPECT_GE(ty, 10 + 16);
    EXPECT_LE(ty + c.thumb, 10 + 16 + 84);
  }
  slider.SetRange(1, 0, 5);
  for (int i = 0; i < 3; i++) Click(18, 120);
  EXPECT_EQ(slider.GetValue(), 1);
}

TEST_F(SliderTest, HorizontalArrowsAndChildrenMoveWithIt) {
  // The slider is horizontal, so (120, 18) lies on the right-hand arrow, x 110..125.
  ASSERT_EQ(slider.Create(61, 10, 10, 116, 16, 0, 9, 0, 1, CF_SLIDER_HORIZONTAL), 1);
  Attach(slider);
  Click(120, 18);
  EXPECT_EQ(slider.GetValue(), 1);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_VALUE});
  slider.SetPos(20, 40);
  XLONG mx, my;
  slider.more.GetPos(mx, my);
  // After SetPos the right arrow follows the slider to 20 + 116 − 16.
  EXPECT_EQ(mx, 20 + 116 - 16);
  EXPECT_EQ(my, 40);
  Click(22, 48);
  EXPECT_EQ(slider.GetValue(), 0);
  slider.SetState(CS_DISABLED);
  // A disabled slider ignores the arrow click.
  Click(130, 48);
  EXPECT_EQ(slider.GetValue(), 0);
}
