/*
 * Checks CRect's intersection, setters, size and point tests, inflation, moving and union.
 * Intersection runs from a table of edge cases, and each result is checked on all four edges
 * through ExpectRect.
 */
#include "corvex/tests/support/fixture.h"

using RectTest = CorvexTest;

namespace {

CRect R(XLONG l, XLONG t, XLONG r, XLONG b) { return CRect(l, t, r, b); }

void ExpectRect(const CRect& r, XLONG l, XLONG t, XLONG rt, XLONG b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

}  // namespace

TEST_F(RectTest, IntersectTable) {
  // Touching edges count as meeting: the "shared corner" case meets with the zero-size rect
  // (10,10,10,10), so right and bottom edges are inclusive.
  struct Case {
    const char* name;
    CRect a, b;
    short meets;
    CRect result;  // when they meet
  } cases[] = {
      {"apart right", R(0, 0, 10, 10), R(11, 0, 20, 10), 0, {}},
      {"apart below", R(0, 0, 10, 10), R(0, 11, 10, 20), 0, {}},
      {"apart left", R(11, 0, 20, 10), R(0, 0, 10, 10), 0, {}},
      {"apart above", R(0, 11, 10, 20), R(0, 0, 10, 10), 0, {}},
      {"shared corner", R(0, 0, 10, 10), R(10, 10, 20, 20), 1, R(10, 10, 10, 10)},
      {"shared vertical edge", R(0, 0, 10, 10), R(10, 5, 20, 30), 1, R(10, 5, 10, 10)},
      {"shared horizontal edge", R(0, 0, 10, 10), R(-5, 10, 3, 20), 1, R(0, 10, 3, 10)},
      {"overlap", R(0, 0, 10, 10), R(5, 3, 20, 8), 1, R(5, 3, 10, 8)},
      {"inside", R(0, 0, 100, 100), R(20, 30, 40, 50), 1, R(20, 30, 40, 50)},
      {"reversed corners", R(10, 10, 0, 0), R(20, 5, 5, 20), 1, R(5, 5, 10, 10)},
  };
  // "reversed corners" is normalised first: a becomes (0,0,10,10) and b becomes (5,5,20,20), so
  // they overlap in (5,5,10,10).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRect a = c.a, b = c.b;
    // Starting at all -1 proves that a failed Intersect leaves the output untouched.
    CRect out(-1, -1, -1, -1);
    EXPECT_EQ(out.Intersect(a, b), c.meets);
    if (c.meets)
      ExpectRect(out, c.result.left, c.result.top, c.result.right, c.result.bottom);
    else
      ExpectRect(out, -1, -1, -1, -1);
    // Both inputs come back normalised.
    EXPECT_LE(a.left, a.right);
    EXPECT_LE(b.top, b.bottom);
  }
  // The result may go into one of the inputs.
  CRect a = R(0, 0, 10, 10), b = R(5, 5, 20, 20);
  // The output is the first input itself, so Intersect must read both inputs before it writes.
  EXPECT_EQ(a.Intersect(a, b), 1);
  ExpectRect(a, 5, 5, 10, 10);
}

TEST_F(RectTest, SetsAndTests) {
  CRect r;
  EXPECT_TRUE(r.IsNull());
  r.SetXYWH(10, 10, 5, 5);
  // A width of 5 from x 10 gives right 14. Width() is right minus left (4), and IsPntInRect
  // accepts x 14 but not 15.
  ExpectRect(r, 10, 10, 14, 14);
  EXPECT_EQ(r.Width(), 4);
  EXPECT_EQ(r.Height(), 4);
  EXPECT_TRUE(r.IsPntInRect(14, 10));
  EXPECT_FALSE(r.IsPntInRect(15, 10));
  r.Set(5, 5, 5, 5);
  EXPECT_TRUE(r.IsEmpty());
  r.Set(8, 9, 2, 3);
  // The corners stay reversed (left 8, right 2), yet Width() gives 6, not -6.
  EXPECT_EQ(r.Width(), 6);
  EXPECT_FALSE(r.IsPntInRect(5, 5));  // not normalised first
  r.Inflate(1, 2);
  // Inflate subtracts from left/top and adds to right/bottom whatever their order, so this
  // reversed rect grows inward: 8-1=7, 9-2=7, 2+1=3, 3+2=5.
  ExpectRect(r, 7, 7, 3, 5);
  r.Move(-7, 3);
  ExpectRect(r, 0, 10, -4, 8);
  CRect a = R(0, 0, 1, 1), b = R(9, 8, 5, 4), u;
  // b is normalised to (5,4,9,8) and unioned with (0,0,1,1), taking the smallest left/top and the
  // largest right/bottom.
  u.Union(a, b);
  ExpectRect(u, 0, 0, 9, 8);
}
