// Value controls: the progress bar's fill, the time-out pie against Pillow's pieslice, and the
// slider's arrows, drags and ranges.
#include <cmath>
#include <cstdio>
#include <string>

#include "corvex/tests/gui/control_fixture.h"

namespace {

// A 24-bit bitmap of one grey level.
void Flat(CBitmap& b, XLONG w, XLONG h, XUBYTE grey) {
  ASSERT_EQ(b.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  const TRGBA c(grey, grey, grey);
  for (XLONG y = 0; y < h; y++)
    for (XLONG x = 0; x < w; x++) b.PutPixel(x, y, &c);
}

// The lines the Pillow script prints for these arguments.
std::vector<std::string> PillowPies(const std::string& args) {
  const std::string command = "/usr/bin/python3 " + std::string(getenv("CORVEX_TEST_SRC")) +
                              "/corvex/tests/gui/pie_reference.py " + args;
  std::vector<std::string> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::string line;
  for (int c; (c = fgetc(p)) != EOF;) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  pclose(p);
  return out;
}

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

}  // namespace

class ValueTest : public ControlTest {
protected:
  // A pie of radius r centred in a white square of side 2r + 6 at the window's corner.
  void MakePie(CTimeout& pie, CBitmap& white, XLONG r) {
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
    ASSERT_EQ(bar.Create(40, 10, 10, 102, 20, 0), 1);
    Attach(bar);
    bar.SetRange(minimum, minimum + 100);
    bar.SetValue(minimum + 50);
    bar.Draw(WIN_X, WIN_Y, 0);
    const XLONG bar0 = bar.colors[0]->color[0].green, back = bar.colors[0]->color[2].green;
    ASSERT_NE(bar0, back);
    // Inner width 100: columns 1 to 50 are the bar, 51 on the background.
    const XLONG row = WIN_Y + 20;
    EXPECT_EQ(Grey(WIN_X + 10 + 1, row), bar0) << minimum;
    EXPECT_EQ(Grey(WIN_X + 10 + 50, row), bar0) << minimum;
    EXPECT_EQ(Grey(WIN_X + 10 + 51, row), back) << minimum;
    bar.Destroy();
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
  bar.SetRange(20, 20);
  bar.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(Grey(WIN_X + 11, WIN_Y + 20), bar.colors[0]->color[2].green);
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
        const double angle = (100.0 - (values[i] - minimum)) / 100.0 * 2 * M_PI - M_PI / 2;
        const double ex = c + r * std::cos(angle), ey = c + r * std::sin(angle);
        XLONG black = 0;
        for (XLONG y = 0; y < side; y++)
          for (XLONG x = 0; x < side; x++) {
            TRGBA px;
            pie.surface->GetPixel(x, y, &px);
            const bool ours = px.green == 0;
            black += ours;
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
    EXPECT_NEAR(full, M_PI * r * r, 2 * M_PI * r) << v;
  }
  // The surface reaches the screen at the control's place.
  EXPECT_EQ(Grey(WIN_X + c, WIN_Y + c), 0);
  EXPECT_EQ(Grey(WIN_X + 1, WIN_Y + 1), 255);
  pie.SetValue(20);
  pie.Draw(WIN_X, WIN_Y, 0);
  EXPECT_NEAR(blacks(), full / 2, 2 * r);

  Flat(*pie.surface, side, side, 255);
  pie.SetRange(30, 30);
  pie.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(blacks(), 0);
  pie.Destroy();
}

TEST_F(ValueTest, TimeoutWithoutASurfaceFailsWithItsText) {
  CTimeout pie;
  EXPECT_EQ(pie.Create(50, 0, 0, 0, 10, 5, 5, 4, 0), 0);
  EXPECT_STREQ(glb->error.GetError(nullptr), "Couldn't create dib section: 0!");
  pie.SetValue(50);
  EXPECT_EQ(pie.Draw(WIN_X, WIN_Y, 0), 1);
}
