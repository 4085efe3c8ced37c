/*
 * Tests CPalette. A new palette's entries form a grey ramp with i, i, i at index i. FindMatch
 * searches from first to last but leaves last out, while FindSecondBest includes it, and ties go
 * to the lower index. Further cases cover out-of-range GetIndex, Clone, loading a RIFF palette
 * file and BuildTree's tree of colour boxes.
 */
#include <functional>

#include "corvex/tests/support/fixture.h"

using PaletteTest = CorvexTest;

TEST_F(PaletteTest, FreshPaletteIsGreyRampAndNeverMatchesLastEntry) {
  CPalette pal;
  TRGBA c(100, 100, 100);
  EXPECT_EQ(pal.FindMatch(&c), 100);
  c.Set(255, 255, 255);
  // White is exact at 255, but FindMatch never returns the last entry, so the nearest it gives is
  // 254.
  EXPECT_EQ(pal.FindMatch(&c), 254);
  EXPECT_EQ(pal.FindSecondBest(&c), 255);  // the second search includes last
  EXPECT_STREQ(pal.GetName(), ".pal");
}

TEST_F(PaletteTest, TiesGoToTheLowerIndexAndSecondBestToTheHigher) {
  CPalette pal;
  TRGBA c(7, 8, 9);
  pal.SetIndex(&c, 20);
  pal.SetIndex(&c, 10);
  // Both indexes hold the same colour; FindMatch takes the lower one and FindSecondBest the
  // higher.
  EXPECT_EQ(pal.FindMatch(&c), 10);
  EXPECT_EQ(pal.FindSecondBest(&c), 20);
}

TEST_F(PaletteTest, MatchRangeLimitsTheSearch) {
  CPalette pal;
  pal.first = 50;
  pal.last = 60;
  TRGBA c(0, 0, 0);
  EXPECT_EQ(pal.FindMatch(&c), 50);
  c.Set(255, 255, 255);
  // With last (60) left out, the whitest entry FindMatch may return is 59.
  EXPECT_EQ(pal.FindMatch(&c), 59);
  EXPECT_EQ(pal.FindSecondBest(&c), 60);
  pal.first = pal.last = 70;
  EXPECT_EQ(pal.FindMatch(&c), 70);
  EXPECT_EQ(pal.FindSecondBest(&c), 70);
}

TEST_F(PaletteTest, GetIndexOutOfRangeGivesBlackAndZero) {
  CPalette pal;
  TRGBA c(1, 2, 3, 99);
  // Indexes 256 and -1 return 0 and set red, green and blue to 0, leaving alpha as it was.
  EXPECT_EQ(pal.GetIndex(&c, 256), 0);
  EXPECT_EQ(c, TRGBA(0, 0, 0, 99));
  EXPECT_EQ(pal.GetIndex(&c, -1), 0);
  EXPECT_EQ(pal.GetIndex(&c, 17), 1);
  EXPECT_EQ(c, TRGBA(17, 17, 17, 99));  // alpha untouched
  TRGBA red(255, 0, 0);
  EXPECT_EQ(pal.SetIndex(&red, 256), 1);
}

TEST_F(PaletteTest, CloneCopiesColoursRangeAndName) {
  CPalette a, b;
  TRGBA c(1, 2, 3);
  a.SetIndex(&c, 5);
  a.first = 3;
  a.last = 200;
  b.Clone(&a);
  EXPECT_EQ(b.FindMatch(&c), 5);
  EXPECT_EQ(b.first, 3);
  EXPECT_EQ(b.last, 200);
}

namespace {
std::string PalFile(int entries) {
  // resize makes the header exactly 24 bytes. Each entry follows as four bytes: 255 - i, i, i / 2
  // and 0.
  std::string s = "RIFF....PAL data....\x00\x03\x00\x01";
  s.resize(24);
  for (int i = 0; i < entries; i++) {
    s += static_cast<char>(255 - i);
    s += static_cast<char>(i);
    s += static_cast<char>(i / 2);
    s += '\0';
  }
  return s;
}
}  // namespace

TEST_F(PaletteTest, LoadsRiffPaletteEntriesInFileOrder) {
  WriteFile("a.pal", PalFile(256));
  CorvexFuzzSeed("palette", PalFile(256));
  CPalette pal;
  ASSERT_EQ(pal.Load("a.pal"), 1);
  TRGBA c;
  pal.GetIndex(&c, 40);
  // Entry 40 was written as 255 - 40, 40 and 40 / 2, that is 215, 40, 20. Alpha is compared with
  // itself, so it is not checked.
  EXPECT_EQ(c, TRGBA(215, 40, 20, c.alpha));
  EXPECT_STREQ(pal.GetName(), "a.pal");
}

TEST_F(PaletteTest, ShortOrMissingPaletteFileFails) {
  WriteFile("short.pal", PalFile(255));
  CorvexFuzzSeed("palette", PalFile(255));
  CPalette pal;
  EXPECT_EQ(pal.Load("short.pal"), 0);
  TRGBA c;
  // With 255 of 256 entries the load fails, yet entry 254 keeps the red of 255 - 254 = 1 that it
  // read.
  pal.GetIndex(&c, 254);  // entries read so far stay
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(pal.Load("missing.pal"), 0);
  EXPECT_EQ(LastError(), "Palette - Unable to open file");
}

TEST_F(PaletteTest, BuildTreeEndsOnRepeatedColour) {
  CPalette pal;
  TRGBA c(9, 9, 9);
  for (int i = 0; i < 256; i++) pal.SetIndex(&c, i);
  EXPECT_EQ(pal.BuildTree(), 1);
  ASSERT_NE(pal.tree, nullptr);
  // The walk stops at the single-colour box that holds every entry.
  const TColorNode* n = pal.tree;
  int depth = 0;
  while (n->children.GetNumNodes()) {
    ASSERT_EQ(n->children.GetNumNodes(), 1);
    // First moves the list's cursor, so the const is cast away.
    const_cast<CLList&>(n->children).First();
    n = static_cast<const TColorNode*>(n->children.Get());
    depth++;
  }
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(n->count, 256);
  EXPECT_EQ(n->minRed, 9);
  EXPECT_EQ(n->maxRed, 9);
}

TEST_F(PaletteTest, BuildTreeLeavesOneColourPerLeafOfTheRange) {
  CPalette pal;
  pal.first = 10;
  pal.last = 20;
  ASSERT_EQ(pal.BuildTree(), 1);
  int leaves = 0;
  std::function<void(const TColorNode*)> walk = [&](const TColorNode* n) {
    CLList& kids = const_cast<CLList&>(n->children);
    if (!kids.GetNumNodes()) {
      EXPECT_EQ(n->count, 1);
      EXPECT_GE(n->indexes[0], 10);
      EXPECT_LE(n->indexes[0], 20);
      leaves++;
      return;
    }
    for (kids.First(); kids.Exists(); kids.Next()) {
      kids.Push();
      walk(static_cast<const TColorNode*>(kids.Get()));
      kids.Pop();
    }
  };
  walk(pal.tree);
  // Entries 10 to 20 of the ramp are 11 distinct greys, each in a leaf of its own.
  EXPECT_EQ(leaves, 11);
}
