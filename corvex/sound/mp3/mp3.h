#pragma once
// MPEG-1 and MPEG-2 LSF audio layer III decoding, one stream per process on the main thread:
// open, read the stream's facts, decode frame after frame into 32-bit float samples, close.
#include "corvex/core/types.h"

// The most bytes one xMp3DecodeFrame call writes: 2 channels x 1152 samples x 4 bytes.
constexpr XLONG XMP3_MAX_FRAME_BYTES = 2 * 1152 * 4;

struct TMp3Info {
  XLONG sampleRate;    // Hz
  XLONG channels;      // 1 for single channel, else 2
  XLONG mode;          // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  XLONG layer;         // 1-3
  XLONG version;       // 1 MPEG-1, 0 MPEG-2 LSF
  XLONG bitrateIndex;  // 0-15
  XLONG frameLength;   // bytes after the 4-byte header
  XDOUBLE totalMs;     // milliseconds per frame x (file size / unpadded frame size)
  XLONG crcProtected;  // 1 when the frames carry a check word
  XLONG copyright;     // header bit 3
  XLONG original;      // header bit 2
  char bitrateText[48];
  const char* versionText;
};

// 1 when the file was opened and its first frame read, else 0 (the reason on stderr).
CORVEX_API XLONG xMp3Open(const char* fileName);
// The same for a stream held in memory; the bytes must stay alive until xMp3Close.
CORVEX_API XLONG xMp3OpenMemory(const void* data, XULONG size);
// 1 and `info` filled; 0 when nothing is open or the stream is not of layer III.
CORVEX_API XLONG xMp3GetInfo(TMp3Info* info);
// Decodes the next frame into `out` (room for XMP3_MAX_FRAME_BYTES), channels interleaved;
// the bytes written, 0 only at the end of the stream.
CORVEX_API XLONG xMp3DecodeFrame(void* out);
// Releases everything; harmless at any time.
CORVEX_API void xMp3Close();
