#include "corvex/sound/mp3/mp3_synthesis_internal.h"

#include <cmath>
#include <cstring>

#include "corvex/sound/mp3/mp3_tables_internal.h"

namespace {

struct TSynthTables {
  // 1 / (2 cos(pi (2k + 1) / (2n))) for the butterflies of the n = 32, 16, 8, 4 and 2-point
  // stages, 31 constants; a stage's constants start at 32 - n.
  XFLOAT cosines[31];
  alignas(16) XFLOAT window[512];

  TSynthTables() {
    for (int n = 32; n >= 2; n /= 2)
      for (int k = 0; k < n / 2; ++k)
        cosines[32 - n + k] = static_cast<XFLOAT>(0.5 / cos(M_PI * (2 * k + 1) / (2.0 * n)));
    for (int i = 0; i < 512; ++i) window[i] = static_cast<XFLOAT>(kMp3SynthWindow[i] / 65536.0);
  }
};

const TSynthTables& Tables() {
  static const TSynthTables tables;
  return tables;
}

// DCT-II, X[m] = sum x[k] cos(pi (2k + 1) m / (2N)), by splitting into the even outputs (the DCT
// of the folded sums) and the odd ones (neighbouring outputs of the DCT of the scaled
// differences).
template <int N>
__attribute__((always_inline)) inline void Dct(const XFLOAT* x, XFLOAT* out,
                                               const TSynthTables& t) {
  if constexpr (N == 1) {
    out[0] = x[0];
  } else {
    constexpr int H = N / 2;
    const XFLOAT* c = t.cosines + (32 - N);
    XFLOAT g[H], h[H], ge[H], ho[H];
    for (int k = 0; k < H; ++k) {
      g[k] = x[k] + x[N - 1 - k];
      h[k] = (x[k] - x[N - 1 - k]) * c[k];
    }
    Dct<H>(g, ge, t);
    Dct<H>(h, ho, t);
    for (int m = 0; m < H; ++m) {
      out[2 * m] = ge[m];
      out[2 * m + 1] = ho[m] + (m + 1 < H ? ho[m + 1] : 0.0f);
    }
  }
}

}  // namespace

CMp3Synthesis::CMp3Synthesis() {
  Tables();
  memset(v, 0, sizeof(v));
}

void CMp3Synthesis::Filter(const XFLOAT* subbands, XFLOAT* out, XLONG stride) {
  const TSynthTables& t = Tables();
  XFLOAT X[32];
  Dct<32>(subbands, X, t);

  // The matrixing V[i] = sum S[k] cos((16 + i)(2k + 1) pi / 64) in terms of the DCT.
  newest = (newest + 15) & 15;
  XFLOAT* nv = v[newest];
  for (int i = 0; i < 16; ++i) nv[i] = X[16 + i];
  nv[16] = 0.0f;
  for (int i = 17; i < 49; ++i) nv[i] = -X[48 - i];
  for (int i = 49; i < 64; ++i) nv[i] = -X[i - 48];

  // The 32 sums stay in eight vector registers.
  typedef XFLOAT TVec4 __attribute__((vector_size(16)));
  TVec4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
  for (int age = 0; age < 16; ++age) {
    const TVec4* s = reinterpret_cast<const TVec4*>(v[(newest + age) & 15] + (age & 1) * 32);
    const TVec4* w = reinterpret_cast<const TVec4*>(t.window + 32 * age);
    a0 += w[0] * s[0], a1 += w[1] * s[1], a2 += w[2] * s[2], a3 += w[3] * s[3];
    a4 += w[4] * s[4], a5 += w[5] * s[5], a6 += w[6] * s[6], a7 += w[7] * s[7];
  }
  const TVec4 acc[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
  alignas(16) XFLOAT sum[32];
  memcpy(sum, acc, sizeof(sum));
  for (int j = 0; j < 32; ++j) out[j * stride] = sum[j];
}
