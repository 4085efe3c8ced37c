// Items written into a file one at a time: the same text as a document built by the same calls
// and saved, whatever the items hold.
#include <random>
#include <string>

#include "corvex/tests/support/fixture.h"

namespace {

class KcblFileWriter : public CorvexTest {};

// Makes the same calls on a document and on a writer.
struct CBoth {
  CKCBL doc;
  CKCBLFileWriter out;
  // Each call goes to both with the same arguments, and the test fails wherever their return
  // values differ, so refusals must agree as well as successes.
  template <class... A>
  void Item(const char* keyword, A... args) {
    const XLONG a = doc.NewItem(keyword, args...);
    const XLONG b = out.NewItem(keyword, args...);
    EXPECT_EQ(a, b) << keyword;
  }
  template <class... A>
  void Chunk(A... args) {
    const XLONG a = doc.NewChunk(args...);
    const XLONG b = out.NewChunk(args...);
    EXPECT_EQ(a, b);
  }
  // ExitChunk's results must agree too, even at the main level, where there is no chunk to leave.
  void Exit() { EXPECT_EQ(doc.ExitChunk(), out.ExitChunk()); }
};

TEST_F(KcblFileWriter, WritesWhatSaveWritesForTheSameItems) {
  // Each of the forty seeds drives a fixed stream of 200 random steps, so a failure can be
  // repeated by its seed.
  for (unsigned seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto r = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto text = [&](int max) {
      std::string s;
      // Three characters in four are printable ASCII (32..126); the fourth is any byte from 1 to
      // 255, never a NUL.
      for (int n = r(max); n > 0; n--) s += static_cast<char>(r(4) ? 32 + r(95) : 1 + r(255));
      return s;
    };
    CBoth both;
    ASSERT_EQ(both.out.Open("written.txt"), 1);
    int depth = 0;
    for (int step = 0; step < 200; step++) {
      // One string in eight may run to 3000 characters, so long values are written too.
      const std::string a = text(r(8) ? 20 : 3000), b = text(40);
      const XLONG longs[3] = {r(100) - 50, 7, -3};
      // r(9) picks one of nine steps, and 8 falls to the default, which leaves a chunk.
      switch (r(9)) {
        case 0:
          both.Item("", KEND);
          break;
        case 1:
          both.Item("File", KBOOL, r(2), KSTRING, a.c_str(), KULONG, static_cast<XULONG>(rng()),
                    KLONG, static_cast<XLONG>(rng()), KSTRING, b.c_str(), KEND);
          break;
        case 2:
          // Values such as 1/7.0 and 1/3.0f have long fractions, so both sides must format numbers
          // alike.
          both.Item("Rate", KDOUBLE, r(100000) / 7.0, KFLOAT, r(1000) / 3.0f, KEND);
          break;
        case 3:
          both.Item("Row", KLONGARRAY, static_cast<XLONG>(1 + r(3)), static_cast<const XLONG*>(longs), KSTRING, a.c_str(),
                    KEND);
          break;
        case 4:
          // A "[" item with ASCIIDATA carries text with newlines and a tab.
          both.Item("[", KSTRING, "Help", KSTRING, "ASCIIDATA",
                    KSTRING, "line one\n  line two\tend\n", KEND);
          break;
        case 5:
          both.Item(("; " + b).c_str(), KEND);
          break;
        case 6:
          // A null string is refused by both.
          both.Item("Bad", KSTRING, static_cast<const char*>(nullptr), KEND);
          break;
        case 7:
          both.Chunk(KSTRING, "module", KSTRING, a.c_str(), KEND);
          depth++;
          break;
        default:
          // depth never goes below 0, but Exit is called even at the main level.
          if (depth > 0) depth--;
          both.Exit();
      }
    }
    ASSERT_EQ(both.out.Close(), 1);
    ASSERT_EQ(both.doc.Save("saved.txt"), 1);
    EXPECT_EQ(ReadFile("written.txt"), ReadFile("saved.txt"));
  }
}

// Chunks nest as deep as a document lets them, and no deeper.
TEST_F(KcblFileWriter, ChunksNestAsDeepAsInADocument) {
  CBoth both;
  ASSERT_EQ(both.out.Open("written.txt"), 1);
  // This makes MAX_DEPTH+1 calls, so the last one passes the nesting cap and both must refuse it;
  // "Last" then goes into the deepest chunk they made.
  for (XLONG i = 0; i <= CKCBL::MAX_DEPTH; i++) both.Chunk(KSTRING, "deeper", KEND);
  both.Item("Last", KLONG, 1, KEND);
  ASSERT_EQ(both.out.Close(), 1);
  ASSERT_EQ(both.doc.Save("saved.txt"), 1);
  EXPECT_EQ(ReadFile("written.txt"), ReadFile("saved.txt"));
}

// A file that cannot be written fails at the end, after every item was made.
TEST_F(KcblFileWriter, AFileThatCannotBeWrittenFailsAtClose) {
  // Open fails on a missing folder, yet the items are still checked: a valid one returns 1, a null
  // string 0, and Close reports the failure.
  CKCBLFileWriter out;
  EXPECT_EQ(out.Open("missing-folder/list.txt"), 0);
  EXPECT_EQ(out.NewItem("Kept", KLONG, 1, KEND), 1);
  EXPECT_EQ(out.NewItem("Refused", KSTRING, static_cast<const char*>(nullptr), KEND), 0);
  EXPECT_EQ(out.Close(), 0);
  CKCBLFileWriter full;
  // /dev/full opens but refuses every write, so a 70000-character item is still accepted and only
  // Close returns 0.
  ASSERT_EQ(full.Open("/dev/full"), 1);
  EXPECT_EQ(full.NewItem("Lost", KSTRING, std::string(70000, 'x').c_str(), KEND), 1);
  EXPECT_EQ(full.Close(), 0);
}

}  // namespace
