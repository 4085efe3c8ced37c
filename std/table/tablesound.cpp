/*
 * Each sample index has three parallel arrays: the mixer's sample id, the handle of its latest
 * play, and whether that play loops. Init allocates them and Exit releases them. Init calls Exit
 * first, so initialising again frees the earlier samples. Play, IsPlaying and Stop act through the
 * latest handle. PlaySequence stores a caller's list closed by -1, and PlayNextInSequence, called
 * repeatedly, moves on once the current sample has finished.
 */
#include "std/table/tablesound.h"

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/timing.h"
#include "corvex/gui/winctrl.h"
#include "corvex/sound/sound.h"

namespace {
// An id equal to NONE means no sample is loaded; LoadSample and Exit free only the other ids.
constexpr XULONG NONE = XSND_KEEP;
// How long Exit waits for the mixer to let go of the stopped samples.
constexpr int STOP_WAIT_MS = 200;
}  // namespace

XLONG CTableSound::Init(CSound* mixer, XLONG n) {
  Exit();
  if (!mixer || n < 1) return xErrorTxt("CTableSound::Init: no sound object or no samples");
  ids = static_cast<XULONG*>(XALLOC(sizeof(XULONG) * static_cast<size_t>(n)));
  handles = static_cast<XULONG*>(XALLOC(sizeof(XULONG) * static_cast<size_t>(n)));
  looping = static_cast<bool*>(XALLOC(sizeof(bool) * static_cast<size_t>(n)));
  // Exit frees whichever arrays were allocated; `sound` is still null here, so no mixer call is
  // made.
  if (!ids || !handles || !looping) {
    Exit();
    return xError(XERR_NOMEM);
  }
  for (XLONG i = 0; i < n; i++) {
    ids[i] = NONE;
    handles[i] = 0;
    looping[i] = false;
  }
  sound = mixer;
  count = n;
  // Volume and balance are not reset, so values set before an earlier Exit carry over.
  soundOn = 1;
  return 1;
}

XLONG CTableSound::LoadSample(XLONG index, const char* file) {
  if (!sound || !InRange(index)) return xErrorTxt("CTableSound::LoadSample: no such sample");
  const XULONG id = sound->LoadSample(file, 0);
  if (!id) {
    CErrorBase* e = xGetErrorObject();
    xMessageBox("Sound Error", e ? e->GetError(nullptr) : "", 0);
    return 0;
  }
  // The old sample is freed only after the new one has loaded, so a failed load keeps the previous
  // sample playable.
  if (ids[index] != NONE) sound->FreeSample(ids[index]);
  ids[index] = id;
  return 1;
}

XULONG CTableSound::Play(XLONG index, XLONG loop) {
  if (!soundOn || !sound || !InRange(index) || ids[index] == NONE) return 0;
  // A loop left running would lose its handle and play on until Exit.
  if (looping[index] && handles[index]) sound->StopPlay(handles[index]);
  const XULONG handle = sound->Play(ids[index], XSND_NONE, 1, static_cast<XUWORD>(volume),
                                    static_cast<XUWORD>(playValue),
                                    XSND_KEEP, loop ? XPLAY_LOOP : 0);
  handles[index] = handle;
  // Only a play that returned a handle counts as looping, so a failed loop play is never stopped
  // later.
  looping[index] = handle && loop;
  return handle;
}

void CTableSound::SetVolume(XLONG value) {
  // For example, 300 becomes 255 and -5 becomes 0.
  value = value < 0 ? 0 : value > 255 ? 255 : value;
  if (value == volume) return;
  volume = value;
  if (!sound || !handles) return;
  for (XLONG i = 0; i < count; i++)
    if (handles[i] && sound->IsPlaying(handles[i]))
      sound->SetVBF(handles[i], static_cast<XUWORD>(volume), XSND_NONE, XSND_KEEP);
}

XLONG CTableSound::IsPlaying(XLONG index) {
  if (!sound || !InRange(index) || !handles[index]) return 0;
  return sound->IsPlaying(handles[index]);
}

XLONG CTableSound::Stop(XLONG index) {
  if (!sound || !InRange(index) || !handles[index]) return 0;
  return sound->StopPlay(handles[index]);
}

XLONG CTableSound::PlaySequence(const XLONG* list) {
  sequence = list;
  position = 0;
  // The list is stored even when this returns 0: a null list, a list that starts with -1, or a
  // failed first play.
  return list && list[0] != -1 && Play(list[0], 0) ? 1 : 0;
}

XLONG CTableSound::PlayNextInSequence() {
  if (!sequence) return 1;
  const XLONG current = sequence[position];
  if (current == -1 || !InRange(current)) return 1;
  // With {2, 5, -1}, calls return 0 while 2 plays, then start 5 and return 0, and once 5 ends they
  // return 1.
  if (IsPlaying(current)) return 0;
  const XLONG next = sequence[position + 1];
  if (next == -1) return 1;
  position++;
  return Play(next, 0) ? 0 : 1;
}

void CTableSound::SetSoundOn(XLONG on) {
  soundOn = on;
  if (on || !sound) return;
  for (XLONG i = 0; i < count; i++)
    if (handles[i]) sound->StopPlay(handles[i]);
}

void CTableSound::Exit() {
  if (sound) {
    SetSoundOn(0);
    // Stopping takes effect under the mixer's lock; the wait is for a mixer that would not.
    for (int waited = 0; waited < STOP_WAIT_MS; waited++) {
      bool playing = false;
      for (XLONG i = 0; i < count && !playing; i++) playing = IsPlaying(i);
      if (!playing) break;
      xSleep(1);
    }
    for (XLONG i = 0; i < count; i++)
      if (ids[i] != NONE) sound->FreeSample(ids[i]);
  }
  if (ids) XFREE(ids);
  if (handles) XFREE(handles);
  if (looping) XFREE(looping);
  ids = handles = nullptr;
  looping = nullptr;
  sound = nullptr;
  count = 0;
  sequence = nullptr;
  position = 0;
}
