// The mixer's arithmetic on the worked examples: full volume, balance extremes, half rate, ends
// and loops inside a block, saturation, and a sample longer than 32-bit positions could hold.
#include "corvex/tests/sound/sound_support.h"

using soundtest::HeldSound;
using soundtest::S16;

namespace {

// Takes every `step`-th value from index `first` on, giving an empty vector when `first` is at or
// past the end; with step 1 it is the tail that starts at `first`.
std::vector<XWORD> Every(const std::vector<XWORD>& v, size_t first, size_t step) {
  std::vector<XWORD> out;
  for (size_t i = first; i < v.size(); i += step) out.push_back(v[i]);
  return out;
}

}  // namespace

// The shift rounds toward minus infinity, so 32767 gives 32639, -32768 gives -32640, 1 gives 0 and
// -1 gives -1.
TEST_F(SoundTest, FullVolumeOwnRateGivesValueTimes2040Over2048) {
  HeldSound h(22050, 8);  // mono 16-bit
  ASSERT_EQ(h.ok, 1);
  const std::vector<XWORD> values = {32767, -32768, 1000, -1000, 1, -1, 0, 12345};
  soundtest::Save("v.wav", soundtest::Wav16(22050, 1, values));
  const XULONG id = h.snd.LoadSample("v.wav");
  ASSERT_EQ(h.snd.AllocAutoChannels(1), 1);
  h.snd.Play(id, -1, 1, 255, 0, -1, 0);
  // Ten frames in one block against a sample of eight, so the sample's end falls inside the block.
  const std::vector<XWORD> out = S16(h.Render(10));
  for (size_t i = 0; i < values.size(); i++)
    EXPECT_EQ(out[i], static_cast<XWORD>((XLONGLONG{values[i]} * 2040) >> 11)) << i;
  // The sample ended inside the block: the rest is silent and the channel idle.
  EXPECT_EQ(out[8], 0);
  EXPECT_EQ(out[9], 0);
  // A channel whose sample has run out reports 0 here.
  EXPECT_EQ(h.snd.GetChannelInfo(0, nullptr), 0);
}

TEST_F(SoundTest, BalanceExtremesSendEverythingToOneSide) {
  HeldSound h(22050, 12);
  ASSERT_EQ(h.ok, 1);
  soundtest::Save("v.wav", soundtest::Wav16(22050, 1, std::vector<XWORD>(4, 20000)));
  const XULONG id = h.snd.LoadSample("v.wav");
  ASSERT_EQ(h.snd.AllocAutoChannels(1), 1);
  struct TBalance {
    XWORD balance;
    XWORD left, right;
  };
  // 20000 * 2040 >> 11 is 19921.
  const XWORD full = static_cast<XWORD>(20000 * 2040 >> 11);
  for (const TBalance& b :
       {TBalance{-128, full, 0}, TBalance{127, 0, full}, TBalance{0, full, full},
        TBalance{-64, full, static_cast<XWORD>(20000 * (255 * 1024 / 256) >> 11)}}) {
    // The negative balances go in as their 16-bit patterns. With one auto channel, each Play comes
    // while the previous voice still has 3 of its 4 frames left, and the exact values require that
    // only the new voice sounds.
    h.snd.Play(id, -1, 1, 255, static_cast<XUWORD>(b.balance), -1, 0);
    // One stereo frame: value 0 is the left side and value 1 the right.
    const std::vector<XWORD> out = S16(h.Render(1));
    EXPECT_EQ(out[0], b.left) << b.balance;
    EXPECT_EQ(out[1], b.right) << b.balance;
  }
}

TEST_F(SoundTest, HalfRateUsesEachFrameTwiceAndLoopsRestartInsideTheBlock) {
  HeldSound h(44100, 8);
  ASSERT_EQ(h.ok, 1);
  // Played at 44100 Hz, a 22050 Hz sample advances half a frame for each output frame.
  soundtest::Save("v.wav", soundtest::Wav16(22050, 1, {2048, 4096, 6144}));
  const XULONG id = h.snd.LoadSample("v.wav");
  ASSERT_EQ(h.snd.AllocAutoChannels(1), 1);
  const XULONG handle = h.snd.Play(id, -1, 1, 255, 0, -1, XPLAY_LOOP);
  // Blocks of 5 against a 6-frame cycle, so the loop restarts at output frames 6 and 12, both
  // inside a block.
  const std::vector<XWORD> out = S16(h.Render(14, 5));
  // 2048 * 2040 >> 11 is 2040, 4096 gives 4080 and 6144 gives 6120, each twice.
  const std::vector<XWORD> cycle = {2040, 2040, 4080, 4080, 6120, 6120};
  std::vector<XWORD> want;
  while (want.size() < 14) want.insert(want.end(), cycle.begin(), cycle.end());
  // Two full cycles and the first two values of a third.
  want.resize(14);
  EXPECT_EQ(out, want);
  EXPECT_EQ(h.snd.IsPlaying(handle), 1);
}

TEST_F(SoundTest, ThirtyTwoFullScaleChannelsSaturate) {
  // Flags 8 and 12 give 16-bit output, 0 and 4 unsigned 8-bit output, and 4 and 12 are the stereo
  // ones.
  for (XUWORD flags : {8, 12, 0, 4}) {
    HeldSound h(22050, flags, 32);
    ASSERT_EQ(h.ok, 1);
    soundtest::Save("v.wav", soundtest::Wav16(22050, 1, {32767, -32768}));
    const XULONG id = h.snd.LoadSample("v.wav");
    ASSERT_EQ(h.snd.AllocAutoChannels(32), 1);
    for (int i = 0; i < 32; i++) ASSERT_NE(h.snd.Play(id, -1, 1, 255, 0, -1, 0), 0u);
    const std::string out = h.Render(2);
    const size_t values = (flags & 4) ? 4 : 2;
    if (flags & 8) {
      const std::vector<XWORD> v = S16(out);
      // 32 * 32639 is far past 32767, so the first frame clamps to 32767 and the second to -32768.
      for (size_t i = 0; i < values; i++) EXPECT_EQ(v[i], i < values / 2 ? 32767 : -32768);
    } else {
      for (size_t i = 0; i < values; i++)
        EXPECT_EQ(static_cast<XUBYTE>(out[i]), i < values / 2 ? 255 : 0) << flags;
    }
  }
}

// 70 s at 32 kHz: past 2^21 frames, where positions of 32 bits with 11 fraction bits wrap.
TEST_F(SoundTest, A70SecondSamplePlaysToItsLastFrame) {
  HeldSound h(32000, 8);
  ASSERT_EQ(h.ok, 1);
  // 2,240,000 frames, past 2^21 = 2,097,152.
  const XULONG frames = 70 * 32000;
  std::string data(frames, '\0');
  // The signed value of frame i is (i >> 12) & 0x7F, which steps up every 4096 frames through 0 to
  // 127; the ^0x80 stores it as unsigned 8-bit WAVE data.
  for (XULONG i = 0; i < frames; i++) data[i] = static_cast<char>(((i >> 12) & 0x7F) ^ 0x80);
  // The pattern would give 34 at the last frame, so 100 shows that this frame in particular was
  // played.
  data[frames - 1] = static_cast<char>(0x80 + 100);
  soundtest::Save("long.wav", soundtest::WavBytes(32000, 1, 8, data));
  const XULONG id = h.snd.LoadSample("long.wav");
  ASSERT_NE(id, 0u) << LastError();
  ASSERT_EQ(h.snd.AllocAutoChannels(1), 1);
  const XULONG handle = h.snd.Play(id, -1, 1, 255, 0, -1, 0);
  const std::vector<XWORD> out = S16(h.Render(frames + 4096));
  EXPECT_EQ(h.snd.IsPlaying(handle), 0);
  // Frame i of the sample is output frame i; after the last one, silence.
  for (XULONG i : {0u, 4096u, (1u << 21) - 1, 1u << 21, (1u << 21) + 4096, frames - 2}) {
    // 8-bit values are scaled by 256; at 2^21 the pattern is back to 0, at 2^21 + 4096 it is 1
    // (giving 255), and at 2^21 - 1 it is 127 (giving 32385).
    const XLONGLONG v = XLONGLONG{static_cast<XBYTE>((i >> 12) & 0x7F)} * 256;
    EXPECT_EQ(out[i], static_cast<XWORD>(v * 2040 >> 11)) << i;
  }
  // 25600 * 2040 >> 11 is 25500.
  EXPECT_EQ(out[frames - 1], static_cast<XWORD>(100 * 256 * 2040 >> 11));
  EXPECT_EQ(Every(out, frames, 1), std::vector<XWORD>(4096, 0));
}

// Steps that do not divide the sample end exactly on data sized to the byte (ASan watches).
TEST_F(SoundTest, FractionalStepsNeverReadPastTheData) {
  HeldSound h(8000, 12);
  ASSERT_EQ(h.ok, 1);
  // Fourteen bytes hold seven stereo 8-bit frames, and the 16-bit file holds seven mono frames.
  soundtest::Save("s8.wav", soundtest::WavBytes(8000, 2, 8, std::string(7 * 2, '\x90')));
  soundtest::Save("s16.wav", soundtest::Wav16(8000, 1, std::vector<XWORD>(7, 300)));
  const XULONG ids[2] = {h.snd.LoadSample("s8.wav"), h.snd.LoadSample("s16.wav")};
  ASSERT_EQ(h.snd.AllocAutoChannels(8), 1);
  // With 2048 as one frame, 5000 Hz at 8000 Hz output steps 1280, so the 14336 of seven frames
  // take 11.2 steps and the last step reads near the end.
  for (XULONG rate : {5000u, 7999u, 8001u, 11025u, 12345u, 1u}) {
    for (XULONG id : ids) ASSERT_NE(h.snd.Play(id, -1, 1, 255, 0, rate, 0), 0u);
  }
  h.Render(30000, 2048);
  // Every channel must have finished after 30000 frames.
  for (XUWORD c = 0; c < 8; c++) EXPECT_EQ(h.snd.GetChannelInfo(c, nullptr), 0) << c;
}
