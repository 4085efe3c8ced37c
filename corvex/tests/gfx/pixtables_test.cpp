/*
 * Checks the precomputed pixel tables against closed formulas: the 5-5-5 shade, additive and
 * shadow tables, the 24-bit saturation table, the 16-bit screen conversion for two layouts, the
 * screen pixel pack and unpack helpers, and the palette colour table. Each test builds its tables
 * through global functions and reads them back from fields of glb. PreCalcShade must run before
 * its tables are read, and DeleteShade and xFreeColorTable release what was built.
 */
#include <algorithm>
#include <cmath>

#include "corvex/tests/support/fixture.h"

using PixTablesTest = CorvexTest;

namespace {
// Each channel is clamped to 0..31, the saturation the tables are expected to apply, so Pack(35,
// -2, 4) gives 31 << 10 | 0 << 5 | 4.
int Pack(int r, int g, int b) {
  auto c = [](int v) { return std::clamp(v, 0, 31); };
  return c(r) << 10 | c(g) << 5 | c(b);
}
}  // namespace

TEST_F(PixTablesTest, ShadeAdditiveAndShadowTablesFollowTheirFormulas) {
  ASSERT_EQ(PreCalcShade(), 1);
  ASSERT_EQ(glb->shadeBuilt, 1u);
  // The strides are 96 * 96 for red, 96 for green and 1 for blue, so one step in all three
  // channels is 9216 + 96 + 1 = 9313 entries of the cube.
  EXPECT_EQ(glb->shadeStepAll[1], 96 * 96 + 96 + 1);
  EXPECT_EQ(glb->shadeStepRed[2], 2 * 96 * 96);
  EXPECT_EQ(glb->shadeStepGreen[3], 3 * 96);
  EXPECT_EQ(glb->shadeStepBlue[31], 31);
  for (int v = 0; v < 32768; v++) {
    const int r = v >> 10, g = (v >> 5) & 31, b = v & 31;
    // shadeTable[v] points into the cube at colour v, so adding a step offset and reading gives
    // the shifted, clamped colour: for v = Pack(3, 10, 20), own[-shadeStepAll[7]] is Pack(0, 3,
    // 13).
    const XUWORD* own = glb->shadeTable[v];
    ASSERT_EQ(*own, v);
    for (int k : {1, 7, 31}) {
      ASSERT_EQ(own[-glb->shadeStepAll[k]], Pack(r - k, g - k, b - k)) << v << " down " << k;
      ASSERT_EQ(own[glb->shadeStepAll[k]], Pack(r + k, g + k, b + k)) << v << " up " << k;
    }
    ASSERT_EQ(own[-glb->shadeStepRed[5]], Pack(r - 5, g, b));
    ASSERT_EQ(own[glb->shadeStepGreen[4]], Pack(r, g + 4, b));
    ASSERT_EQ(own[-glb->shadeStepBlue[9]], Pack(r, g, b - 9));
    const XUWORD* add = glb->addTable[v];
    ASSERT_EQ(*add, v);
    // The add table uses strides of 64 * 64, 64 and 1 instead, so this offset adds 10 to red, 20
    // to green and 31 to blue, each clamped at 31.
    ASSERT_EQ(add[(10 * 64 + 20) * 64 + 31], Pack(r + 10, g + 20, b + 31));
    // The default shadow halves each channel, truncating: Pack(7, 8, 9) becomes Pack(3, 4, 4).
    ASSERT_EQ(glb->shadowTable[v], Pack(r / 2, g / 2, b / 2));
  }
  // Indexes with the top bit set, 32768 up to 65535, point at the cube's first entry.
  EXPECT_EQ(glb->shadeTable[32768], glb->shadeCube);
  EXPECT_EQ(glb->shadeTable[65535], glb->shadeCube);
  CalcShadow(3.0f);
  // CalcShadow(3.0f) divides each channel by 3, truncating: 31 / 3 = 10, 8 / 3 = 2, 2 / 3 = 0.
  EXPECT_EQ(glb->shadowTable[Pack(31, 8, 2)], Pack(10, 2, 0));
  EXPECT_EQ(PreCalcShade(), 1);  // built once
  DeleteShade();
  EXPECT_EQ(glb->shadeCube, nullptr);
  EXPECT_EQ(glb->shadeBuilt, 0u);
}

TEST_F(PixTablesTest, SaturationTable24) {
  PreCalcShade24();
  // The table is indexed by a channel minus an amount plus 256, so results from -256 to 511 stay
  // inside 0..767: below 256 gives 0, and above 511 gives 255.
  for (int i = 0; i < 768; i++) ASSERT_EQ(glb->shade24[i], i < 256 ? 0 : std::min(i - 256, 255));
  // Darkening 100 by 30, and 20 by 30.
  EXPECT_EQ(glb->shade24[256 + 100 - 30], 70);
  EXPECT_EQ(glb->shade24[256 + 20 - 30], 0);
}

TEST_F(PixTablesTest, Set16BitTablesFor555And565) {
  struct {
    int shift[3], loss[3];
  } layouts[] = {{{10, 5, 0}, {3, 3, 3}}, {{11, 5, 0}, {3, 2, 3}}};
  for (auto& l : layouts) {
    // Set16Bit takes a shift and a loss for red, green and blue, where the loss is 8 minus the
    // channel's bit count: 3 for every channel in 5-5-5, and 2 for the 6-bit green in 5-6-5.
    ASSERT_EQ(Set16Bit(l.shift[0], l.loss[0], l.shift[1], l.loss[1], l.shift[2], l.loss[2]), 1);
    for (int v = 0; v < 32768; v++) {
      const int ch[3] = {v >> 10, (v >> 5) & 31, v & 31};
      int want = 0;
      for (int c = 0; c < 3; c++)
        want |= static_cast<int>(ch[c] * double((1 << (8 - l.loss[c])) - 1) * double(0.032258064f))
                << l.shift[c];
      ASSERT_EQ(glb->rgb555ToScreen[v], want) << v;
    }
  }
  // 31 becomes 30 in a 5-bit channel and 62 in a 6-bit one.
  EXPECT_EQ(glb->rgb555ToScreen[0x7FFF], 30 << 11 | 62 << 5 | 30);
  Set16Bit(10, 3, 5, 3, 0, 3);
  EXPECT_EQ(glb->rgb555ToScreen[0x7FFF], 30 << 10 | 30 << 5 | 30);
  // With 5-5-5, channel values 1, 2 and 3 truncate down by one, to 0, 1 and 2.
  EXPECT_EQ(glb->rgb555ToScreen[1 << 10 | 2 << 5 | 3], 0 << 10 | 1 << 5 | 2);
}

TEST_F(PixTablesTest, ScreenPixelConversionsUseTheRecordedLayout) {
  // The pixel helpers follow the layout last passed to Set16Bit, here 5-6-5.
  Set16Bit(11, 3, 5, 2, 0, 3);
  XUBYTE r, g, b;
  xUnpackScreenPixel(0xFFFF, &r, &g, &b);
  // Unpacking shifts each field left by its loss and leaves the low bits zero: 31 << 3 = 248.
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 248);  // top 5 bits of the 6-bit channel
  EXPECT_EQ(b, 248);
  EXPECT_EQ(xPackScreenPixel(255, 255, 255), 0xFFFF);
  // Packing drops the low loss bits of each channel: red 8 >> 3 = 1, green 4 >> 2 = 1, blue 16 >>
  // 3 = 2.
  EXPECT_EQ(xPackScreenPixel(8, 4, 16), 1 << 11 | 1 << 5 | 2);
  // This helper gives five bits per channel even while the 5-6-5 layout is set: 255 >> 3 = 31.
  EXPECT_EQ(xPackRGB555(255, 8, 16), 31 << 10 | 1 << 5 | 2);
  EXPECT_EQ(xScreenPixelToRGB555(0xFFFF), 0x7FFF);
}

TEST_F(PixTablesTest, ColourTableFollowsThePaletteWithoutFiles) {
  CPalette a;
  // The table maps each 5-5-5 value to the palette index that FindMatch gives for that colour.
  const XUBYTE* t = xGetColorTable(&a);
  ASSERT_NE(t, nullptr);
  TRGBA c;
  for (int v : {0, 0x7FFF, 0x1234, 31 << 10}) {
    // Multiplying each 5-bit channel by 8 rebuilds the 8-bit colour that the entry stands for.
    c.Set((v >> 10) * 8, ((v >> 5) & 31) * 8, (v & 31) * 8, 0);
    EXPECT_EQ(t[v], a.FindMatch(&c)) << v;
  }
  EXPECT_EQ(xGetColorTable(&a), t);  // kept for the same colours
  CPalette b;
  TRGBA red(248, 0, 0);
  b.SetIndex(&red, 3);
  const XUBYTE* u = xGetColorTable(&b);
  EXPECT_EQ(u[31 << 10], 3);
  b.first = 4;  // another match range is another table
  EXPECT_NE(xGetColorTable(&b)[31 << 10], 3);
  xFreeColorTable();
  // Freeing clears the kept pointer, so no stale table is returned for a later palette.
  EXPECT_EQ(glb->colorTable, nullptr);
}
