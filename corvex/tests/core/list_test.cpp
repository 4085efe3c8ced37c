#include "corvex/tests/support/fixture.h"

using ListTest = CorvexTest;

TEST_F(ListTest, MoveFirstRotatesRunToFront) {
  CLList l;
  char a = 'A', b = 'B', c = 'C', d = 'D';
  for (char* p : {&a, &b, &c, &d}) l.InsertLast(p);
  l.First();
  l.Next();
  l.Next();
  EXPECT_EQ(l.MoveFirst(3), 0);
  EXPECT_EQ(l.MoveFirst(2), 1);
  std::string order;
  for (l.First(); l.Exists(); l.Next()) order += *static_cast<char*>(l.Get());
  EXPECT_EQ(order, "CDAB");
  l.KillAll();
}
