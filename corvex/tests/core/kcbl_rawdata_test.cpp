// Raw-data blocks found by their values: FindRawdata looks at "[" items of the current chunk only,
// compares the given values ignoring case, leaves the cursor on the block (its text the value after
// "ASCIIDATA"), and wraps to the start only in restart mode.
#include <string>

#include "corvex/tests/support/fixture.h"

namespace {

class KcblRawdata : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_TRUE(
        k.Import("Note = Help\n"
                 "[ = Help, ASCIIDATA\n"
                 "first line\n"
                 "  second, line;\n"
                 "]\n"
                 "{ = Nested\n"
                 "    [ = Inner, ASCIIDATA\n"
                 "deep\n"
                 "    ]\n"
                 "}\n"
                 "[ = Rules, ASCIIDATA\n"
                 "no betting\n"
                 "]\n"
                 "Last = 1\n",
                 -1))
        << LastError();
  }
  std::string Text() {
    const char* s = k.GetString(2);
    return s ? s : "<none>";
  }
  CKCBL k;
};

TEST_F(KcblRawdata, FoundByItsValuesIgnoringCase) {
  // The plain item "Note = Help" under the cursor is no block.
  ASSERT_EQ(k.FindRawdata("help"), 1);
  EXPECT_STREQ(k.GetKeyword(), "[");
  EXPECT_EQ(k.GetNumStrings(), 3);
  EXPECT_EQ(Text(), "first line\n  second, line;\n");
  ASSERT_EQ(k.FindRawdata("RULES", "asciidata"), 1);
  EXPECT_EQ(Text(), "no betting\n");
  // From the cursor on, the first block of any name; wrapping to the start.
  ASSERT_EQ(k.FindRawdata(), 1);
  EXPECT_EQ(Text(), "no betting\n");
  ASSERT_EQ(k.FindRawdata("Help"), 1);
  EXPECT_EQ(Text(), "first line\n  second, line;\n");

  // Not found: a name no block has, a block inside a sub-chunk, other further values.
  EXPECT_EQ(k.FindRawdata("Gone"), 0);
  EXPECT_EQ(k.FindRawdata("Inner"), 0);
  EXPECT_EQ(k.FindRawdata("Help", "BINARYDATA"), 0);
  EXPECT_EQ(k.FindRawdata("Help", "ASCIIDATA", "more"), 0);
  ASSERT_TRUE(k.FindSubChunk("nested"));
  ASSERT_TRUE(k.EnterChunk());
  ASSERT_EQ(k.FindRawdata("inner"), 1);
  EXPECT_EQ(Text(), "deep\n");
  EXPECT_EQ(k.FindRawdata("Help"), 0);  // a search stays in its chunk
}

TEST_F(KcblRawdata, WithoutRestartOnlyForward) {
  k.RestartMode(0);
  ASSERT_EQ(k.FindRawdata("rules"), 1);
  EXPECT_EQ(k.FindRawdata("help"), 0);
  k.FirstItem();
  EXPECT_EQ(k.FindRawdata("help"), 1);
  // Off the end of the chunk there is no current item to start from.
  k.NextItem(0);
  while (k.NextItem(0)) {
  }
  EXPECT_EQ(k.FindRawdata(), 0);
  CKCBL empty;
  EXPECT_EQ(empty.FindRawdata(), 0);
  empty.RestartMode(0);
  EXPECT_EQ(empty.FindRawdata("x"), 0);
}

}  // namespace
