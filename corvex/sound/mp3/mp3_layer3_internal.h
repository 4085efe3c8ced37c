#pragma once
// The layer III decoder of one stream: side information, the bit reservoir, scale factors,
// Huffman decoding, requantisation, stereo processing and the hybrid filterbank, feeding the
// channels' synthesis filters.
#include "corvex/core/types.h"
#include "corvex/sound/mp3/mp3_frame_internal.h"
#include "corvex/sound/mp3/mp3_reservoir_internal.h"
#include "corvex/sound/mp3/mp3_synthesis_internal.h"
#include "corvex/sound/mp3/mp3_tables_internal.h"

struct TMp3Granule {
  XLONG part23Length;
  XLONG bigValues;
  XLONG globalGain;
  XLONG scalefacCompress;
  XLONG shortBlocks;  // window switching with block type 2
  XLONG blockType;    // 0 normal, 1 start, 2 short, 3 stop
  XLONG mixed;        // the two lowest subbands are long blocks; only with shortBlocks
  XLONG tableSelect[3];
  XLONG subblockGain[3];
  XLONG region1Start;  // first line of region 1 and of region 2, within the table
  XLONG region2Start;
  XLONG preflag;
  XLONG scalefacScale;
  XLONG count1Table;
};

struct TMp3ScaleFactors {
  XUBYTE longs[22];
  XUBYTE shorts[13][3];
  // LSF intensity stereo: the value of each band that marks it as not intensity-coded.
  XUBYTE longLimit[22];
  XUBYTE shortLimit[13];
  XLONG intensityScale;
};

class CMp3LayerIII {
public:
  CMp3LayerIII(XLONG channels, XLONG granules, XLONG sampleRow);
  // Decodes one frame through the synthesis filters into `out`, channels interleaved; returns
  // the samples per channel, 0 when the frame's main data is not in the reservoir.
  XLONG Decode(const CMp3Header& header, const XUBYTE* body, CMp3Synthesis* const* synth,
               XFLOAT* out);

private:
  void ReadSideInfo(const CMp3Header& header, const XUBYTE* body);
  void ReadScaleFactors(XLONG gr, XLONG ch, XLONG end);
  void ReadLsfScaleFactors(XLONG ch, XLONG end);
  XULONG GetBits(XLONG bits, XLONG end);
  // Fills all 576 values; returns how many were decoded (the rest are 0).
  XLONG ReadHuffman(const TMp3Granule& g, XLONG end, XLONG* values);
  void Requantize(const TMp3Granule& g, const TMp3ScaleFactors& sf, const XLONG* values, XLONG n,
                  XFLOAT* out);
  void Stereo(const CMp3Header& header, XLONG gr);
  void Plain(XLONG from, XLONG to);
  void Intensity(XLONG from, XLONG to, XLONG pos, XLONG limit);
  void IntensityLong(XLONG to);
  void Hybrid(const TMp3Granule& g, XLONG ch);

  XLONG channels;
  XLONG granules;
  XLONG lsf;
  const TMp3Bands* bands;
  CMp3BitReserve reserve;
  XLONG mainDataBegin = 0;
  XLONG scfsi[2][4] = {};
  TMp3Granule info[2][2] = {};
  TMp3ScaleFactors scale[2] = {};
  XLONG count[2] = {};     // lines that may be non-zero, per channel
  XLONG lsfIntensity = 0;  // the right channel's scale factors are intensity positions
  XLONG midSide = 0;
  alignas(16) XFLOAT xr[2][576];
  alignas(16) XFLOAT overlap[2][32][18];
  alignas(16) XFLOAT hybrid[18][32];  // one granule of one channel, by time slot
};
