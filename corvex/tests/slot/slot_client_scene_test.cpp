// A slot machine's scene on the kit, driven on the fake clock: the animations' play modes and
// their end reports, the reels' stop order, the counters, the pay-table roller, the bonus game,
// the claw, the cash-out coins and the mega-jackpot display.
#include <algorithm>

#include "corvex/tests/slot/slot_client_fixture.h"

namespace {

class SlotSceneTest : public SlotClientTest {
protected:
  void SetUp() override {
    SlotClientTest::SetUp();
    StartAndSit();
  }
  CSlotScreen& Scene() { return Mine().GetScene(); }
  // Frames of the plug-in's loop for `ms` of the fake clock.
  void Run(XLONG ms) { Loops(ms / 20); }
  static XLONG Count(const std::vector<XLONG>& v, XLONG x) {
    return static_cast<XLONG>(std::count(v.begin(), v.end(), x));
  }
};

TEST_F(SlotSceneTest, PlayModesReportTheirEndsAsTheirModeSays) {
  // The idle parrot's sheet: 4 frames of 150 ms.
  CAnimation* a = Scene().GetAnimation(10607);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetFrames(), 4);
  struct TCase {
    XLONG mode;
    XLONG ticks;  // frame ticks run
    XLONG frame;  // where it stands
    bool stillRunning;
  };
  // Mode 1: 0..3 then stands on 3; mode 2: 3..0; mode 0: 0..3..0 then again from 3; mode 3 never
  // ends.
  const TCase cases[] = {{CAnimation::MODE_ONCE, 5, 3, true},
                         {CAnimation::MODE_BACKWARDS, 3, 0, true},
                         {CAnimation::MODE_THERE_AND_BACK, 7, 3, true},
                         {CAnimation::MODE_ENDLESS, 7, 1, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    Scene().StopAnimation(-1);
    ASSERT_EQ(Scene().StartAnimation(10607, c.mode), 1);
    for (XLONG t = 0; t < c.ticks; t++) a->TimerHandler(150);
    EXPECT_EQ(a->GetFrame(), c.frame);
    EXPECT_EQ(a->IsRunning() != 0, c.stillRunning);
  }
}

TEST_F(SlotSceneTest, TheReelsStopOneTwoThreeEvenWhenReelThreesTargetPassesFirst) {
  CReels& reels = Scene().GetReels();
  ASSERT_GE(reels.GetMovingFrames(), CReels::MIN_MOVING_FRAMES);
  reels.StartMoving();
  // Reel 3's stop lies just ahead of it, reel 1's far behind.
  const XLONG at3 = reels.GetMovingFrame(2);
  const XLONG stop3 = ((at3 + 2) / 2) % CReels::STOPS;
  const XLONG stop1 = ((reels.GetMovingFrame(0) + reels.GetMovingFrames() - 4) / 2) % CReels::STOPS;
  ASSERT_EQ(reels.StopAt(stop1, 5, stop3), 1);
  std::vector<XLONG> order;
  bool seen[3] = {};
  for (int tick = 0; tick < 2000 && reels.IsBusy(); tick++) {
    reels.TimerHandler(1200);  // the minimum spin time
    reels.TimerHandler(40);
    for (XLONG r = 0; r < 3; r++)
      if (reels.IsStopped(r) && !seen[r]) {
        seen[r] = true;
        order.push_back(r);
      }
  }
  EXPECT_EQ(order, (std::vector<XLONG>{0, 1, 2}));
  EXPECT_EQ(reels.GetShownStop(0), stop1);
  EXPECT_EQ(reels.GetShownStop(1), 5);
  EXPECT_EQ(reels.GetShownStop(2), stop3);
  // In the skip state the stops show at once.
  reels.StartMoving();
  Scene().SetSkipping(1);
  ASSERT_EQ(reels.StopAt(7, 8, 9), 1);
  EXPECT_FALSE(reels.IsBusy());
  EXPECT_EQ(reels.GetShownStop(2), 9);
  Scene().SetSkipping(0);
  // Stops outside the strip are refused.
  EXPECT_EQ(reels.StopAt(0, 22, 0), 0);
}

TEST_F(SlotSceneTest, CountersStepByTheirLimitsDropAtOnceAndShowNinesWhenFull) {
  CCounters& counters = Scene().GetCounters();
  ASSERT_EQ(counters.Update(0, 0, 0, 1), 1);
  // Pairs (20, 1), (100, 5), (100000, 25): a rise of 1 steps by 1, 50 by 5, 500 by 25.
  struct TCase {
    XLONG from, to, step, ticks;
  };
  const TCase cases[] = {{0, 1, 1, 1}, {1, 21, 1, 20}, {21, 71, 5, 10}, {71, 571, 25, 20}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    ASSERT_EQ(counters.GetShownCredits(), c.from);
    ASSERT_EQ(counters.Update(0, c.to, 0, 0), 1);
    EXPECT_EQ(counters.GetStep(), c.step);
    XLONG ticks = 0;
    while (counters.IsCounting() && ticks < 1000) {
      counters.TimerHandler(40);
      ticks++;
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(counters.GetShownCredits(), c.to);
  }
  // A drop is drawn at once; the credits' six digits blank their leading zeros.
  ASSERT_EQ(counters.Update(3, 42, 7, 0), 1);
  EXPECT_EQ(counters.GetShownCredits(), 42);
  EXPECT_FALSE(counters.IsCounting());
  const std::vector<XLONG> credits = {-1, -1, -1, -1, 4, 2};
  for (XLONG i = 0; i < 6; i++) EXPECT_EQ(counters.DigitShown(0, i), credits[i]) << i;
  EXPECT_EQ(counters.DigitShown(1, 1), 3);
  EXPECT_EQ(counters.DigitShown(1, 0), -1);
  EXPECT_EQ(counters.DigitShown(2, 4), 7);
  // 10^6 credits and 10^5 win do not fit: nines.
  ASSERT_EQ(counters.Update(0, 1000000, 100000, 1), 1);
  for (XLONG i = 0; i < 6; i++) EXPECT_EQ(counters.DigitShown(0, i), 9);
  for (XLONG i = 0; i < 5; i++) EXPECT_EQ(counters.DigitShown(2, i), 9);
  // Zero shows one 0.
  ASSERT_EQ(counters.Update(0, 0, 0, 1), 1);
  EXPECT_EQ(counters.DigitShown(0, 5), 0);
  EXPECT_EQ(counters.DigitShown(0, 4), -1);
}

TEST_F(SlotSceneTest, TheIdleSwapPausesOpenThenClosesAndLeavesTheLampDark) {
  CPaytable& p = Scene().GetPaytable();
  p.RestartIdle();
  EXPECT_LT(p.GetStartDelay(), CPaytable::MAX_START_DELAY);
  Mine().SetCoinsBet(3);
  p.ShowCoins(3);
  EXPECT_EQ(p.GetLitLamp(), 0);  // no lamp while the swap runs
  // The start delay, then the title opens tick by tick (step 6 a tick) to its full 120.
  p.TimerHandler(
      static_cast<XULONG>(p.GetStartDelay() == 30 ? 31 : std::max<XLONG>(p.GetStartDelay(), 1)));
  EXPECT_EQ(p.GetStep(), CPaytable::STEP_OPEN_TITLE);
  XLONG ticks = 0;
  while (p.IsRolling() && ticks < 100) {
    p.TimerHandler(30);
    ticks++;
  }
  EXPECT_EQ(ticks, 20);
  EXPECT_EQ(p.GetHeight(), 120);
  EXPECT_EQ(p.GetStep(), CPaytable::STEP_OPEN_TITLE);
  // The pause: then the title closes and the reel pay-table opens.
  p.TimerHandler(4000);
  EXPECT_EQ(p.GetStep(), CPaytable::STEP_CLOSE_TITLE);
  for (int i = 0; i < 20; i++) p.TimerHandler(30);
  EXPECT_EQ(p.GetStep(), CPaytable::STEP_OPEN_REEL);
  for (int i = 0; i < 20; i++) p.TimerHandler(30);
  EXPECT_EQ(p.PanelHeight(CPaytable::ID_REEL), 120);
  EXPECT_FALSE(p.IsRolling());
  EXPECT_EQ(p.GetLitLamp(), 0);
}

TEST_F(SlotSceneTest, AFreedMachinesLampGoesOutWhenItsSwapRestarts) {
  CPaytable& p = Scene().GetPaytable();
  // A spin brings the reel pay-table up; the next bet lights its lamp.
  p.BringUpReelPaytable();
  p.ShowCoins(2);
  ASSERT_EQ(p.GetLitLamp(), 2);
  // The seat is given up (a cash-out or a leave): the swap restarts at once, the lamp goes out.
  p.RestartNoDelay();
  EXPECT_EQ(p.GetLitLamp(), 0);
}

TEST_F(SlotSceneTest, ThreeMachinesRestartTheirSwapsAtIndependentMoments) {
  std::vector<XLONG> delays;
  for (XLONG s = 0; s < 3; s++) {
    CPaytable& p = client->Machine(s)->GetScene().GetPaytable();
    p.RestartIdle();
    delays.push_back(p.GetStartDelay());
    EXPECT_GE(p.GetStartDelay(), 0);
    EXPECT_LT(p.GetStartDelay(), 6000);
  }
  EXPECT_FALSE(delays[0] == delays[1] && delays[1] == delays[2]);
}

TEST_F(SlotSceneTest, CashOutOfOneCoinEndsWithOneReportAndFiftyAlternate) {
  for (XLONG coins : {1, 50}) {
    SCOPED_TRACE(testing::Message() << coins << " coins");
    Scene().StopCashout();
    Scene().played.clear();
    ASSERT_EQ(Scene().StartCashout(coins), 1);
    std::vector<XLONG> starts;
    XLONG lastStarted = 0;
    for (int tick = 0; tick < 100000 && (Scene().GetCoinsWanted() != 0); tick++) {
      const std::vector<XLONG> ids = Scene().StartedIds();
      if (Scene().GetCoinsStarted() != lastStarted) {
        lastStarted = Scene().GetCoinsStarted();
        starts.push_back(ids.empty() ? 0 : ids.back());
      }
      for (XLONG id : {10600, 10601})
        if (CAnimation* a = Scene().GetAnimation(id))
          if (a->IsRunning()) a->TimerHandler(30);
    }
    EXPECT_EQ(Scene().GetCoinsStarted(), coins);
    ASSERT_EQ(static_cast<XLONG>(starts.size()), coins);
    for (XLONG i = 0; i < coins; i++) EXPECT_EQ(starts[i], i % 2 ? 10601 : 10600) << i;
    // A coin sound for each.
    EXPECT_EQ(Count(Scene().played, 2), coins);
  }
}

// What the player waits for, on the fake clock: a spin that brings a bonus item ends within five
// seconds (its item blinks twice, not six times), and the coins of a cash-out of a thousand
// credits fall within seconds, not the two minutes a coin a credit took.
TEST_F(SlotSceneTest, AnItemSpinAndABigCashOutEndWithinSeconds) {
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  Loops(3);
  ScriptRow(7, 4);  // one item
  Press(CClientMachine::ID_BET_MAX);
  XLONG frames = 0;
  while (!Mine().IsSpinning() && frames < 100 && Loop()) frames++;
  frames = 0;
  while (Mine().IsSpinning() && frames < 20000 && Loop()) frames++;
  EXPECT_LE(frames * 20, 5000) << "the item spin";
  // The shower of a thousand credits, tick by tick of its coins' 30 ms frames.
  Scene().StopCashout();
  ASSERT_EQ(Scene().StartCashout(1000), 1);
  XLONG ticks = 0;
  for (; ticks < 100000 && Scene().GetCoinsWanted() != 0; ticks++)
    for (XLONG id : {10600, 10601})
      if (CAnimation* a = Scene().GetAnimation(id))
        if (a->IsRunning()) a->TimerHandler(30);
  EXPECT_LE(ticks * 30, 8000) << "the cash-out's coins";
}

TEST_F(SlotSceneTest, TheClawGoesToTheLostItemsReelPointOrTheFirstPointForAll) {
  const TSlotSceneVars& v = Scene().Vars();
  struct TCase {
    XLONG shown;  // items on reels (mask)
    XLONG lost;
    XLONG x, y;
  };
  const TCase cases[] = {{7, 2, v.claw[4], v.claw[5]},
                         {7, 1, v.claw[2], v.claw[3]},
                         {7, 7, v.claw[0], v.claw[1]},
                         {5, 5, v.claw[6], v.claw[7]}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "lost " << c.lost);
    Scene().StopAnimation(-1);
    for (XLONG r = 0; r < 3; r++) {
      Scene().HideAnimation(10670 + r);
      if (c.shown & (1 << r)) Scene().GetAnimation(10670 + r)->Show();
    }
    ASSERT_EQ(Scene().HideBonusItem(c.lost), 1);
    EXPECT_EQ(Scene().GetClawTargetX(), c.x);
    EXPECT_EQ(Scene().GetClawTargetY(), c.y);
    EXPECT_TRUE(Scene().IsAnimationStarted(10613));
    EXPECT_TRUE(Scene().IsAnimationStarted(10604));
  }
}

TEST_F(SlotSceneTest, TheClawMovesByItsOwnStepAndSkipsMinusOne) {
  CAnimation* claw = Scene().GetAnimation(10613);
  ASSERT_NE(claw, nullptr);
  const XLONG move = claw->GetDx();
  // The kit gives the claw a step of its own, unlike the pirate's glide.
  ASSERT_GT(move, 0);
  ASSERT_NE(move, Scene().Vars().glideStep);
  for (XLONG r = 0; r < 3; r++) Scene().GetAnimation(10670 + r)->Show();
  ASSERT_EQ(Scene().HideBonusItem(1), 1);
  const XLONG start = claw->ControlX();
  claw->TimerHandler(claw->GetDelay());
  EXPECT_EQ(claw->ControlX(), start + move);
  struct TCase {
    bool in;
    XLONG from, to;
  };
  // Coming in, a step onto -1 lands on 0; going out, on -2.
  const TCase cases[] = {
      {true, -1 - move, 0}, {true, -2 - move, -2}, {false, move - 1, -2}, {false, move + 5, 5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.in ? "in from " : "out from ") << c.from);
    Scene().StopAnimation(-1);
    ASSERT_EQ(Scene().HideBonusItem(1), 1);
    if (!c.in) {
      claw->SetPosition(Scene().GetClawTargetX(), -1);
      claw->TimerHandler(claw->GetDelay());  // at the target: it turns
    }
    claw->SetPosition(c.from, -1);
    claw->TimerHandler(claw->GetDelay());
    EXPECT_EQ(claw->ControlX(), c.to);
  }
}

TEST_F(SlotSceneTest, ANewItemFlashesItsTimesThenStaysAndReports) {
  Scene().played.clear();
  ASSERT_EQ(Scene().ShowBonusItem(10671), 1);
  CAnimation* item = Scene().GetAnimation(10671);
  const XLONG flashes = Scene().Vars().flashTimes;
  XLONG toggles = 0;
  XLONG shown = item->IsShown();
  for (int tick = 0; tick < 1000 && item->IsRunning(); tick++) {
    item->TimerHandler(static_cast<XULONG>(item->GetDelay()));
    if (item->IsShown() != shown) {
      toggles++;
      shown = item->IsShown();
    }
  }
  EXPECT_GE(toggles, flashes - 1);
  EXPECT_TRUE(item->IsShown());
  EXPECT_TRUE(Scene().IsBonusItemShown(1));
  EXPECT_EQ(Count(Scene().played, 14), 1);
}

// Two items flash at once: when the second's flash ends first, the first stops lit even if it
// was in a dark blink, so a held item never stays unseen and leaves with the bonus game.
TEST_F(SlotSceneTest, AnItemCaughtInADarkBlinkStopsLit) {
  ASSERT_EQ(Scene().ShowBonusItem(10670), 1);
  CAnimation* first = Scene().GetAnimation(10670);
  CAnimation* second = Scene().GetAnimation(10671);
  const auto tick = [](CAnimation* a) { a->TimerHandler(static_cast<XULONG>(a->GetDelay())); };
  for (int i = 0; i < 100 && first->IsShown(); i++) tick(first);
  ASSERT_FALSE(first->IsShown());
  ASSERT_EQ(Scene().ShowBonusItem(10671), 1);
  for (int i = 0; i < 1000 && second->IsRunning(); i++) tick(second);
  for (int i = 0; i < 100 && first->IsRunning(); i++) tick(first);
  EXPECT_TRUE(Scene().IsBonusItemShown(0));
  EXPECT_TRUE(Scene().IsBonusItemShown(1));
}

TEST_F(SlotSceneTest, TheMegaJackpotShowsNameDateAndAmountOnceAndCloseReports) {
  Scene().SetWinner(std::string(300, 'n').c_str(), "Bergen");
  EXPECT_EQ(std::string(Scene().GetWinnerName()).size(), 200u);
  ASSERT_EQ(Scene().ShowMegaJackpot(5000.0), 1) << LastError();
  ASSERT_EQ(Scene().megaTexts.size(), 4u);
  EXPECT_EQ(Scene().megaTexts[0], "$5000.00");
  EXPECT_EQ(Scene().megaTexts[2], "Bergen");
  EXPECT_EQ(Scene().megaTexts[3].size(), 10u);  // year-month-day
  // A second display while one is up does nothing.
  Scene().megaTexts.clear();
  ASSERT_EQ(Scene().ShowMegaJackpot(1.0), 1);
  EXPECT_TRUE(Scene().megaTexts.empty());
  // Its end waits for the close button of the own window.
  Run(1000);
  EXPECT_TRUE(Scene().IsMegaJackpotWaiting());
  EXPECT_EQ(StateOf(mine, CSlotScreen::ID_CLOSE_MJ), CS_NORMAL);
  Press(CSlotScreen::ID_CLOSE_MJ);
  EXPECT_FALSE(Scene().IsMegaJackpotWaiting());
  EXPECT_FALSE(Scene().IsAnimationStarted(10622));
  EXPECT_EQ(StateOf(mine, CSlotScreen::ID_CLOSE_MJ), CS_DISABLED);
}

TEST_F(SlotSceneTest, FireworksRunThroughTheirThreeShotsAndGoAway) {
  Scene().played.clear();
  ASSERT_EQ(Scene().ShowFireWorks(), 1) << LastError();
  EXPECT_TRUE(Scene().FireworksLoaded());
  Run(20000);
  EXPECT_FALSE(Scene().FireworksLoaded());
  EXPECT_EQ(Count(Scene().played, 8), 3);
  EXPECT_EQ(clientResult, 1) << LastError();
}

TEST_F(SlotSceneTest, TheBonusGameDigsRaisesTheChestFliesThePrizeAndEnds) {
  Mine().SetCoinsBet(2);
  Scene().played.clear();
  ASSERT_EQ(Scene().ShowBonusGame(3), 1);
  EXPECT_TRUE(Scene().IsAnimationStarted(10673));
  ASSERT_TRUE(LoopUntil([&] { return Scene().IsAnimationStarted(10674); }, 2000));
  ASSERT_TRUE(LoopUntil([&] { return Scene().GetFlyingItem().IsFlying(); }, 2000));
  EXPECT_EQ(Scene().GetFlyingItem().GetShown(), Scene().GetFlyingItem().GetClosed(3));
  ASSERT_TRUE(LoopUntil([&] { return !Scene().GetFlyingItem().IsFlying(); }, 2000));
  EXPECT_EQ(Scene().GetFlyingItem().GetShown(), Scene().GetFlyingItem().GetOpen(3));
  EXPECT_EQ(Scene().GetFlyingItem().GetIndex(), Scene().GetFlyingItem().GetPoints() - 1);
  // 10597 rolls the pay-table back; when the reel pay-table is open again the show ends.
  ASSERT_TRUE(LoopUntil([&] { return !Scene().IsAnimationStarted(10674); }, 5000));
  EXPECT_EQ(Count(Scene().played, 12), 1);
  EXPECT_EQ(Mine().GetCoinsBet(), 0);
  EXPECT_EQ(Mine().GetLastBet(), 2);
}

// The player's own machine swaps its title and pay table between spins; a bonus game caught with
// the title half open takes the title away at once, and the swap goes on after the bonus, where
// it used to stop on the pay table until the cash-out.
TEST_F(SlotSceneTest, TheSwapGoesOnAfterABonusGameAndNoTitleStaysHalfOpenUnderIt) {
  CPaytable& p = Scene().GetPaytable();
  p.RestartIdle();
  ASSERT_TRUE(LoopUntil(
      [&] { return p.GetStep() == CPaytable::STEP_OPEN_TITLE && p.GetHeight() >= 60; }, 2000));
  Mine().SetCoinsBet(1);
  ASSERT_EQ(Scene().ShowBonusGame(2), 1);
  EXPECT_FALSE(p.IsPanelShown(CPaytable::ID_TITLE)) << "the title stays half open under the show";
  ASSERT_TRUE(LoopUntil([&] { return !Scene().IsAnimationStarted(10674); }, 5000));
  ASSERT_TRUE(
      LoopUntil([&] { return p.GetStep() == CPaytable::STEP_OPEN_REEL && !p.IsRolling(); }, 2000));
  EXPECT_TRUE(LoopUntil([&] { return p.IsPanelShown(CPaytable::ID_TITLE) != 0; }, 1000))
      << "the swap stopped on the pay table after the bonus game";
  // While it swaps, the coin lamps stay dark: the one the show lit goes out.
  EXPECT_EQ(p.GetLitLamp(), 0);
  for (XLONG id = 313; id <= 316; id++)
    EXPECT_EQ(StateOf(mine, id), CS_HIDDEN) << "coin lamp " << id << " stays lit after the show";
}

// A bonus game's spin, from the reels' stop to a lit Bet One (dig, chest, the prize's flight and
// the parrot's return), takes a few seconds of the fake clock.
TEST_F(SlotSceneTest, ABonusGameIsOverWithinSecondsOfTheReelsStop) {
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  Loops(3);
  ScriptRow(9, 1);  // three items: the bonus game
  Press(CClientMachine::ID_BET_ONE);
  Press(CClientMachine::ID_SPIN);
  ASSERT_EQ(Mine().IsSpinning(), 1);
  const auto betOneLit = [&] {
    CControlBase* c = client->GetWindow(mine)->GetCtrl(CClientMachine::ID_BET_ONE);
    return c && c->GetState() == CS_NORMAL;
  };
  ASSERT_TRUE(LoopUntil([&] { return !Scene().GetReels().IsBusy(); }));
  XLONG frames = 0;
  while ((Mine().IsSpinning() || !betOneLit()) && frames < 20000 && Loop()) frames++;
  ASSERT_NE(Mine().GetBonusId(), 0);
  EXPECT_LE(frames * 20, 3000) << "the bonus game after the reels stopped";
}

}  // namespace
