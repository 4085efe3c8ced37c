// Compiled once per case by CTest: case 0 is right and must compile, every other case pairs a
// tag with the wrong value (or forgets KEND) and must fail with the complaint about that pair
// (corvex/tests/core/CMakeLists.txt holds the message each case expects).
#include "corvex/core/kcbl/kcbl.h"

void Use(CKCBL& k) {
  XLONG l = 0;
  long wide = 0;
  float f = 0;
  char text[8];
  const long wideArray[2] = {1, 2};
  (void)l, (void)wide, (void)f, (void)text, (void)wideArray;
#if KCBL_CASE == 0
  const XLONG longs[2] = {1, 2};
  k.NewItem("Bet", KDOUBLE, 12.5, KLONG, 3, KULONG, 4u, KSTRING, "s", KLONGARRAY, 2, longs, KEND);
  k.GetItem("Bet", KDOUBLE, static_cast<double*>(nullptr), KLONG, &l, KSTRING, 7, text, KEND);
  k.NewChunk(KSTRING, "c", KEND);
#elif KCBL_CASE == 1
  k.NewItem("Bet", KDOUBLE, 12, KEND);  // an integer for a double
#elif KCBL_CASE == 2
  k.NewItem("x", KLONG, 1.5, KEND);  // a double for a long
#elif KCBL_CASE == 3
  k.NewItem("x", KLONG, wide, KEND);  // a 64-bit integer for a 32-bit one
#elif KCBL_CASE == 4
  k.GetItem("x", KLONG, &wide, KEND);  // a pointer to 64 bits
#elif KCBL_CASE == 5
  k.NewItem("x", KLONG, 5);  // no KEND
#elif KCBL_CASE == 6
  k.GetItem("x", KSTRING, text, KEND);  // a string without its maximum
#elif KCBL_CASE == 7
  k.NewItem("x", KLONGARRAY, 2, wideArray, KEND);  // 64-bit elements
#elif KCBL_CASE == 8
  k.NewItem("x", KDOUBLE, 1.0, KLONG, 2.5, KEND);  // the second pair is wrong
#elif KCBL_CASE == 9
  k.GetItem("x", KDOUBLE, &f, KEND);  // a float for a double
#elif KCBL_CASE == 10
  k.NewItem("x", KSTRING, 5, KEND);  // a number for a string
#endif
}
