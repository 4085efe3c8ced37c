#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/file.h"
#include "corvex/sound/samplerec_internal.h"

namespace {

struct TWavFormat {
  XUWORD tag;
  XUWORD channels;
  XULONG rate;
  XULONG bytesPerSecond;
  XUWORD blockAlign;
  XUWORD bits;
};

bool ReadMarker(CFile& f, const char* want) {
  char id[4];
  return f.Read(id, 4) && memcmp(id, want, 4) == 0;
}

// The header up to the fmt chunk's fields, and the rest of the fmt chunk skipped.
bool ReadFormat(CFile& f, TWavFormat* fmt) {
  XULONG riffSize, fmtSize;
  if (!ReadMarker(f, "RIFF") || !f.ReadLong(&riffSize) || !ReadMarker(f, "WAVE") ||
      !ReadMarker(f, "fmt ") || !f.ReadLong(&fmtSize) || fmtSize < 16)
    return false;
  if (!f.ReadWord(&fmt->tag) || !f.ReadWord(&fmt->channels) || !f.ReadLong(&fmt->rate) ||
      !f.ReadLong(&fmt->bytesPerSecond) || !f.ReadWord(&fmt->blockAlign) || !f.ReadWord(&fmt->bits))
    return false;
  return fmtSize == 16 || f.Seek(static_cast<XLONG>(fmtSize - 16), XSEEK_CURRENT);
}

// Only plain PCM that the mixer plays as it stands: anything else would be noise.
bool Playable(const TWavFormat& fmt) {
  return fmt.tag == 1 && (fmt.channels == 1 || fmt.channels == 2) &&
         (fmt.bits == 8 || fmt.bits == 16) && fmt.blockAlign == fmt.channels * fmt.bits / 8;
}

}  // namespace

XULONG CSound::LoadWav(const char* name) {
  CFile f;
  if (!f.Open(name, XFILE_READ | XFILE_LITTLE)) return 0;
  TWavFormat fmt;
  if (!ReadFormat(f, &fmt) || !Playable(fmt) || !ReadMarker(f, "data")) return xError(XERR_NOTWAVE);
  XULONG size, at, fileSize;
  if (!f.ReadLong(&size)) return xErrorTxt("Unable to read sample size.");
  // A size beyond the file's end is refused before anything is allocated for it.
  if (!f.GetPos(&at, 0) || !f.GetSize(&fileSize) || size > fileSize - at)
    return xErrorTxt("Unable to read sample data.");

  TSample* s = xSoundNewSample(name, size);
  if (!s) return 0;
  s->length = size / fmt.blockAlign;
  s->bytesPerFrame = fmt.blockAlign;
  s->frequency = fmt.rate;
  s->flags = (fmt.channels == 2 ? XSND_STEREO : 0) | (fmt.bits == 16 ? XSND_16BIT : 0);
  if (!f.Read(s->data, size)) {
    xSoundFreeSample(s);
    return xErrorTxt("Unable to read sample data.");
  }
  if (fmt.bits == 8) {
    XUBYTE* p = static_cast<XUBYTE*>(s->data);
    for (XULONG i = 0; i < size; i++) p[i] = static_cast<XUBYTE>(p[i] + 128);
  }
  return AddSample(s);
}
