// A video-poker machine's screen on the staged kit, with a host that records what it is told:
// counters, the count-up, the cash-out's coins, the win flash, the logos and the 3D cards' turns.
#include <map>

#include "corvex/tests/videopoker/vp_client_fixture.h"

namespace vp {
namespace {

using S = CDrawpokerScreen;

// Stands in for the screen's host and only records: each animation callback is appended to
// `events` in the order it comes, each lamp setting is kept in `lamps` by control id with the
// latest value winning, and `replaying` and `local` are answered as the test sets them; no
// background bitmap is ever offered.
class CRecordingHost : public drawpoker::CScreenHost {
public:
  void AnimationCallback(XLONG id) override { events.push_back(id); }
  void SetControlAppearance(XLONG control, XLONG on) override { lamps[control] = on; }
  XLONG IsReplaying() override { return replaying; }
  XLONG IsLocalMachine() override { return local; }
  CBitmap* Background() override { return nullptr; }
  // A control the screen never set counts as off, and any non-zero setting counts as lit.
  XLONG Lit(XLONG control) const {
    auto it = lamps.find(control);
    return it != lamps.end() && it->second;
  }
  std::vector<XLONG> events;
  std::map<XLONG, XLONG> lamps;
  XLONG replaying = 0, local = 1;
};

class VpScreenTest : public VpClientTest {
protected:
  // The kit must be loaded before `Init`, and the middle position is set last so that every
  // position the tests read carries the middle window's origin.
  void SetUp() override {
    VpClientTest::SetUp();
    ASSERT_EQ(res.Load("xrs/drawpoker_main.xrs"), 1) << LastError();
    screen = std::make_unique<CDrawpokerScreen>(&host, nullptr);
    ASSERT_EQ(screen->Init(&res), 1) << LastError();
    screen->SetPosition(S::POS_MIDDLE);
  }
  void TearDown() override {
    // The screen goes first so that it never outlives the resources it was initialised from.
    screen.reset();
    res.Free();
    VpClientTest::TearDown();
  }
  // One frame: the timers and the screen's step.
  void Frame(XULONG ms = 10) {
    // The timers run before the screen's step, so the step sees whatever the timers changed at the
    // new time.
    xTestAdvanceClock(ms);
    xHandler();
    screen->Frame();
  }
  bool FrameUntil(const std::function<bool()>& done, int frames = 5000) {
    // At most `frames` frames of 10 ms each, so the default allows 50 seconds of fake time; the
    // last check of `done` makes the result true even when it already held before any frame.
    for (int i = 0; i < frames && !done(); i++) Frame();
    return done();
  }

  CResData res;
  CRecordingHost host;
  std::unique_ptr<CDrawpokerScreen> screen;
};

TEST_F(VpScreenTest, DigitsSitAtTheirPlacesAndAValueTooWideShowsNines) {
  drawpoker::Counters& c = screen->GetCounters();
  const XLONG step = c.GetDigitStep();
  ASSERT_GT(step, 0);
  // The kit: win at (20, 330), credits at (110, 330), bet at (262, 330); middle origin (200, 0).
  struct SPlace {
    XLONG counter, x, y;
  };
  for (const SPlace& p : {SPlace{drawpoker::Counters::WIN, 20, 330},
                          SPlace{drawpoker::Counters::CREDITS, 110, 330},
                          SPlace{drawpoker::Counters::BET, 262, 330}})
    for (XLONG i = 0; i < c.GetDigits(p.counter); i++) {
      CSprite* d = c.Digit(p.counter, i);
      // For example, credit digit 2 must lie at x = 200 + 110 + 2 × step, the middle origin plus
      // the kit's place plus two digit steps.
      EXPECT_EQ(d->GetPositionX(), 200 + p.x + i * step) << p.counter << " digit " << i;
      EXPECT_EQ(d->GetPositionY(), p.y);
    }
  // The arguments are bet, credits, win and a final 1; the count-up test's starting call shows
  // that this last value makes the values appear at once.
  ASSERT_EQ(screen->SetCounters(3, 123456, 40, 1), 1);
  // Five credit digits cannot hold 123456: every digit shows 9.
  for (XLONG i = 0; i < 5; i++) {
    EXPECT_EQ(c.Digit(drawpoker::Counters::CREDITS, i)->GetCurrentFrame(), 9);
    EXPECT_TRUE(c.Digit(drawpoker::Counters::CREDITS, i)->CheckBaseFlag(CSprite::ACTIVE));
  }
  // 40 in five win digits: three leading blanks, then 4 and 0.
  for (XLONG i = 0; i < 3; i++)
    EXPECT_FALSE(c.Digit(drawpoker::Counters::WIN, i)->CheckBaseFlag(CSprite::ACTIVE)) << i;
  EXPECT_EQ(c.Digit(drawpoker::Counters::WIN, 3)->GetCurrentFrame(), 4);
  EXPECT_EQ(c.Digit(drawpoker::Counters::WIN, 4)->GetCurrentFrame(), 0);
  EXPECT_EQ(c.Digit(drawpoker::Counters::BET, 0)->GetCurrentFrame(), 3);
}

TEST_F(VpScreenTest, TheCreditsCountUpByThePingLimitsAndStopOnTheTarget) {
  drawpoker::Counters& c = screen->GetCounters();
  // The kit's pairs: up to 20 by 1, up to 100 by 5, up to 1000 by 25, beyond by 250.
  struct SCase {
    XLONG from, to;
    std::vector<XLONG> shown;
  };
  // The step is chosen from the whole distance and the last step is clipped to the target. From 10
  // to 47 the distance is 37, which falls in the band up to 100, so the count goes by 5 to 45 and
  // then stops on 47 instead of passing it. From 0 to 130 the distance is 130, so it goes by 25 to
  // 125 and then to 130.
  const SCase cases[] = {
      {0, 3, {1, 2, 3}},
      {10, 47, {15, 20, 25, 30, 35, 40, 45, 47}},
      {0, 130, {25, 50, 75, 100, 125, 130}},
  };
  for (const SCase& k : cases) {
    screen->SetCounters(0, k.from, 0, 1);
    host.events.clear();
    ASSERT_EQ(screen->SetCounters(0, k.to, 5, 0), 1);
    EXPECT_EQ(c.GetShown(drawpoker::Counters::CREDITS), k.from);
    std::vector<XLONG> seen;
    for (int i = 0; i < 1000 && c.IsCounting(); i++) {
      // Advancing by the counter's own interval makes each pass one count step; the 1000-pass cap
      // ends a count that never stops.
      xTestAdvanceClock(static_cast<XULONG>(c.GetInterval()));
      xHandler();
      const XLONG now = c.GetShown(drawpoker::Counters::CREDITS);
      // Only changes away from the starting value are kept, so a tick that shows the same number
      // twice adds nothing.
      if (now != k.from && (seen.empty() || seen.back() != now)) seen.push_back(now);
    }
    EXPECT_EQ(seen, k.shown) << k.from << " to " << k.to;
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.back(), S::EVENT_COUNTED);
  }
  // No win, or a replay: the credits show at once.
  screen->SetCounters(0, 10, 0, 0);
  EXPECT_EQ(c.GetShown(drawpoker::Counters::CREDITS), 10);
  // With a win of 5 the count would normally run, so a replay alone must make the credits jump to
  // 90.
  host.replaying = 1;
  screen->SetCounters(0, 90, 5, 0);
  EXPECT_EQ(c.GetShown(drawpoker::Counters::CREDITS), 90);
  EXPECT_FALSE(c.IsCounting());
}

TEST_F(VpScreenTest, ACashOutDropsItsCoinsThenReportsTheEnd) {
  // Whatever the number of coins, the only event is a single `EVENT_CASHED_OUT`, sent after every
  // coin has dropped, and by then both coin animations have stopped; a cash-out of no coins is
  // refused with 0.
  for (XLONG coins : {1, 2, 7}) {
    host.events.clear();
    ASSERT_EQ(screen->StartCashOut(coins), 1);
    EXPECT_TRUE(screen->IsAnimationRunning(S::ANIM_COIN1));
    ASSERT_TRUE(FrameUntil([&] { return !host.events.empty(); })) << coins;
    EXPECT_EQ(host.events, std::vector<XLONG>{S::EVENT_CASHED_OUT}) << coins;
    EXPECT_EQ(screen->GetCoinsDropped(), coins);
    EXPECT_FALSE(screen->IsAnimationRunning(S::ANIM_COIN1));
    EXPECT_FALSE(screen->IsAnimationRunning(S::ANIM_COIN2));
  }
  EXPECT_EQ(screen->StartCashOut(0), 0);
}

TEST_F(VpScreenTest, TheWinRowFlashesTwoTicksOnAndOneOff) {
  for (XLONG id : {0, 1}) {
    // Win ids 0 and 1 must light none of the rows 311 to 319, even after ten 30 ms frames.
    screen->ShowWin(id);
    for (int i = 0; i < 10; i++) Frame(30);
    for (XLONG row = 311; row <= 319; row++) EXPECT_FALSE(host.Lit(row)) << id << " " << row;
  }
  screen->ShowWin(5);  // a flush lights row 4
  // The first sample is taken before any flash-delay advance, so each group of three samples reads
  // on, on, off from the moment the timer starts.
  xHandler();         // the flash timer's clock starts
  std::vector<XLONG> seen;
  for (int tick = 0; tick < 6; tick++) {
    seen.push_back(host.Lit(314));
    xTestAdvanceClock(static_cast<XULONG>(screen->GetFlashDelay()));
    xHandler();
    for (XLONG row = 311; row <= 319; row++) {
      if (row != 314) {
        EXPECT_FALSE(host.Lit(row));
      }
    }
  }
  EXPECT_EQ(seen, (std::vector<XLONG>{1, 1, 0, 1, 1, 0}));
  screen->StopWinFlash();
  EXPECT_FALSE(host.Lit(314));
}

TEST_F(VpScreenTest, TheLogosCycleThroughTheirFourPhases) {
  screen->InitLogos();
  std::vector<std::pair<XLONG, XLONG>> phases;
  // This runs at most 4000 one-millisecond frames and collects the first eight distinct
  // consecutive states of the two logo lamps, 341 and 342.
  for (int i = 0; i < 4000 && phases.size() < 8; i++) {
    Frame(1);
    const std::pair<XLONG, XLONG> now{host.Lit(341), host.Lit(342)};
    if (phases.empty() || phases.back() != now) phases.push_back(now);
  }
  ASSERT_EQ(phases.size(), 8u);
  // First only, second only, both, none, and round again.
  const std::vector<std::pair<XLONG, XLONG>> cycle = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
  // The cycle may begin at any of its phases, so the phase matching the first state is found first
  // and the following states are checked from there, modulo 4.
  size_t start = 0;
  while (start < 4 && cycle[start] != phases[0]) start++;
  ASSERT_LT(start, 4u);
  for (size_t i = 0; i < phases.size(); i++) EXPECT_EQ(phases[i], cycle[(start + i) % 4]) << i;
}

TEST_F(VpScreenTest, ACardRequestDuringATurnRunsAfterItWithTheNewCards) {
  CDrawpokerCards& cards = screen->GetCards();
  const XLONG backs[5] = {-1, -1, -1, -1, -1};
  screen->ShowCards(backs, 0, 0);  // the first request only marks the cards
  const XLONG first[5] = {0, 1, 2, 3, 4}, second[5] = {10, 11, 12, 13, 14};
  host.events.clear();
  screen->ShowCards(first, 1, 1);
  EXPECT_TRUE(cards.IsTurning());
  screen->ShowCards(second, 1, 1);
  // The second request waits for the first turn to finish and then runs, so there are two
  // `EVENT_CARDS`; 10 turns in all means five cards were turned for each request.
  ASSERT_TRUE(FrameUntil([&] { return host.events.size() == 2 && !cards.IsTurning(); }));
  EXPECT_EQ(host.events, (std::vector<XLONG>{S::EVENT_CARDS, S::EVENT_CARDS}));
  for (XLONG k = 0; k < 5; k++) {
    EXPECT_EQ(cards.GetCard(k), second[k]);
    EXPECT_TRUE(cards.ShowsFace(k));
  }
  EXPECT_EQ(cards.GetTurnsStarted(), 10);
}

TEST_F(VpScreenTest, TurningToBacksSkipsTheHeldCards) {
  CDrawpokerCards& cards = screen->GetCards();
  const XLONG backs[5] = {-1, -1, -1, -1, -1}, dealt[5] = {5, 6, 7, 8, 9};
  screen->ShowCards(backs, 0, 0);
  screen->ShowCards(dealt, 1, 1);
  ASSERT_TRUE(FrameUntil([&] { return !cards.IsTurning(); }));
  // Card k is held by bit 16 >> k, and its HELD mark is lamp 162 + k, so 16 | 2 holds cards 1 and
  // 4 and lights 162 and 165.
  screen->ShowHoldMarks(16 | 2);  // cards 1 and 4 held
  EXPECT_TRUE(host.Lit(162));
  EXPECT_TRUE(host.Lit(165));
  const XLONG before = cards.GetTurnsStarted();
  screen->ShowCards(backs, 0, 0);
  ASSERT_TRUE(FrameUntil([&] { return !cards.IsTurning(); }));
  // Only the three unheld cards turn to their backs, and the same three turn again to the drawn
  // faces, which gives 6 turns in all; the held cards keep 5 and 8.
  EXPECT_EQ(cards.GetTurnsStarted() - before, 3);
  const bool faces[5] = {true, false, false, true, false};
  for (XLONG k = 0; k < 5; k++) EXPECT_EQ(cards.ShowsFace(k) != 0, faces[k]) << k;
  // The marks stay with the held cards until the drawn hand lies, and the turn to the new faces
  // leaves the held cards lying too.
  EXPECT_TRUE(host.Lit(162));
  EXPECT_TRUE(host.Lit(165));
  const XLONG drawn[5] = {5, 16, 17, 8, 19};
  screen->ShowCards(drawn, 1, 1);
  ASSERT_TRUE(FrameUntil([&] { return !cards.IsTurning(); }));
  EXPECT_EQ(cards.GetTurnsStarted() - before, 6);
  for (XLONG k = 0; k < 5; k++) {
    EXPECT_EQ(cards.GetCard(k), drawn[k]) << k;
    EXPECT_TRUE(cards.ShowsFace(k)) << k;
  }
}

TEST_F(VpScreenTest, AReplaySetsTheFacesAndReportsAtOnce) {
  CDrawpokerCards& cards = screen->GetCards();
  const XLONG backs[5] = {-1, -1, -1, -1, -1}, dealt[5] = {20, 21, 22, 23, 24};
  screen->ShowCards(backs, 0, 0);
  host.replaying = 1;
  host.events.clear();
  screen->ShowCards(dealt, 1, 1);
  // During a replay the faces are set without any turn, and the single event is reported before
  // `ShowCards` returns.
  EXPECT_FALSE(cards.IsTurning());
  EXPECT_EQ(host.events, std::vector<XLONG>{S::EVENT_CARDS});
  for (XLONG k = 0; k < 5; k++) {
    EXPECT_EQ(cards.GetCard(k), dealt[k]);
    EXPECT_TRUE(cards.ShowsFace(k));
  }
  EXPECT_EQ(cards.GetTurnsStarted(), 0);
}

TEST_F(VpScreenTest, SideWindowsTurnOnlyTheCardsTheyDraw) {
  CDrawpokerCards& cards = screen->GetCards();
  const XLONG backs[5] = {-1, -1, -1, -1, -1}, dealt[5] = {30, 31, 32, 33, 34};
  screen->ShowCards(backs, 0, 0);
  struct SCase {
    XLONG position, turned;
  };
  for (const SCase& c : {SCase{S::POS_LEFT, 3}, SCase{S::POS_RIGHT, 3}, SCase{S::POS_HIDDEN, 0},
                         SCase{S::POS_MIDDLE, 5}}) {
    screen->SetPosition(c.position);
    // The turn count keeps growing across positions, so each case counts only the turns its own
    // request started.
    const XLONG before = cards.GetTurnsStarted();
    screen->ShowCards(dealt, 1, 1);
    ASSERT_TRUE(FrameUntil([&] { return !cards.IsTurning(); }));
    EXPECT_EQ(cards.GetTurnsStarted() - before, c.turned) << c.position;
  }
}

}  // namespace
}  // namespace vp
