// Huffman decoding of a granule's lines and their requantisation.
#include <cmath>

#include "corvex/sound/mp3/mp3_huffman_internal.h"
#include "corvex/sound/mp3/mp3_layer3_internal.h"

namespace {

constexpr XLONG kPowTableSize = 8192;

const XFLOAT* Pow43() {
  static const XFLOAT* table = [] {
    static XFLOAT t[kPowTableSize];
    for (XLONG i = 0; i < kPowTableSize; ++i) t[i] = static_cast<XFLOAT>(pow(i, 4.0 / 3.0));
    return t;
  }();
  return table;
}

// |v|^(4/3) with v's sign; 13 linbits reach 8206, past the table, and are computed exactly.
inline XFLOAT Requant(XLONG v, const XFLOAT* pow43) {
  const XLONG a = v < 0 ? -v : v;
  const XFLOAT m = a < kPowTableSize ? pow43[a] : static_cast<XFLOAT>(a * cbrt(double(a)));
  return v < 0 ? -m : m;
}

// 2^(quarters / 4).
inline XFLOAT Pow2Quarter(XLONG quarters) {
  static const XFLOAT kQuarter[4] = {1.0f, 1.18920712f, 1.41421356f, 1.68179283f};
  return ldexpf(kQuarter[quarters & 3], quarters >> 2);
}

inline XLONG Min(XLONG a, XLONG b) { return a < b ? a : b; }

}  // namespace

XLONG CMp3LayerIII::ReadHuffman(const TMp3Granule& g, XLONG end, XLONG* values) {
  const TMp3HuffTable* tables = Mp3HuffTables();
  XLONG i = 0;
  XLONG pos = reserve.Position();
  const XLONG bigEnd = g.bigValues * 2;
  const XLONG regionEnd[3] = {Min(g.region1Start, bigEnd), Min(g.region2Start, bigEnd), bigEnd};
  for (XLONG r = 0; r < 3 && tables; ++r) {
    const TMp3HuffTable& t = tables[g.tableSelect[r]];
    // Tables 0, 4 and 14 hold no codes: their lines are 0.
    if (!t.entries) {
      for (; i < regionEnd[r]; ++i) values[i] = 0;
      continue;
    }
    const XLONG linbits = t.linbits;
    while (i < regionEnd[r] && pos < end) {
      reserve.SetPosition(pos);
      XULONGLONG w = reserve.Window();
      XULONG len;
      const XULONG pair = Mp3HuffDecode(t, static_cast<XULONG>(w >> 32), &len);
      w <<= len;
      XLONG x = static_cast<XLONG>(pair >> 4), y = static_cast<XLONG>(pair & 15);
      // Code, linbits and signs of a pair take at most 47 of the window's 57 bits.
      if (x == 15 && linbits) {
        x += static_cast<XLONG>(w >> (64 - linbits));
        w <<= linbits;
        len += linbits;
      }
      if (x) {
        if (w >> 63) x = -x;
        w <<= 1;
        ++len;
      }
      if (y == 15 && linbits) {
        y += static_cast<XLONG>(w >> (64 - linbits));
        w <<= linbits;
        len += linbits;
      }
      if (y) {
        if (w >> 63) y = -y;
        ++len;
      }
      values[i] = x;
      values[i + 1] = y;
      i += 2;
      pos += static_cast<XLONG>(len);
    }
  }
  if (i < bigEnd) {
    // The granule's bits ended inside the big values.
    for (XLONG k = i; k < 576; ++k) values[k] = 0;
    reserve.SetPosition(pos);
    return i;
  }
  const TMp3HuffTable* quads = tables ? &tables[32 + g.count1Table] : nullptr;
  while (quads && i + 4 <= 576 && pos < end) {
    reserve.SetPosition(pos);
    XULONGLONG w = reserve.Window();
    XULONG len;
    const XULONG q = Mp3HuffDecode(*quads, static_cast<XULONG>(w >> 32), &len);
    w <<= len;
    XLONG v[4] = {static_cast<XLONG>(q >> 5), static_cast<XLONG>(q >> 4 & 1),
                  static_cast<XLONG>(q >> 1 & 1), static_cast<XLONG>(q & 1)};
    for (XLONG k = 0; k < 4; ++k) {
      if (!v[k]) continue;
      if (w >> 63) v[k] = -1;
      w <<= 1;
      ++len;
    }
    // A quadruple that ends past the granule's bits is not part of it.
    if (pos + static_cast<XLONG>(len) > end) break;
    for (XLONG k = 0; k < 4; ++k) values[i + k] = v[k];
    i += 4;
    pos += static_cast<XLONG>(len);
  }
  for (XLONG k = i; k < 576; ++k) values[k] = 0;
  reserve.SetPosition(pos < end ? pos : end);
  return i;
}

void CMp3LayerIII::Requantize(const TMp3Granule& g, const TMp3ScaleFactors& sf, const XLONG* values,
                              XLONG n, XFLOAT* out) {
  const XFLOAT* pow43 = Pow43();
  const XLONG shift = g.scalefacScale ? 4 : 2;
  const XLONG gain = g.globalGain - 210;
  XLONG i = 0;
  // Long bands: all of a long block, the part below line 36 of a mixed one.
  const XLONG longEnd = g.shortBlocks ? (g.mixed ? 36 : 0) : 576;
  for (XLONG band = 0; i < longEnd && i < n; ++band) {
    const XLONG pre = g.preflag ? kMp3Pretab[band] : 0;
    const XFLOAT factor = Pow2Quarter(gain - shift * (sf.longs[band] + pre));
    const XLONG to = Min(Min(bands->longStart[band + 1], longEnd), n);
    for (; i < to; ++i) out[i] = Requant(values[i], pow43) * factor;
  }
  if (g.shortBlocks) {
    // Short bands hold their three windows one after the other.
    for (XLONG band = g.mixed ? 3 : 0; band < 13 && i < n; ++band) {
      const XLONG width = bands->shortStart[band + 1] - bands->shortStart[band];
      for (XLONG w = 0; w < 3; ++w) {
        const XFLOAT factor =
            Pow2Quarter(gain - 8 * g.subblockGain[w] - shift * sf.shorts[band][w]);
        const XLONG to = Min(i + width, n);
        for (; i < to; ++i) out[i] = Requant(values[i], pow43) * factor;
      }
    }
  }
  for (; i < 576; ++i) out[i] = 0.0f;
}
