// The accurate integer inverse DCT: the Loeffler-Ligtenberg-Moschytz factorisation with 13-bit
// fixed-point constants, columns first keeping 2 extra bits, then rows. Products and sums are
// 64-bit, so no coefficient a hostile file can give overflows them.
#include <cstring>

#include "corvex/gfx/jpeg/jpgdecoder_internal.h"

namespace {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

constexpr XLONGLONG Fix(double x) { return static_cast<XLONGLONG>(x * (1 << kConstBits) + 0.5); }

constexpr XLONGLONG kF0_298631336 = Fix(0.298631336);
constexpr XLONGLONG kF0_390180644 = Fix(0.390180644);
constexpr XLONGLONG kF0_541196100 = Fix(0.541196100);
constexpr XLONGLONG kF0_765366865 = Fix(0.765366865);
constexpr XLONGLONG kF0_899976223 = Fix(0.899976223);
constexpr XLONGLONG kF1_175875602 = Fix(1.175875602);
constexpr XLONGLONG kF1_501321110 = Fix(1.501321110);
constexpr XLONGLONG kF1_847759065 = Fix(1.847759065);
constexpr XLONGLONG kF1_961570560 = Fix(1.961570560);
constexpr XLONGLONG kF2_053119869 = Fix(2.053119869);
constexpr XLONGLONG kF2_562915447 = Fix(2.562915447);
constexpr XLONGLONG kF3_072711026 = Fix(3.072711026);

constexpr XLONGLONG Descale(XLONGLONG x, int n) { return (x + (XLONGLONG{1} << (n - 1))) >> n; }

// One 8-point transform of in[0], in[step], ... in[7 * step]; the eight outputs, still scaled
// by 2^kConstBits, are written to out[0..7].
inline void Transform8(const XLONGLONG* in, XLONGLONG out[8]) {
  // Even part.
  XLONGLONG z2 = in[2], z3 = in[6];
  XLONGLONG z1 = (z2 + z3) * kF0_541196100;
  const XLONGLONG e2 = z1 - z3 * kF1_847759065;
  const XLONGLONG e3 = z1 + z2 * kF0_765366865;
  const XLONGLONG e0 = (in[0] + in[4]) * (XLONGLONG{1} << kConstBits);
  const XLONGLONG e1 = (in[0] - in[4]) * (XLONGLONG{1} << kConstBits);
  const XLONGLONG t10 = e0 + e3, t13 = e0 - e3, t11 = e1 + e2, t12 = e1 - e2;

  // Odd part.
  XLONGLONG o0 = in[7], o1 = in[5], o2 = in[3], o3 = in[1];
  z1 = o0 + o3;
  z2 = o1 + o2;
  z3 = o0 + o2;
  XLONGLONG z4 = o1 + o3;
  const XLONGLONG z5 = (z3 + z4) * kF1_175875602;
  o0 *= kF0_298631336;
  o1 *= kF2_053119869;
  o2 *= kF3_072711026;
  o3 *= kF1_501321110;
  z1 *= -kF0_899976223;
  z2 *= -kF2_562915447;
  z3 = z3 * -kF1_961570560 + z5;
  z4 = z4 * -kF0_390180644 + z5;
  o0 += z1 + z3;
  o1 += z2 + z4;
  o2 += z2 + z3;
  o3 += z1 + z4;

  out[0] = t10 + o3;
  out[7] = t10 - o3;
  out[1] = t11 + o2;
  out[6] = t11 - o2;
  out[2] = t12 + o1;
  out[5] = t12 - o1;
  out[3] = t13 + o0;
  out[4] = t13 - o0;
}

}  // namespace

void xJPGInverseDCT(const XWORD* coef, const XLONG* quant, XUBYTE* out, XLONG stride) {
  // Columns, into a 32-bit work area as wide as a valid picture's values need (a hostile
  // file's values wrap there, harmlessly). A column whose AC terms are all zero is its DC term
  // throughout.
  XLONG work[64];
  for (int x = 0; x < 8; x++) {
    const XWORD* c = coef + x;
    const XLONG* q = quant + x;
    if (!(c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56])) {
      const XLONG dc = static_cast<XLONG>(XLONGLONG{c[0]} * q[0] * (1 << kPass1Bits));
      for (int y = 0; y < 8; y++) work[y * 8 + x] = dc;
      continue;
    }
    XLONGLONG in[8], t[8];
    for (int y = 0; y < 8; y++) in[y] = XLONGLONG{c[y * 8]} * q[y * 8];
    Transform8(in, t);
    for (int y = 0; y < 8; y++)
      work[y * 8 + x] = static_cast<XLONG>(Descale(t[y], kConstBits - kPass1Bits));
  }
  // Rows, into samples centred on 128 and clamped through the range table.
  const XUBYTE* limit = JPG_RANGE.table + 384;
  for (int y = 0; y < 8; y++, out += stride) {
    const XLONG* w = work + y * 8;
    if (!(w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7])) {
      memset(out, limit[Descale(w[0], kPass1Bits + 3) & 1023], 8);
      continue;
    }
    XLONGLONG in[8], t[8];
    for (int x = 0; x < 8; x++) in[x] = w[x];
    Transform8(in, t);
    for (int x = 0; x < 8; x++) out[x] = limit[Descale(t[x], kConstBits + kPass1Bits + 3) & 1023];
  }
}

void xJPGFlatBlock(XWORD dc, XLONG quant, XUBYTE* out, XLONG stride) {
  // What the transform gives for a block without AC terms, at once.
  const XLONG w = static_cast<XLONG>(XLONGLONG{dc} * quant * (1 << kPass1Bits));
  const XUBYTE v = JPG_RANGE.table[384 + (Descale(w, kPass1Bits + 3) & 1023)];
  for (int y = 0; y < 8; y++, out += stride) memset(out, v, 8);
}
