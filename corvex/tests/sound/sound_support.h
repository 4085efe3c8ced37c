#pragma once
// Helpers of the mixer tests: WAVE files written here, a CSound whose output the test drives by
// hand, and the reference tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvex/testing.h"
#include "corvex/tests/sound/mp3_support.h"
#include "corvex/tests/support/fixture.h"

namespace soundtest {

// A canonical PCM WAVE file: 44-byte header and `data` as given (8-bit data unsigned).
std::string WavBytes(int rate, int channels, int bits, const std::string& data);
// The same from 16-bit or 8-bit values (8-bit given signed, stored unsigned).
std::string Wav16(int rate, int channels, const std::vector<XWORD>& values);
std::string Wav8(int rate, int channels, const std::vector<XBYTE>& values);

// Writes `data` to the file `path`.
void Save(const std::string& path, const std::string& data);

// Runs a program (no shell) and returns what it wrote to stderr; false when it failed.
bool RunStderr(const std::vector<std::string>& argv, std::string* err);

// Little-endian 16-bit values of raw bytes.
std::vector<XWORD> S16(const std::string& bytes);

// A CSound at `rate` and `flags` whose device is paused at once, so that nothing but Render
// moves its channels.
class HeldSound {
public:
  HeldSound(XULONG rate, XUWORD flags, XUWORD channels = 8);
  ~HeldSound();
  // `frames` frames of output through the device's Update, in blocks of at most `block`.
  std::string Render(XLONG frames, XLONG block = 4096);
  CSound snd;
  XLONG ok = 0;
};

}  // namespace soundtest

// Every test of the mixer runs in a fresh folder with its own state. The host's xExit at the
// end frees the window-message registrations that every CSound makes.
class SoundTest : public CorvexTest {
protected:
  void TearDown() override {
    xExit();
    CorvexTest::TearDown();
  }
};
