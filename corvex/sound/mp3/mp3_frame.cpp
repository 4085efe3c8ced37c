#include "corvex/sound/mp3/mp3_frame_internal.h"

#include <cstdio>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/sound/mp3/mp3_tables_internal.h"

namespace {
// Sync word, version bit and sample-rate index: what every frame of a stream shares.
constexpr XULONG kPatternMask = 0xFFF80C00u;
constexpr XULONG kSyncMask = 0xFFF00000u;
}  // namespace

XLONG CMp3Header::Parse(XULONG word) {
  version = (word >> 19) & 1;
  layer = 4 - static_cast<XLONG>((word >> 17) & 3);
  if (layer == 4) layer = 0;
  protection = (word >> 16) & 1;
  bitrateIndex = (word >> 12) & 15;
  sampleIndex = (word >> 10) & 3;
  padding = (word >> 9) & 1;
  mode = (word >> 6) & 3;
  modeExtension = (word >> 4) & 3;
  copyright = (word >> 3) & 1;
  original = (word >> 2) & 1;
  frameLength = sideInfoLength = mainDataLength = 0;
  // Free format and the forbidden index have no entry in the bit-rate table, so no length.
  if (layer == 0 || sampleIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) return 0;
  const XLONG rate = SampleRate();
  const XLONG bits = kMp3BitRates[version][layer - 1][bitrateIndex] * 1000;
  if (layer == 1) {
    frameLength = (12 * bits / rate + padding) * 4;
  } else {
    // An LSF layer III frame holds 576 samples, half of every other layer II or III frame.
    const XLONG slots = layer == 3 && version == 0 ? 72 : 144;
    frameLength = slots * bits / rate + padding;
  }
  frameLength -= 4;
  if (layer == 3) {
    if (version == 1)
      sideInfoLength = mode == 3 ? 17 : 32;
    else
      sideInfoLength = mode == 3 ? 9 : 17;
    mainDataLength = frameLength - sideInfoLength - (protection ? 0 : 2);
    if (mainDataLength < 0) return 0;
  }
  return 1;
}

XLONG CMp3Header::SampleRate() const {
  return sampleIndex < 3 ? kMp3SampleRates[version][sampleIndex] : 0;
}

XLONG CMp3BitStream::Fill(XLONG count) {
  if (inLength - inPos >= count) return 1;
  memmove(in, in + inPos, inLength - inPos);
  inLength -= inPos;
  inPos = 0;
  while (inLength < count) {
    const XULONG n = source->Read(in + inLength, sizeof(in) - inLength);
    if (!n) return 0;
    inLength += static_cast<XLONG>(n);
  }
  return 1;
}

XULONG CMp3BitStream::PeekWord() const {
  const XUBYTE* p = in + inPos;
  return (XULONG{p[0]} << 24) | (XULONG{p[1]} << 16) | (XULONG{p[2]} << 8) | p[3];
}

// A tag "ID3", version, flags and a syncsafe size: its body may hold anything, sync words too.
void CMp3BitStream::SkipId3() {
  if (!Fill(10) || memcmp(in + inPos, "ID3", 3) != 0) return;
  const XUBYTE* p = in + inPos;
  if (p[3] == 0xFF || p[4] == 0xFF || ((p[6] | p[7] | p[8] | p[9]) & 0x80)) return;
  XULONG skip = 10 + ((XULONG{p[6]} << 21) | (XULONG{p[7]} << 14) | (XULONG{p[8]} << 7) | p[9]);
  if (p[5] & 0x10) skip += 10;  // footer
  while (skip) {
    if (inPos == inLength && !Fill(1)) return;
    const XULONG step = skip < XULONG(inLength - inPos) ? skip : XULONG(inLength - inPos);
    inPos += static_cast<XLONG>(step);
    skip -= step;
  }
}

XLONG CMp3BitStream::ReadBody(const CMp3Header& header) {
  inPos += 4;
  if (header.frameLength > kBodySize || !Fill(header.frameLength)) return 0;
  memcpy(body, in + inPos, header.frameLength);
  inPos += header.frameLength;
  return 1;
}

XLONG CMp3BitStream::ReadFirst(CMp3Header* header) {
  SkipId3();
  for (;; ++inPos) {
    if (!Fill(4)) return xErrorf("xMp3Open: no MPEG audio frame found");
    if ((PeekWord() & kSyncMask) == kSyncMask) break;
  }
  const XULONG word = PeekWord();
  if (!header->Parse(word)) {
    if (header->sampleIndex == 3) {
      fputs("Unknown sample frequency!\n", stderr);
      return xErrorf("xMp3Open: unknown sample frequency");
    }
    // A reserved layer is a frame all the same: the stream opens, its body unread, and only
    // asking for its information fails, as for every layer but III.
    if (header->layer == 0) {
      pattern = word & kPatternMask;
      firstSingle = header->mode == 3;
      inPos += 4;
      return 1;
    }
    return xErrorf("xMp3Open: first frame has no computable length (layer %d, bit rate index %d)",
                   header->layer, header->bitrateIndex);
  }
  pattern = word & kPatternMask;
  firstSingle = header->mode == 3;
  if (!ReadBody(*header)) return xErrorf("xMp3Open: first frame is cut short");
  return 1;
}

XLONG CMp3BitStream::Matches(XULONG word) const {
  return (word & kPatternMask) == pattern && ((word >> 6 & 3) == 3) == (firstSingle != 0);
}

XLONG CMp3BitStream::ReadNext(CMp3Header* header) {
  for (;; ++inPos) {
    if (!Fill(4)) return 0;
    const XULONG word = PeekWord();
    // A header of another stream, or one without a usable length, is not a frame.
    if (Matches(word) && header->Parse(word)) break;
  }
  return ReadBody(*header);
}
