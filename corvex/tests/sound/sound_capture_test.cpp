// End to end through SDL's disk output: what the playback thread wrote is the model's mix, and
// sox hears a 1 kHz tone on the left and nothing on the right.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <thread>

#include "corvex/tests/sound/sound_support.h"

namespace {

// The first frame (two values) that is not silent, or the frame count.
size_t FirstSound(const std::vector<XWORD>& v) {
  // This skips stereo pairs in which both values are 0. An all-silent vector gives its frame
  // count, which the caller's ASSERT_LT catches for the model.
  size_t i = 0;
  while (i + 1 < v.size() && v[i] == 0 && v[i + 1] == 0) i += 2;
  return i / 2;
}

double Field(const std::string& stat, const std::string& name) {
  std::smatch m;
  // A missing field gives NaN, which makes the EXPECT_NEAR and EXPECT_EQ checks below fail and
  // print the full stat text.
  if (!std::regex_search(stat, m, std::regex(name + ": *(-?[0-9.]+)"))) return NAN;
  return std::stod(m[1]);
}

std::string StatOf(const std::string& raw, int remix) {
  std::string err;
  // sox stat reports on stderr. remix N keeps only channel N (1 is left, 2 is right) of the raw
  // stereo.
  EXPECT_TRUE(soundtest::RunStderr({"sox", "-t", "raw", "-r", "32000", "-e", "signed", "-b", "16",
                                    "-c", "2", raw, "-n", "remix", std::to_string(remix), "stat"},
                                   &err))
      << err;
  return err;
}

}  // namespace

TEST_F(SoundTest, DiskCaptureOfASineEqualsTheModel) {
  ASSERT_TRUE(mp3test::Run({"sox", "-n", "-r", "32000", "-b", "16", "-c", "1", "sine.wav",
                            "synth", "1", "sine", "1000", "gain", "-1"}));
  ASSERT_TRUE(mp3test::Run({"sox", "sine.wav", "-t", "raw", "sine.raw"}));
  // SDL reads these variables when the audio device opens. The disk driver writes every buffer the
  // mixer produces into out.raw.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir + "/out.raw").c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  {
    CSound snd;
    const XLONG ok = snd.Init(32000, 12, 4);
    // The device is already open on the disk driver. Any later Init in this process falls back to
    // the dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(ok, 1) << LastError();
    ASSERT_EQ(snd.AllocAutoChannels(4), 1);
    // Balance -128 puts the tone fully on the left, which the JSON case below repeats for the
    // model.
    const XULONG handle = snd.Play(snd.LoadSample("sine.wav"), -1, 1, 128, -128, -1, 0);
    ASSERT_NE(handle, 0u);
    // The test waits at most 500 * 10 ms = 5 s for the 1 s sample to finish.
    for (int i = 0; i < 500 && snd.IsPlaying(handle); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(snd.IsPlaying(handle), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    snd.Exit();
  }
  // The case mirrors this Init: the same rate and flags, 1 s of frames, and the 4096-frame buffer
  // that rates of 32000 and above use.
  soundtest::Save("cases.json",
                  "[{\"rate\": 32000, \"flags\": 12, \"frames\": 32000, \"block\": 4096, "
                  "\"output\": \"model\", \"channels\": [{\"data\": \"sine.raw\", \"flags\": 8, "
                  "\"loop\": 0, \"volume\": 128, \"balance\": -128, \"frequency\": 32000}]}]");
  const std::string model = std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/sound/mix_model.py";
  ASSERT_TRUE(mp3test::Run({"/usr/bin/python3", model, "cases.json"}));

  const std::vector<XWORD> want = soundtest::S16(ReadFile("model.model"));
  const std::vector<XWORD> got = soundtest::S16(ReadFile("out.raw"));
  // The leading silence differs between the disk capture and the model, so both are aligned on
  // their first non-silent frame.
  const size_t w0 = FirstSound(want), g0 = FirstSound(got);
  ASSERT_LT(w0, want.size() / 2);
  const size_t n = want.size() / 2 - w0;
  ASSERT_GE(got.size() / 2, g0 + n) << "the capture ends early";
  const std::vector<XWORD> heard(got.begin() + 2 * g0, got.begin() + 2 * (g0 + n));
  EXPECT_TRUE(heard == std::vector<XWORD>(want.begin() + 2 * w0, want.end()));
  // Every value after the aligned second must be 0, so the capture holds no extra sound after the
  // tone.
  for (size_t i = 2 * (g0 + n); i < got.size(); i++) ASSERT_EQ(got[i], 0) << "after the end";

  // sox on the heard second: the model's RMS and about 1000 Hz on the left, silence right.
  std::string heardRaw;
  // Each value is written low byte first, matching the signed 16-bit little-endian raw that StatOf
  // tells sox to read.
  for (XWORD v : heard) heardRaw += std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  soundtest::Save("heard.raw", heardRaw);
  double sum = 0;
  // Only even indices are summed, which is the left channel scaled to ±1.
  for (size_t i = 0; i < heard.size(); i += 2) sum += (heard[i] / 32768.0) * (heard[i] / 32768.0);
  const double rms = std::sqrt(sum / (heard.size() / 2));
  EXPECT_GT(rms, 0.25);
  const std::string left = StatOf("heard.raw", 1), right = StatOf("heard.raw", 2);
  EXPECT_NEAR(Field(left, "RMS     amplitude"), rms, 0.0005) << left;
  EXPECT_NEAR(Field(left, "Rough   frequency"), 1000, 20) << left;
  EXPECT_EQ(Field(right, "Maximum amplitude"), 0) << right;
  EXPECT_EQ(Field(right, "RMS     amplitude"), 0) << right;
}
