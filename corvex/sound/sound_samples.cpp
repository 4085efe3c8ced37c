/*
 * Keeps CSound's list of loaded samples: loads a file by its extension, gives each added sample
 * the next id, finds, sizes and frees samples, and creates and frees the sample records. The
 * public methods take the sound's recursive lock, while FindSample and DropSample rely on their
 * callers holding it.
 */
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/xstring.h"
#include "corvex/sound/samplerec_internal.h"
#include "corvex/sound/sound.h"

// Returns 0 for a missing name, a name with no dot, or an extension other than wav or mp3; the
// second argument is unused.
XULONG CSound::LoadSample(const char* name, XULONG) {
  if (!name) return 0;
  const char* dot = strrchr(name, '.');
  if (!dot) return 0;
  // Case-sensitive, as the file names of the data are written.
  if (strcmp(dot + 1, "wav") == 0) return LoadWav(name);
  if (strcmp(dot + 1, "mp3") == 0) return LoadMp3(name);
  return 0;
}

XULONG CSound::AddSample(TSample* sample) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // AddSample owns the sample from here: on failure it is freed and never reaches the list.
  if (!samples.InsertLast(sample)) {
    xSoundFreeSample(sample);
    return xError(XERR_NOMEM);
  }
  // The id is taken only after the insert succeeds, so a failure uses none up.
  sample->id = nextSampleId++;
  return sample->id;
}

TSample* CSound::FindSample(XULONG id) {
  for (samples.First(); samples.Exists(); samples.Next()) {
    TSample* s = static_cast<TSample*>(samples.Get());
    if (s->id == id) return s;
  }
  return nullptr;
}

TSample* CSound::GetSample(XULONG id) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  return FindSample(id);
}

// Channels playing the sample are idled and detached before the record is freed, so no channel
// keeps a pointer to it.
void CSound::DropSample(TSample* sample) {
  for (TSoundChannel& c : channels) {
    if (c.sample != sample) continue;
    c.flags |= XCHN_IDLE;
    c.sample = nullptr;
    c.handle = XSND_KEEP;
  }
  samples.DeleteItem(sample);
  xSoundFreeSample(sample);
}

XLONG CSound::FreeSample(XULONG id) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  TSample* s = FindSample(id);
  if (!s) return 0;
  DropSample(s);
  return 1;
}

XLONG CSound::FreeAllSamples() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  for (TSoundChannel& c : channels) c.flags |= XCHN_IDLE;
  while (samples.First()) FreeSample(static_cast<TSample*>(samples.Get())->id);
  return 1;
}

XULONG CSound::GetSampleSize(XULONG id) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // XSND_KEEP as the id asks for the bytes of all samples together; an unknown id returns
  // XSND_KEEP.
  if (id != XSND_KEEP) {
    const TSample* s = FindSample(id);
    return s ? s->length * s->bytesPerFrame : XSND_KEEP;
  }
  XULONG total = 0;
  for (samples.First(); samples.Exists(); samples.Next()) {
    const TSample* s = static_cast<const TSample*>(samples.Get());
    total += s->length * s->bytesPerFrame;
  }
  return total;
}

TSample* xSoundNewSample(const char* name, size_t bytes) {
  TSample* s = static_cast<TSample*>(XALLOC(sizeof(TSample)));
  if (!s) {
    xErrorTxt("Unable to allocate memory for sample struct.");
    return nullptr;
  }
  // Zeroed so that freeing a half-built record finds null pointers.
  memset(s, 0, sizeof(*s));
  s->name = xStrDup(name);
  s->data = XALLOC(bytes);
  if (!s->name || !s->data) {
    xSoundFreeSample(s);
    xErrorTxt("Unable to allocate memory for sample name or data.");
    return nullptr;
  }
  return s;
}

void xSoundFreeSample(TSample* s) {
  delete[] s->name;
  if (s->data) XFREE(s->data);
  XFREE(s);
}
