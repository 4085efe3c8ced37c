/*
 * Tests the lifetime of the global records. xCreateGlobals is run with a failure injected at each
 * allocation in turn, and the constructors are checked over garbage-filled memory. It also checks
 * the squares table and the limits on the application name. The last test checks that xFreeGlobals
 * empties and nulls every list, and that a second call is harmless.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "corvex/tests/support/fixture.h"

using GlobalsTest = CorvexTest;

namespace {

// What xCreateGlobals makes, in the order it makes them; the first five must exist.
void* const* CreatedObjects(int i) {
  // Index i is the object made by allocation number i+1, matching xTestFailCreateGlobalsAt's
  // count.
  void* const* fields[] = {
      reinterpret_cast<void* const*>(&glb->memory),
      reinterpret_cast<void* const*>(&glb->picTypes),
      reinterpret_cast<void* const*>(&glb->screens),
      reinterpret_cast<void* const*>(&glb->winCtrl),
      reinterpret_cast<void* const*>(&glb->squares),
      reinterpret_cast<void* const*>(&glb->msgBoxWindow),
      reinterpret_cast<void* const*>(&glb->msgBoxText),
      reinterpret_cast<void* const*>(&glb->msgBoxButton),
  };
  return fields[i];
}
constexpr int kCreated = 8;
constexpr int kRequired = 5;

// Byte-wise check, so padding and every field byte count.
bool AllZero(const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i]) return false;
  return true;
}

}  // namespace

TEST_F(GlobalsTest, EachFailedAllocationOfCreateGlobals) {
  // Start from a freed record so each round builds from nothing.
  xFreeGlobals();
  // Round kCreated+1 fails no allocation, so everything must be made.
  for (int n = 1; n <= kCreated + 1; n++) {
    SCOPED_TRACE(n);
    // Cleared so LastCode reflects only this round.
    glb->error.Clear();
    xTestFailCreateGlobalsAt(n);
    const XLONG result = xCreateGlobals();
    xTestFailCreateGlobalsAt(0);
    // Failing one of the first five allocations makes creation return 0 with XERR_NOMEM; a later
    // failure still returns 1.
    EXPECT_EQ(result, n <= kRequired ? 0 : 1);
    EXPECT_EQ(LastCode(), n <= kRequired ? XERR_NOMEM : 0);
    for (int i = 0; i < kCreated; i++)
      EXPECT_EQ(*CreatedObjects(i) == nullptr, i == n - 1) << "object " << i;
    xFreeGlobals();
    for (int i = 0; i < kCreated; i++) EXPECT_EQ(*CreatedObjects(i), nullptr) << "object " << i;
  }
  // Leave a full record for the fixture's teardown.
  ASSERT_EQ(xCreateGlobals(), 1);
}

TEST_F(GlobalsTest, RecordsStartZeroed) {
  void* raw = malloc(sizeof(SGlobals));
  // Filling with 0xAB shows the constructor itself sets each checked field, instead of relying on
  // zeroed memory.
  memset(raw, 0xAB, sizeof(SGlobals));
  SGlobals* g = new (raw) SGlobals;
  EXPECT_STREQ(g->applicationName, "Noname");
  // 7 skips "Noname" and its terminator; the rest of the name buffer must be zero.
  EXPECT_TRUE(AllZero(g->applicationName + 7, sizeof(g->applicationName) - 7));
  EXPECT_NE(g->debugStdOut, nullptr);
  EXPECT_NE(g->debugLevelOut, nullptr);
  EXPECT_EQ(g->jpegNaturalOrder[1], 1);
  EXPECT_EQ(g->jpegNaturalOrder[2], 8);
  // Entries 63 through 79 all repeat 63.
  for (int i = 63; i < 80; i++) EXPECT_EQ(g->jpegNaturalOrder[i], 63);
  EXPECT_TRUE(AllZero(g->jpegWords, sizeof(g->jpegWords)));
  EXPECT_TRUE(AllZero(&g->crc, sizeof(g->crc)));
  EXPECT_TRUE(AllZero(&g->fileCrc, sizeof(g->fileCrc)));
  EXPECT_TRUE(AllZero(g->debugWords, sizeof(g->debugWords)));
  EXPECT_EQ(g->memory, nullptr);
  EXPECT_EQ(g->activeScreen, nullptr);
  EXPECT_EQ(g->quitFlag, 0);
  EXPECT_EQ(g->uidCounter, 0u);
  EXPECT_EQ(g->error.GetErrCode(), 0);
  // Placement new needs an explicit destructor before free.
  g->~SGlobals();
  free(raw);

  raw = malloc(sizeof(SSysGlobals));
  memset(raw, 0xAB, sizeof(SSysGlobals));
  SSysGlobals* s = new (raw) SSysGlobals;
  const void* words[] = {s->jpgPicType, s->bmpPicType, s->dibScreen,
                         s->dxScreen,   s->window,     s->winMsgList};
  for (const void* w : words) EXPECT_EQ(w, nullptr);
  EXPECT_EQ(s->deviceContext, 0u);
  EXPECT_EQ(s->socketStartups, 0u);
  EXPECT_EQ(s->spare, 0u);
  s->~SSysGlobals();
  free(raw);
}

TEST_F(GlobalsTest, SquaresTable) {
  // 256 entries of i*i; the largest, 255*255 = 65025, still fits an XUWORD.
  for (int i = 0; i < 256; i++) EXPECT_EQ(glb->squares[i], static_cast<XUWORD>(i * i));
}

TEST_F(GlobalsTest, ApplicationName) {
  EXPECT_STREQ(GetApplicationName(), "Noname");
  const std::string name159(159, 'n');
  // 159 characters are accepted; 160 and null are both ignored, keeping the previous name.
  SetApplicationName(name159.c_str());
  EXPECT_EQ(GetApplicationName(), name159);
  SetApplicationName(std::string(160, 'x').c_str());
  EXPECT_EQ(GetApplicationName(), name159);
  SetApplicationName(nullptr);
  EXPECT_EQ(GetApplicationName(), name159);
  SetApplicationName("Casino");
  EXPECT_STREQ(GetApplicationName(), "Casino");
}

TEST_F(GlobalsTest, FreeGlobalsReleasesListsButNotWhatTheyName) {
  // A stack address on the node list must never be freed by xFreeGlobals.
  int node = 0;  // a comm node belongs to its owner
  glb->nodeList = new CLList;
  glb->nodeList->InsertLast(&node);
  glb->graphicsList = new CLList;
  glb->graphicsList->InsertLast(XALLOC(40));
  glb->msgList = new CLList;
  glb->msgList->InsertLast(XALLOC(12));
  glb->activeTimers = new CLList;
  glb->activeTimers->InsertLast(XALLOC(20));
  glb->pendingTimers = new CLList;
  xFreeGlobals();
  // Freeing must record no error, including for the XALLOC blocks held in the lists.
  EXPECT_EQ(LastCode(), 0) << LastError();
  EXPECT_EQ(glb->nodeList, nullptr);
  EXPECT_EQ(glb->graphicsList, nullptr);
  EXPECT_EQ(glb->msgList, nullptr);
  EXPECT_EQ(glb->activeTimers, nullptr);
  EXPECT_EQ(glb->pendingTimers, nullptr);
  EXPECT_EQ(glb->memory, nullptr);
  // A second call finds nothing left to free.
  xFreeGlobals();
  // Rebuild the record for the fixture's teardown.
  ASSERT_EQ(xCreateGlobals(), 1);
}
