#pragma once
// The sound output seam: one device that plays a fixed format and asks for each block on its own
// playback thread.
#include "corvex/core/types.h"

struct TAudioFormat {
  XLONG rate;      // frames per second
  XLONG bits;      // 8 (unsigned) or 16 (signed, little-endian)
  XLONG channels;  // 1 or 2
  XLONG frames;    // frames per block
};

// Whoever feeds a device; it must outlive the device.
class CORVEX_API CAudioSink {
public:
  virtual ~CAudioSink() = default;
  // Fills `bytes` bytes of output; runs on the playback thread.
  virtual void Fill(XUBYTE* out, XLONG bytes) = 0;
};

// Opens the default output with exactly this format (the system converts when the hardware
// differs), paused. A device number, or 0 with error 17 recorded.
CORVEX_API XULONG xAudioOpen(const TAudioFormat& format, CAudioSink* sink);
// 1 pauses, 0 plays; 1 on success. When it returns while paused, Fill is not running and will
// not run again. Never call it while holding a lock that Fill takes.
CORVEX_API XLONG xAudioPause(XULONG device, XLONG pause);
// Closes the device; returns after the playback thread has ended. The same rule on locks holds.
CORVEX_API void xAudioClose(XULONG device);
