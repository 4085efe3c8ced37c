#include "corvex/core/crc.h"

#include <cerrno>
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/platform/filename.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// table[k][b]: the effect of byte b followed by k zero bytes, so eight bytes fold at once.
void Build(TCrcCache& c, XULONG poly) {
  auto& t = c.table;
  for (XULONG i = 0; i < 256; ++i) {
    XULONG r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ poly : r << 1;
    t[0][i] = r;
  }
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  // x^n mod P, stepping a byte (x^8) at a time from x^0.
  const int exponents[4] = {128, 192, 512, 576};
  XULONG r = 1;
  for (int n = 0, e = 0; e < 4; n += 8) {
    if (n == exponents[e]) c.fold[e++] = r;
    r = (r << 8) ^ t[0][r >> 24];
  }
  c.poly = poly;
}

XULONG UpdateTables(const TCrcCache& c, XULONG crc, const unsigned char* p, size_t n) {
  const auto& t = c.table;
  for (; n >= 8; n -= 8, p += 8) {
    const XULONG hi = crc ^ (XULONG{p[0]} << 24 | XULONG{p[1]} << 16 | XULONG{p[2]} << 8 | p[3]);
    crc = t[7][hi >> 24] ^ t[6][(hi >> 16) & 0xFF] ^ t[5][(hi >> 8) & 0xFF] ^ t[4][hi & 0xFF] ^
          t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n; --n, ++p) crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p];
  return crc;
}

#if defined(__x86_64__)
// Folding with carry-less multiplication. A 16-byte block, byte-reversed, is a polynomial of
// degree < 128 whose top coefficient is the first bit of the data; a block A standing d bits
// before the end of the fold is A * x^d == hi(A) * (x^(d+64) mod P) + lo(A) * (x^d mod P), a
// polynomial of degree < 96 that is XORed into the block d bits later.
constexpr size_t kMinFoldBytes = 256;

__attribute__((target("pclmul,ssse3"))) __m128i Load(const unsigned char* p) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

__attribute__((target("pclmul,ssse3"))) __m128i Fold(__m128i a, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00)), next);
}

// Folds whole 16-byte blocks of p[0, n) (n >= 64) into one and hands it to the tables, which
// multiply by x^32 and reduce; returns the CRC register after those blocks.
__attribute__((target("pclmul,ssse3"))) XULONG UpdateClmul(const TCrcCache& c, XULONG crc,
                                                           const unsigned char*& p, size_t& n) {
  const __m128i k128 = _mm_set_epi64x(c.fold[1], c.fold[0]);
  const __m128i k512 = _mm_set_epi64x(c.fold[3], c.fold[2]);
  __m128i x0 = _mm_xor_si128(Load(p), _mm_set_epi64x(XULONGLONG{crc} << 32, 0));
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  for (p += 64, n -= 64; n >= 64; p += 64, n -= 64) {
    x0 = Fold(x0, k512, Load(p));
    x1 = Fold(x1, k512, Load(p + 16));
    x2 = Fold(x2, k512, Load(p + 32));
    x3 = Fold(x3, k512, Load(p + 48));
  }
  __m128i x = Fold(Fold(Fold(x0, k128, x1), k128, x2), k128, x3);
  for (; n >= 16; p += 16, n -= 16) x = Fold(x, k128, Load(p));
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  unsigned char bytes[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(x, reverse));
  return UpdateTables(c, 0, bytes, sizeof(bytes));
}

const bool haveClmul = [] {
  __builtin_cpu_init();  // this may run before libgcc's own initialiser
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}();
#endif

XULONG Update(const TCrcCache& c, XULONG crc, const unsigned char* p, size_t n) {
#if defined(__x86_64__)
  if (haveClmul && n >= kMinFoldBytes) crc = UpdateClmul(c, crc, p, n);
#endif
  return UpdateTables(c, crc, p, n);
}

// The cache to use: glb's, rebuilt when the polynomial changes, or `local` without glb.
const TCrcCache& Cache(TCrcCache* cached, TCrcCache& local, XULONG poly) {
  TCrcCache& c = cached ? *cached : local;
  if (!cached || c.poly != poly) Build(c, poly);
  return c;
}

XLONG RecordErrno(XLONG code, int sysCode) {
  if (glb) glb->error.SetError(code, sysCode, 0, __FILE__, __LINE__);
  return 0;
}

}  // namespace

XLONG xCalcCrc(const unsigned char* data, XULONG length, XULONG* crc, XULONG polynomial) {
  TCrcCache local;
  const TCrcCache& c = Cache(glb ? &glb->crc : nullptr, local, polynomial);
  *crc = Update(c, 0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
  return 1;
}

XLONG xCalcFileCrc(const char* file, XULONG* crc, XULONG polynomial) {
  FILE* f = xPlatformFileOpen(file, "rb");
  if (!f) return RecordErrno(XERR_OPEN, errno);
  setvbuf(f, nullptr, _IONBF, 0);
  TCrcCache local;
  const TCrcCache& c = Cache(glb ? &glb->fileCrc : nullptr, local, polynomial);
  XULONG r = 0xFFFFFFFFu;
  unsigned char block[32768];
  size_t n;
  while ((n = fread(block, 1, sizeof(block), f)) > 0) r = Update(c, r, block, n);
  const int readErrno = errno;
  const bool failed = ferror(f);
  fclose(f);
  if (failed) {
    *crc = 0;
    return RecordErrno(XERR_READ, readErrno);
  }
  *crc = r ^ 0xFFFFFFFFu;
  if (glb) glb->error.Clear();
  return 1;
}
