// Joint stereo: mid/side and intensity stereo of a granule, MPEG-1 and LSF.
#include <cmath>

#include "corvex/sound/mp3/mp3_layer3_internal.h"

namespace {

constexpr XFLOAT kInvSqrt2 = 0.70710678118654752f;

struct TIntensityTables {
  // MPEG-1: left and right shares of positions 0-6 (tan(pos pi / 12) as left/right).
  XFLOAT left[7], right[7];
  // LSF: io^k for the two intensity scales, io = 2^-1/4 or 2^-1/2; k up to 15.
  XFLOAT lsf[2][16];
  TIntensityTables() {
    for (int p = 0; p < 7; ++p) {
      const double s = sin(p * M_PI / 12), c = cos(p * M_PI / 12);
      left[p] = static_cast<XFLOAT>(s / (s + c));
      right[p] = static_cast<XFLOAT>(c / (s + c));
    }
    for (int k = 0; k < 16; ++k) {
      lsf[0][k] = static_cast<XFLOAT>(pow(2.0, -0.25 * k));
      lsf[1][k] = static_cast<XFLOAT>(pow(2.0, -0.5 * k));
    }
  }
};

const TIntensityTables& Tables() {
  static const TIntensityTables t;
  return t;
}

inline XLONG Max(XLONG a, XLONG b) { return a > b ? a : b; }

}  // namespace

// Lines coded as plain left/right or mid/side.
void CMp3LayerIII::Plain(XLONG from, XLONG to) {
  if (!midSide) return;
  for (XLONG i = from; i < to; ++i) {
    const XFLOAT m = xr[0][i], s = xr[1][i];
    xr[0][i] = (m + s) * kInvSqrt2;
    xr[1][i] = (m - s) * kInvSqrt2;
  }
}

// Lines that take the left channel's values, shared out by intensity position `pos`; a
// position past the legal ones (7 in MPEG-1, `limit` in LSF) leaves them coded as plain.
void CMp3LayerIII::Intensity(XLONG from, XLONG to, XLONG pos, XLONG limit) {
  const TIntensityTables& t = Tables();
  XFLOAT kl = 1.0f, kr = 1.0f;
  if (!lsf) {
    if (pos >= 7) return Plain(from, to);
    kl = t.left[pos], kr = t.right[pos];
  } else {
    if (pos >= limit) return Plain(from, to);
    const XFLOAT* powers = t.lsf[scale[1].intensityScale & 1];
    if (pos & 1)
      kl = powers[(pos + 1) >> 1];
    else
      kr = powers[pos >> 1];
  }
  for (XLONG i = from; i < to; ++i) {
    const XFLOAT v = xr[0][i];
    xr[0][i] = v * kl;
    xr[1][i] = v * kr;
  }
}

// Long bands below line `to`: intensity from the band after the right channel's last non-zero
// line; the last band, which has no factor of its own, takes the one below it.
void CMp3LayerIII::IntensityLong(XLONG to) {
  const TMp3ScaleFactors& sf = scale[1];
  XLONG last = (count[1] < to ? count[1] : to) - 1;
  while (last >= 0 && xr[1][last] == 0.0f) --last;
  for (XLONG band = 0; band < 22 && bands->longStart[band] < to; ++band) {
    const XLONG from = bands->longStart[band];
    const XLONG end = bands->longStart[band + 1] < to ? bands->longStart[band + 1] : to;
    if (from <= last) {
      Plain(from, end);
    } else {
      const XLONG b = band < 21 ? band : 20;
      Intensity(from, end, sf.longs[b], sf.longLimit[b]);
    }
  }
}

void CMp3LayerIII::Stereo(const CMp3Header& header, XLONG gr) {
  const XLONG n = Max(count[0], count[1]);
  if (header.mode != 1 || !header.modeExtension) return;
  midSide = (header.modeExtension & 2) != 0;
  count[0] = count[1] = n;
  if (!(header.modeExtension & 1)) return Plain(0, n);

  // The right channel's blocks decide where intensity begins.
  const TMp3Granule& g = info[gr][1];
  if (!g.shortBlocks) return IntensityLong(576);
  const TMp3ScaleFactors& sf = scale[1];
  const XLONG first = g.mixed ? 3 : 0;
  XLONG anyCoded = 0;
  for (XLONG w = 0; w < 3; ++w) {
    // Windows are searched separately: intensity starts after each one's last coded band.
    XLONG start = first;
    for (XLONG band = 12; band >= first && start == first; --band) {
      const XLONG width = bands->shortStart[band + 1] - bands->shortStart[band];
      const XLONG from = bands->shortStart[band] * 3 + w * width;
      for (XLONG i = from; i < from + width; ++i) {
        if (xr[1][i] != 0.0f) {
          start = band + 1;
          anyCoded = 1;
          break;
        }
      }
    }
    for (XLONG band = first; band < 13; ++band) {
      const XLONG width = bands->shortStart[band + 1] - bands->shortStart[band];
      const XLONG from = bands->shortStart[band] * 3 + w * width;
      const XLONG b = band < 12 ? band : 11;
      if (band < start)
        Plain(from, from + width);
      else
        Intensity(from, from + width, sf.shorts[b][w], sf.shortLimit[b]);
    }
  }
  count[0] = count[1] = 576;
  // The long part of a mixed block is intensity-coded only when no short window is coded.
  if (g.mixed) {
    if (anyCoded)
      Plain(0, 36);
    else
      IntensityLong(36);
  }
}
