// Loads arbitrary bytes as a WAVE sample and mixes what loads, once plain and once at another
// rate, as the playback thread would: no crash, overread, hang or leak.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corvex/corvex.h"
#include "fuzz_start.h"

namespace {

std::string gPath;
CSound* gSound;

// `frames` frames of output, drawn by hand from the paused device.
void Mix(XLONG frames) {
  CSoundDeviceWav* device = gSound->GetDevice();
  static XUBYTE out[4096 * 4];
  const XLONG bytes = frames * device->GetBytesPerFrame();
  device->Update(out, bytes < static_cast<XLONG>(sizeof(out)) ? bytes : sizeof(out));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = FuzzStart("wav-fuzz", ".wav");
  gSound = new CSound;
  if (!gSound->Init(22050, XSND_STEREO | XSND_16BIT | XSND_WAVEOUT, 8)) abort();
  gSound->GetDevice()->Pause();
  if (!gSound->AllocAutoChannels(2)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!xWriteFile(gPath.c_str(), data, static_cast<XULONG>(size))) return 0;
  const XULONG id = gSound->LoadSample(gPath.c_str());
  if (!id) return 0;
  gSound->GetSampleSize(id);
  gSound->Play(id, -1, 1, 255, 0, XSND_KEEP, 0);
  Mix(2048);
  gSound->Play(id, -1, 1, 200, 100, 44100, XPLAY_LOOP);
  Mix(2048);
  gSound->FreeSample(id);
  Mix(16);
  return 0;
}
