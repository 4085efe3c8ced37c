#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/sound/mp3/mp3.h"
#include "corvex/sound/samplerec_internal.h"

namespace {

constexpr size_t kMaxBytes = size_t{1} << 30;

// 16-bit samples decoded so far, in a block that doubles as it fills.
struct TPcm {
  XWORD* data = nullptr;
  size_t used = 0;  // samples
  size_t room = 0;  // samples

  ~TPcm() {
    if (data) XFREE(data);
  }

  bool Reserve(size_t more) {
    if (used + more <= room) return true;
    size_t want = room ? room * 2 : 1 << 16;
    while (want < used + more) want *= 2;
    if (want * sizeof(XWORD) > kMaxBytes) want = kMaxBytes / sizeof(XWORD);
    if (want < used + more) return false;
    XWORD* grown = static_cast<XWORD*>(XALLOC(want * sizeof(XWORD)));
    if (!grown) return false;
    if (used) memcpy(grown, data, used * sizeof(XWORD));
    if (data) XFREE(data);
    data = grown;
    room = want;
    return true;
  }
};

XWORD ToSample(float v) {
  const float scaled = v * 32768.0f;
  if (!(scaled > -32767.0f)) return -32767;  // NaN as well
  if (scaled > 32767.0f) return 32767;
  return static_cast<XWORD>(scaled);
}

// Decodes the open stream to its end; false when the samples outgrow memory or the cap.
bool DecodeAll(TPcm* pcm) {
  float frame[XMP3_MAX_FRAME_BYTES / sizeof(float)];
  XLONG bytes;
  while ((bytes = xMp3DecodeFrame(frame)) > 0) {
    const size_t n = static_cast<size_t>(bytes) / sizeof(float);
    if (!pcm->Reserve(n)) return false;
    for (size_t i = 0; i < n; i++) pcm->data[pcm->used++] = ToSample(frame[i]);
  }
  return true;
}

}  // namespace

XULONG CSound::LoadMp3(const char* name) {
  if (!xMp3Open(name)) return xErrorTxt("SOUND:LoadMp3: Unable to open file.");
  TMp3Info info;
  if (!xMp3GetInfo(&info)) {
    xMp3Close();
    return xErrorTxt("SOUND:LoadMp3: Unable to read frame information.");
  }
  // Decoded whole before the lock is taken: the playback thread never waits for it.
  TPcm pcm;
  const bool complete = DecodeAll(&pcm);
  xMp3Close();
  if (!complete) return xErrorTxt("Unable to allocate memory for sample name or data.");
  const XULONG channels = info.channels == 1 ? 1 : 2;
  const size_t frames = pcm.used / channels;
  TSample* s = xSoundNewSample(name, frames * channels * sizeof(XWORD));
  if (!s) return 0;
  memcpy(s->data, pcm.data, frames * channels * sizeof(XWORD));
  s->length = static_cast<XULONG>(frames);
  s->bytesPerFrame = 2 * channels;
  s->frequency = static_cast<XULONG>(info.sampleRate);
  s->flags = XSND_16BIT | (channels == 2 ? XSND_STEREO : 0);
  return AddSample(s);
}
