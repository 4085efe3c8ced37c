// MP3 samples: decoded whole into 16-bit frames, as many as mpg123 gives and within 3 of its
// values, the tail of a VBR file included.
#include "corvex/tests/sound/sound_support.h"

using soundtest::HeldSound;

namespace {

// Decodes an MP3 with mpg123 into raw signed 16-bit values, giving an empty vector when it fails.
// `--no-gapless` keeps every decoded frame, which the loader's frame count is compared against.
std::vector<XWORD> Mpg123S16(const std::string& mp3) {
  const std::string out = mp3 + ".s16";
  if (!mp3test::Run({"mpg123", "-q", "--no-gapless", "-e", "s16", "-s", mp3}, out)) return {};
  const mp3test::Bytes b = mp3test::ReadBytes(out);
  return soundtest::S16(std::string(b.begin(), b.end()));
}

// One MP3 to make: its name, the kind of signal, its rate and channels, the lame options, and its
// length in seconds.
struct TMp3Case {
  const char* name;
  const char* kind;
  int rate;
  int channels;
  std::vector<std::string> lame;
  double seconds;
};

}  // namespace

TEST_F(SoundTest, Mp3SamplesMatchMpg123ToTheLastFrame) {
  HeldSound h(44100, 12);
  ASSERT_EQ(h.ok, 1);
  const std::vector<TMp3Case> cases = {
      {"joint", "chord", 44100, 2, {"-m", "j", "-b", "128"}, 2.0},
      {"vbr", "sweep", 44100, 2, {"-V", "2"}, 3.3},
      {"mono", "sine", 22050, 1, {"-b", "48"}, 1.0},
  };
  for (const TMp3Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mp3 = mp3test::MakeMp3(c.name, c.kind, c.rate, c.channels, c.lame, c.seconds);
    ASSERT_FALSE(mp3.empty());
    const std::vector<XWORD> ref = Mpg123S16(mp3);
    ASSERT_FALSE(ref.empty());
    const XULONG id = h.snd.LoadSample(mp3.c_str());
    ASSERT_NE(id, 0u) << LastError();
    const TSample* s = h.snd.GetSample(id);
    // An MP3 always loads as 16-bit, and has the stereo bit for two channels.
    EXPECT_EQ(s->flags, 8u | (c.channels == 2 ? 4u : 0u));
    EXPECT_EQ(s->bytesPerFrame, 2u * c.channels);
    EXPECT_EQ(s->frequency, static_cast<XULONG>(c.rate));
    // `length` counts frames, so times the channels it is the number of values.
    ASSERT_EQ(s->length * c.channels, ref.size());
    const XWORD* data = static_cast<const XWORD*>(s->data);
    int worst = 0;
    // The difference is taken in int, so -32768 against 32767 cannot overflow.
    for (size_t i = 0; i < ref.size(); i++) worst = std::max(worst, std::abs(data[i] - ref[i]));
    EXPECT_LE(worst, 3);
  }
}

TEST_F(SoundTest, Mp3FilesThatDoNotDecodeAreRefused) {
  HeldSound h(44100, 12);
  ASSERT_EQ(h.ok, 1);
  // A frame header of the reserved layer (layer bits 00), 44.1 kHz, followed by silence.
  const std::string reserved = std::string("\xFF\xF9\x90\x00", 4) + std::string(4000, '\0');
  const struct {
    const char* file;
    std::string bytes;  // written unless empty
    const char* text;
  } cases[] = {
      {"missing.mp3", "", "SOUND:LoadMp3: Unable to open file."},
      {"junk.mp3", std::string(4000, 'x'), "SOUND:LoadMp3: Unable to open file."},
      {"reserved.mp3", reserved, "SOUND:LoadMp3: Unable to read frame information."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // An empty `bytes` leaves the file absent.
    if (!c.bytes.empty()) soundtest::Save(c.file, c.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(h.snd.LoadSample(c.file), 0u);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LastError(), c.text);
  }
  // None of the refused files left a sample behind.
  EXPECT_EQ(h.snd.GetSampleSize(-1), 0u);
}
