// Chip piles: the greedy break-up of amounts, the pile's height and picture, drawing, and the
// slide of a pile across the screen.
#include "corvex/tests/table/scene_fixture.h"
#include "std/table/chipstack.h"

namespace {

constexpr XLONG kW = 10, kH = 6;

// A strip of five cells one pixel wider than a chip: cell k a flat colour of its own, the gaps
// in the clear colour.
TRGBA StripColour(XLONG x, XLONG) {
  if (x % (kW + 1) == kW) return TRGBA(0, 255, 0);
  const XLONG cell = x / (kW + 1);
  return TRGBA(static_cast<XUBYTE>(40 + 40 * cell), 0, static_cast<XUBYTE>(200 - 30 * cell));
}

}  // namespace

class ChipStackTest : public CardSceneTest {
protected:
  void SetUp() override {
    CardSceneTest::SetUp();
    ASSERT_EQ(strip.CreateRGB(5 * (kW + 1), kH, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    for (XLONG y = 0; y < kH; y++)
      for (XLONG x = 0; x < strip.width; x++) {
        const TRGBA c = StripColour(x, y);
        strip.PutPixel(x, y, &c);
      }
    stack.SetChipBitmap(&strip);
    stack.SetChipSize(kW, kH);
  }
  CBitmap strip;
  CChipStack stack;
};

TEST_F(ChipStackTest, AmountsBreakIntoChips) {
  const struct {
    double amount;
    XLONG n500, n100, n25, n5, n1, chips;
  } cases[] = {
      {737, 1, 2, 1, 2, 2, 8},   {12.50, 0, 0, 0, 2, 2, 5}, {0.5, 0, 0, 0, 0, 0, 1},
      {1, 0, 0, 0, 0, 1, 1},     {500, 1, 0, 0, 0, 0, 1},   {999.99, 1, 4, 3, 4, 4, 17},
      {25, 0, 0, 1, 0, 0, 1},    {30, 0, 0, 1, 1, 0, 2},    {4, 0, 0, 0, 0, 4, 4},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(stack.Build(c.amount), 1) << c.amount;
    const XLONG want[5] = {c.n500, c.n100, c.n25, c.n5, c.n1};
    for (XLONG d = 0; d < 5; d++) EXPECT_EQ(stack.GetCount(d), want[d]) << c.amount << " " << d;
    EXPECT_EQ(stack.GetChipCount(), c.chips) << c.amount;
    EXPECT_EQ(stack.GetStackHeight(), 3 * c.chips + kH) << c.amount;
    EXPECT_EQ(stack.GetWorkBitmap()->height, 3 * c.chips + kH);
    EXPECT_EQ(stack.GetWorkBitmap()->width, kW);
  }
  // Nothing to pile, and piles no bitmap can hold.
  for (double none : {0.0, -5.0, double(NAN)}) EXPECT_EQ(stack.Build(none), 0) << none;
  EXPECT_EQ(stack.Build(1e12), 0);
  EXPECT_EQ(LastError(), "CChipStack::Build: amount too large for a pile");
  EXPECT_EQ(stack.Build(double(INFINITY)), 0);
}

TEST_F(ChipStackTest, PileIsDrawnBottomUpThreePixelsApart) {
  ASSERT_EQ(stack.Build(737), 1);  // 500, 100, 100, 25, 5, 5, 1, 1 from the bottom
  CBitmap* work = stack.GetWorkBitmap();
  const XLONG cells[8] = {4, 3, 3, 2, 1, 1, 0, 0};
  for (XLONG k = 0; k < 8; k++) {
    // The bottom row of chip k from the bottom shows below the chip above it.
    const XLONG top = work->height - kH - 3 * k;
    TRGBA c;
    work->GetPixel(2, top + kH - 1, &c);
    const TRGBA want = StripColour(cells[k] * (kW + 1), 0);
    EXPECT_EQ(c.red, want.red) << k;
    EXPECT_EQ(c.blue, want.blue) << k;
  }
  // Above the top chip: the clear colour.
  TRGBA clear;
  work->GetPixel(0, 0, &clear);
  EXPECT_EQ(clear.green, 255);
  EXPECT_EQ(clear.red, 0);
}

TEST_F(ChipStackTest, DrawCentresTheBottomChip) {
  ASSERT_EQ(screen->SetPersistentMode(1), 1);
  ASSERT_EQ(stack.Draw(5, 100, 50), 1);  // one chip, cell 1
  // left = 100 - 5, top = 50 + 3 - 9: the chip's rows 3 .. 8 of the 9-pixel pile.
  TRGBA c;
  screen->persistent->GetPixel(95, 47, &c);
  EXPECT_EQ(c.red, 80);
  screen->persistent->GetPixel(94, 47, &c);
  EXPECT_EQ(c.red, 0);
  // The clear rows on top are not copied.
  screen->persistent->GetPixel(95, 44, &c);
  EXPECT_EQ(c.green, 0);
  const std::string before(reinterpret_cast<char*>(screen->persistent->pixels),
                           screen->persistent->pitch * 600);
  EXPECT_EQ(stack.Draw(0, 300, 300), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(screen->persistent->pixels),
                        screen->persistent->pitch * 600),
            before);
}

TEST_F(ChipStackTest, MoveOfTwentyStepsEndsOnFrameTwenty) {
  ASSERT_EQ(screen->SetPersistentMode(1), 1);
  ASSERT_EQ(stack.StartMove(1, 1, 100, 100, 300, 140), 1);
  int frames = 0;
  while (!stack.IsDone()) {
    screen->FillRect(0, 0, 800, 600, TRGBA(0, 0, 0));
    stack.Animate();
    frames++;
    // Frame f shows the pile at (100 + 10 (f - 1), 100 + 2 (f - 1)): its chip's left column.
    const XLONG x = 100 + 10 * (frames - 1) - kW / 2, y = 100 + 2 * (frames - 1) + kH / 2 - kH;
    ASSERT_EQ(ReadColour(x, y).red, 40) << frames;
    ASSERT_EQ(ReadColour(x - 1, y).red, 0) << frames;
    ASSERT_LT(frames, 100);
  }
  EXPECT_EQ(frames, 20);
  // Drawn at the target for good.
  TRGBA c;
  screen->persistent->GetPixel(300 - kW / 2, 140 + kH / 2 - kH, &c);
  EXPECT_EQ(c.red, 40);
}

TEST_F(ChipStackTest, StepsBelowOneAndNoAnimation) {
  for (XLONG steps : {0, -3, 1}) {
    stack.SetSteps(steps);
    stack.SetAnimate(1);
    ASSERT_EQ(stack.StartMove(0, 25, 10, 10, 50, 90), 1);
    stack.Animate();
    EXPECT_TRUE(stack.IsDone()) << steps;
  }
  stack.SetSteps(20);
  stack.SetAnimate(0);
  ASSERT_EQ(stack.StartMove(0, 25, 10, 10, 50, 90), 1);
  screen->FillRect(0, 0, 800, 600, TRGBA(0, 0, 0));
  stack.Animate();
  EXPECT_TRUE(stack.IsDone());
  EXPECT_EQ(ReadColour(50 - kW / 2, 90 + kH / 2 - kH).red, 120);  // at the target at once
  // A start from where it stands arrives at once.
  stack.SetAnimate(1);
  ASSERT_EQ(stack.StartMove(0, 1, 40, 40, 40, 40), 1);
  stack.Animate();
  EXPECT_TRUE(stack.IsDone());
  EXPECT_EQ(stack.StartMove(0, 0, 40, 40, 80, 80), 0);
  EXPECT_TRUE(stack.IsDone());
}
