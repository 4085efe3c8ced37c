// WAVE samples: sox's files load with their flags, length and signed 8-bit data; every file the
// mixer could not play as it stands is refused as "Not a wave file".
#include "corvex/tests/sound/sound_support.h"

using soundtest::HeldSound;

namespace {

struct TSoxCase {
  int bits;
  int channels;
};

// Bytes [from, from + n) of `s` replaced by `with`.
std::string Splice(std::string s, size_t from, size_t n, const std::string& with) {
  return s.replace(from, n, with);
}

std::string Le16(int v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

}  // namespace

TEST_F(SoundTest, SoxWavesLoadWithFlagsLengthAndSignedData) {
  HeldSound h(22050, 12);
  ASSERT_EQ(h.ok, 1);
  for (const TSoxCase& c : {TSoxCase{8, 1}, TSoxCase{8, 2}, TSoxCase{16, 1}, TSoxCase{16, 2}}) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " channels");
    const std::string name = "s" + std::to_string(c.bits) + "_" + std::to_string(c.channels);
    ASSERT_TRUE(mp3test::Run({"sox", "-R", "-n", "-r", "11025", "-c", std::to_string(c.channels),
                              "-b", std::to_string(c.bits), name + ".wav", "synth", "0.25", "sine",
                              "300", "sine", "700"}));
    ASSERT_TRUE(mp3test::Run({"sox", name + ".wav", "-t", "raw", name + ".raw"}));
    CorvexFuzzSeed("wav", ReadFile(name + ".wav"));
    const std::string raw = ReadFile(name + ".raw");
    const XULONG id = h.snd.LoadSample((name + ".wav").c_str());
    ASSERT_NE(id, 0u) << LastError();
    const TSample* s = h.snd.GetSample(id);
    const XULONG frameBytes = static_cast<XULONG>(c.channels * c.bits / 8);
    EXPECT_EQ(s->flags, (c.channels == 2 ? 4u : 0u) | (c.bits == 16 ? 8u : 0u));
    EXPECT_EQ(s->bytesPerFrame, frameBytes);
    EXPECT_EQ(s->frequency, 11025u);
    EXPECT_EQ(s->length, 2756u);
    ASSERT_EQ(raw.size(), s->length * frameBytes);
    std::string want = raw;
    if (c.bits == 8)
      for (char& b : want) b = static_cast<char>(static_cast<XUBYTE>(b) + 128);
    EXPECT_EQ(std::string(static_cast<const char*>(s->data), raw.size()), want);
  }
}

TEST_F(SoundTest, WavesTheMixerCannotPlayAreRefused) {
  HeldSound h(22050, 12);
  ASSERT_EQ(h.ok, 1);
  // sox's own writings of formats outside 8/16-bit PCM with one or two channels.
  struct TSoxRefusal {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<TSoxRefusal> sox = {
      {"24bit", {"-b", "24"}},
      {"float", {"-e", "float", "-b", "32"}},
      {"three", {"-c", "3", "-b", "16"}},
      {"ulaw", {"-e", "u-law"}},
  };
  for (const TSoxRefusal& r : sox) {
    std::vector<std::string> cmd = {"sox", "-n", "-r", "8000"};
    cmd.insert(cmd.end(), r.args.begin(), r.args.end());
    cmd.insert(cmd.end(), {std::string(r.name) + ".wav", "synth", "0.01", "sine", "440"});
    ASSERT_TRUE(mp3test::Run(cmd)) << r.name;
  }
  // One check at a time on an otherwise good header (fields at 20 tag, 22 channels, 32 block
  // align, 34 bits, 36 "data").
  const std::string good = soundtest::Wav16(8000, 1, std::vector<XWORD>(40, 5));
  const std::string list = "LIST" + std::string("\x04\0\0\0", 4) + "INFO";
  const std::vector<std::pair<std::string, std::string>> crafted = {
      {"tag3", Splice(good, 20, 2, Le16(3))},
      {"channels3", Splice(Splice(good, 22, 2, Le16(3)), 32, 2, Le16(6))},
      {"bits24", Splice(Splice(good, 34, 2, Le16(24)), 32, 2, Le16(3))},
      {"align", Splice(good, 32, 2, Le16(4))},
      {"list", good.substr(0, 36) + list + good.substr(36)},
      {"cut", good.substr(0, 30)},
      {"nodata", good.substr(0, 36)},
      {"riff", Splice(good, 0, 4, "RIFX")},
  };
  for (const auto& c : crafted) soundtest::Save(c.first + ".wav", c.second);
  std::vector<std::string> names;
  for (const TSoxRefusal& r : sox) names.push_back(r.name);
  for (const auto& c : crafted) names.push_back(c.first);
  for (const std::string& n : names) {
    CorvexFuzzSeed("wav", ReadFile(n + ".wav"));
    xGetErrorObject()->Clear();
    EXPECT_EQ(h.snd.LoadSample((n + ".wav").c_str()), 0u) << n;
    EXPECT_EQ(LastCode(), XERR_NOTWAVE) << n;
    EXPECT_EQ(LastError(), "Not a wave file") << n;
  }
  EXPECT_EQ(h.snd.GetSampleSize(-1), 0u);
  soundtest::Save("good.wav", good);
  EXPECT_EQ(h.snd.LoadSample("good.wav"), 1u);
}

TEST_F(SoundTest, WavNamesSizesAndMissingFiles) {
  HeldSound h(22050, 12);
  ASSERT_EQ(h.ok, 1);
  const std::string good = soundtest::Wav16(8000, 1, std::vector<XWORD>(40, 5));
  soundtest::Save("bell.WAV", good);
  soundtest::Save("bell", good);
  EXPECT_EQ(h.snd.LoadSample("bell.WAV"), 0u);
  EXPECT_EQ(h.snd.LoadSample("bell"), 0u);
  EXPECT_EQ(h.snd.LoadSample("missing.wav"), 0u);
  EXPECT_EQ(h.snd.LoadSample(nullptr), 0u);
  // A data size beyond the end of the file is refused before anything is allocated.
  soundtest::Save("long.wav", Splice(good, 40, 4, std::string("\xff\xff\xff\x7f", 4)));
  EXPECT_EQ(h.snd.LoadSample("long.wav"), 0u);
  EXPECT_EQ(LastError(), "Unable to read sample data.");
  soundtest::Save("short.wav", good.substr(0, 42));
  EXPECT_EQ(h.snd.LoadSample("short.wav"), 0u);
  EXPECT_EQ(LastError(), "Unable to read sample size.");
  // An odd byte at the end is kept but is no frame.
  soundtest::Save("odd.wav", soundtest::WavBytes(8000, 1, 16, "abc"));
  const XULONG id = h.snd.LoadSample("odd.wav");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(h.snd.GetSample(id)->length, 1u);
}
