#pragma once
// Frame headers and the frame reader: finds each frame's header in the byte source and holds
// the frame's body.
#include "corvex/core/types.h"
#include "corvex/sound/mp3/mp3_source_internal.h"

struct CMp3Header {
  // Decodes the 32-bit header; 1 when it describes a frame of computable length (a known
  // layer, sample rate and bit rate), else 0.
  XLONG Parse(XULONG word);
  XLONG Channels() const { return mode == 3 ? 1 : 2; }
  XLONG SampleRate() const;
  // Length of a frame with these fields but without padding, header included.
  XLONG UnpaddedSize() const { return frameLength + 4 - padding; }

  XLONG layer;         // 4 minus the layer bits: 1-3, 0 for the reserved pattern
  XLONG protection;    // header bit; 0 means a check word follows the header
  XLONG bitrateIndex;  // 0-15
  XLONG sampleIndex;   // 0-3
  XLONG padding;
  XLONG mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  XLONG modeExtension;
  XLONG version;  // 1 MPEG-1, 0 MPEG-2 LSF
  XLONG copyright;
  XLONG original;
  XLONG frameLength;     // bytes after the header
  XLONG sideInfoLength;  // layer III side information, check word excluded
  XLONG mainDataLength;  // layer III bytes after the side information
};

class CMp3BitStream {
public:
  // The largest frame body (layer II, 384 kbit/s at 32 kHz, padded) fits.
  static constexpr XLONG kBodySize = 433 * 4;

  explicit CMp3BitStream(CMp3ByteSource* source) : source(source) {}
  // Skips a leading ID3v2 tag, finds the first header and reads its body; 0 when there is none
  // or it cannot be decoded. Writes the standard's texts to stderr for a bad sample rate.
  XLONG ReadFirst(CMp3Header* header);
  // Finds the next header that matches the first frame and reads its body; 0 at the end.
  XLONG ReadNext(CMp3Header* header);

  const XUBYTE* Body() const { return body; }

private:
  XLONG Fill(XLONG count);
  void SkipId3();
  XULONG PeekWord() const;
  XLONG ReadBody(const CMp3Header& header);
  XLONG Matches(XULONG word) const;

  CMp3ByteSource* source;
  XUBYTE in[8192];
  XLONG inPos = 0;
  XLONG inLength = 0;
  XUBYTE body[kBodySize];
  XULONG pattern = 0;  // sync word, version and sample-rate bits of the first header
  XLONG firstSingle = 0;
};
