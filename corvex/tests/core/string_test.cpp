/*
 * Tests the x-prefixed string and memory helpers: comparisons reduced to -1, 0 or 1 with bytes
 * treated as unsigned, ASCII-only case folding, bounded copying, 24- and 16-bit fills, searching a
 * block for a byte, and appending values as text. It also checks the byte-order converters, which
 * read and cache their choice in glb->byteOrder, so one test sets that flag by hand to switch them
 * off.
 */
#include <cstring>
#include <string>

#include "corvex/tests/support/fixture.h"

using StringTest = CorvexTest;

TEST_F(StringTest, ComparisonsFoldToSignAndTreatHighBytesAsUnsigned) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  // "\x80" ranks above "\x7f", so bytes compare as unsigned. "a\xff" ranks above "a" because the
  // shorter string's terminator is 0.
  const Case cases[] = {
      {"abc", "abc", 0},   {"abc", "abd", -1},   {"abd", "abc", 1},
      {"\x80", "\x7f", 1}, {"\x7f", "\xff", -1}, {"a\xff", "a", 1},
      {"", "", 0},         {"", "\x80", -1},     {"zzz", "a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xStrcmp(c.a, c.b), c.want) << c.a << " vs " << c.b;
    // n covers the shorter string plus its terminator, so xMemcmp reaches the same first
    // difference as xStrcmp. For "zzz" against "a", n is 2.
    const size_t n = std::min(strlen(c.a), strlen(c.b)) + 1;
    EXPECT_EQ(xMemcmp(c.a, c.b, n), c.want) << c.a << " vs " << c.b;
  }
  // A zero length compares equal even though the first bytes differ.
  EXPECT_EQ(xMemcmp("\x80", "\x01", 0), 0);
}

TEST_F(StringTest, CaseBlindComparisonIgnoresAsciiCaseOnly) {
  EXPECT_EQ(xStricmp("Xrs/Main.XRS", "xrs/main.xrs"), 0);
  EXPECT_LT(xStricmp("abc", "ABD"), 0);
  EXPECT_GT(xStricmp("abc", "AB"), 0);
  // Bytes above 0x7F are not case-folded, so these two differ.
  EXPECT_NE(xStricmp("\xc4", "\xe4"), 0);  // Latin-1 letters are not folded
  // The strings match ignoring case for 5 bytes and differ in the 6th.
  EXPECT_EQ(xStrnicmp("HELLOx", "helloY", 5), 0);
  EXPECT_NE(xStrnicmp("HELLOx", "helloY", 6), 0);
  EXPECT_EQ(xStrnicmp("a", "b", 0), 0);
  EXPECT_LT(xStrncmp("ab", "ac", 2), 0);
}

TEST_F(StringTest, BoundedCopyAddsNoTerminatorWhenSourceFills) {
  char d[6];
  memset(d, '#', sizeof(d));
  // A source longer than the limit copies 4 bytes and no terminator. The shorter "xy" is padded
  // with zeros up to 4 bytes, and the bytes past the limit keep '#'.
  xStrncpy(d, "abcdef", 4);
  EXPECT_EQ(std::string(d, 6), "abcd##");
  xStrncpy(d, "xy", 4);
  EXPECT_EQ(std::string(d, 6), std::string("xy\0\0##", 6));
}

TEST_F(StringTest, MemsetWideFills) {
  unsigned char b[10];
  memset(b, 0xEE, sizeof(b));
  // Writes the low three bytes of the value, most significant first, 3 times (9 bytes). The top
  // byte 0xAA is dropped and byte 10 is untouched.
  xMemset24(b, 0xAA112233, 3);
  const unsigned char want24[] = {0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0xEE};
  EXPECT_EQ(memcmp(b, want24, sizeof(b)), 0);

  memset(b, 0xEE, sizeof(b));
  // A count of 0 writes nothing, and even a null destination is accepted.
  xMemset24(b, 0x123456, 0);
  xMemset24(nullptr, 0x123456, 0);
  for (unsigned char c : b) EXPECT_EQ(c, 0xEE);

  XUWORD w[4] = {0, 0, 0, 7};
  // Fills 3 words, so the fourth keeps 7.
  xMemset16(w, 0xBEEF, 3);
  EXPECT_EQ(w[0], 0xBEEF);
  EXPECT_EQ(w[2], 0xBEEF);
  EXPECT_EQ(w[3], 7);
}

TEST_F(StringTest, CharInBlockByRangeAndLength) {
  const char block[] = "abc\x80xyz";
  // The pointer form searches [start, end): end block+6 stops before the 'z' at index 6.
  EXPECT_EQ(xCheckForCharInBlock(block, block + 7, 'z'), 1);
  EXPECT_EQ(xCheckForCharInBlock(block, block + 6, 'z'), 0);
  // 0x80 is found, so the byte is matched as unsigned.
  EXPECT_EQ(xCheckForCharInBlock(block, block + 7, 0x80), 1);
  EXPECT_EQ(xCheckForCharInBlock(block + 3, block + 3, 0x80), 0);
  // An end before the start is an empty range and finds nothing.
  EXPECT_EQ(xCheckForCharInBlock(block + 5, block + 2, 'b'), 0);
  // The length form searches the first 3 bytes, "abc".
  EXPECT_EQ(xCheckForCharInBlock(block, XULONG{3}, 'c'), 1);
  EXPECT_EQ(xCheckForCharInBlock(block, XULONG{3}, 'x'), 0);
}

TEST_F(StringTest, StrcatVariables) {
  struct Case {
    XLONG value;
    const char* want;
  };
  // 1 and 0 become TRUE and FALSE, and any other value is written in decimal, including the lowest
  // 32-bit value. The text is appended to d and d is returned.
  for (const Case& c : {Case{1, "pre:on=TRUE"}, Case{0, "pre:on=FALSE"}, Case{7, "pre:on=7"},
                        Case{-2147483647 - 1, "pre:on=-2147483648"}}) {
    char d[64] = "pre:";
    EXPECT_STREQ(xStrcatVariableTRUEFALSE(d, "on=", c.value), c.want);
  }
  char d[32] = "a";
  // The value is appended verbatim, never used as a format.
  EXPECT_STREQ(xStrcatVariableSTRING(d, "b=", "%s%n"), "ab=%s%n");
}

TEST_F(StringTest, ConvertersReverseBytesOnLittleEndian) {
  // byteOrder is 0 until the first conversion, which sets it to 2 on this little-endian host.
  // Later calls reuse the cached flag.
  EXPECT_EQ(glb->byteOrder, 0);
  EXPECT_EQ(XULONG_FromProcToStd(0x11223344u), 0x44332211u);
  EXPECT_EQ(glb->byteOrder, 2);
  EXPECT_EQ(XULONG_FromStdToProc(0x11223344u), 0x44332211u);
  EXPECT_EQ(XUWORD_FromStdToProc(0xA1B2), 0xB2A1);
  EXPECT_EQ(XUWORD_FromProcToStd(0xA1B2), 0xB2A1);

  const double d = 1.5;
  const XDOUBLE sd = XDOUBLE_FromProcToStd(d);
  const unsigned char wantD[8] = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
  // The converted double must match wantD byte for byte, and converting back must restore the
  // original.
  EXPECT_EQ(memcmp(&sd, wantD, 8), 0);
  EXPECT_EQ(XDOUBLE_FromStdToProc(sd), d);

  const float f = -2.0f;
  const XFLOAT sf = XFLOAT_FromProcToStd(f);
  const unsigned char wantF[4] = {0xC0, 0, 0, 0};
  EXPECT_EQ(memcmp(&sf, wantF, 4), 0);
  EXPECT_EQ(XFLOAT_FromStdToProc(sf), f);
}

TEST_F(StringTest, ConvertersLeaveValuesAloneWhenFlagSaysBigEndian) {
  // Setting the flag to 1 makes every converter return its input unchanged, so the converters
  // follow the cached flag, not the host.
  glb->byteOrder = 1;
  EXPECT_EQ(XULONG_FromProcToStd(0x11223344u), 0x11223344u);
  EXPECT_EQ(XUWORD_FromStdToProc(0xA1B2), 0xA1B2);
  EXPECT_EQ(XDOUBLE_FromProcToStd(1.5), 1.5);
  EXPECT_EQ(XFLOAT_FromStdToProc(-2.0f), -2.0f);
}
