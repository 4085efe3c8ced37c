// Blits into 16-bit buffers.
#include "corvex/gfx/blitrows_internal.h"

namespace {

typedef XUWORD TWords16 __attribute__((vector_size(32)));
typedef XUWORD TWords8 __attribute__((vector_size(16)));
typedef XUWORD TWords4 __attribute__((vector_size(8)));

// One block of words: a select on the key rather than a branch per pixel. Marked blocks set a
// mark on each word copied.
template <typename TWords, bool kMarked>
__attribute__((always_inline)) inline void KeyedBlock16(const XUBYTE* s, XUBYTE* d, XUBYTE* m,
                                                        XUWORD key) {
  TWords src, dst, keys;
  for (size_t i = 0; i < sizeof keys / 2; i++) keys[i] = key;
  memcpy(&src, s, sizeof src);
  memcpy(&dst, d, sizeof dst);
  const TWords hit = src == keys;
  dst = (dst & hit) | (src & ~hit);
  memcpy(d, &dst, sizeof dst);
  if (kMarked)
    for (size_t i = 0; i < sizeof keys / 2; i++) m[i] |= static_cast<XUBYTE>(~hit[i] & 1);
}

// Blocks of the widest words, then one of eight and one of four, since narrow sprites (a
// 20-pixel chip) would otherwise spend most of a row in the one-by-one tail.
template <typename TWide, bool kMarked>
__attribute__((always_inline)) inline void KeyedRowOf(const XUBYTE* s, XUBYTE* d, XUBYTE* m,
                                                      XLONG width, XUWORD key) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "16-bit pixels are little-endian");
  // Unmarked rows have no marks to step through.
  const auto marks = [m](XLONG x) { return kMarked ? m + x : nullptr; };
  constexpr XLONG kWide = sizeof(TWide) / 2;
  XLONG x = 0;
  for (; x + kWide <= width; x += kWide)
    KeyedBlock16<TWide, kMarked>(s + 2 * x, d + 2 * x, marks(x), key);
  if (kWide > 8 && x + 8 <= width) {
    KeyedBlock16<TWords8, kMarked>(s + 2 * x, d + 2 * x, marks(x), key);
    x += 8;
  }
  if (x + 4 <= width) {
    KeyedBlock16<TWords4, kMarked>(s + 2 * x, d + 2 * x, marks(x), key);
    x += 4;
  }
  for (; x < width; x++) {
    const XUWORD w = Word(s + 2 * x);
    if (w == key) continue;
    PutWord(d + 2 * x, w);
    if (kMarked) m[x] = 1;
  }
}

template <bool kMarked>
void KeyedRow16(const XUBYTE* s, XUBYTE* d, XUBYTE* m, XLONG width, XUWORD key) {
  KeyedRowOf<TWords8, kMarked>(s, d, m, width, key);
}

// Sixteen words a block where the processor has AVX2: a frame of keyed sprites is mostly this.
template <bool kMarked>
__attribute__((target("avx2"))) void KeyedRow16Avx2(const XUBYTE* s, XUBYTE* d, XUBYTE* m,
                                                    XLONG width, XUWORD key) {
  KeyedRowOf<TWords16, kMarked>(s, d, m, width, key);
}

const bool haveAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// The keyed row copy this processor runs fastest.
template <bool kMarked>
auto KeyedRow16For() {
  return haveAvx2 ? &KeyedRow16Avx2<kMarked> : &KeyedRow16<kMarked>;
}

void From8(const TBltJob& job) {
  const T16Layout out(*job.dest);
  const CPalette& pal = PaletteOf(*job.source);
  XUWORD lut[256];
  TRGBA c;
  for (int i = 0; i < 256; i++) {
    pal.GetIndex(&c, i);
    lut[i] = out.Pack(c.red, c.green, c.blue);
  }
  const XUBYTE key = job.source->pixels[0];
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    XUBYTE* m = job.MarkRow(y);
    for (XLONG x = 0; x < job.width; x++) {
      if (job.keyed && s[x] == key) continue;
      PutWord(d + 2 * x, lut[s[x]]);
      if (m) m[x] = 1;
    }
  }
}

void From16(const TBltJob& job) {
  const T16Layout in(*job.source), out(*job.dest);
  const XUWORD key = Word(job.source->pixels);
  const bool same = in == out;
  const auto marked = KeyedRow16For<true>(), unmarked = KeyedRow16For<false>();
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    XUBYTE* m = job.MarkRow(y);
    if (same && !job.keyed) {
      memmove(d, s, 2 * static_cast<size_t>(job.width));
    } else if (same) {
      (m ? marked : unmarked)(s, d, m, job.width, key);
    } else {
      for (XLONG x = 0; x < job.width; x++) {
        const XUWORD w = Word(s + 2 * x);
        if (job.keyed && w == key) continue;
        PutWord(d + 2 * x, out.Pack(in.Channel(w, 0), in.Channel(w, 1), in.Channel(w, 2)));
        if (m) m[x] = 1;
      }
    }
  }
}

// With param, each channel's quantisation error goes on to the next pixel of the row.
void From24(const TBltJob& job) {
  const T24Layout in(*job.source);
  const T16Layout out(*job.dest);
  const XUBYTE* key = job.source->pixels;
  const XLONG r = in.at[0], g = in.at[1], b = in.at[2];
  for (XLONG y = 0; y < job.height; y++) {
    const XUBYTE* s = job.SrcRow(y);
    XUBYTE* d = job.DstRow(y);
    XUBYTE* m = job.MarkRow(y);
    if (!job.param) {
      for (XLONG x = 0; x < job.width; x++, s += 3) {
        if (job.keyed && s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
        PutWord(d + 2 * x, out.Pack(s[r], s[g], s[b]));
        if (m) m[x] = 1;
      }
      continue;
    }
    XLONG err[3] = {0, 0, 0};
    for (XLONG x = 0; x < job.width; x++, s += 3) {
      if (job.keyed && s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
      XLONG v[3];
      for (int c = 0; c < 3; c++) {
        v[c] = s[in.at[c]] + err[c];
        if (v[c] > 255) v[c] = 255;
        err[c] = v[c] - ((v[c] >> out.loss[c]) << out.loss[c]);
      }
      PutWord(d + 2 * x, out.Pack(v[0], v[1], v[2]));
      if (m) m[x] = 1;
    }
  }
}

}  // namespace

XLONG BltTo16(const TBltJob& job) {
  switch (job.source->depth) {
    case 8:
      From8(job);
      break;
    case 16:
      From16(job);
      break;
    default:
      From24(job);
      break;
  }
  return 1;
}
