// The hybrid filterbank of a granule: short-block reordering, alias reduction, the IMDCT with
// its windows and overlap-add, and frequency inversion.
#include <cmath>
#include <cstring>

#include "corvex/sound/mp3/mp3_layer3_internal.h"

namespace {

struct THybridTables {
  // Long IMDCT: output i of 36 for input k, for the 18 outputs that determine the rest
  // (0-8 and 18-26); padded for vector loops.
  alignas(16) XFLOAT longCos[18][20];
  alignas(16) XFLOAT shortCos[6][12];
  alignas(16) XFLOAT window[4][36];  // by block type; type 2 holds the 12-point window
  XFLOAT aliasCs[8], aliasCa[8];

  THybridTables() {
    memset(longCos, 0, sizeof(longCos));
    for (int k = 0; k < 18; ++k) {
      for (int m = 0; m < 18; ++m) {
        const int i = m < 9 ? m : m + 9;
        longCos[k][m] = static_cast<XFLOAT>(cos(M_PI / 72 * (2 * i + 19) * (2 * k + 1)));
      }
    }
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < 12; ++i)
        shortCos[k][i] = static_cast<XFLOAT>(cos(M_PI / 24 * (2 * i + 7) * (2 * k + 1)));
    for (int i = 0; i < 36; ++i) {
      const XFLOAT longWin = static_cast<XFLOAT>(sin(M_PI / 36 * (i + 0.5)));
      window[0][i] = longWin;
      window[1][i] = i < 18   ? longWin
                     : i < 24 ? 1.0f
                     : i < 30 ? static_cast<XFLOAT>(sin(M_PI / 12 * (i - 18 + 0.5)))
                              : 0.0f;
      window[3][i] = i < 6    ? 0.0f
                     : i < 12 ? static_cast<XFLOAT>(sin(M_PI / 12 * (i - 6 + 0.5)))
                     : i < 18 ? 1.0f
                              : longWin;
      window[2][i] = i < 12 ? static_cast<XFLOAT>(sin(M_PI / 12 * (i + 0.5))) : 0.0f;
    }
    static const double kAlias[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      const double d = sqrt(1.0 + kAlias[i] * kAlias[i]);
      aliasCs[i] = static_cast<XFLOAT>(1.0 / d);
      aliasCa[i] = static_cast<XFLOAT>(kAlias[i] / d);
    }
  }
};

const THybridTables& Tables() {
  static const THybridTables t;
  return t;
}

typedef XFLOAT TVec4 __attribute__((vector_size(16)));

// 36-point IMDCT of 18 lines, windowed: outputs 9-17 mirror 0-8 negated, 27-35 mirror 18-26.
// The 20 sums stay in five vector registers.
void ImdctLong(const XFLOAT* in, const XFLOAT* window, XFLOAT* out, const THybridTables& t) {
  TVec4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {};
  for (int k = 0; k < 18; ++k) {
    const TVec4* row = reinterpret_cast<const TVec4*>(t.longCos[k]);
    const XFLOAT x = in[k];
    a0 += x * row[0], a1 += x * row[1], a2 += x * row[2], a3 += x * row[3], a4 += x * row[4];
  }
  const TVec4 acc[5] = {a0, a1, a2, a3, a4};
  alignas(16) XFLOAT sum[20];
  memcpy(sum, acc, sizeof(sum));
  for (int i = 0; i < 9; ++i) {
    out[i] = sum[i] * window[i];
    out[17 - i] = -sum[i] * window[17 - i];
    out[18 + i] = sum[9 + i] * window[18 + i];
    out[35 - i] = sum[9 + i] * window[35 - i];
  }
}

// Three 12-point IMDCTs of interleaved lines, windowed and overlapped at 6, 12 and 18.
void ImdctShort(const XFLOAT* in, XFLOAT* out, const THybridTables& t) {
  memset(out, 0, 36 * sizeof(XFLOAT));
  for (int w = 0; w < 3; ++w) {
    XFLOAT acc[12] = {};
    for (int k = 0; k < 6; ++k) {
      const XFLOAT x = in[3 * k + w];
      for (int i = 0; i < 12; ++i) acc[i] += x * t.shortCos[k][i];
    }
    for (int i = 0; i < 12; ++i) out[6 + 6 * w + i] += acc[i] * t.window[2][i];
  }
}

}  // namespace

void CMp3LayerIII::Hybrid(const TMp3Granule& g, XLONG ch) {
  const THybridTables& t = Tables();
  XFLOAT* x = xr[ch];
  XLONG n = count[ch];
  if (g.shortBlocks) {
    // Short bands come window after window; the IMDCT wants the three windows interleaved.
    alignas(16) XFLOAT tmp[576];
    const XLONG first = g.mixed ? 3 : 0;
    const XLONG from = bands->shortStart[first] * 3;
    for (XLONG band = first; band < 13; ++band) {
      const XLONG start = bands->shortStart[band] * 3;
      const XLONG width = bands->shortStart[band + 1] - bands->shortStart[band];
      for (XLONG w = 0; w < 3; ++w)
        for (XLONG j = 0; j < width; ++j) tmp[start + 3 * j + w] = x[start + w * width + j];
    }
    memcpy(x + from, tmp + from, (576 - from) * sizeof(XFLOAT));
    n = 576;
  }
  // Alias reduction between long-block subbands: all of them, or the first two of a mixed block.
  const XLONG boundaries = g.shortBlocks ? (g.mixed ? 1 : 0) : 31;
  for (XLONG sb = 1; sb <= boundaries && sb * 18 - 8 < n; ++sb) {
    XFLOAT* lo = x + sb * 18 - 1;
    XFLOAT* hi = x + sb * 18;
    for (int i = 0; i < 8; ++i) {
      const XFLOAT a = lo[-i], b = hi[i];
      lo[-i] = a * t.aliasCs[i] - b * t.aliasCa[i];
      hi[i] = b * t.aliasCs[i] + a * t.aliasCa[i];
    }
  }
  const XLONG active = n >= 576 - 8 ? 32 : (n + 8 + 17) / 18;
  for (XLONG sb = 0; sb < 32; ++sb) {
    XFLOAT* prev = overlap[ch][sb];
    alignas(16) XFLOAT res[36];
    if (sb < active) {
      if (g.shortBlocks && !(g.mixed && sb < 2))
        ImdctShort(x + sb * 18, res, t);
      else
        ImdctLong(x + sb * 18, t.window[g.shortBlocks ? 0 : g.blockType], res, t);
      for (int i = 0; i < 18; ++i) {
        hybrid[i][sb] = res[i] + prev[i];
        prev[i] = res[18 + i];
      }
    } else {
      for (int i = 0; i < 18; ++i) {
        hybrid[i][sb] = prev[i];
        prev[i] = 0.0f;
      }
    }
    // Every odd sample of every odd subband is negated.
    if (sb & 1)
      for (int i = 1; i < 18; i += 2) hybrid[i][sb] = -hybrid[i][sb];
  }
}
