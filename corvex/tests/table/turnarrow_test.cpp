// The turn arrow: its path up and down between two points per seat, its 20 ms frames, the seats
// it refuses, and the triangle it draws with the drawn picture of the staged kit.
#include <string>

#include "corvex/tests/table/scene_fixture.h"
#include "std/table/turnarrow.h"

namespace {

const std::string kArrow = std::string(CORVEX_STAGE_DIR) + "/xrs/turnarrow.bmp";

class TurnArrowTest : public CardSceneTest {
protected:
  void SetUp() override {
    CardSceneTest::SetUp();
    xTestSetFakeClock(true, 50000);
    camera.SetPosition(0, 0, 0);
  }
  void TearDown() override {
    arrow.Stop();
    xTestSetFakeClock(false, 0);
    CardSceneTest::TearDown();
  }
  // `n` 20 ms turns of the object timers (the first update only starts timers just added).
  static void Tick(int n) {
    xUpdateObjTimers();
    for (int i = 0; i < n; i++) {
      xTestAdvanceClock(CTurnArrow::STEP_MS);
      xUpdateObjTimers();
    }
  }
  // Rows of the screen holding the arrow's gold: the first, the last and their widths.
  struct TSpan {
    XLONG top = -1, bottom = -1, topWidth = 0, bottomWidth = 0, pixels = 0;
  };
  TSpan Gold() {
    TSpan s;
    for (XLONG y = 0; y < 600; y++) {
      XLONG width = 0;
      for (XLONG x = 0; x < 800; x++) {
        const TRGBA c = ReadColour(x, y);
        width += c.red > 150 && c.green > 60 && c.blue < 120;
      }
      if (!width) continue;
      if (s.top < 0) s.top = y, s.topWidth = width;
      s.bottom = y, s.bottomWidth = width;
      s.pixels += width;
    }
    return s;
  }

  CCamera3D camera;
  TPoint3D light{0, 100, 0};
  CTurnArrow arrow;
};

TEST_F(TurnArrowTest, RefusesSeatsBeforeItsPictureAndFilesItCannotRead) {
  const TPoint3D p{0, 0, 10};
  EXPECT_EQ(arrow.SetSeatPositions(1, &p, &p, &p), 0);
  EXPECT_NE(LastError().find("Arrow bitmap not loaded"), std::string::npos) << LastError();
  EXPECT_EQ(arrow.Load("missing.bmp", &camera, &light, 1, 1), 0);
  EXPECT_EQ(arrow.SetSeatPositions(1, &p, &p, &p), 0);
}

TEST_F(TurnArrowTest, PathRunsSixteenStepsOutAndSixteenBack) {
  ASSERT_EQ(arrow.Load(kArrow.c_str(), &camera, &light, 1, 1.5), 1) << LastError();
  const TPoint3D a[2] = {{1, 2, 3}, {0, 0, 10}}, b[2] = {{1, 3.6, 3}, {-3.2, 0, 10}};
  const TPoint3D turn[2] = {{0, 0, 0}, {0, 0, 180}};
  ASSERT_EQ(arrow.SetSeatPositions(2, a, b, turn), 1);
  // Frame f < 16: a - f (a - b) / 16; frame f >= 16: b + (f - 16) (a - b) / 16.
  const struct {
    XLONG seat, frame;
    XDOUBLE x, y;
  } points[] = {{0, 0, 1, 2.0},    {0, 8, 1, 2.8},    {0, 15, 1, 3.5},   {0, 16, 1, 3.6},
                {0, 24, 1, 2.8},   {0, 31, 1, 2.1},   {1, 0, 0, 0},      {1, 4, -0.8, 0},
                {1, 16, -3.2, 0},  {1, 20, -2.4, 0},  {1, 31, -0.2, 0}};
  for (const auto& p : points) {
    const TPoint3D q = arrow.PathPoint(p.seat, p.frame);
    EXPECT_NEAR(q.x, p.x, 1e-12) << p.seat << "/" << p.frame;
    EXPECT_NEAR(q.y, p.y, 1e-12) << p.seat << "/" << p.frame;
  }
}

TEST_F(TurnArrowTest, FramesStepEvery20MsAndOnlySeatsInRangeShow) {
  ASSERT_EQ(arrow.Load(kArrow.c_str(), &camera, &light, 1, 1.5), 1);
  const TPoint3D a{0, 0, 10}, b{0, 1, 10}, turn{0, 0, 180};
  ASSERT_EQ(arrow.SetSeatPositions(1, &a, &b, &turn), 1);
  for (XLONG seat : {1, 5, -1}) {
    arrow.Start(seat);
    EXPECT_EQ(arrow.GetSeat(), -1) << seat;
    screen->ClearBuffer();
    arrow.Draw(screen.get());
    EXPECT_EQ(Gold().pixels, 0) << seat;
  }
  arrow.Start(0);
  EXPECT_EQ(arrow.GetSeat(), 0);
  const XLONG first = arrow.GetFrame();
  Tick(5);
  EXPECT_EQ(arrow.GetFrame(), (first + 5) % 32);
  Tick(32);
  EXPECT_EQ(arrow.GetFrame(), (first + 5) % 32);
  arrow.Stop();
  Tick(3);
  EXPECT_EQ(arrow.GetFrame(), (first + 5) % 32);
  EXPECT_EQ(arrow.GetSeat(), -1);
}

TEST_F(TurnArrowTest, DrawsATriangleWhoseTipTheTurnPoints) {
  ASSERT_EQ(arrow.Load(kArrow.c_str(), &camera, &light, 1, 1.5, -3), 1);
  const TPoint3D a{0, 0, 10}, b{0, 0, 10};
  // At no turn the rotation's y flip puts the tip on top; half a turn about z points it down.
  for (XDOUBLE turnZ : {0.0, 180.0}) {
    const TPoint3D turn{0, 0, turnZ};
    ASSERT_EQ(arrow.SetSeatPositions(1, &a, &b, &turn), 1);
    arrow.Start(0);
    screen->ClearBuffer();
    arrow.Draw(screen.get());
    const TSpan s = Gold();
    ASSERT_GT(s.pixels, 500) << turnZ;
    if (turnZ == 0)
      EXPECT_LT(s.topWidth, s.bottomWidth);
    else
      EXPECT_GT(s.topWidth, s.bottomWidth);
    // The arrow stands round the screen's centre, 3 units tall at 10 units away.
    EXPECT_LT(s.top, 300);
    EXPECT_GT(s.bottom, 300);
    arrow.Stop();
  }
  // Its shadow falls on the plane below it: over grey laid on the whole screen first, grey
  // pixels darken only when there is a light.
  for (bool lit : {false, true}) {
    CTurnArrow shadowed;
    ASSERT_EQ(shadowed.Load(kArrow.c_str(), &camera, lit ? &light : nullptr, 1, 1.5, -1.0), 1);
    const TPoint3D above{0, 1, 10}, down{0, 0, 180};
    ASSERT_EQ(shadowed.SetSeatPositions(1, &above, &above, &down), 1);
    shadowed.Start(0);
    for (XLONG y = 0; y < 600; y++)
      for (XLONG x = 0; x < 800; x++) {
        XUBYTE* p = Pixel(x, y);
        p[0] = p[1] = p[2] = 128;
      }
    shadowed.Draw(screen.get());
    int dark = 0;
    for (XLONG y = 0; y < 600; y++)
      for (XLONG x = 0; x < 800; x++) {
        const TRGBA c = ReadColour(x, y);
        dark += c.red < 120 && c.red == c.green && c.green == c.blue;
      }
    if (lit)
      EXPECT_GT(dark, 50);
    else
      EXPECT_EQ(dark, 0);
  }
  EXPECT_EQ(LastCode(), 0) << LastError();
}

}  // namespace
