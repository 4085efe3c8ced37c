#pragma once
// The standards' fixed tables for headers and layer III.
#include "corvex/core/types.h"

// Sample rates by [version][index]; version 0 is MPEG-2 LSF, 1 MPEG-1.
extern const XLONG kMp3SampleRates[2][3];
// Bit rates in kbit/s by [version][layer - 1][index]; index 0 (free format) and 15 are 0.
extern const XUWORD kMp3BitRates[2][3][16];
extern const char* const kMp3VersionTexts[2];
// Milliseconds per frame by [layer - 1][sample-frequency index].
extern const XDOUBLE kMp3MsPerFrame[3][3];

// Scale-factor band boundaries by sample-rate row (LSF 22.05, 24, 16 kHz, then MPEG-1 44.1, 48,
// 32 kHz): 23 long-block line numbers and 14 short-block window line numbers.
struct TMp3Bands {
  XUWORD longStart[23];
  XUWORD shortStart[14];
};
extern const TMp3Bands kMp3Bands[6];

extern const XUBYTE kMp3Pretab[22];
// MPEG-1 scale-factor bit lengths by scalefac_compress.
extern const XUBYTE kMp3Slen[2][16];
// LSF scale-factor counts per group by [length table][block kind: long, short, mixed][group].
extern const XUBYTE kMp3LsfCounts[6][3][4];
// The synthesis window, in units of 2^-16.
extern const XLONG kMp3SynthWindow[512];
