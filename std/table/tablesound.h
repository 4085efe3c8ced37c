#pragma once
// A table's numbered sound samples on the host's mixer, with a play sequence: a list of sample
// indexes closed by -1 played one after another.
#include "corvex/core/types.h"

class CSound;

class CTableSound {
public:
  CTableSound() = default;
  ~CTableSound() { Exit(); }
  CTableSound(const CTableSound&) = delete;
  CTableSound& operator=(const CTableSound&) = delete;

  // `sound` is the host's (not owned); `count` samples, none loaded. 0 without a mixer or
  // memory.
  XLONG Init(CSound* sound, XLONG count);
  // Loads sample `index` from `file`; a failure is shown in a "Sound Error" box.
  XLONG LoadSample(XLONG index, const char* file);
  // Plays sample `index` once, or looping; the play handle, or 0 when nothing plays (sound
  // off, no mixer, no such sample). A loop of the index still playing is stopped first.
  XULONG Play(XLONG index, XLONG loop);
  XLONG IsPlaying(XLONG index);
  XLONG Stop(XLONG index);
  // Remembers `list` (closed by -1; the caller keeps it) and plays its first entry.
  XLONG PlaySequence(const XLONG* list);
  // 0 while the sequence goes on; 1 when it has ended or its next entry could not play.
  XLONG PlayNextInSequence();
  // Switching off stops every sample.
  void SetSoundOn(XLONG on);
  XLONG IsSoundOn() const { return soundOn; }
  // The balance every play passes (-128 left to 127 right).
  void SetPlayValue(XLONG value) { playValue = value; }
  XLONG GetPlayValue() const { return playValue; }
  // The volume every play passes (0 to 255, 255 at first); a new one also reaches the samples
  // still playing, each keeping its balance and rate.
  void SetVolume(XLONG value);
  XLONG GetVolume() const { return volume; }
  // Stops and frees every sample.
  void Exit();

  XLONG GetCount() const { return count; }

private:
  bool InRange(XLONG index) const { return index >= 0 && index < count; }

  CSound* sound = nullptr;
  XLONG count = 0;
  XULONG* ids = nullptr;      // sample ids; NONE when not loaded
  XULONG* handles = nullptr;  // the last play of each sample, 0 for none
  bool* looping = nullptr;    // whether that play loops
  XLONG soundOn = 0;
  XLONG playValue = 0;
  XLONG volume = 255;
  const XLONG* sequence = nullptr;
  XLONG position = 0;
};
