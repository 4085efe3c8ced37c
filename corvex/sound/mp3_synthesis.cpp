#include "corvex/sound/mp3_synthesis.h"

#include <cmath>
#include <cstring>

#include "corvex/sound/mp3_tables.h"

namespace {

struct TSynthTables {
  // 1 / (2 cos(pi (2k + 1) / (4n))) for the butterflies of n = 16, 8, 4, 2, 1: 31 constants.
  XFLOAT cos32[16], cos16[8], cos8[4], cos4[2], cos2[1];
  alignas(16) XFLOAT window[512];

  TSynthTables() {
    Fill(cos32, 16);
    Fill(cos16, 8);
    Fill(cos8, 4);
    Fill(cos4, 2);
    Fill(cos2, 1);
    for (int i = 0; i < 512; ++i) window[i] = static_cast<XFLOAT>(kMp3SynthWindow[i] / 65536.0);
  }
  static void Fill(XFLOAT* c, int half) {
    for (int k = 0; k < half; ++k)
      c[k] = static_cast<XFLOAT>(0.5 / cos(M_PI * (2 * k + 1) / (4.0 * half)));
  }
  const XFLOAT* Cos(int n) const {
    switch (n) {
      case 32:
        return cos32;
      case 16:
        return cos16;
      case 8:
        return cos8;
      case 4:
        return cos4;
      default:
        return cos2;
    }
  }
};

const TSynthTables& Tables() {
  static const TSynthTables tables;
  return tables;
}

// DCT-II, X[m] = sum x[k] cos(pi (2k + 1) m / (2N)), by splitting into the even outputs (the DCT
// of the folded sums) and the odd ones (neighbouring outputs of the DCT of the scaled
// differences). `x` is consumed.
template <int N>
void Dct(XFLOAT* x, XFLOAT* out, const TSynthTables& t) {
  if constexpr (N == 1) {
    out[0] = x[0];
  } else {
    constexpr int H = N / 2;
    const XFLOAT* c = t.Cos(N);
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
  XFLOAT x[32], X[32];
  memcpy(x, subbands, sizeof(x));
  Dct<32>(x, X, t);

  // The matrixing V[i] = sum S[k] cos((16 + i)(2k + 1) pi / 64) in terms of the DCT.
  newest = (newest + 15) & 15;
  XFLOAT* nv = v[newest];
  for (int i = 0; i < 16; ++i) nv[i] = X[16 + i];
  nv[16] = 0.0f;
  for (int i = 17; i < 49; ++i) nv[i] = -X[48 - i];
  for (int i = 49; i < 64; ++i) nv[i] = -X[i - 48];

  alignas(16) XFLOAT sum[32] = {};
  for (int age = 0; age < 16; ++age) {
    const XFLOAT* src = v[(newest + age) & 15] + (age & 1) * 32;
    const XFLOAT* w = t.window + 32 * age;
    for (int j = 0; j < 32; ++j) sum[j] += w[j] * src[j];
  }
  for (int j = 0; j < 32; ++j) out[j * stride] = sum[j];
}
