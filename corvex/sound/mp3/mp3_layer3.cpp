/*
 * Decodes one layer III frame. Decode reads the side information from the frame body, appends the
 * frame's main data to the bit reservoir and seeks back mainDataBegin bytes to where this frame's
 * data starts. Then, for each granule and channel, it reads scale factors, Huffman values and
 * requantised lines into xr, applies joint stereo and passes the result through the hybrid
 * filterbank into the synthesis filters. The side information, scale factors, scfsi flags and
 * reservoir live in members shared by these steps, so ReadSideInfo must run before any per-granule
 * step.
 */
#include "corvex/sound/mp3/mp3_layer3_internal.h"

#include <cstring>

namespace {

// Reads the side information, most significant bit first; its length is fixed by the header.
struct TSideBits {
  const XUBYTE* p;
  XLONG pos;
  XULONG Get(XLONG bits) {
    XULONG v = 0;
    // Bit pos lives in byte pos >> 3, counted from the most significant bit; for example pos 10 is
    // bit 5 of byte 1.
    for (XLONG i = 0; i < bits; ++i, ++pos) v = (v << 1) | ((p[pos >> 3] >> (7 - (pos & 7))) & 1);
    return v;
  }
};

XLONG Min(XLONG a, XLONG b) { return a < b ? a : b; }

}  // namespace

CMp3LayerIII::CMp3LayerIII(XLONG channels, XLONG granules, XLONG sampleRow)
    : channels(channels), granules(granules), lsf(granules == 1), bands(&kMp3Bands[sampleRow]) {
  // Zeroed history means the first granule's overlap-add adds nothing.
  memset(xr, 0, sizeof(xr));
  memset(overlap, 0, sizeof(overlap));
  memset(hybrid, 0, sizeof(hybrid));
}

void CMp3LayerIII::ReadSideInfo(const CMp3Header& header, const XUBYTE* body) {
  // When protection is 0, reading starts 16 bits in to pass the check word.
  TSideBits b{body, header.protection ? 0 : 16};
  if (!lsf) {
    mainDataBegin = static_cast<XLONG>(b.Get(9));
    // These bits are skipped: 5 for one channel, 3 for two.
    b.Get(channels == 1 ? 5 : 3);
    for (XLONG ch = 0; ch < channels; ++ch)
      for (XLONG band = 0; band < 4; ++band) scfsi[ch][band] = static_cast<XLONG>(b.Get(1));
  } else {
    mainDataBegin = static_cast<XLONG>(b.Get(8));
    b.Get(channels == 1 ? 1 : 2);
  }
  for (XLONG gr = 0; gr < granules; ++gr) {
    for (XLONG ch = 0; ch < channels; ++ch) {
      TMp3Granule& g = info[gr][ch];
      g.part23Length = static_cast<XLONG>(b.Get(12));
      // More than 288 pairs would not fit in the granule's 576 lines.
      g.bigValues = Min(static_cast<XLONG>(b.Get(9)), 288);
      g.globalGain = static_cast<XLONG>(b.Get(8));
      g.scalefacCompress = static_cast<XLONG>(b.Get(lsf ? 9 : 4));
      const XLONG windowSwitching = static_cast<XLONG>(b.Get(1));
      XLONG region0, region1;
      if (windowSwitching) {
        g.blockType = static_cast<XLONG>(b.Get(2));
        g.mixed = static_cast<XLONG>(b.Get(1));
        for (XLONG r = 0; r < 2; ++r) g.tableSelect[r] = static_cast<XLONG>(b.Get(5));
        g.tableSelect[2] = 0;
        for (XLONG w = 0; w < 3; ++w) g.subblockGain[w] = static_cast<XLONG>(b.Get(3));
        // Block type 0 is reserved with window switching; it decodes as a normal long block.
        g.shortBlocks = g.blockType == 2;
        if (!g.shortBlocks) g.mixed = 0;
        region0 = g.shortBlocks && !g.mixed ? 8 : 7;
        region1 = 20 - region0;
      } else {
        g.blockType = g.mixed = g.shortBlocks = 0;
        for (XLONG r = 0; r < 3; ++r) g.tableSelect[r] = static_cast<XLONG>(b.Get(5));
        memset(g.subblockGain, 0, sizeof(g.subblockGain));
        region0 = static_cast<XLONG>(b.Get(4));
        region1 = static_cast<XLONG>(b.Get(3));
      }
      if (g.shortBlocks) {
        g.region1Start = 36;
        g.region2Start = 576;
      } else {
        // The counts can point past the band table; its last entry is line 576.
        g.region1Start = bands->longStart[Min(region0 + 1, 22)];
        g.region2Start = bands->longStart[Min(region0 + region1 + 2, 22)];
      }
      // LSF carries no preflag bit; ReadLsfScaleFactors derives it from scalefacCompress.
      g.preflag = lsf ? 0 : static_cast<XLONG>(b.Get(1));
      g.scalefacScale = static_cast<XLONG>(b.Get(1));
      g.count1Table = static_cast<XLONG>(b.Get(1));
    }
  }
}

XULONG CMp3LayerIII::GetBits(XLONG bits, XLONG end) {
  // A read that would cross the granule's end returns 0 and parks the position at end, never
  // moving it backward, so every later read in the granule also yields 0.
  if (reserve.Position() + bits > end) {
    reserve.SetPosition(end > reserve.Position() ? end : reserve.Position());
    return 0;
  }
  return reserve.Get(bits);
}

void CMp3LayerIII::ReadScaleFactors(XLONG gr, XLONG ch, XLONG end) {
  const TMp3Granule& g = info[gr][ch];
  // Factors are kept per channel, not per granule, so bands skipped through scfsi in granule 1
  // keep granule 0's values.
  TMp3ScaleFactors& sf = scale[ch];
  const XLONG slen1 = kMp3Slen[0][g.scalefacCompress & 15];
  const XLONG slen2 = kMp3Slen[1][g.scalefacCompress & 15];
  if (g.shortBlocks) {
    XLONG band = 0;
    if (g.mixed) {
      for (; band < 8; ++band) sf.longs[band] = static_cast<XUBYTE>(GetBits(slen1, end));
      // A mixed block reads 8 long bands, then short bands from band 3 on.
      band = 3;
    }
    for (; band < 12; ++band)
      for (XLONG w = 0; w < 3; ++w)
        sf.shorts[band][w] = static_cast<XUBYTE>(GetBits(band < 6 ? slen1 : slen2, end));
    // The last short band and the last long band carry no factor and stay 0.
    for (XLONG w = 0; w < 3; ++w) sf.shorts[12][w] = 0;
    return;
  }
  static const XLONG kGroupStart[5] = {0, 6, 11, 16, 21};
  for (XLONG group = 0; group < 4; ++group) {
    // The second granule may reuse the first one's factors, group by group.
    if (gr == 1 && scfsi[ch][group]) continue;
    for (XLONG band = kGroupStart[group]; band < kGroupStart[group + 1]; ++band)
      sf.longs[band] = static_cast<XUBYTE>(GetBits(group < 2 ? slen1 : slen2, end));
  }
  sf.longs[21] = 0;
}

void CMp3LayerIII::ReadLsfScaleFactors(XLONG ch, XLONG end) {
  TMp3Granule& g = info[0][ch];
  TMp3ScaleFactors& sf = scale[ch];
  const XLONG c = g.scalefacCompress;
  XLONG slen[4] = {0, 0, 0, 0};
  XLONG table;
  // lsfIntensity must already be set by Decode for this frame before this runs.
  if (ch == 1 && lsfIntensity) {
    const XLONG ic = c >> 1;
    sf.intensityScale = c & 1;
    if (ic < 180) {
      // Example: ic 100 gives lengths 2, 4 and 4.
      slen[0] = ic / 36, slen[1] = ic % 36 / 6, slen[2] = ic % 6, table = 3;
    } else if (ic < 244) {
      slen[0] = (ic - 180) % 64 >> 4, slen[1] = (ic - 180) % 16 >> 2, slen[2] = (ic - 180) % 4;
      table = 4;
    } else {
      slen[0] = (ic - 244) / 3, slen[1] = (ic - 244) % 3, table = 5;
    }
    g.preflag = 0;
  } else if (c < 400) {
    // Example: c 200 gives lengths 2, 2, 2 and 0.
    slen[0] = (c >> 4) / 5, slen[1] = (c >> 4) % 5, slen[2] = (c & 15) >> 2, slen[3] = c & 3;
    table = 0, g.preflag = 0;
  } else if (c < 500) {
    slen[0] = ((c - 400) >> 2) / 5, slen[1] = ((c - 400) >> 2) % 5, slen[2] = (c - 400) & 3;
    table = 1, g.preflag = 0;
  } else {
    // 9 bits reach 511: (511 - 500) / 3 still gives a length of 3.
    slen[0] = (c - 500) / 3, slen[1] = (c - 500) % 3, table = 2, g.preflag = 1;
  }
  // Kind 0 is long, 1 short and 2 mixed; it selects the row of band counts.
  const XLONG kind = g.shortBlocks ? (g.mixed ? 2 : 1) : 0;
  const XUBYTE* counts = kMp3LsfCounts[table][kind];
  // Items that are not read keep factor 0 and limit 0.
  memset(sf.longs, 0, sizeof(sf.longs));
  memset(sf.shorts, 0, sizeof(sf.shorts));
  memset(sf.longLimit, 0, sizeof(sf.longLimit));
  memset(sf.shortLimit, 0, sizeof(sf.shortLimit));
  XLONG item = 0;
  for (XLONG group = 0; group < 4; ++group) {
    const XLONG bits = slen[group] < 8 ? slen[group] : 0;
    // The limit is the field's all-ones value, for example 7 for 3 bits; Intensity treats a
    // position at or past it as plain.
    const XUBYTE limit = static_cast<XUBYTE>((1 << bits) - 1);
    for (XLONG k = 0; k < counts[group]; ++k, ++item) {
      const XUBYTE v = static_cast<XUBYTE>(GetBits(bits, end));
      // Items run over the long bands, or over short bands window by window; a mixed block
      // starts with the six long bands below line 36.
      if (kind == 0 || (kind == 2 && item < 6)) {
        if (item >= 21) continue;
        sf.longs[item] = v, sf.longLimit[item] = limit;
      } else {
        // Short items of a mixed block start at s 9, band 3 window 0; for example item 6 maps
        // there.
        const XLONG s = kind == 2 ? item - 6 + 9 : item;
        if (s / 3 >= 12) continue;
        sf.shorts[s / 3][s % 3] = v, sf.shortLimit[s / 3] = limit;
      }
    }
  }
}

XLONG CMp3LayerIII::Decode(const CMp3Header& header, const XUBYTE* body,
                           CMp3Synthesis* const* synth, XFLOAT* out) {
  ReadSideInfo(header, body);
  // This count is the unread bytes held before this frame's data is added.
  const XLONG available = reserve.Unread();
  const XLONG sideBytes = header.sideInfoLength + (header.protection ? 0 : 2);
  // The data is appended even when the frame is not decoded, so later frames can reach back into
  // it.
  reserve.Append(body + sideBytes, header.mainDataLength);
  // The main data begins before the data held: nothing to decode in this frame.
  if (mainDataBegin > available) return 0;
  // The position is in bits. Example: 1000 bytes written, 300 of this frame, mainDataBegin 50
  // gives byte 650, bit 5200.
  reserve.SetPosition((reserve.Written() - header.mainDataLength - mainDataBegin) * 8);
  lsfIntensity = header.mode == 1 && (header.modeExtension & 1);

  alignas(16) XLONG values[576];
  for (XLONG gr = 0; gr < granules; ++gr) {
    for (XLONG ch = 0; ch < channels; ++ch) {
      const TMp3Granule& g = info[gr][ch];
      // part23Length covers both scale factors and Huffman bits.
      const XLONG end = reserve.Position() + g.part23Length;
      if (lsf)
        ReadLsfScaleFactors(ch, end);
      else
        ReadScaleFactors(gr, ch, end);
      count[ch] = ReadHuffman(g, end, values);
      Requantize(g, scale[ch], values, count[ch], xr[ch]);
      // Seeking to end realigns the reservoir however many bits the readers consumed.
      reserve.SetPosition(end);
    }
    // Joint stereo needs both channels' lines of the granule before either goes through the hybrid
    // filterbank.
    if (channels == 2) Stereo(header, gr);
    for (XLONG ch = 0; ch < channels; ++ch) {
      Hybrid(info[gr][ch], ch);
      for (XLONG t = 0; t < 18; ++t)
        synth[ch]->Filter(hybrid[t], out + (gr * 18 + t) * 32 * channels + ch, channels);
    }
  }
  // The result is 1152 samples per channel for MPEG-1 and 576 for LSF.
  return granules * 576;
}
