/*
 * Checks CLList on small hand-built lists whose data are mostly addresses of locals. It covers
 * rotating a run to the front, cursor numbers after deletion, the bound of the cursor stack, and
 * insertions after a failed search. It also covers the operations that free data and which
 * operations move the change count. Each test clears its list with KillAll or KillAllData before
 * ending.
 */
#include <functional>

#include "corvex/tests/support/fixture.h"

using ListTest = CorvexTest;

TEST_F(ListTest, MoveFirstRotatesRunToFront) {
  CLList l;
  char a = 'A', b = 'B', c = 'C', d = 'D';
  for (char* p : {&a, &b, &c, &d}) l.InsertLast(p);
  l.First();
  l.Next();
  l.Next();
  // The cursor is on C, index 2. A run of 3 would need 2 + 3 <= 4 and is refused; a run of 2 fits.
  EXPECT_EQ(l.MoveFirst(3), 0);
  EXPECT_EQ(l.MoveFirst(2), 1);
  std::string order;
  for (l.First(); l.Exists(); l.Next()) order += *static_cast<char*>(l.Get());
  EXPECT_EQ(order, "CDAB");
  l.KillAll();
}

TEST_F(ListTest, CursorNumbersAndDeletion) {
  CLList l;
  EXPECT_EQ(l.First(), 0);
  EXPECT_FALSE(l.Exists());
  EXPECT_EQ(l.Get(), nullptr);
  EXPECT_EQ(l.Delete(1), 0);
  int a = 1, b = 2, c = 3;
  l.InsertLast(&a);
  // The node is removed, but the return is 0 because no node is left under the cursor.
  EXPECT_EQ(l.Delete(1), 0);  // the only node
  EXPECT_EQ(l.GetNumNodes(), 0);
  for (int* p : {&a, &b, &c}) l.InsertLast(p);
  EXPECT_EQ(l.Last(), 1);
  EXPECT_EQ(l.GetCurrNodeNr(), 2);
  EXPECT_EQ(l.Prev(), 1);
  EXPECT_EQ(l.GetCurrNodeNr(), 1);
  l.Last();
  EXPECT_EQ(l.Delete(1), 1);  // the last of three: the cursor goes back
  EXPECT_EQ(l.Get(), &b);
  EXPECT_EQ(l.GetCurrNodeNr(), 1);
  l.KillAll();
  EXPECT_EQ(l.GetNumNodes(), 0);
}

TEST_F(ListTest, CursorStackHolds32) {
  CLList l;
  EXPECT_EQ(l.Pop(), 0);
  // STACK_SIZE saves succeed, the next is refused, and the pops mirror the pushes.
  for (int i = 0; i < CLList::STACK_SIZE; i++) EXPECT_EQ(l.Push(), 1);
  EXPECT_EQ(l.Push(), 0);
  for (int i = 0; i < CLList::STACK_SIZE; i++) EXPECT_EQ(l.Pop(), 1);
  EXPECT_EQ(l.Pop(), 0);
}

TEST_F(ListTest, InsertWithCursorOffAppends) {
  int a = 1, b = 2, c = 3, missing = 4;
  for (int which = 0; which < 2; which++) {
    CLList l;
    l.InsertLast(&a);
    l.InsertLast(&b);
    // An unsuccessful search leaves the cursor off the list.
    EXPECT_EQ(which ? l.IfNotInsertAfter(&c) : l.IfNotInsertBefore(&c), 1);
    EXPECT_EQ(l.GetNumNodes(), 3);
    EXPECT_EQ(l.Get(), &c);
    EXPECT_EQ(l.GetCurrNodeNr(), 2);
    EXPECT_EQ(l.IsItemInList(&missing), 0);
    EXPECT_EQ(which ? l.InsertAfter(&missing) : l.InsertBefore(&missing), 1);
    EXPECT_EQ(l.Get(), &missing);
    EXPECT_EQ(l.GetCurrNodeNr(), 3);
    l.Last();
    EXPECT_EQ(l.Get(), &missing);
    l.KillAll();
  }
}

TEST_F(ListTest, OperationsThatFreeData) {
  CLList l;
  l.InsertLast(XALLOC(10));
  l.InsertLast(nullptr);
  l.InsertLast(XALLOC(20));
  l.First();
  // DeleteData returns 1 only when it freed data. The checks expect 0 for null data and for a
  // cursor off the list.
  EXPECT_EQ(l.DeleteData(), 1);
  EXPECT_EQ(l.Get(), nullptr);
  EXPECT_EQ(l.DeleteData(), 0);
  l.Next();
  EXPECT_EQ(l.DeleteData(), 0);
  l.Next();
  l.Next();
  EXPECT_EQ(l.DeleteData(), 0);  // cursor off
  l.InsertLast(XALLOC(30));
  // KillAllData frees the remaining XALLOC blocks with the nodes; LastCode 0 shows no error was
  // raised.
  l.KillAllData();
  EXPECT_EQ(l.GetNumNodes(), 0);
  EXPECT_EQ(LastCode(), 0) << LastError();

  TKCBLChunk chunk;
  chunk.list.InsertLast(&chunk);
  EXPECT_EQ(chunk.parent, nullptr);
}

// The change count moves with every change of the nodes, their order or data, and with nothing
// that only moves the cursor or fails.
TEST_F(ListTest, ChangesCountChangesOnly) {
  CLList l;
  char a = 'A', b = 'B', c = 'C';
  // The steps run in order on one list, each starting from the state the previous one left.
  struct Step {
    const char* what;
    std::function<void()> run;
    bool changes;
  };
  const Step steps[] = {
      {"InsertLast", [&] { l.InsertLast(&a); }, true},
      {"InsertFirst", [&] { l.InsertFirst(&b); }, true},
      {"First, Next, Last, Prev", [&] { l.First(), l.Next(), l.Last(), l.Prev(); }, false},
      {"Push, Pop", [&] { l.Push(), l.Pop(); }, false},
      {"IsItemInList", [&] { l.IsItemInList(&a); }, false},
      {"IfNotInsertLast of a member", [&] { l.IfNotInsertLast(&a); }, false},
      {"IfNotInsertLast of a new one", [&] { l.IfNotInsertLast(&c); }, true},
      {"InsertBefore", [&] { l.First(), l.InsertBefore(&c); }, true},
      {"InsertAfter", [&] { l.First(), l.InsertAfter(&c); }, true},
      {"MoveFirst", [&] { l.Last(), l.MoveFirst(1); }, true},
      {"MoveFirst refused", [&] { l.First(), l.MoveFirst(1); }, false},
      {"Delete", [&] { l.First(), l.Delete(1); }, true},
      {"DeleteItem of a stranger", [&] { l.DeleteItem(&l); }, false},
      {"RemoveNode", [&] { l.First(), xSysFreeMem(l.RemoveNode()); }, true},
      {"KillAll", [&] { l.KillAll(); }, true},
  };
  for (const Step& s : steps) {
    // Each step is compared with the count just before it.
    const XULONG before = l.Changes();
    s.run();
    EXPECT_EQ(l.Changes() != before, s.changes) << s.what;
  }
  l.InsertLast(XALLOC(8));
  l.First();
  const XULONG before = l.Changes();
  // Freeing data through DeleteData also counts as a change.
  EXPECT_EQ(l.DeleteData(), 1);
  EXPECT_NE(l.Changes(), before);
  l.KillAll();
}
