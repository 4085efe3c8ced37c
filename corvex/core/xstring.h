#pragma once
// The framework's own names for the C string and memory operations, and a few of its own.
// Comparisons that promise -1, 0 or 1 compare bytes as unsigned values.
#include <cstring>

#include "corvex/core/types.h"

inline size_t xStrlen(const char* s) { return strlen(s); }
inline char* xStrcpy(char* d, const char* s) { return strcpy(d, s); }
// As the C library: no terminator when `s` holds n or more characters.
CORVEX_API char* xStrncpy(char* d, const char* s, size_t n);
inline char* xStrcat(char* d, const char* s) { return strcat(d, s); }
inline char* xStrncat(char* d, const char* s, size_t n) { return strncat(d, s, n); }
inline int xStrncmp(const char* a, const char* b, size_t n) { return strncmp(a, b, n); }
inline char* xStrchr(char* s, int c) { return strchr(s, c); }
inline const char* xStrchr(const char* s, int c) { return strchr(s, c); }
inline char* xStrrchr(char* s, int c) { return strrchr(s, c); }
inline const char* xStrrchr(const char* s, int c) { return strrchr(s, c); }
inline char* xStrstr(char* s, const char* t) { return strstr(s, t); }
inline const char* xStrstr(const char* s, const char* t) { return strstr(s, t); }
inline char* xStrpbrk(char* s, const char* set) { return strpbrk(s, set); }
inline const char* xStrpbrk(const char* s, const char* set) { return strpbrk(s, set); }

// A letter or digit of the C locale, whatever locale the process runs in.
inline bool xIsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline void* xMemcpy(void* d, const void* s, size_t n) { return n ? memcpy(d, s, n) : d; }
inline void* xMemset(void* d, int c, size_t n) { return n ? memset(d, c, n) : d; }
inline void* xMemZero(void* d, size_t n) { return xMemset(d, 0, n); }
inline void* xMemchr(void* p, int c, size_t n) { return n ? memchr(p, c, n) : nullptr; }
inline const void* xMemchr(const void* p, int c, size_t n) { return n ? memchr(p, c, n) : nullptr; }

CORVEX_API int xStrcmp(const char* a, const char* b);
// A copy of `s` in a new block, freed with delete[]; null when memory is short.
CORVEX_API char* xStrDup(const char* s);
CORVEX_API int xMemcmp(const void* a, const void* b, size_t n);
// ASCII case is ignored; the result is negative, 0 or positive.
CORVEX_API int xStricmp(const char* a, const char* b);
CORVEX_API int xStrnicmp(const char* a, const char* b, size_t n);

// Stores the 16-bit value `w` n times.
CORVEX_API void xMemset16(void* d, XUWORD w, size_t n);
// Stores n 3-byte groups: (v >> 16), (v >> 8), v.
CORVEX_API void xMemset24(void* d, XULONG v, size_t n);

// 1 when byte `c` occurs in [start, end) (0 also when start >= end).
CORVEX_API XLONG xCheckForCharInBlock(const void* start, const void* end, int c);
// 1 when byte `c` occurs in the first `length` bytes of `block`.
CORVEX_API XLONG xCheckForCharInBlock(const void* block, XULONG length, int c);

// Appends `text`, then "TRUE" for 1, "FALSE" for 0, or the value in decimal.
CORVEX_API char* xStrcatVariableTRUEFALSE(char* d, const char* text, XLONG value);
CORVEX_API char* xStrcatVariableSTRING(char* d, const char* text, const char* s);
