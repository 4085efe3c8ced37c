#pragma once
// Helpers of the MP3 tests: the reference tools run as programs, a frame walker that reads
// headers on its own, our decoder's output, and the full-accuracy pass mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvex/testing.h"
#include "corvex/tests/support/fixture.h"

namespace mp3test {

typedef std::vector<unsigned char> Bytes;

// Runs a program with an argument vector (no shell); descriptor `outFd` (stdout unless said)
// goes to `outPath` when given.
// True when it exits with status 0.
bool Run(const std::vector<std::string>& argv, const std::string& outPath = "", int outFd = 1);

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& data);
std::vector<float> ReadFloats(const std::string& path);

// A 2-second sox input of `kind` (sine, chord, sweep, noise, clicks between silences),
// encoded by `lame -t` (no Info frame) at the input's own rate; writes `<name>.wav` and
// `<name>.mp3` and returns the mp3 path, or "" when a tool failed.
std::string MakeMp3(const std::string& name, const std::string& kind, int rate, int channels,
                    const std::vector<std::string>& lameArgs, double seconds = 2.0);

// The references' float output.
std::vector<float> Mpg123(const std::string& mp3Path);
std::vector<float> Ffmpeg(const std::string& mp3Path);

// A frame header as the test reads it.
struct THeader {
  bool valid = false;
  int version = 0;  // 1 MPEG-1, 0 LSF
  int layer = 0;
  int protection = 0;
  int bitrateIndex = 0;
  int sampleIndex = 0;
  int padding = 0;
  int mode = 0;
  int modeExtension = 0;
  int copyright = 0;
  int original = 0;
  int bytes = 0;  // whole frame, header included
  int SampleRate() const;
  int Kbps() const;
};
THeader ParseHeader(const unsigned char* p);
// Offsets of the frames of a file without junk between them.
std::vector<size_t> FrameOffsets(const Bytes& file);

// Reads or writes `bits` bits at bit offset `bit` of `p`, most significant first.
unsigned GetBits(const unsigned char* p, size_t bit, int bits);
void PutBits(unsigned char* p, size_t bit, int bits, unsigned value);

struct TDecoded {
  XLONG opened = 0;
  XLONG infoOk = 0;
  TMp3Info info{};
  std::vector<float> samples;
  std::vector<XLONG> frameBytes;  // what each xMp3DecodeFrame call returned before the 0
};
TDecoded DecodeFile(const std::string& path);
TDecoded DecodeMemory(const Bytes& data);

// The last `frames` frames' samples (2304 floats each) of both decodes, aligned at the end, are
// the same: the damage before them has passed.
::testing::AssertionResult SameTail(const TDecoded& a, const TDecoded& b, size_t frames);
bool AllFinite(const std::vector<float>& samples);

// ISO/IEC 11172-4 full accuracy: RMS error below 2^-15/sqrt(12), maximum below 2^-14, with the
// same number of samples.
::testing::AssertionResult MeetsPassMark(const std::vector<float>& ours,
                                         const std::vector<float>& reference);
// Both references agree within the pass mark; otherwise the reference is broken.
::testing::AssertionResult ReferencesAgree(const std::vector<float>& mpg123,
                                           const std::vector<float>& ffmpeg);

}  // namespace mp3test
