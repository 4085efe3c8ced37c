// Channels of the mixer: Init, automatic and allocated channels, priorities, handles, the
// parameter forms callers pass, and what the output of a channel shows.
#include "corvex/tests/sound/sound_support.h"

using soundtest::HeldSound;

namespace {

// A looping 16-bit mono ramp at `rate`: frame i holds 100 * (i + 1).
XULONG LoadRamp(CSound& snd, int rate, int frames, const char* name = "ramp.wav") {
  std::vector<XWORD> v;
  for (int i = 0; i < frames; i++) v.push_back(static_cast<XWORD>(100 * (i + 1)));
  soundtest::Save(name, soundtest::Wav16(rate, 1, v));
  return snd.LoadSample(name);
}

}  // namespace

TEST_F(SoundTest, InitKeepsAtMost32ChannelsAndRefusesOtherKindsAndRates) {
  {
    HeldSound h(22050, 12, 40);
    ASSERT_EQ(h.ok, 1) << LastError();
    // Channel 31 is idle, so it reports 0 without setting an error. Channel 32 is past the 32 kept
    // channels, so it sets XERR_CHANNEL.
    EXPECT_EQ(h.snd.GetChannelInfo(31, nullptr), 0);
    EXPECT_EQ(LastCode(), 0);
    EXPECT_EQ(h.snd.GetChannelInfo(32, nullptr), 0);
    EXPECT_EQ(LastCode(), XERR_CHANNEL);
    EXPECT_EQ(LastError(), "Invalid channel");
    EXPECT_EQ(h.snd.AllocAutoChannels(33), 0);
    EXPECT_EQ(h.snd.AllocAutoChannels(32), 1);
    // All 32 channels are now automatic, so none is left to allocate.
    EXPECT_EQ(h.snd.AllocChannel(), -1);
  }
  CSound snd;
  // The extra 32 flag makes Init fail, and 48000 Hz is refused as a format.
  EXPECT_EQ(snd.Init(22050, 32 | 12, 8), 0);
  EXPECT_EQ(snd.GetDevice(), nullptr);
  EXPECT_EQ(snd.Init(48000, 12, 8), 0);
  EXPECT_EQ(LastCode(), XERR_SOUNDFORMAT);
  EXPECT_EQ(LastError(), "Specified output format not supported");
  EXPECT_EQ(snd.GetDevice(), nullptr);
  for (XULONG rate : {8000u, 11025u, 22050u, 32000u, 44100u}) {
    EXPECT_EQ(snd.Init(rate, 4, 2), 1) << rate << ": " << LastError();
    // Rates of 32000 and above use 4096-frame buffers, and lower rates use 2048. Flags 4 gives 2
    // bytes per frame.
    EXPECT_EQ(snd.GetDevice()->GetFramesPerBuffer(), rate >= 32000 ? 4096 : 2048);
    EXPECT_EQ(snd.GetDevice()->GetBytesPerFrame(), 2);
  }
  EXPECT_EQ(snd.Exit(), 1);
}

TEST_F(SoundTest, AutomaticChannelsAreStolenByPriority) {
  HeldSound h(22050, 12, 8);
  ASSERT_EQ(h.ok, 1);
  const XULONG id = LoadRamp(h.snd, 22050, 100);
  ASSERT_NE(id, 0u) << LastError();
  // Without automatic channels nothing plays on "any channel".
  EXPECT_EQ(h.snd.Play(id, -1, 5, 255, -1, -1, 2), 0u);
  EXPECT_EQ(LastCode(), XERR_UNDEFINED);
  ASSERT_EQ(h.snd.AllocAutoChannels(5), 1);
  std::vector<XULONG> handles;
  for (int i = 0; i < 5; i++) {
    handles.push_back(h.snd.Play(id, -1, 5, 255, -1, -1, 2));
    ASSERT_NE(handles.back(), 0u);
    EXPECT_EQ(h.snd.GetChannel(handles.back()), i);
  }
  // A lower priority (3) cannot take any of the five busy priority-5 channels.
  EXPECT_EQ(h.snd.Play(id, -1, 3, 255, -1, -1, 2), 0u);
  EXPECT_EQ(LastCode(), XERR_UNDEFINED);
  EXPECT_EQ(LastError(), "Undefined error");
  // An equal priority steals a channel, and the first one, channel 0, goes. The stolen handle
  // stops and reports 0xFFFF.
  const XULONG taker = h.snd.Play(id, -1, 5, 255, -1, -1, 2);
  EXPECT_EQ(h.snd.GetChannel(taker), 0);
  EXPECT_EQ(h.snd.IsPlaying(handles[0]), 0);
  EXPECT_EQ(h.snd.GetChannel(handles[0]), 0xFFFF);
  // The lowest priority goes first; among equals the first.
  h.snd.StopPlay(handles[2]);
  // A free channel is used before any steal, whatever the priority.
  EXPECT_EQ(h.snd.GetChannel(h.snd.Play(id, -1, 9, 255, -1, -1, 2)), 2);
  // Channel 2 now has priority 9 and the rest have 5. The lowest is 5, and among those channel 0
  // comes first.
  EXPECT_EQ(h.snd.GetChannel(h.snd.Play(id, -1, 5, 255, -1, -1, 2)), 0);
  ASSERT_EQ(h.snd.FreeAutoChannels(), 1);
  EXPECT_EQ(h.snd.IsPlaying(taker), 0);
  EXPECT_EQ(h.snd.AllocAutoChannels(8), 1);
}

TEST_F(SoundTest, PlayRefusesUnknownSamplesAndChannelsNotAllocated) {
  HeldSound h(22050, 12, 4);
  ASSERT_EQ(h.ok, 1);
  const XULONG id = LoadRamp(h.snd, 22050, 100);
  EXPECT_EQ(h.snd.Play(id + 1, 0, 1, 255, 0, 0, 0), 0u);
  EXPECT_EQ(LastCode(), XERR_NOSAMPLE);
  EXPECT_EQ(LastError(), "Unable to find the specified sample name");
  // Init made 4 channels, none allocated yet: 0 and 3 are unallocated, and 4 and 40 are out of
  // range.
  for (XUWORD chn : {0, 3, 4, 40}) {
    // The error is cleared before each call, so LastCode reflects only this Play.
    xGetErrorObject()->Clear();
    EXPECT_EQ(h.snd.Play(id, chn, 1, 255, 0, 0, 0), 0u) << chn;
    EXPECT_EQ(LastCode(), XERR_CHANNEL);
    EXPECT_EQ(LastError(), "Invalid channel");
  }
  EXPECT_EQ(h.snd.AllocChannel(), 0);
  EXPECT_EQ(h.snd.AllocChannel(), 1);
  const XULONG handle = h.snd.Play(id, 1, 1, 255, 0, 0, 0);
  EXPECT_EQ(h.snd.GetChannel(handle), 1);
  EXPECT_EQ(h.snd.FreeChannel(1), 1);
  EXPECT_EQ(h.snd.IsPlaying(handle), 0);
  // The freed channel 1 is the lowest free one, so it is handed out again.
  EXPECT_EQ(h.snd.AllocChannel(), 1);
}

TEST_F(SoundTest, HandlesStopAndReportTheirChannel) {
  HeldSound h(22050, 12, 4);
  ASSERT_EQ(h.ok, 1);
  const XULONG id = LoadRamp(h.snd, 11025, 100, "bell.wav");
  ASSERT_EQ(h.snd.AllocAutoChannels(4), 1);
  const XULONG a = h.snd.Play(id, -1, 7, 200, -20, -1, 2);
  const XULONG b = h.snd.Play(id, -1, 1, 255, -1, -1, 0);
  // Handles are given out in sequence.
  EXPECT_EQ(b, a + 1);
  TSampleInfo info;
  ASSERT_EQ(h.snd.GetSampleInfo(a, &info), 1);
  EXPECT_STREQ(info.name, "bell.wav");
  EXPECT_EQ(info.priority, 7);
  EXPECT_EQ(info.frequency, 11025u);
  EXPECT_EQ(info.volume, 200);
  // The cast reads the field as signed, so -20 compares correctly.
  EXPECT_EQ(static_cast<XWORD>(info.balance), -20);
  EXPECT_EQ(info.channel, 0);
  EXPECT_EQ(info.handle, a);
  EXPECT_EQ(h.snd.GetChannelInfo(1, &info), 1);
  EXPECT_EQ(info.handle, b);
  EXPECT_EQ(h.snd.StopPlay(a), 1);
  EXPECT_EQ(h.snd.StopPlay(a), 0);
  EXPECT_EQ(h.snd.GetChannel(a), 0xFFFF);
  EXPECT_EQ(h.snd.GetSampleInfo(a, &info), 0);
  EXPECT_EQ(h.snd.SetVBF(a, 1, 1, 1), 0);
  // A stopped channel reports 0 but still fills info with the sample it last played.
  EXPECT_EQ(h.snd.GetChannelInfo(0, &info), 0);
  EXPECT_STREQ(info.name, "bell.wav");
  // Freeing a playing sample leaves its channels idle, without sample or handle.
  EXPECT_EQ(h.snd.FreeSample(id), 1);
  EXPECT_EQ(h.snd.FreeSample(id), 0);
  EXPECT_EQ(h.snd.IsPlaying(b), 0);
  EXPECT_EQ(h.snd.GetChannelInfo(1, &info), 0);
  EXPECT_STREQ(info.name, "");
  // The channel is cleared to an empty name and the all-ones handle.
  EXPECT_EQ(info.handle, 0xFFFFFFFFu);
  EXPECT_EQ(h.snd.GetSample(id), nullptr);
}

TEST_F(SoundTest, SampleSizesAndIds) {
  HeldSound h(22050, 12, 4);
  ASSERT_EQ(h.ok, 1);
  const XULONG a = LoadRamp(h.snd, 22050, 100, "a.wav");
  WriteFile("b.wav", soundtest::Wav8(8000, 2, std::vector<XBYTE>(30, 1)));
  const XULONG b = h.snd.LoadSample("b.wav", 77);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  // 100 16-bit mono frames are 200 bytes. b's 30 bytes of 8-bit stereo are 15 frames, which is its
  // length below. An id of -1 sums all samples (230), and an unknown id gives 0xFFFFFFFF.
  EXPECT_EQ(h.snd.GetSampleSize(a), 200u);
  EXPECT_EQ(h.snd.GetSampleSize(b), 30u);
  EXPECT_EQ(h.snd.GetSampleSize(-1), 230u);
  EXPECT_EQ(h.snd.GetSampleSize(9), 0xFFFFFFFFu);
  ASSERT_NE(h.snd.GetSample(b), nullptr);
  EXPECT_EQ(h.snd.GetSample(b)->length, 15u);
  EXPECT_EQ(h.snd.FreeAllSamples(), 1);
  EXPECT_EQ(h.snd.GetSampleSize(-1), 0u);
  // Ids are not reused after FreeAllSamples, so the next sample gets 3.
  EXPECT_EQ(LoadRamp(h.snd, 22050, 10), 3u);
}

// Play with every "keep" value plays at the sample's own rate; SetVBF with a plain int channel
// and rate -1 keeps the step.
TEST_F(SoundTest, CallerFormsKeepTheSamplesRateAndTheStep) {
  HeldSound h(22050, 8, 4);  // mono 16-bit
  ASSERT_EQ(h.ok, 1);
  const XULONG id = LoadRamp(h.snd, 11025, 100);
  ASSERT_EQ(h.snd.AllocAutoChannels(4), 1);
  const XULONG handle = h.snd.Play(id, -1, 1, 255, -1, -1, 0);
  ASSERT_NE(handle, 0u);
  int ch = h.snd.GetChannel(handle);
  // The plain int here is a channel index, while -1 and 70000 are not valid channels.
  EXPECT_EQ(h.snd.SetVBF(ch, 255, 0, -1), 1);
  EXPECT_EQ(h.snd.SetVBF(-1, 255, 0, -1), 0);
  EXPECT_EQ(h.snd.SetVBF(70000, 255, 0, -1), 0);
  const std::vector<XWORD> out = soundtest::S16(h.Render(8));
  // Step 1024: each source frame twice, at 2040/2048 of its value.
  const std::vector<XWORD> want = {99, 99, 199, 199, 298, 298, 398, 398};
  EXPECT_EQ(out, want);
  EXPECT_EQ(h.snd.SetVBF(handle, -1, -1, 22050), 1);
  const std::vector<XWORD> faster = soundtest::S16(h.Render(2));
  // Setting the rate to 22050 makes the step one source frame per output frame. The next frames,
  // 500 and 600, come out as 500*2040/2048 = 498 and 600*2040/2048 = 597.
  EXPECT_EQ(faster, (std::vector<XWORD>{498, 597}));
}
