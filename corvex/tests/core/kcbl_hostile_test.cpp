// KCBL text from the network: deep nesting, buffers without a NUL, sizes, and random bytes.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corvex/core/kcbl/kcbl_bounded.h"
#include "corvex/tests/core/kcbl_dump.h"
#include "corvex/tests/support/fixture.h"

namespace {

class KcblHostile : public CorvexTest {};

constexpr char kTooDeep[] = "CKCBL::Import: chunks nested deeper than 256 levels";

TEST_F(KcblHostile, HundredThousandNestedChunksStopAtTheCap) {
  std::string text;
  for (int i = 0; i < 100000; i++) text += "{ = n\n";
  for (int i = 0; i < 100000; i++) text += "}\n";
  CKCBL k;
  EXPECT_EQ(k.Import(text.c_str(), static_cast<XLONG>(text.size())), 0);
  EXPECT_EQ(LastError(), kTooDeep);
  int deepest = 0, items = 0;
  KcblWalk(k, [&](int depth, const TKCBLKeyword&) {
    deepest = depth > deepest ? depth : deepest;
    items++;
  });
  EXPECT_EQ(deepest, CKCBL::MAX_DEPTH - 1);
  EXPECT_EQ(items, CKCBL::MAX_DEPTH);
  XLONG length = 0;
  EXPECT_TRUE(k.ExportSize(&length));
  CKCBL back;
  EXPECT_TRUE(back.Import(KcblText(k).c_str(), -1)) << LastError();

  CKCBL built;
  for (int i = 0; i < CKCBL::MAX_DEPTH; i++) ASSERT_TRUE(built.NewChunk(KLONG, i, KEND));
  EXPECT_FALSE(built.NewChunk(KLONG, 0, KEND));
  EXPECT_EQ(LastError(), "CKCBL::NewItem: chunks nested deeper than 256 levels");
  EXPECT_TRUE(built.NewItem("leaf", KEND));
}

// A bounded import counts every item it reads, at any depth and of any kind, and keeps the ones
// before the bound; a later import starts counting afresh; a plain document has no bound.
TEST_F(KcblHostile, AnItemBoundCountsEveryItemAndStopsThere) {
  const struct {
    const char* what;
    std::string text;
    XLONG items;
  } cases[] = {
      {"plain items", "a = 1\nb = 2\nc = 3\n", 3},
      {"empty items and items without a keyword", "\n= x\n\n", 3},
      {"comments", "; one\n; two\na = 1 ; three\n", 3},
      {"empty chunks", "{\n}\n{\n}\n{\n}\n", 3},
      {"items below chunks", "{ = m\n{ = n\nx\n}\n}\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CKCBLBounded atBound(c.items);
    EXPECT_EQ(atBound.Import(c.text.c_str()), 1) << LastError();
    EXPECT_EQ(atBound.OverMaxItems(), 0);
    CKCBLBounded k(c.items - 1);
    EXPECT_EQ(k.Import(c.text.c_str()), 0);
    EXPECT_EQ(k.OverMaxItems(), 1);
    EXPECT_EQ(LastError(), "CKCBL::Import: the text holds more items than allowed");
    int kept = 0;
    KcblWalk(k, [&](int, const TKCBLKeyword&) { kept++; });
    EXPECT_EQ(kept, c.items - 1);
    // What follows the bound is not read: a byte the reader refuses makes no other error.
    EXPECT_EQ(k.Import((c.text + "\x01\n").c_str()), 0);
    EXPECT_EQ(LastError(), "CKCBL::Import: the text holds more items than allowed");
    // A later import starts counting afresh, and the plain document reads without a bound.
    EXPECT_EQ(atBound.Import(c.text.c_str()), 1) << LastError();
    EXPECT_EQ(atBound.OverMaxItems(), 0);
    CKCBL plain;
    EXPECT_EQ(plain.Import((c.text + c.text).c_str()), 1) << LastError();
  }
}

// Empty chunks are the dearest items a hostile text can pack under the bound (a 16 MiB module
// list holds four million): each makes its item, its chunk and the chunk's placeholder. What the
// bound lets in must stay small: under 256 bytes of heap an item.
TEST_F(KcblHostile, EmptyChunksUpToTheBoundTakeLittleMemory) {
  constexpr XLONG kBound = 65536;
  std::string text = "{ = module, casino\n";
  for (XLONG i = 0; i < kBound; i++) text += "{\n}\n";
  text += "}\n";
  CKCBLBounded k(kBound);
  const size_t before = mallinfo2().uordblks;
  EXPECT_EQ(k.Import(text.c_str(), static_cast<XLONG>(text.size())), 0);
  EXPECT_EQ(k.OverMaxItems(), 1);
  EXPECT_LT(mallinfo2().uordblks - before, static_cast<size_t>(kBound) * 256);
}

// Every text is imported from a heap block of exactly its length, with no NUL behind it.
TEST_F(KcblHostile, BuffersWithoutNul) {
  const std::vector<std::string> texts = {
      "a = 1",
      "a = \"open",
      "a = \"esc\\",
      "; comment",
      "a = {1, {2",
      "[ = ASCIIDATA\nraw",
      "[ = ASCIIDATA\n",
      "a = b ;c",
      "a = 1,",
      "a = \"x\"\n  ",
      "}",
      "{ = c\nx",
      "a = \"x\"\r",
      "\r",
      "k = v,\n",
      "[ = ASCIIDATA\n  ]",
  };
  for (const std::string& t : texts) {
    std::unique_ptr<char[]> block(new char[t.size()]);
    std::copy(t.begin(), t.end(), block.get());
    CKCBL k;
    k.Import(block.get(), static_cast<XLONG>(t.size()));
    KcblText(k);
  }
}

TEST_F(KcblHostile, ImportStopsAtSizeOrNul) {
  CKCBL k;
  ASSERT_TRUE(k.Import("a = 1\nb = 2\n", 6));
  EXPECT_EQ(KcblDump(k), "a=1\n");
  const char withNul[] = "a = 1\n\0b = 2\n";
  ASSERT_TRUE(k.Import(withNul, sizeof(withNul)));
  EXPECT_EQ(KcblDump(k), "a=1\n");
  ASSERT_TRUE(k.Import("a = 1\nb = 2\n", -1));
  EXPECT_EQ(KcblDump(k), "a=1\nb=2\n");
  ASSERT_TRUE(k.Import("a = 1\n", 0));
  EXPECT_EQ(KcblDump(k), "");
  EXPECT_FALSE(k.Import(nullptr, 5));
}

// A NUL anywhere ends the text there, whatever the reader is in the middle of: the document, the
// result and the error are those of the text cut before it.
TEST_F(KcblHostile, ANulEndsTheTextWhereverItStands) {
  const std::string text =
      "; lead\n  A = 1, \"t\\\"w\\o\", {3, {4}} ;c\n{ = W\n  [ = ASCIIDATA\n  r a\n  ]\n"
      "  B = \"x\\ty\"\n    \"more\"\n  C = 1,\n    2\n}\n}\n]\nD\n";
  for (size_t at = 0; at <= text.size(); at++) {
    SCOPED_TRACE(at);
    CKCBL cut;
    const XLONG cutResult = cut.Import(text.data(), static_cast<XLONG>(at));
    const std::string cutError = cutResult ? "" : LastError();
    std::string withNul = text;
    withNul.insert(at, 1, '\0');
    CKCBL k;
    EXPECT_EQ(k.Import(withNul.data(), static_cast<XLONG>(withNul.size())), cutResult);
    if (!cutResult) EXPECT_EQ(LastError(), cutError);
    EXPECT_EQ(KcblDump(k), KcblDump(cut));
  }
}

// A bounded read looks at nothing behind the item that passes the bound, however far the text
// is said to go on: here it goes on into a page that cannot be read.
TEST_F(KcblHostile, ABoundedReadLooksAtNothingPastTheBound) {
  std::string text = "{ = module, casino\n";
  for (int i = 0; i < 100; i++) text += "{\n}\n";  // 101 items, the last one past the bound
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t span = (text.size() / page + 1) * page;
  void* map =
      mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* guard = static_cast<char*>(map) + span;
  ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
  char* start = guard - text.size();
  text.copy(start, text.size());
  CKCBLBounded k(100);
  EXPECT_EQ(k.Import(start, static_cast<XLONG>(text.size() + page)), 0);
  EXPECT_EQ(k.OverMaxItems(), 1);
  EXPECT_EQ(LastError(), "CKCBL::Import: the text holds more items than allowed");
  munmap(map, span + page);
}

// A bounded document loads a file a block at a time: items, quotes, continued lines and raw
// blocks that straddle a block's end, a NUL, the item bound and the file's end read as the whole
// text imported at once reads.
TEST_F(KcblHostile, ALoadedFileReadsAsItsWholeTextImported) {
  const std::string piece =
      "; lead\n  A = 1, \"t\\\"w\\o\", {3, {4}} ;c\n{ = W\n  [ = ASCIIDATA\n  r a\n  ]\n"
      "  B = \"x\\ty\"\n    \"more\"\n  C = 1,\n    2\n}\n}\n]\nD\n";
  std::string body;
  while (body.size() < (3u << 20)) body += piece;
  const struct {
    const char* what;
    std::string text;
    XLONG bound;
  } cases[] = {
      {"whole", body, 1000000},
      {"cut inside an item", body.substr(0, (2u << 20) + 13), 1000000},
      {"a NUL past the first block", body.substr(0, (1u << 20) + 7) + '\0' + body, 1000000},
      {"the bound past the first block", body, 70000},
      {"empty", "", 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("list.txt", c.text);
    CKCBLBounded whole(c.bound), loaded(c.bound);
    const XLONG imported = whole.Import(c.text.data(), static_cast<XLONG>(c.text.size()));
    const std::string importError = imported ? "" : LastError();
    EXPECT_EQ(loaded.Load("list.txt"), imported);
    if (!imported) EXPECT_EQ(LastError(), importError);
    EXPECT_EQ(loaded.OverMaxItems(), whole.OverMaxItems());
    EXPECT_EQ(KcblDump(loaded), KcblDump(whole));
  }
  CKCBLBounded missing(10);
  EXPECT_EQ(missing.Load("no such list.txt"), 0);
}

// Random and mutated texts: any outcome but a crash, a leak or a sanitizer report.
TEST_F(KcblHostile, RandomBytes) {
  const std::string base =
      "; s\nA = 1, \"two\", {3, 4} ;c\n{ = W\n  [ = ASCIIDATA\n  r\n  ]\n  B = \"x\\ty\"\n}\n";
  const char alphabet[] = "{}[]=,;\"\\ \t\r\naZ9\x80\xFD\xFE\xFF\x01";
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; round++) {
    std::string t = base;
    for (int n = static_cast<int>(rng() % 8); n >= 0; n--) {
      const size_t at = rng() % (t.size() + 1);
      const char c =
          round % 2 ? alphabet[rng() % (sizeof(alphabet) - 1)] : static_cast<char>(rng());
      if (rng() % 2 && at < t.size())
        t[at] = c;
      else
        t.insert(at, 1, c);
    }
    std::unique_ptr<char[]> block(new char[t.size()]);
    std::copy(t.begin(), t.end(), block.get());
    CKCBL k;
    if (k.Import(block.get(), static_cast<XLONG>(t.size()))) {
      k.SetMaxLineLength(static_cast<XLONG>(rng() % 50));
      const std::string out = KcblText(k);
      CKCBL again;
      again.Import(out.c_str(), -1);
    }
  }
}

}  // namespace
