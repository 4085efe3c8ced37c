#pragma once
// The mixer's output device: the system's sound output, whose playback thread mixes each block
// under the CSound lock and converts it into the output format.
#include "corvex/core/types.h"
#include "corvex/platform/audio.h"

class CSound;

class CORVEX_API CSoundDeviceWav : public CAudioSink {
public:
  explicit CSoundDeviceWav(CSound* sound);
  ~CSoundDeviceWav() override;
  CSoundDeviceWav(const CSoundDeviceWav&) = delete;
  CSoundDeviceWav& operator=(const CSoundDeviceWav&) = delete;

  // Opens the output at the sound's rate and flags and starts playing; 1, or 0 with error 18
  // (rate not supported), 17 (no output) or 14 recorded.
  XLONG Init();
  // Mixes and converts `bytes` bytes of output under the sound's lock; what the playback thread
  // runs for every block. Whole frames only; 1.
  XLONG Update(XUBYTE* out, XLONG bytes);
  XLONG Pause();
  XLONG Resume();
  XLONG Stop();
  // Closes the output (its playback thread has ended when this returns) and frees the buffers.
  // Not with the sound's lock held.
  XLONG Exit();

  XLONG GetFramesPerBuffer() const { return framesPerBuffer; }
  XLONG GetBytesPerFrame() const { return bytesPerFrame; }

  void Fill(XUBYTE* out, XLONG bytes) override;

private:
  CSound* sound;
  XULONG rate;
  XUWORD flags;
  XULONG output;  // the platform's device number, 0 when closed
  XLONG framesPerBuffer;
  XLONG bytesPerFrame;
  XLONGLONG* mix;  // two accumulators per frame
};
