// Baseline Huffman decoding of the entropy-coded segment (ITU T.81 Annex F): the bit buffer,
// symbols, coefficients, restart markers and the MCU loop. Past the end of the data, or once a
// marker turns up, the decoder is fed zero bits.
#include <cstring>

#include "corvex/gfx/jpeg/jpgdecoder_internal.h"

namespace {

constexpr int kNeed = 28;  // bits one symbol and its value can take: 17 + 11

}  // namespace

void CJPGDecoder::Refill() {
  while (bitCount <= 56) {
    XULONGLONG b = 0;
    XUBYTE c;
    if (!marker && src.Byte(&c)) {
      if (c != 0xFF) {
        b = c;
      } else {
        bool got;
        while ((got = src.Byte(&c)) && c == 0xFF) {
        }
        if (got && c == 0)
          b = 0xFF;
        else if (got)
          marker = c;
      }
    }
    bits |= b << (56 - bitCount);
    bitCount += 8;
  }
}

inline int CJPGDecoder::DecodeSymbol(const TJPGHuffman& t) {
  constexpr int kFast = TJPGHuffman::FAST_BITS;
  const XUWORD e = t.fast[bits >> (64 - kFast)];
  if (e) {
    bits <<= e >> 8;
    bitCount -= e >> 8;
    return e & 0xFF;
  }
  for (int length = kFast + 1; length <= 16; length++) {
    const XLONG code = static_cast<XLONG>(bits >> (64 - length));
    if (code <= t.maxCode[length]) {
      bits <<= length;
      bitCount -= length;
      return t.symbols[(t.valOffset[length] + code) & 0xFF];
    }
  }
  // No code of 16 bits or fewer: the search ends at length 17 with symbol 0.
  bits <<= 17;
  bitCount -= 17;
  return 0;
}

inline XLONG CJPGDecoder::Receive(int size) {
  XLONG v = static_cast<XLONG>(bits >> (64 - size));
  bits <<= size;
  bitCount -= size;
  if (v < (XLONG{1} << (size - 1))) v -= (XLONG{1} << size) - 1;
  return v;
}

inline bool CJPGDecoder::DecodeBlock(TJPGComponent& c) {
  memset(block, 0, sizeof(block));
  if (bitCount < kNeed) Refill();
  int s = DecodeSymbol(dcTables[c.dc]);
  if (s > 11) s = 0;  // beyond any 8-bit difference
  if (s) c.pred = static_cast<XUWORD>(c.pred + Receive(s));
  block[0] = static_cast<XWORD>(c.pred);
  const TJPGHuffman& ac = acTables[c.ac];
  bool any = false;
  for (int k = 1; k < 64;) {
    if (bitCount < kNeed) Refill();
    const XLONG fast = ac.acFast[bits >> (64 - TJPGHuffman::FAST_BITS)];
    if (fast) {
      const int taken = fast & 15;
      bits <<= taken;
      bitCount -= taken;
      k += (fast >> 4) & 15;
      if (k > 63) break;
      block[JPG_NATURAL[k++]] = static_cast<XWORD>(fast >> 8);
      any = true;
      continue;
    }
    const int rs = DecodeSymbol(ac);
    const int run = rs >> 4;
    int size = rs & 15;
    if (size > 10) size = 0;  // beyond any 8-bit coefficient
    if (!size) {
      if (run != 15) break;  // end of block
      k += 16;
      continue;
    }
    k += run;
    const XLONG v = Receive(size);
    if (k > 63) break;  // a run past the last coefficient ends the block
    block[JPG_NATURAL[k++]] = static_cast<XWORD>(v);
    any = true;
  }
  return any;
}

void CJPGDecoder::DecodeMCU(XLONG column) {
  for (int i = 0; i < scanCount; i++) {
    TJPGComponent& c = *scan[i];
    const XLONG* table = quant[c.tq];
    for (int by = 0; by < c.v; by++) {
      XUBYTE* out = c.samples + static_cast<size_t>(by) * 8 * c.stride +
                    static_cast<size_t>(column) * c.h * 8;
      for (int bx = 0; bx < c.h; bx++) {
        if (DecodeBlock(c))
          xJPGInverseDCT(block, table, out + bx * 8, c.stride);
        else
          xJPGFlatBlock(block[0], table[0], out + bx * 8, c.stride);
      }
    }
  }
}

bool CJPGDecoder::Restart() {
  bits = 0;
  bitCount = 0;
  if (!marker) {
    XUBYTE code;
    if (ReadMarker(&code)) return false;
    marker = code;
  }
  // A marker other than the one expected stays pending: the rest of the data reads as zeros.
  if (marker == 0xD0 + nextRestart) marker = 0;
  nextRestart = (nextRestart + 1) & 7;
  for (int i = 0; i < scanCount; i++) scan[i]->pred = 0;
  restartsToGo = restartInterval;
  return true;
}

void CJPGDecoder::DecodeRows(CBitmapBase* bitmap) {
  for (XLONG row = 0; row < mcusDown; row++) {
    bool ok = true;
    for (XLONG column = 0; column < mcusAcross; column++) {
      if (restartInterval) {
        if (!restartsToGo && !Restart()) {
          ok = false;
          break;
        }
        restartsToGo--;
      }
      DecodeMCU(column);
    }
    // A row whose restart marker could not be read stays black; the next row tries again.
    if (ok) ConvertRows(bitmap, row);
  }
}
