// The decoder's entry points and its one process-wide state record.
#include "corvex/sound/mp3/mp3.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "corvex/core/error.h"
#include "corvex/sound/mp3/mp3_frame_internal.h"
#include "corvex/sound/mp3/mp3_layer3_internal.h"
#include "corvex/sound/mp3/mp3_synthesis_internal.h"
#include "corvex/sound/mp3/mp3_tables_internal.h"

namespace {

// Holds everything of the one open stream. The destructor deletes the decoder, the synthesisers
// and the source, so deleting a state frees all of it.
struct TMp3State {
  explicit TMp3State(CMp3ByteSource* src) : source(src), stream(src) {}
  ~TMp3State() {
    delete layer3;
    delete synth[0];
    delete synth[1];
    delete source;
  }

  CMp3ByteSource* source;
  CMp3BitStream stream;
  // `first` keeps the first frame's header for xMp3GetInfo after `header` has moved on.
  CMp3Header header{};  // the frame to decode next
  CMp3Header first{};
  XLONG ended = 0;
  XLONG firstLayer = 0;
  // 1 for a single-channel first frame: one synthesiser, and one channel in each frame's byte
  // count.
  XLONG single = 0;
  XLONG fileSize = 0;
  CMp3Synthesis* synth[2] = {};
  CMp3LayerIII* layer3 = nullptr;
  // Room for two interleaved channels of 1152 samples, the largest a frame yields.
  alignas(16) XFLOAT out[2 * 1152];
};

TMp3State* gMp3 = nullptr;

// Reads the first frame and builds what the stream needs; takes the source.
XLONG Start(CMp3ByteSource* source) {
  // Any open stream is closed first, so after a failed open nothing is open.
  xMp3Close();
  TMp3State* s = new (std::nothrow) TMp3State(source);
  if (!s) {
    delete source;
    return xError(XERR_NOMEM);
  }
  // ReadFirst records its own error. Deleting the state also deletes the source.
  if (!s->stream.ReadFirst(&s->header)) {
    delete s;
    return 0;
  }
  const CMp3Header& h = s->first = s->header;
  s->firstLayer = h.layer;
  s->single = h.mode == 3;
  // Masked to 31 bits so it stays a nonnegative XLONG.
  s->fileSize = static_cast<XLONG>(source->Size() & 0x7FFFFFFF);
  const XLONG channels = s->single ? 1 : 2;
  for (XLONG ch = 0; ch < channels; ++ch) s->synth[ch] = new (std::nothrow) CMp3Synthesis;
  // Version 1 passes 2 and sampleIndex + 3, so index 1 gives 4. Version 0 passes 1 and the bare
  // index.
  if (h.layer == 3)
    s->layer3 = new (std::nothrow)
        CMp3LayerIII(channels, h.version ? 2 : 1, h.sampleIndex + (h.version ? 3 : 0));
  if (!s->synth[0] || (channels == 2 && !s->synth[1]) || (h.layer == 3 && !s->layer3)) {
    delete s;
    return xError(XERR_NOMEM);
  }
  // The global is set only once every part has been built.
  gMp3 = s;
  return 1;
}

}  // namespace

XLONG xMp3Open(const char* fileName) {
  CMp3FileSource* file = new (std::nothrow) CMp3FileSource;
  if (!file) return xError(XERR_NOMEM);
  if (!fileName || !file->Open(fileName)) {
    fprintf(stderr, "Error opening file: %s\n", fileName ? fileName : "");
    delete file;
    return xErrorf("xMp3Open: cannot open \"%s\"", fileName ? fileName : "");
  }
  return Start(file);
}

XLONG xMp3OpenMemory(const void* data, XULONG size) {
  // Null data opens as an empty source, on which Start finds no frame.
  CMp3MemorySource* memory = new (std::nothrow) CMp3MemorySource(data, data ? size : 0);
  if (!memory) return xError(XERR_NOMEM);
  return Start(memory);
}

XLONG xMp3GetInfo(TMp3Info* info) {
  // A stream whose first frame has the reserved layer still opens, but it gets no information
  // here.
  if (!gMp3 || !info || gMp3->firstLayer != 3) return 0;
  const CMp3Header& h = gMp3->first;
  memset(info, 0, sizeof(*info));
  info->sampleRate = h.SampleRate();
  info->channels = h.Channels();
  info->mode = h.mode;
  info->layer = h.layer;
  info->version = h.version;
  info->bitrateIndex = h.bitrateIndex;
  info->frameLength = h.frameLength;
  // File size over the unpadded frame size estimates the number of frames. The size is the whole
  // source's, any ID3 tag included.
  info->totalMs = kMp3MsPerFrame[h.layer - 1][h.sampleIndex] * (gMp3->fileSize / h.UnpaddedSize());
  info->crcProtected = h.protection ? 0 : 1;
  info->copyright = h.copyright;
  info->original = h.original;
  snprintf(info->bitrateText, sizeof(info->bitrateText), "%d kbit/s",
           kMp3BitRates[h.version][h.layer - 1][h.bitrateIndex]);
  info->versionText = kMp3VersionTexts[h.version];
  return 1;
}

XLONG xMp3DecodeFrame(void* out) {
  TMp3State* s = gMp3;
  if (!s || !out) return 0;
  // A frame whose main data is not in the reservoir yields nothing; the next one is tried.
  while (!s->ended && s->header.layer == 3 && s->layer3) {
    const XLONG samples = s->layer3->Decode(s->header, s->stream.Body(), s->synth, s->out);
    if (!s->stream.ReadNext(&s->header)) s->ended = 1;
    if (samples) {
      // For example, 1152 samples of two channels with a 4-byte XFLOAT give 9216 bytes.
      const XLONG bytes = samples * (s->single ? 1 : 2) * static_cast<XLONG>(sizeof(XFLOAT));
      memcpy(out, s->out, bytes);
      return bytes;
    }
  }
  return 0;
}

void xMp3Close() {
  // Deleting null does nothing, so this is harmless when nothing is open.
  delete gMp3;
  gMp3 = nullptr;
}
