// The mixer against an independent numpy model of its block arithmetic (mix_model.py): every
// volume, balance, step, source and output format of the table gives the same integers.
#include <random>
#include <sstream>

#include "corvex/tests/sound/sound_support.h"

using soundtest::HeldSound;

namespace {

// A test sample: file name stem, format flags (4 stereo, 8 16-bit), and the id of its load into
// the current CSound.
struct TSource {
  std::string name;
  XULONG flags;
  XULONG id = 0;
};

// One channel of a case; `source` points into the `sources` or `loud` vector, so those vectors
// must not grow once the table is built.
struct TVoice {
  const TSource* source;
  int volume, balance;
  XULONG frequency;
  bool loop;
};

// `output` is empty in the table and is given a file name per output format.
struct TCase {
  std::string output;
  std::vector<TVoice> voices;
};

constexpr XULONG kRate = 22050;
// 768 frames rendered in blocks of 256, so each case spans three blocks.
constexpr XLONG kFrames = 768;
constexpr XLONG kBlock = 256;

// `frames` frames of the format: random full-range values, or full scale when `loud`.
void WriteSource(const TSource& s, int frames, bool loud, std::mt19937& rng) {
  const int values = frames * ((s.flags & XSND_STEREO) ? 2 : 1);
  const int channels = (s.flags & XSND_STEREO) ? 2 : 1;
  std::string raw;
  if (s.flags & XSND_16BIT) {
    std::vector<XWORD> v;
    for (int i = 0; i < values; i++)
      v.push_back(loud ? (i % 2 ? -32768 : 32767) : static_cast<XWORD>(rng()));
    // The raw file holds the same little-endian bytes as the WAVE data, and it is what the model
    // reads.
    for (XWORD x : v) raw += std::string{static_cast<char>(x & 0xFF), static_cast<char>(x >> 8)};
    soundtest::Save(s.name + ".wav", soundtest::Wav16(kRate, channels, v));
  } else {
    std::vector<XBYTE> v;
    for (int i = 0; i < values; i++)
      v.push_back(loud ? (i % 2 ? -128 : 127) : static_cast<XBYTE>(rng()));
    // The raw 8-bit data stays signed, whereas Wav8 stores it unsigned.
    for (XBYTE x : v) raw += static_cast<char>(x);
    soundtest::Save(s.name + ".wav", soundtest::Wav8(kRate, channels, v));
  }
  soundtest::Save(s.name + ".raw", raw);
}

// Names are written without escaping, so they must hold no quote or backslash; `loop` streams as 1
// or 0.
std::string CaseJson(const TCase& c, XUWORD flags) {
  std::ostringstream o;
  o << "{\"rate\": " << kRate << ", \"flags\": " << flags << ", \"frames\": " << kFrames
    << ", \"block\": " << kBlock << ", \"output\": \"" << c.output << "\", \"channels\": [";
  for (size_t i = 0; i < c.voices.size(); i++) {
    const TVoice& v = c.voices[i];
    o << (i ? ", " : "") << "{\"data\": \"" << v.source->name
      << ".raw\", \"flags\": " << v.source->flags << ", \"loop\": " << v.loop
      << ", \"volume\": " << v.volume << ", \"balance\": " << v.balance
      << ", \"frequency\": " << v.frequency << "}";
  }
  return o.str() + "]}";
}

}  // namespace

TEST_F(SoundTest, MixerEqualsTheNumpyModel) {
  // A fixed seed gives the same files on every run.
  std::mt19937 rng(1234);
  // 500 frames: at step 4096 a pass is 250 output frames, so ends and loops fall inside blocks.
  std::vector<TSource> sources = {{"m8", 0}, {"s8", 4}, {"m16", 8}, {"s16", 12}};
  for (const TSource& s : sources) WriteSource(s, 500, false, rng);
  std::vector<TSource> loud = {{"loud8", 0}, {"loud16", 8}};
  for (const TSource& s : loud) WriteSource(s, 300, true, rng);

  // Steps 1024, 2048, 3000 and 4096 at 22050 Hz.
  const XULONG frequencies[] = {11025, 22050, 32300, 44100};
  std::vector<TCase> table;
  int n = 0;
  // 3 volumes, 4 balances, 4 frequencies and 4 sources make 192 single-voice cases.
  for (int volume : {0, 128, 255})
    for (int balance : {-128, -64, 0, 127})
      for (XULONG f : frequencies)
        for (const TSource& s : sources) {
          // Because four sources come in each round, the alternation gives s8 and s16 the loop and
          // m8 and m16 none.
          const bool loop = (n++ % 2) == 1;
          table.push_back({"", {{&s, volume, balance, f, loop}}});
        }
  // 32 full-scale channels saturate; a few unlike voices add up.
  TCase full{"", {}};
  // Each voice is at full volume at the output's own rate (step 2048), alternating between the
  // 8-bit and the 16-bit loud sample, all looping.
  for (int i = 0; i < 32; i++) full.voices.push_back({&loud[i % 2], 255, 0, 22050, true});
  table.push_back(full);
  table.push_back({"",
                   {{&sources[0], 200, -30, 16000, true},
                    {&sources[3], 90, 60, 30000, false},
                    {&sources[2], 255, -128, 5000, true}}});

  std::vector<std::pair<XUWORD, TCase>> all;
  std::string json = "[";
  for (XUWORD flags : {0, 4, 8, 12}) {
    // A fresh CSound for each output format, with 32 channels so the full case fits.
    HeldSound h(kRate, flags, 32);
    ASSERT_EQ(h.ok, 1) << LastError();
    ASSERT_EQ(h.snd.AllocAutoChannels(32), 1);
    // Ids are stored in the sources themselves, which the voices reach through their pointers.
    for (TSource& s : sources) s.id = h.snd.LoadSample((s.name + ".wav").c_str());
    for (TSource& s : loud) s.id = h.snd.LoadSample((s.name + ".wav").c_str());
    for (size_t i = 0; i < table.size(); i++) {
      // A copy, so the table keeps its empty output names for the next format.
      TCase c = table[i];
      c.output = "out" + std::to_string(flags) + "_" + std::to_string(i) + ".bin";
      std::vector<XULONG> handles;
      for (const TVoice& v : c.voices)
        handles.push_back(h.snd.Play(v.source->id, -1, 1, static_cast<XUWORD>(v.volume),
                                     static_cast<XUWORD>(v.balance), v.frequency,
                                     v.loop ? XPLAY_LOOP : 0));
      soundtest::Save(c.output, h.Render(kFrames, kBlock));
      // Stopping every voice frees the channels for the next case.
      for (XULONG handle : handles) h.snd.StopPlay(handle);
      json += (all.empty() ? "" : ",\n") + CaseJson(c, flags);
      all.push_back({flags, c});
    }
  }
  soundtest::Save("cases.json", json + "]");
  const std::string model =
      std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/sound/mix_model.py";
  // The model reads cases.json and writes a `.model` file beside each output.
  ASSERT_TRUE(mp3test::Run({"/usr/bin/python3", model, "cases.json"}));
  int failures = 0;
  for (const auto& [flags, c] : all) {
    const std::string ours = ReadFile(c.output), want = ReadFile(c.output + ".model");
    // A size difference stops the test at once.
    ASSERT_EQ(want.size(), ours.size()) << c.output;
    // Only the first five differing files are named, but `failures` counts them all.
    if (ours != want && failures++ < 5) ADD_FAILURE() << c.output << " differs from the model";
  }
  EXPECT_EQ(failures, 0);
}
