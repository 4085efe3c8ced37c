/*
 * String and memory helpers over the C library: comparisons folded to -1, 0 or 1, ASCII-only
 * case-insensitive comparison, a zero-padding copy, 16-bit and 24-bit fills, byte searches and
 * appenders that build text.
 */
#include "corvex/core/xstring.h"

#include <cstdio>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Only A to Z are mapped, so the result does not depend on the locale.
int AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

// strcmp and memcmp already compare as unsigned char; only the magnitude is folded.
int xStrcmp(const char* a, const char* b) { return Sign(strcmp(a, b)); }

// A length of 0 compares nothing and gives 0 without calling memcmp.
int xMemcmp(const void* a, const void* b, size_t n) { return n ? Sign(memcmp(a, b, n)) : 0; }

// Returns the difference of the lowered bytes, not just its sign: "Abc" against "abd" gives -1,
// and "a" against "ab" gives 0 minus 'b'.
int xStrnicmp(const char* a, const char* b, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  for (; n; --n, ++p, ++q) {
    const int d = AsciiLower(*p) - AsciiLower(*q);
    if (d || !*p) return d;
  }
  return 0;
}

int xStricmp(const char* a, const char* b) { return xStrnicmp(a, b, SIZE_MAX); }

// strnlen reads at most n bytes; s "ab" with n 4 gives a, b, 0, 0, and "abcdef" gives "abcd" with
// no NUL.
char* xStrncpy(char* d, const char* s, size_t n) {
  const size_t len = strnlen(s, n);
  xMemcpy(d, s, len);
  xMemset(d + len, 0, n - len);
  return d;
}

// n counts 16-bit values; memcpy also writes to odd addresses, and the bytes come in host order.
void xMemset16(void* d, XUWORD w, size_t n) {
  auto* p = static_cast<unsigned char*>(d);
  for (size_t i = 0; i < n; ++i) memcpy(p + 2 * i, &w, 2);
}

// Writes the high byte first: v 0x123456 gives the bytes 12 34 56 in each of the n groups.
void xMemset24(void* d, XULONG v, size_t n) {
  const unsigned char group[3] = {static_cast<unsigned char>(v >> 16),
                                  static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v)};
  auto* p = static_cast<unsigned char*>(d);
  for (size_t i = 0; i < n; ++i) memcpy(p + 3 * i, group, 3);
}

// end is exclusive; an empty or reversed range gives 0.
XLONG xCheckForCharInBlock(const void* start, const void* end, int c) {
  const auto* s = static_cast<const unsigned char*>(start);
  const auto* e = static_cast<const unsigned char*>(end);
  if (s >= e) return 0;
  return memchr(s, c, static_cast<size_t>(e - s)) ? 1 : 0;
}

XLONG xCheckForCharInBlock(const void* block, XULONG length, int c) {
  return xMemchr(block, c, length) ? 1 : 0;
}

// 1 appends TRUE, 0 FALSE, and any other value its decimal digits; d must have room for all of it.
char* xStrcatVariableTRUEFALSE(char* d, const char* text, XLONG value) {
  xStrcat(d, text);
  if (value == 1) return xStrcat(d, "TRUE");
  if (value == 0) return xStrcat(d, "FALSE");
  char number[16];
  snprintf(number, sizeof(number), "%d", static_cast<int>(value));
  return xStrcat(d, number);
}

char* xStrcatVariableSTRING(char* d, const char* text, const char* s) {
  xStrcat(d, text);
  return xStrcat(d, s);
}

// The copy comes from new[], so it is released with delete[].
char* xStrDup(const char* s) {
  const size_t n = strlen(s) + 1;
  char* copy = new char[n];
  if (copy) memcpy(copy, s, n);
  return copy;
}
