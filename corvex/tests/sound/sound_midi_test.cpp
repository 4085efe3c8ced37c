// MIDI music rendered into the mix: a small song written here plays, stops, pauses and resumes,
// loops after its song-ended message, and follows the window being minimised and restored.
#include "corvex/tests/sound/sound_support.h"

using soundtest::HeldSound;

namespace {

std::string Be32(XULONG v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// Format 0, 96 ticks a quarter at 120 bpm: a piano playing `notes` notes of a quarter (0.5 s)
// each, then the end of the track.
std::string Song(int notes) {
  std::string track = std::string("\x00\xC0\x00", 3);
  for (int i = 0; i < notes; i++) {
    const char key = static_cast<char>(60 + 4 * i);
    track += std::string{'\x00', '\x90', key, '\x64'};
    track += std::string{'\x60', '\x80', key, '\x40'};
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  return "MThd" + Be32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) + "MTrk" +
         Be32(static_cast<XULONG>(track.size())) + track;
}

// The largest magnitude of the values.
int Peak(const std::string& out) {
  int peak = 0;
  for (XWORD v : soundtest::S16(out)) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

constexpr XLONG kRate = 22050;
// Peaks of a sounding note and of the fading tail of a released one.
constexpr int kHeard = 300;
constexpr int kQuiet = 50;

}  // namespace

TEST_F(SoundTest, MidiOpenRefusesMissingFilesAndFonts) {
  CSound idle;
  soundtest::Save("song.mid", Song(2));
  EXPECT_EQ(idle.MIDI_Open("song.mid"), 0);
  EXPECT_NE(LastError(), "");
  HeldSound h(kRate, 12);
  ASSERT_EQ(h.ok, 1);
  EXPECT_EQ(h.snd.MIDI_Open("missing.mid"), 0);
  EXPECT_NE(LastError(), "");
  soundtest::Save("text.mid", "not a song");
  EXPECT_EQ(h.snd.MIDI_Open("text.mid"), 0);
  EXPECT_EQ(h.snd.MIDI_Play(), 0);
  EXPECT_EQ(h.snd.MIDI_Stop(), 0);
  EXPECT_EQ(h.snd.MIDI_Pause(1), 0);
  EXPECT_EQ(h.snd.MIDI_Close(), 0);
  EXPECT_EQ(h.snd.MIDI_Restart(), 1);
  EXPECT_EQ(h.snd.MIDI_GetState(), 1);
  ASSERT_EQ(h.snd.MIDI_SetSoundFont("missing.sf2"), 1);
  EXPECT_EQ(h.snd.MIDI_Open("song.mid"), 0);
  EXPECT_NE(LastError(), "");
  // Samples play on regardless.
  soundtest::Save("v.wav", soundtest::Wav16(kRate, 1, std::vector<XWORD>(100, 4000)));
  ASSERT_EQ(h.snd.AllocAutoChannels(1), 1);
  h.snd.Play(h.snd.LoadSample("v.wav"), -1, 1, 255, 0, -1, 0);
  EXPECT_EQ(Peak(h.Render(50)), 4000 * 2040 >> 11);
}

#ifdef CORVEX_HAS_MIDI

class MidiTest : public SoundTest {
protected:
  void SetUp() override {
    SoundTest::SetUp();
    soundtest::Save("song.mid", Song(2));
    held = std::make_unique<HeldSound>(kRate, 12);
    ASSERT_EQ(held->ok, 1);
    ASSERT_EQ(Snd().MIDI_Open("song.mid"), 1) << LastError();
  }
  void TearDown() override {
    held.reset();
    SoundTest::TearDown();
  }
  CSound& Snd() { return held->snd; }
  // `ms` milliseconds of the mix.
  std::string Play(int ms) { return held->Render(kRate * ms / 1000, 1024); }
  // Empties the window-message queue as the frame loop does.
  static void Pump() {
    XLONG code;
    xPlatformPumpMessages(&code);
  }
  std::unique_ptr<HeldSound> held;
};

TEST_F(MidiTest, PlayIsHeardAndStopIsSilent) {
  EXPECT_EQ(Peak(Play(100)), 0);
  EXPECT_EQ(Snd().MIDI_Play(), 1);
  EXPECT_GT(Peak(Play(300)), kHeard);
  EXPECT_EQ(Snd().MIDI_Stop(), 1);
  Play(50);
  EXPECT_EQ(Peak(Play(300)), 0);
  // A stopped song is not resumed by MIDI_Pause(0), but plays on with MIDI_Play.
  EXPECT_EQ(Snd().MIDI_Pause(0), 1);
  EXPECT_EQ(Peak(Play(100)), 0);
  EXPECT_EQ(Snd().MIDI_Play(), 1);
  EXPECT_GT(Peak(Play(300)), kHeard);
  EXPECT_EQ(Snd().MIDI_Close(), 1);
  EXPECT_EQ(Snd().MIDI_GetState(), 1);
  EXPECT_EQ(Peak(Play(100)), 0);
}

TEST_F(MidiTest, PauseAndResume) {
  ASSERT_EQ(Snd().MIDI_Play(), 1);
  EXPECT_GT(Peak(Play(200)), kHeard);
  EXPECT_EQ(Snd().MIDI_Pause(1), 1);
  Play(50);
  EXPECT_EQ(Peak(Play(2000)), 0);
  EXPECT_EQ(Snd().MIDI_Pause(1), 1);
  EXPECT_EQ(Snd().MIDI_Pause(0), 1);
  // The song goes on where it was: its second note, then its end.
  EXPECT_GT(Peak(Play(600)), kHeard);
  Play(600);
  EXPECT_LT(Peak(Play(300)), kQuiet);
}

// The options' music switch: on plays a stopped song as well as a paused one, off pauses; the
// open song's file and whether it plays can be asked.
TEST_F(MidiTest, TheMusicSwitchPlaysAStoppedOrPausedSongAndPausesIt) {
  EXPECT_STREQ(Snd().MIDI_GetName(), "song.mid");
  EXPECT_EQ(Snd().MIDI_IsPlaying(), 0);
  for (int halt : {0, 1}) {
    SCOPED_TRACE(halt ? "paused" : "stopped");
    ASSERT_EQ(halt ? Snd().MIDI_Pause(1) : Snd().MIDI_Stop(), 1);
    Play(50);
    EXPECT_EQ(Peak(Play(100)), 0);
    EXPECT_EQ(Snd().MIDI_PlayOrPause(1), 1);
    EXPECT_EQ(Snd().MIDI_IsPlaying(), 1);
    EXPECT_GT(Peak(Play(300)), kHeard);
    EXPECT_EQ(Snd().MIDI_PlayOrPause(0), 1);
    EXPECT_EQ(Snd().MIDI_IsPlaying(), 0);
    Play(50);
    EXPECT_EQ(Peak(Play(300)), 0);
    ASSERT_EQ(Snd().MIDI_Restart(), 1);
  }
  EXPECT_EQ(Snd().MIDI_Close(), 1);
  EXPECT_EQ(Snd().MIDI_GetName(), nullptr);
  EXPECT_EQ(Snd().MIDI_PlayOrPause(1), 0);
  EXPECT_EQ(Snd().MIDI_IsPlaying(), 0);
}

// The synthesiser reports the end once the last voice has died away, some seconds after the
// last note: 6 s of mix always reach it.
TEST_F(MidiTest, TheLoopFlagRestartsAfterTheSongEndedMessage) {
  ASSERT_EQ(Snd().MIDI_Play(), 1);
  Play(6000);
  Pump();
  EXPECT_LT(Peak(Play(500)), kQuiet) << "without the loop flag the song stays ended";
  ASSERT_EQ(Snd().MIDI_Restart(), 1);
  EXPECT_GT(Peak(Play(400)), kHeard);
  ASSERT_EQ(Snd().MIDI_SetLoop(1), 1);
  for (int round = 0; round < 2; round++) {
    Play(6000);
    // The end was posted by the mixing; the frame loop's pump hands it over and the song
    // restarts.
    Pump();
    EXPECT_GT(Peak(Play(400)), kHeard) << round;
  }
  ASSERT_EQ(Snd().MIDI_SetLoop(0), 1);
  Play(6000);
  Pump();
  EXPECT_LT(Peak(Play(400)), kQuiet);
}

TEST_F(MidiTest, MinimisingPausesAndRestoringResumes) {
  ASSERT_EQ(Snd().MIDI_Play(), 1);
  EXPECT_GT(Peak(Play(100)), kHeard);
  xWindowProc(nullptr, XWM_MINIMIZED, 0, 0);
  Play(50);
  EXPECT_EQ(Peak(Play(500)), 0);
  xWindowProc(nullptr, XWM_RESTORED, 0, 0);
  // Resumed where it was; the cut note does not sound again, the next one does.
  EXPECT_GT(Peak(Play(600)), kHeard);
  // A song the player paused stays paused through minimising and restoring.
  ASSERT_EQ(Snd().MIDI_Pause(1), 1);
  xWindowProc(nullptr, XWM_MINIMIZED, 0, 0);
  xWindowProc(nullptr, XWM_MAXIMIZED, 0, 0);
  Play(50);
  EXPECT_EQ(Peak(Play(300)), 0);
}

#else

TEST_F(SoundTest, WithoutMidiSupportNoSongOpens) {
  HeldSound h(kRate, 12);
  ASSERT_EQ(h.ok, 1);
  soundtest::Save("song.mid", Song(2));
  EXPECT_EQ(h.snd.MIDI_Open("song.mid"), 0);
  EXPECT_NE(LastError(), "");
}

#endif
