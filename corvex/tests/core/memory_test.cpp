/*
 * Exercises the framework's allocator through xAllocMem/xFreeMem and the tracker behind
 * glb->memory. It checks block alignment, null for sizes that cannot be served, and refusal of
 * foreign, null and already freed pointers. It also covers writes past a block's end, the printed
 * block table and bulk release. The tracker's total from GetBytesAlloc counts each block's size
 * plus two, and tests that free everything expect it back at its starting value.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"

using MemoryTest = CorvexTest;

namespace {

bool Aligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

struct alignas(16) Aligned16Type {
  char c;
};
struct alignas(64) Aligned64Type {
  char c;
};

// Expected text for a pointer with no recognised header; the second line carries the caller's file
// and line, and a second free of a block yields it too.
const char kForeignText[] =
    "xFreeMem: invalid memory pointer (no XCAL or XFAL header)\nFreed in file caller.cpp at "
    "line 12";

}  // namespace

TEST_F(MemoryTest, BlocksAreSixteenAligned) {
  // Sizes 0 through 64 cover a zero-byte request and every remainder modulo 16 several times, for
  // both the plain and the tracked allocator.
  for (size_t size = 0; size <= 64; size++) {
    SCOPED_TRACE(size);
    void* plain = xAllocMem(size, __FILE__, __LINE__);
    void* tracked = glb->memory->Alloc(size, __FILE__, __LINE__);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(tracked, nullptr);
    EXPECT_TRUE(Aligned16(plain));
    EXPECT_TRUE(Aligned16(tracked));
    EXPECT_EQ(xFreeMem(plain, __FILE__, __LINE__), 1);
    EXPECT_EQ(xFreeMem(tracked, __FILE__, __LINE__), 1);
  }
  EXPECT_EQ(glb->memory->GetBytesAlloc(), 0);
  Aligned16Type* a = new Aligned16Type[3];
  Aligned64Type* b = new Aligned64Type;
  EXPECT_TRUE(Aligned16(a));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
  delete[] a;
  delete b;
}

TEST_F(MemoryTest, SizesThatOverflowGiveNull) {
  EXPECT_EQ(xAllocMem(SIZE_MAX, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(xAllocMem(SIZE_MAX - 8, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(glb->memory->Alloc(SIZE_MAX - 100, "f", 1), nullptr);
  EXPECT_EQ(LastCode(), XERR_NOMEM);
  EXPECT_EQ(glb->memory->GetBytesAlloc(), 0);
}

TEST_F(MemoryTest, ForeignAndNullPointersAreRefused) {
  // Filled with 'X' so no header is found in front of it; after the refusal it still belongs to
  // malloc and goes back through free.
  void* foreign = malloc(32);
  memset(foreign, 'X', 32);
  EXPECT_EQ(xFreeMem(foreign, "caller.cpp", 12), 0);
  EXPECT_EQ(LastError(), kForeignText);
  free(foreign);

  EXPECT_EQ(xFreeMem(nullptr, "caller.cpp", 12), 0);
  EXPECT_EQ(LastError(), "xFreeMem: Invalid pointer (NULL pointer)");
  glb->error.Clear();
  EXPECT_EQ(xFreeMemFunc(nullptr, "caller.cpp", 12), 0);
  EXPECT_EQ(LastCode(), 0);
}

TEST_F(MemoryTest, SecondFreeIsRefused) {
  void* plain = xAllocMem(24, __FILE__, __LINE__);
  ASSERT_EQ(xFreeMem(plain, "caller.cpp", 12), 1);
  EXPECT_EQ(xFreeMem(plain, "caller.cpp", 12), 0);
  EXPECT_EQ(LastError(), kForeignText);

  // A second free of a tracked block is refused the same way, and the failed attempt leaves the
  // tracker's other entry freeable.
  void* tracked = glb->memory->Alloc(24, __FILE__, __LINE__);
  void* other = glb->memory->Alloc(8, __FILE__, __LINE__);
  ASSERT_EQ(xFreeMem(tracked, "caller.cpp", 12), 1);
  EXPECT_EQ(xFreeMem(tracked, "caller.cpp", 12), 0);
  EXPECT_EQ(LastError(), kForeignText);
  EXPECT_EQ(xFreeMem(other, "caller.cpp", 12), 1);
}

TEST_F(MemoryTest, TrackerFreeOfUnknownBlock) {
  void* live = glb->memory->Alloc(8, nullptr, 0);
  int local = 0;
  // A pointer the tracker never handed out is refused; the message names the caller's file and
  // line, or stands alone when the file is null.
  EXPECT_EQ(glb->memory->Free(&local, "caller.cpp", 12), 0);
  EXPECT_EQ(LastError(), "Memory entry not found in file \"caller.cpp\" at line 12");
  EXPECT_EQ(glb->memory->Free(&local, nullptr, 0), 0);
  EXPECT_EQ(LastError(), "Memory entry not found");
  // After this the list is empty, and the next Free accepts even a stack address; GetAvail answers
  // 0 with XERR_NOTIMPL.
  EXPECT_EQ(glb->memory->Free(live, nullptr, 0), 1);
  // With nothing allocated every pointer is accepted.
  EXPECT_EQ(glb->memory->Free(&local, nullptr, 0), 1);
  EXPECT_EQ(glb->memory->GetAvail(nullptr), 0);
  EXPECT_EQ(LastCode(), XERR_NOTIMPL);
}

TEST_F(MemoryTest, OverrunIsReportedAndBlockFreed) {
  char* keep = static_cast<char*>(glb->memory->Alloc(4, "keep.cpp", 1));
  char* p = static_cast<char*>(glb->memory->Alloc(10, "over.cpp", 2));
  ASSERT_NE(p, nullptr);
  // Each block counts its size plus two: 4 + 2 for keep and 10 + 2 for p, 18 in all.
  EXPECT_EQ(glb->memory->GetBytesAlloc(), 4 + 2 + 10 + 2);
  p[10] = 'x';
  EXPECT_EQ(xFreeMem(p, "caller.cpp", 12), 0);
  EXPECT_EQ(LastCode(), XERR_OVERFLOW);
  EXPECT_EQ(LastError(), "The overflow bytes have been changed!");
  // Despite the error the overrun block was removed: only keep's 6 bytes remain, and a further
  // Free of p finds no entry.
  EXPECT_EQ(glb->memory->GetBytesAlloc(), 4 + 2);
  EXPECT_EQ(glb->memory->Free(p, "caller.cpp", 12), 0);
  EXPECT_EQ(LastError(), "Memory entry not found in file \"caller.cpp\" at line 12");
  EXPECT_EQ(xFreeMem(keep, "caller.cpp", 12), 1);
}

TEST_F(MemoryTest, PrintMemListTable) {
  void* blocks[] = {glb->memory->Alloc(10, "a.cpp", 1), glb->memory->Alloc(5000, nullptr, 2),
                    glb->memory->Alloc(9000, "c.cpp", 3)};
  // Rows appear in allocation order numbered from 0, with hex addresses and a null file shown as
  // "<File info missing>"; the footer counts 3 blocks of 10 + 5000 + 9000 + 3 * 2 = 14016 bytes.
  ASSERT_EQ(glb->memory->PrintMemList("mem.txt"), 1);
  const std::string rule = "+------+----------+----------+----------+----------->\n";
  auto row = [](int nr, void* p, int size, int line, const char* file) {
    char buf[128];
    snprintf(buf, sizeof(buf), "| %4d | %8lx | %8d | %8d | %s\n", nr,
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)), size, line, file);
    return std::string(buf);
  };
  EXPECT_EQ(ReadFile("mem.txt"),
            rule + "| Nr.  | Adress   | Size     | Line nr  | Allocated in file\n" + rule +
                row(0, blocks[0], 10, 1, "a.cpp") +
                row(1, blocks[1], 5000, 2, "<File info missing>") +
                row(2, blocks[2], 9000, 3, "c.cpp") + rule +
                "|    3 |        0 |    14016 |          |\n"
                "|   -  |        0 |    16384 |          |\n"
                "+------+----------+----------+----------+\n");
  EXPECT_EQ(glb->memory->PrintMemList("no-such-folder/mem.txt"), 0);
  // The tracker frees what is left when it goes.
}

TEST_F(MemoryTest, TrackerReleasesLeftoversAtTeardown) {
  // Blocks of 0, 7, ..., 693 bytes are left unfreed for FreeAll; the one allocated after it stays
  // for the tracker's teardown.
  for (int i = 0; i < 100; i++) glb->memory->Alloc(static_cast<size_t>(i * 7), "leak.cpp", i);
  EXPECT_EQ(glb->memory->FreeAll(), 1);
  EXPECT_EQ(glb->memory->GetBytesAlloc(), 0);
  glb->memory->Alloc(100, "leak.cpp", 1);
}

// Thousands of blocks freed in a shuffled order, while others come and go: each is found, its
// bytes are checked and counted off, and the table lists the survivors in allocation order.
TEST_F(MemoryTest, ManyBlocksAreFoundInAnyOrder) {
  std::mt19937 rnd(71);
  const XLONG base = glb->memory->GetBytesAlloc();
  std::vector<std::pair<char*, size_t>> live;
  // The expected tracker total: what was held before the test plus size + 2 for each live block.
  const auto counted = [&] {
    XLONG n = base;
    for (const auto& b : live) n += static_cast<XLONG>(b.second + 2);
    return n;
  };
  // Each round adds 5000 blocks and frees a random half of all live ones, so the live count goes
  // 2500, 3750, 4375, 4688, mixing old and new blocks in every free.
  for (int round = 0; round < 4; round++) {
    for (int i = 0; i < 5000; i++) {
      const size_t size = rnd() % 40;
      live.push_back({static_cast<char*>(glb->memory->Alloc(size, "many.cpp", i)), size});
      ASSERT_NE(live.back().first, nullptr);
    }
    std::shuffle(live.begin(), live.end(), rnd);
    const size_t half = live.size() / 2;
    for (size_t i = 0; i < half; i++) ASSERT_EQ(xFreeMem(live[i].first, "many.cpp", 1), 1);
    live.erase(live.begin(), live.begin() + static_cast<long>(half));
    ASSERT_EQ(glb->memory->GetBytesAlloc(), counted());
  }
  // A freed block is no longer found; the others still are, each listed once.
  char* gone = live.back().first;
  ASSERT_EQ(glb->memory->Free(gone, "many.cpp", 2), 1);
  live.pop_back();
  EXPECT_EQ(glb->memory->Free(gone, "many.cpp", 3), 0);
  EXPECT_EQ(LastError(), "Memory entry not found in file \"many.cpp\" at line 3");
  ASSERT_EQ(glb->memory->PrintMemList("mem.txt"), 1);
  const std::string table = ReadFile("mem.txt");
  size_t rows = 0;
  // Each row names its file once, so counting occurrences of "many.cpp" counts the listed blocks,
  // 4687 here.
  for (size_t at = table.find("many.cpp"); at != std::string::npos;
       at = table.find("many.cpp", at + 1))
    rows++;
  EXPECT_EQ(rows, live.size());
  for (const auto& b : live) ASSERT_EQ(xFreeMem(b.first, "many.cpp", 4), 1);
  EXPECT_EQ(glb->memory->GetBytesAlloc(), base);
}

#ifndef CORVEX_SANITIZE
// The sanitizer brings its own global new and delete; without it they are the framework's.
TEST_F(MemoryTest, GlobalNewAndDeleteAreTracked) {
  char* block = new char[10];
  EXPECT_EQ(xFreeMem(block, "caller.cpp", 12), 1);
  // Not ours: refused and left alone.
  alignas(16) static char area[48] = {};
  void* volatile foreign = area + 16;
  ::operator delete(foreign);
  // The refusal names the file and line the global delete hands to xFreeMem, not this test.
  EXPECT_EQ(LastError(),
            "xFreeMem: invalid memory pointer (no XCAL or XFAL header)\nFreed in file "
            "corvex\\win\\winstart at line 51");
}
#endif
