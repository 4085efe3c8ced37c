// The lock and the shut-down against a playback thread that mixes all the time: the disk
// output writes to /dev/null without pause, so every call below meets the thread mid-block.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "corvex/tests/sound/sound_support.h"

namespace {

class SoundThreadTest : public SoundTest {
protected:
  void SetUp() override {
    SoundTest::SetUp();
    // SDL's disk driver, writing to /dev/null with a 1 ms delay, keeps the playback thread mixing.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    // The disk output announces itself on every open.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    std::vector<XWORD> v;
    // 3000 mono frames of values from -10000 to 9999, played as a loop.
    for (int i = 0; i < 3000; i++) v.push_back(static_cast<XWORD>((i * 37) % 20000 - 10000));
    soundtest::Save("loop.wav", soundtest::Wav16(22050, 1, v));
    // 200 values of stereo make 100 frames, a few milliseconds at 22050 Hz.
    soundtest::Save("short.wav", soundtest::Wav16(22050, 2, std::vector<XWORD>(200, 900)));
  }
  void TearDown() override {
    // The environment is process-wide, so the dummy driver is set back for later tests.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundTest::TearDown();
  }
  // Waits up to 5 s for the playback thread to finish a sample.
  static bool EndsSoon(CSound& snd, XULONG handle) {
    // 500 waits of 10 ms make the 5 s.
    for (int i = 0; i < 500 && snd.IsPlaying(handle); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !snd.IsPlaying(handle);
  }
};

}  // namespace

TEST_F(SoundThreadTest, InitAndExitWhileALoopPlays) {
  CSound snd;
  for (int i = 0; i < 100; i++) {
    // The rate alternates between 44100 and 22050, so each Init opens the device anew.
    ASSERT_EQ(snd.Init(i % 2 ? 22050 : 44100, 12, 4), 1) << i << ": " << LastError();
    ASSERT_EQ(snd.AllocAutoChannels(4), 1);
    const XULONG id = snd.LoadSample("loop.wav");
    ASSERT_NE(id, 0u);
    const XULONG handle = snd.Play(id, -1, 1, 255, 0, -1, XPLAY_LOOP);
    ASSERT_NE(handle, 0u);
    // Every tenth round gives the thread 3 ms to get into mixing before the checks and the Exit.
    if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(snd.IsPlaying(handle), 1);
    ASSERT_EQ(snd.Exit(), 1);
    // After Exit no device remains and no sample stays loaded.
    EXPECT_EQ(snd.GetDevice(), nullptr);
    EXPECT_EQ(snd.GetSampleSize(-1), 0u);
  }
  // The playback thread really mixed: a short sample comes to its end by itself.
  ASSERT_EQ(snd.Init(22050, 12, 2), 1);
  ASSERT_EQ(snd.AllocAutoChannels(2), 1);
  const XULONG handle = snd.Play(snd.LoadSample("short.wav"), -1, 1, 255, 0, -1, 0);
  EXPECT_TRUE(EndsSoon(snd, handle));
}

TEST_F(SoundThreadTest, FreeingPlayingSamplesWhileTheThreadMixes) {
  CSound snd;
  ASSERT_EQ(snd.Init(22050, 12, 8), 1);
  ASSERT_EQ(snd.AllocAutoChannels(8), 1);
  for (int round = 0; round < 50; round++) {
    XULONG ids[4], handles[8];
    for (XULONG& id : ids) ASSERT_NE(id = snd.LoadSample("loop.wav"), 0u);
    // Sample ids[k] is played by plays k and k + 4.
    for (int i = 0; i < 8; i++) handles[i] = snd.Play(ids[i % 4], -1, 1, 200, 10 * i, -1, 2);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    ASSERT_EQ(snd.FreeSample(ids[round % 4]), 1);
    // The checks take play i to be on auto channel i, so freeing ids[round % 4] must end both
    // channels that use it.
    for (int i = round % 4; i < 8; i += 4) {
      const XUWORD chn = static_cast<XUWORD>(i);
      TSampleInfo info;
      EXPECT_EQ(snd.IsPlaying(handles[i]), 0);
      EXPECT_EQ(snd.GetChannelInfo(chn, &info), 0);
      // A freed channel reports the handle 0xFFFFFFFF.
      EXPECT_EQ(info.handle, 0xFFFFFFFFu);
    }
    ASSERT_EQ(snd.FreeAllSamples(), 1);
    for (XULONG h : handles) EXPECT_EQ(snd.IsPlaying(h), 0);
  }
  EXPECT_EQ(snd.Exit(), 1);
}

TEST_F(SoundThreadTest, BurstsOfPlaySetAndStop) {
  CSound snd;
  ASSERT_EQ(snd.Init(44100, 12, 16), 1);
  ASSERT_EQ(snd.AllocAutoChannels(12), 1);
  // One more channel beside the 12 auto ones, out of the 16 that Init made.
  const XLONG own = snd.AllocChannel();
  const XULONG loop = snd.LoadSample("loop.wav"), once = snd.LoadSample("short.wav");
  std::vector<XULONG> handles;
  for (int i = 0; i < 3000; i++) {
    switch (i % 5) {
      case 0:
      case 1:
        handles.push_back(snd.Play(i % 3 ? loop : once, -1, i % 7, 255, -1, -1, i % 2 ? 2 : 0));
        break;
      case 2:
        snd.SetVBF(handles[i % handles.size()], i % 256, i % 200 - 100, 8000 + 13 * i);
        // The same call with an int from 0 to 15 and -1 for volume and balance.
        snd.SetVBF(static_cast<int>(i % 16), -1, -1, 22050);
        break;
      case 3:
        // Handles are picked at a stride of 7, so many of them have already been stopped or have
        // ended.
        snd.StopPlay(handles[(i * 7) % handles.size()]);
        break;
      default:
        snd.Play(loop, static_cast<XUWORD>(own), 1, 100, 0, 0, 2);
        // A short sleep every 50 rounds lets the thread mix between bursts.
        if (i % 50 == 4) std::this_thread::sleep_for(std::chrono::microseconds(200));
        break;
    }
  }
  for (XULONG h : handles) snd.StopPlay(h);
  for (XULONG h : handles) EXPECT_EQ(snd.IsPlaying(h), 0);
  // The thread must still be mixing after the burst, since this sample ends on its own.
  const XULONG last = snd.Play(once, -1, 1, 255, 0, -1, 0);
  EXPECT_TRUE(EndsSoon(snd, last));
  EXPECT_EQ(snd.Exit(), 1);
}
