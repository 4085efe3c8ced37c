// The table's sounds on a held mixer: plays, loops, the play sequence, switching off and Exit.
#include <filesystem>

#include "corvex/tests/sound/sound_support.h"
#include "std/table/tablesound.h"

using soundtest::HeldSound;

namespace {

class TableSoundTest : public SoundTest {
protected:
  void SetUp() override {
    SoundTest::SetUp();
    held = std::make_unique<HeldSound>(22050, 12);
    ASSERT_EQ(held->ok, 1) << LastError();
    ASSERT_EQ(held->snd.AllocAutoChannels(8), 1);
    start = glb->memory->GetBytesAlloc();
    ASSERT_EQ(sounds.Init(&held->snd, 8), 1);
    // Sample i lasts 100 x (i + 1) frames.
    for (XLONG i = 0; i < 6; i++) {
      const std::string name = "s" + std::to_string(i) + ".wav";
      soundtest::Save(name, soundtest::Wav16(22050, 1, std::vector<XWORD>(100 * (i + 1), 1000)));
      ASSERT_EQ(sounds.LoadSample(i, name.c_str()), 1) << LastError();
    }
  }
  void TearDown() override {
    sounds.Exit();
    held.reset();
    SoundTest::TearDown();
  }
  // Runs the mixer until sample `i` has played out.
  void PlayOut(XLONG i) {
    for (int n = 0; n < 20 && sounds.IsPlaying(i); n++) held->Render(100);
  }

  std::unique_ptr<HeldSound> held;
  CTableSound sounds;
  XLONG start = 0;
};

TEST_F(TableSoundTest, ASequencePlaysItsEntriesInTurnThenReportsItsEnd) {
  const XLONG list[] = {3, 5, -1};
  ASSERT_EQ(sounds.PlaySequence(list), 1);
  EXPECT_TRUE(sounds.IsPlaying(3));
  EXPECT_EQ(sounds.PlayNextInSequence(), 0);  // 3 still plays
  EXPECT_FALSE(sounds.IsPlaying(5));
  PlayOut(3);
  EXPECT_EQ(sounds.PlayNextInSequence(), 0);
  EXPECT_TRUE(sounds.IsPlaying(5));
  EXPECT_EQ(sounds.PlayNextInSequence(), 0);
  PlayOut(5);
  EXPECT_FALSE(sounds.IsPlaying(5));
  EXPECT_EQ(sounds.PlayNextInSequence(), 1);
  EXPECT_EQ(sounds.PlayNextInSequence(), 1);

  // An entry out of range ends the sequence, as does an entry that cannot play.
  const XLONG wild[] = {1, 99, 2, -1};
  sounds.PlaySequence(wild);
  PlayOut(1);
  EXPECT_EQ(sounds.PlayNextInSequence(), 1);  // 99 failed to play
  // An entry that never played (sample 7 is not loaded) does not hold the next one up.
  const XLONG unloaded[] = {7, 2, -1};
  EXPECT_EQ(sounds.PlaySequence(unloaded), 0);
  EXPECT_EQ(sounds.PlayNextInSequence(), 0);
  EXPECT_TRUE(sounds.IsPlaying(2));
  const XLONG empty[] = {-1};
  EXPECT_EQ(sounds.PlaySequence(empty), 0);
  EXPECT_EQ(sounds.PlayNextInSequence(), 1);
}

TEST_F(TableSoundTest, SoundOffRefusesPlaysAndStopsWhatPlays) {
  ASSERT_NE(sounds.Play(0, 1), 0u);
  ASSERT_NE(sounds.Play(1, 0), 0u);
  sounds.SetSoundOn(0);
  EXPECT_FALSE(sounds.IsPlaying(0));
  EXPECT_FALSE(sounds.IsPlaying(1));
  EXPECT_EQ(sounds.Play(2, 0), 0u);
  EXPECT_FALSE(sounds.IsPlaying(2));
  sounds.SetSoundOn(1);
  EXPECT_NE(sounds.Play(2, 0), 0u);
  // Indexes outside the set or never loaded play nothing.
  EXPECT_EQ(sounds.Play(-1, 0), 0u);
  EXPECT_EQ(sounds.Play(8, 0), 0u);
  EXPECT_EQ(sounds.Play(7, 0), 0u);
  EXPECT_EQ(sounds.Stop(7), 0);
  CTableSound none;
  EXPECT_EQ(none.Init(nullptr, 3), 0);
  EXPECT_EQ(none.Play(0, 0), 0u);
}

TEST_F(TableSoundTest, ALoopPlayedAgainStopsTheFirstAndExitFreesEverySample) {
  const XULONG first = sounds.Play(4, 1);
  ASSERT_NE(first, 0u);
  held->Render(2000);  // a loop does not end
  EXPECT_EQ(held->snd.IsPlaying(first), 1);
  const XULONG second = sounds.Play(4, 1);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(held->snd.IsPlaying(first), 0);
  EXPECT_EQ(held->snd.IsPlaying(second), 1);
  // A one-shot over a playing one-shot of the same sample leaves both, as a click over a click.
  const XULONG a = sounds.Play(5, 0), b = sounds.Play(5, 0);
  EXPECT_EQ(held->snd.IsPlaying(a) + held->snd.IsPlaying(b), 2);
  EXPECT_EQ(sounds.Stop(4), 1);
  EXPECT_EQ(held->snd.IsPlaying(second), 0);

  sounds.Play(4, 1);
  EXPECT_GT(held->snd.GetSampleSize(XSND_KEEP), 0u);
  sounds.Exit();
  EXPECT_EQ(held->snd.GetSampleSize(XSND_KEEP), 0u);
  EXPECT_EQ(glb->memory->GetBytesAlloc(), start);
  EXPECT_EQ(sounds.IsSoundOn(), 0);
  EXPECT_EQ(sounds.Play(4, 1), 0u);
}

// A new volume reaches every sample still playing (two loops), each keeping its balance and
// rate, and the plays that follow; a volume out of range is held to 0..255.
TEST_F(TableSoundTest, ANewVolumeReachesTheSamplesStillPlaying) {
  sounds.SetPlayValue(-64);
  const XULONG loop = sounds.Play(4, 1);
  sounds.SetPlayValue(32);
  const XULONG once = sounds.Play(5, 1);
  const XULONG ended = sounds.Play(0, 0);
  ASSERT_TRUE(loop && once && ended);
  PlayOut(0);
  ASSERT_EQ(held->snd.IsPlaying(ended), 0);
  sounds.SetVolume(100);
  struct TCase {
    XULONG handle;
    XUWORD balance;
  };
  for (const TCase& c : {TCase{loop, static_cast<XUWORD>(-64)}, TCase{once, 32}}) {
    TSampleInfo info{};
    ASSERT_EQ(held->snd.GetSampleInfo(c.handle, &info), 1) << c.handle;
    EXPECT_EQ(info.volume, 100) << c.handle;
    EXPECT_EQ(info.balance, c.balance) << c.handle;
    EXPECT_EQ(info.frequency, 22050u) << c.handle;
  }
  TSampleInfo info{};
  ASSERT_EQ(held->snd.GetSampleInfo(sounds.Play(1, 0), &info), 1);
  EXPECT_EQ(info.volume, 100);
  for (const auto& [set, kept] : {std::pair{300, 255}, {-5, 0}, {180, 180}}) {
    sounds.SetVolume(set);
    EXPECT_EQ(sounds.GetVolume(), kept) << set;
  }
}

TEST(TableSoundKit, TheTablesSoundsAreStagedShortMonoAndLoad) {
  // The build's staged installation, beside the test programs.
  const std::string xrs =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "stage/xrs/";
  const std::string check =
      std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/client/lobbykit_sounds.py";
  std::string files;
  for (const char* name : {"click.wav", "chip.wav", "card.wav"}) files += " " + xrs + name;
  EXPECT_EQ(system(("/usr/bin/python3 " + check + files).c_str()), 0);
  CGlobalsScope scope;
  ASSERT_TRUE(scope.Started());
  {
    HeldSound held(22050, 12);
    ASSERT_EQ(held.ok, 1);
    CTableSound sounds;
    ASSERT_EQ(sounds.Init(&held.snd, 3), 1);
    XLONG i = 0;
    for (const char* name : {"click.wav", "chip.wav", "card.wav"})
      EXPECT_EQ(sounds.LoadSample(i++, (xrs + name).c_str()), 1) << name;
  }
  xExit();
}

}  // namespace
