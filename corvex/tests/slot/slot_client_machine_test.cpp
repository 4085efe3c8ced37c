// The slot client's machines against the real server table on the fake clock: the buttons'
// rules, betting, money inserts, spins whose money the database books, cash-outs and leaving.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "corvex/tests/slot/slot_client_fixture.h"
#include "corvex/tests/support/sdl_events.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/reels/slottables.h"

namespace {

// The server's draw for no win, then three blank stops for the fill.
const std::vector<XULONG> kNoWin = {99999999, 1, 3, 5};

class SlotMachineTest : public SlotClientTest {
protected:
  // One coin bet and spun as soon as Bet One is lit, on outcome row `row` (no win below 0).
  void SpinOneCoin(XLONG row) {
    if (row < 0)
      Script(kNoWin);
    else
      ScriptRow(row, 1);
    ASSERT_TRUE(LoopUntil([&] { return StateOf(mine, CClientMachine::ID_BET_ONE) == CS_NORMAL; }))
        << LastError();
    Press(CClientMachine::ID_BET_ONE);
    Press(CClientMachine::ID_SPIN);
    ASSERT_EQ(Mine().IsSpinning(), 1);
  }
};

TEST_F(SlotMachineTest, ButtonRulesFollowCreditsCoinsAndLastBet) {
  StartAndSit();
  struct TCase {
    XLONG credits, coins, lastBet;
    XLONG betMax, betOne, spin, rebet, cashOut;
  };
  const TCase cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 1, 0, 0, 1}, {4, 0, 0, 1, 1, 0, 0, 1},
      {3, 1, 0, 1, 1, 1, 0, 1}, {0, 4, 0, 1, 0, 1, 0, 1}, {5, 4, 0, 1, 0, 1, 0, 1},
      {2, 3, 0, 1, 1, 1, 0, 1}, {9, 0, 2, 1, 1, 0, 1, 1}, {9, 1, 2, 1, 1, 1, 0, 1},
      // Re-bet greys while the credits do not cover the last bet: its press would do nothing.
      {0, 0, 3, 0, 0, 0, 0, 0}, {2, 0, 4, 0, 1, 0, 0, 1}, {4, 0, 4, 1, 1, 0, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "credits " << c.credits << " coins " << c.coins << " last bet " << c.lastBet);
    Mine().SetCredits(c.credits);
    Mine().SetCoinsBet(c.coins);
    Mine().SetLastBet(c.lastBet);
    Mine().UpdateButtons();
    auto on = [&](XLONG id) { return StateOf(mine, id) == CS_NORMAL ? 1 : 0; };
    EXPECT_EQ(on(CClientMachine::ID_BET_MAX), c.betMax);
    EXPECT_EQ(on(CClientMachine::ID_BET_ONE), c.betOne);
    EXPECT_EQ(on(CClientMachine::ID_SPIN), c.spin);
    EXPECT_EQ(on(CClientMachine::ID_HANDLE), c.spin);
    EXPECT_EQ(on(CClientMachine::ID_REBET), c.rebet);
    EXPECT_EQ(on(CClientMachine::ID_CASH_OUT), c.cashOut);
  }
}

// Bet Max greys for want of credits with a word why, once each time a bet leaves the credits
// short of it; credits building up from nothing towards it are no reason to speak.
TEST_F(SlotMachineTest, AGreyedBetMaxSaysWhyOnceEachTimeTheCreditsFallShort) {
  StartAndSit();
  const std::string why =
      "<Casino> Bet Max bets 4 coins and needs the credits for them: insert money, or bet with "
      "Bet One.";
  struct TStep {
    XLONG credits, coins;
    bool said;
  };
  // Empty, inserts up to lit (quiet), short (said), still short (quiet), empty (quiet), one
  // insert (quiet), lit again, short again (said).
  const TStep steps[] = {{0, 0, false}, {1, 0, false}, {3, 0, false}, {9, 0, false},
                         {3, 0, true},  {2, 0, false}, {0, 0, false}, {1, 0, false},
                         {1, 3, false}, {4, 0, false}, {2, 1, true}};
  for (const TStep& step : steps) {
    SCOPED_TRACE(testing::Message() << "credits " << step.credits << " coins " << step.coins);
    client->ClearLastChatLine();
    Mine().SetCredits(step.credits);
    Mine().SetCoinsBet(step.coins);
    Mine().UpdateButtons();
    EXPECT_EQ(client->GetLastChatLine(), step.said ? why : "");
  }
}

// Quarters inserted one by one towards Bet Max, then a dollar: nobody pressed Bet Max, so
// nothing is said of it.
TEST_F(SlotMachineTest, InsertingQuartersTowardsBetMaxSaysNothingOfIt) {
  StartAndSit();
  client->ClearLastChatLine();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_QUARTER);
  for (int i = 0; i < 4; i++) Press(CClientMachine::ID_INSERT);
  client->SetInsertChoice(CSlMachineClientTable::INSERT_DOLLAR);
  Press(CClientMachine::ID_INSERT);
  EXPECT_EQ(Mine().GetCredits(), 8);
  EXPECT_EQ(StateOf(mine, CClientMachine::ID_BET_MAX), CS_NORMAL);
  EXPECT_STREQ(client->GetLastChatLine(), "");
}

// Spins start from the machine's buttons and no betting time runs out: the panel's final bet,
// which would close nothing, stands greyed while seated, after its time-out and after the table
// is zeroed, even when something lit it before.
TEST_F(SlotMachineTest, ThePanelsFinalBetStandsGreyed) {
  StartAndSit();
  CDialog* bets = client->GetPanel()->GetDialog(CTablePanel::DLG_BETS);
  ASSERT_NE(bets, nullptr);
  auto state = [&] { return bets->GetCtrl(CTablePanel::ID_FINAL_BET)->GetState(); };
  EXPECT_EQ(state(), CS_DISABLED);
  ASSERT_EQ(client->BetTimeOut(), 1);
  EXPECT_EQ(state(), CS_DISABLED);
  bets->GetCtrl(CTablePanel::ID_FINAL_BET)->SetState(CS_NORMAL);
  ASSERT_EQ(client->ZeroTable(), 1);
  EXPECT_EQ(state(), CS_DISABLED);
}

TEST_F(SlotMachineTest, BetOneStopsAtFourCoinsAndBetMaxWantsTheMissingCredits) {
  StartAndSit();
  Mine().SetCredits(10);
  Mine().SetCoinsBet(4);
  EXPECT_EQ(Mine().BetOneClick(), 1);
  EXPECT_EQ(Mine().GetCoinsBet(), 4);
  EXPECT_EQ(Mine().GetCredits(), 10);
  // Bet max with 3 credits and no coins: refused, nothing moves, nothing is sent.
  Mine().SetCredits(3);
  Mine().SetCoinsBet(0);
  EXPECT_EQ(Mine().BetMax(), 0);
  EXPECT_EQ(Mine().GetCredits(), 3);
  EXPECT_EQ(Mine().GetCoinsBet(), 0);
  EXPECT_EQ(Mine().IsSpinning(), 0);
  // No credits: bet one refuses with its text.
  Mine().SetCredits(0);
  EXPECT_EQ(Mine().BetOneClick(), 0);
  EXPECT_NE(LastError().find("tried to bet without credits"), std::string::npos);
}

TEST_F(SlotMachineTest, AFiveDollarBillAtAQuarterGivesTwentyCreditsOnBothSides) {
  StartAndSit();
  EXPECT_EQ(client->GetMoneyLeft(mine), 5000.0);
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  EXPECT_EQ(Mine().GetCredits(), 20);
  EXPECT_EQ(client->GetMoneyLeft(mine), 4995.0);
  ASSERT_TRUE(LoopUntil([&] { return server->GetSeatCredits(mine) == 20; })) << LastError();
  // The server's broadcast comes back with the seat's money less the credits.
  Loops(5);
  EXPECT_EQ(Mine().GetCredits(), 20);
  EXPECT_EQ(client->GetMoneyLeft(mine), 4995.0);
  EXPECT_EQ(Cash(), 5000.0);
}

TEST_F(SlotMachineTest, InsertChoicesFollowTheMoneyLeftAndTheCoinValue) {
  struct TCase {
    XLONG coin;
    XDOUBLE left;
    XLONG choice, expected;
  };
  const TCase cases[] = {
      {0, 100.0, 4, 4}, {0, 19.0, 4, 3},  {0, 4.0, 4, 2},  {0, 0.75, 4, 1},
      {0, 0.2, 1, 5},   {1, 100.0, 1, 2}, {1, 0.75, 1, 5}, {2, 3.0, 1, 2},
      {3, 100.0, 1, 3}, {3, 4.0, 2, 5},   {3, 25.0, 4, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "coin " << c.coin << " left " << c.left << " choice " << c.choice);
    EndTables();
    StartAndSit(1, c.coin);
    client->SetMoneyLeft(mine, c.left);
    client->SetInsertChoice(c.choice);
    client->UpdateChipButtons();
    EXPECT_EQ(client->GetInsertChoice(), c.expected);
    // The chips read what they insert ($0.25 to $20), not the tables' 1 to 500.
    EXPECT_TRUE(ChipsShow(CTablePanel::MACHINE_CHIPS, 0));
  }
}

TEST_F(SlotMachineTest, AnInsertThatBuysNoWholeCreditTakesNoMoney) {
  StartAndSit(1, 3);  // $5 a coin
  client->SetInsertChoice(CSlMachineClientTable::INSERT_DOLLAR);
  Press(CClientMachine::ID_INSERT);
  EXPECT_EQ(Mine().GetCredits(), 0);
  EXPECT_EQ(client->GetMoneyLeft(mine), 5000.0);
}

TEST_F(SlotMachineTest, ASpinStopsTheReelsOnTheServersStopsAndTheDatabaseBooksIt) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  // One single-pay symbol on reel 2 (stop 14), the others blank: 4 coins pay 8.
  Script({1, 1, 1, 3, 5});
  Press(CClientMachine::ID_BET_MAX);
  ASSERT_TRUE(LoopUntil([&] { return Mine().IsSpinning() && Mine().GetOutcome() == 101; }))
      << LastError();
  CReels& reels = Mine().GetScene().GetReels();
  ASSERT_TRUE(LoopUntil([&] { return !reels.IsBusy(); })) << LastError();
  const XLONG shown[3] = {reels.GetShownStop(0), reels.GetShownStop(1), reels.GetShownStop(2)};
  EXPECT_EQ(shown[1], 14);
  EXPECT_EQ(shown[0] % 2, 1);
  EXPECT_EQ(shown[2] % 2, 1);
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  // 20 credits, 4 bet, 8 won: 24; $5000 less $1.00 plus $2.00.
  EXPECT_EQ(Mine().GetCredits(), 24);
  EXPECT_EQ(Mine().GetLastBet(), 4);
  EXPECT_EQ(Mine().GetCoinsBet(), 0);
  EXPECT_EQ(Cash(), 5001.0);
  ASSERT_TRUE(LoopUntil([&] { return Mine().GetScene().GetCounters().GetShownCredits() == 24; }));
  EXPECT_EQ(clientResult, 1) << LastError();
}

// The handle's picture takes the player's press as the window system delivers it (through the
// window manager): a click whose press and release come before one frame, a press held for a
// while, and a drag down the handle let go below it each pull it once, and the server's spin
// comes back; with no coin bet, or no credits, the handle spins nothing.
TEST_F(SlotMachineTest, TheHandlePulledWithTheMouseSpinsTheReelsOnlyWithACoinBet) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  ASSERT_EQ(Mine().GetCredits(), 20);
  CDialog* window = client->GetWindow(mine);
  // The middle of the handle's knob and shaft in the machine's window, on the screen.
  const int x = int(screen->windowOffsetX + window->x + 250);
  const int y = int(screen->windowOffsetY + window->y + 170);
  // The pointer's first move only tells where it was.
  PushMouse(SDL_MOUSEMOTION, x, y - 40);
  Loops(2);
  PushMouse(SDL_MOUSEMOTION, x, y - 40);
  Loops(2);
  enum TGesture { QUICK, HELD, DRAG };
  struct TCase {
    const char* what;
    TGesture gesture;
    XLONG credits, coins;
    bool spins;
  } const cases[] = {
      {"quick click", QUICK, 20, 1, true},
      {"held press", HELD, 19, 2, true},
      {"drag down", DRAG, 17, 1, true},
      {"no coin bet", QUICK, 16, 0, false},
      {"no credits", DRAG, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Mine().SetCredits(c.credits + c.coins);
    for (XLONG i = 0; i < c.coins; i++) ASSERT_EQ(Mine().BetOneClick(), 1);
    Mine().UpdateButtons();
    // The insert's show holds the buttons back until it ends.
    Loops(50);
    ASSERT_EQ(StateOf(mine, CClientMachine::ID_HANDLE) != CS_DISABLED, c.spins);
    Script(kNoWin);
    PushMouse(SDL_MOUSEMOTION, x, y);
    Loop();
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    if (c.gesture == HELD) Loops(10);
    for (int step = 1; c.gesture == DRAG && step <= 6; step++) {
      PushMouse(SDL_MOUSEMOTION, x, y + 20 * step);
      Loop();
    }
    const int upY = c.gesture == DRAG ? y + 120 : y;
    PushMouse(SDL_MOUSEBUTTONUP, x, upY);
    // A frame takes the events in at its end; the next routes them.
    Loops(2);
    PushMouse(SDL_MOUSEMOTION, x, y - 40);
    if (!c.spins) {
      Loops(20);
      EXPECT_EQ(Mine().IsSpinning(), 0);
      EXPECT_EQ(Mine().GetCoinsBet(), c.coins);
      EXPECT_EQ(Mine().GetCredits(), c.credits);
      continue;
    }
    EXPECT_EQ(Mine().IsSpinning(), 1);
    // The server drew the spin: its stops come back and the coins bet are taken.
    CReels& reels = Mine().GetScene().GetReels();
    ASSERT_TRUE(LoopUntil([&] { return !reels.IsBusy() && !Mine().IsSpinning(); }))
        << LastError();
    EXPECT_EQ(reels.GetShownStop(0), 1);
    EXPECT_EQ(Mine().GetCoinsBet(), 0);
    EXPECT_EQ(Mine().GetLastBet(), c.coins);
    EXPECT_EQ(Mine().GetCredits(), c.credits);
    // One pull, one spin: the press held on does not pull again.
    Loops(20);
    EXPECT_EQ(Mine().IsSpinning(), 0);
  }
  EXPECT_EQ(clientResult, 1) << LastError();
}

// Fifty spins of every bet, losing and winning, with inserts between them and a cash-out at the
// end: after each the server's seat, the machine and the database agree, and the money shown for
// the seat is the database's cash less the credits in the machine.
TEST_F(SlotMachineTest, FiftySpinsKeepTheSeatTheMachineAndTheDatabaseInStep) {
  StartAndSit();
  const XDOUBLE coin = 0.25;
  auto agree = [&](const char* when) {
    SCOPED_TRACE(when);
    const XLONG credits = Mine().GetCredits();
    EXPECT_EQ(server->GetSeatCredits(mine), credits);
    EXPECT_EQ(server->GetVirtualMoney(mine), Cash() - coin * credits);
    EXPECT_EQ(client->GetMoneyLeft(mine), Cash() - coin * credits);
  };
  XDOUBLE expectedCash = 5000.0;
  for (int spin = 0; spin < 50; spin++) {
    SCOPED_TRACE(testing::Message() << "spin " << spin);
    if (Mine().GetCredits() < 4) {
      client->SetInsertChoice(spin % 2 ? CSlMachineClientTable::INSERT_FIVE
                                       : CSlMachineClientTable::INSERT_DOLLAR);
      Press(CClientMachine::ID_INSERT);
      const XLONG inserted = Mine().GetCredits();
      ASSERT_TRUE(LoopUntil([&] { return server->GetSeatCredits(mine) == inserted; }))
          << LastError();
      Loops(5);
      agree("after the insert");
    }
    const XLONG coins = spin % 4 + 1;
    const bool wins = spin % 3 == 0;
    // A single-pay symbol pays 2 coins a coin; else nothing.
    Script(wins ? std::vector<XULONG>{1, 1, 1, 3, 5} : kNoWin);
    for (XLONG c = 0; c < coins; c++) ASSERT_EQ(Mine().BetOneClick(), 1) << LastError();
    const XLONG before = Mine().GetCredits() + coins;
    Press(CClientMachine::ID_SPIN);
    ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning() && Mine().GetCoinsBet() == 0; }))
        << LastError();
    const XLONG won = wins ? 2 * coins : 0;
    expectedCash += (won - coins) * coin;
    EXPECT_EQ(Mine().GetCredits(), before - coins + won);
    EXPECT_EQ(Cash(), expectedCash);
    EXPECT_EQ(server->Machine(mine)->GetCredits(), Mine().GetCredits());
    agree("after the spin");
  }
  const XLONG left = Mine().GetCredits();
  Press(CClientMachine::ID_CASH_OUT);
  ASSERT_TRUE(LoopUntil([&] { return !server->Seat(mine)->IsTaken(); })) << LastError();
  EXPECT_EQ(server->GetSeatCredits(mine), 0);
  // The credits were the player's money all along: cashing out books nothing.
  EXPECT_EQ(Cash(), expectedCash);
  EXPECT_GT(left, 0);
  EXPECT_EQ(clientResult, 1) << LastError();
}

TEST_F(SlotMachineTest, ACashOutOfOneHundredTwentyCreditsDropsFiftyCoinsThenLeavesTheSeat) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_TWENTY);
  Press(CClientMachine::ID_INSERT);
  Press(CClientMachine::ID_INSERT);
  Mine().SetCredits(120);
  ASSERT_TRUE(LoopUntil([&] { return server->GetSeatCredits(mine) == 160; }));
  Press(CClientMachine::ID_CASH_OUT);
  EXPECT_EQ(Mine().GetCashOutCount(), 50);
  EXPECT_EQ(Mine().GetCredits(), 0);
  EXPECT_EQ(Mine().GetScene().GetCoinsWanted(), 50);
  // The server's "CashOut" comes before the coins have fallen: the seat is kept till then.
  ASSERT_TRUE(LoopUntil([&] { return Mine().IsCashOutDone() == 1; })) << LastError();
  EXPECT_EQ(server->Seat(mine)->userId, user);
  ASSERT_TRUE(LoopUntil([&] { return !server->Seat(mine)->IsTaken(); })) << LastError();
  EXPECT_EQ(Mine().GetScene().GetCoinsStarted(), 50);
  EXPECT_EQ(Cash(), 5000.0);
}

// Insert, win, cash out: once the stay has ended, every money figure on screen is the
// database's, the coins are gone and the player is told why he left the machine.
TEST_F(SlotMachineTest, AfterACashOutEveryMoneyShownIsTheDatabases) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  Script({1, 1, 1, 3, 5});  // 4 coins pay 8
  Press(CClientMachine::ID_BET_MAX);
  ASSERT_TRUE(LoopUntil([&] { return Mine().GetCredits() == 24 && !Mine().IsSpinning(); }))
      << LastError();
  Press(CClientMachine::ID_CASH_OUT);
  ASSERT_TRUE(LoopUntil([&] { return !server->Seat(mine)->IsTaken() && client->GetMySlot() < 0; }))
      << LastError();
  Loops(50);
  const XDOUBLE cash = Cash();
  EXPECT_EQ(cash, 5001.0);
  char want[32];
  snprintf(want, sizeof want, "$%.2f", cash);
  CDialog* bets = client->GetPanel()->GetDialog(CTablePanel::DLG_BETS);
  EXPECT_STREQ(bets->GetCtrl(CTablePanel::ID_CASH)->GetTextBuffer(0), want);
  // The machine's own money line is free again: its seat is empty.
  EXPECT_STREQ(client->GetWindow(mine)->GetCtrl(177)->GetTextBuffer(0), "");
  for (XLONG id : {10600, 10601}) {
    const CAnimation* coin = Mine().GetScene().GetAnimation(id);
    ASSERT_NE(coin, nullptr);
    EXPECT_FALSE(coin->IsRunning() || coin->IsShown()) << id;
  }
  EXPECT_STREQ(client->GetLastChatLine(),
               "<Casino> You cashed out and left the machine. Take a seat to play again.");
  EXPECT_TRUE(ChatRowsShow("You cashed out and left the machine. Take a seat to play again."));
}

// The balance is right as soon as the server has taken a cash-out's credits back, not once the
// coins have fallen: from the next frame on, the machine's money line and the panel's read what
// they read before the money went in, frame after frame, and Insert stays greyed (the machine is
// being left) until the seat is given up.
TEST_F(SlotMachineTest, ACashOutShowsTheBalanceAtTheServersAnswerWithInsertGreyed) {
  CShownFrame shown;
  shown.Watch();
  StartAndSit();
  Loops(3);
  // A control's pixels on the screen.
  struct TArea {
    CDialog* dialog;
    CControlBase* control;
    std::vector<TRGBA> Pixels(const CShownFrame& frame) const {
      XLONG wx = 0, wy = 0, x = 0, y = 0, w = 0, h = 0;
      dialog->GetPos(wx, wy), control->GetPos(x, y), control->GetSize(w, h);
      x += wx, y += wy;
      std::vector<TRGBA> out;
      for (XLONG j = y; j < y + h; j++)
        for (XLONG i = x; i < x + w; i++) out.push_back(frame.Pixel(i, j));
      return out;
    }
  };
  CDialog* bets = client->GetPanel()->GetDialog(CTablePanel::DLG_BETS);
  CDialog* window = client->GetWindow(mine);
  const TArea line{window, window->GetCtrl(177)}, panel{bets, bets->GetCtrl(CTablePanel::ID_CASH)},
      insert{window, window->GetCtrl(CClientMachine::ID_INSERT)};
  ASSERT_STREQ(line.control->GetTextBuffer(0), "$5000.00");
  const std::vector<TRGBA> lineBefore = line.Pixels(shown), panelBefore = panel.Pixels(shown);
  // A hundred and four credits, as the play-tester's.
  for (XLONG choice : {CSlMachineClientTable::INSERT_TWENTY, CSlMachineClientTable::INSERT_FIVE,
                       CSlMachineClientTable::INSERT_DOLLAR}) {
    client->SetInsertChoice(choice);
    ASSERT_TRUE(LoopUntil([&] { return StateOf(mine, CClientMachine::ID_INSERT) == CS_NORMAL; }))
        << LastError();
    Press(CClientMachine::ID_INSERT);
  }
  ASSERT_TRUE(LoopUntil([&] { return server->GetSeatCredits(mine) == 104; })) << LastError();
  Loops(3);
  ASSERT_TRUE(line.Pixels(shown) != lineBefore) << "the money line does not show the inserts";
  ASSERT_TRUE(panel.Pixels(shown) != panelBefore) << "the panel does not show the inserts";
  Press(CClientMachine::ID_CASH_OUT);
  Loop();
  const std::vector<TRGBA> greyed = insert.Pixels(shown);
  ASSERT_EQ(StateOf(mine, CClientMachine::ID_INSERT), CS_DISABLED);
  ASSERT_TRUE(LoopUntil([&] { return Mine().IsCashOutDone() != 0; })) << LastError();
  int framesWhileCoinsFall = 0;
  while (client->GetMySlot() == mine) {
    ASSERT_TRUE(Loop()) << LastError();
    SCOPED_TRACE(testing::Message() << "frame " << shown.Frames());
    if (Mine().GetScene().IsAnimationStarted(10600)) framesWhileCoinsFall++;
    ASSERT_TRUE(line.Pixels(shown) == lineBefore) << "the money line shows another balance";
    ASSERT_TRUE(panel.Pixels(shown) == panelBefore) << "the panel shows another balance";
    ASSERT_TRUE(insert.Pixels(shown) == greyed) << "Insert is drawn lit";
    ASSERT_LT(shown.Frames(), 5000) << "the seat is never given up";
  }
  EXPECT_GT(framesWhileCoinsFall, 10);
  EXPECT_EQ(Cash(), 5000.0);
}

// A taken machine shows no "Sit down" under it; the free machine beside it keeps a greyed one
// while the player sits, and his own machine's button comes back enabled once he has left it.
TEST_F(SlotMachineTest, TheSeatButtonGoesUnderATakenMachineAndComesBackWhenItIsFree) {
  StartAndSit();
  Loops(5);
  EXPECT_EQ(StateOf(mine, CSlMachineClientTable::ID_SEAT), CS_HIDDEN);
  EXPECT_EQ(StateOf(mine + 1, CSlMachineClientTable::ID_SEAT), CS_DISABLED);
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  ASSERT_TRUE(LoopUntil([&] { return Mine().GetCredits() > 0; })) << LastError();
  EXPECT_EQ(StateOf(mine, CSlMachineClientTable::ID_SEAT), CS_HIDDEN);
  Press(CClientMachine::ID_CASH_OUT);
  ASSERT_TRUE(LoopUntil([&] { return !server->Seat(mine)->IsTaken() && client->GetMySlot() < 0; }))
      << LastError();
  ASSERT_TRUE(LoopUntil([&] { return StateOf(mine, CSlMachineClientTable::ID_SEAT) == CS_NORMAL; }))
      << StateOf(mine, CSlMachineClientTable::ID_SEAT);
}

// Unseated, the player may sit at a free machine beside the middle one from its own "Sit down":
// that machine comes to the middle and its seat is his.
TEST_F(SlotMachineTest, ANeighboursSitDownBringsThatMachineToTheMiddleAndSeatsThePlayer) {
  StartAndSit();
  Loops(5);
  Press(CClientMachine::ID_CASH_OUT);
  ASSERT_TRUE(LoopUntil([&] { return !server->Seat(mine)->IsTaken() && client->GetMySlot() < 0; }))
      << LastError();
  ASSERT_TRUE(LoopUntil([&] { return StateOf(mine, CSlMachineClientTable::ID_SEAT) == CS_NORMAL; }))
      << StateOf(mine, CSlMachineClientTable::ID_SEAT);
  const XLONG view = client->GetView();
  const XLONG next = view + 1 < CSlMachineClientTable::SEATS ? view + 1 : view - 1;
  EXPECT_EQ(StateOf(next, CSlMachineClientTable::ID_SEAT), CS_NORMAL);
  client->OnControl(CSlMachineClientTable::FIRST_WINDOW + next, CSlMachineClientTable::ID_SEAT);
  EXPECT_EQ(client->GetView(), next);
  ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() == next; })) << LastError();
  EXPECT_TRUE(server->Seat(next)->IsTaken());
  // Seated, no machine offers a seat any more.
  Loops(5);
  for (XLONG s = std::max<XLONG>(next - 1, 0);
       s <= std::min<XLONG>(next + 1, CSlMachineClientTable::SEATS - 1); s++)
    EXPECT_NE(StateOf(s, CSlMachineClientTable::ID_SEAT), CS_NORMAL) << s;
}

// The first seat at a machine shows the player's name on his tag at once, as every later one.
TEST_F(SlotMachineTest, TheFirstSeatShowsThePlayersName) {
  StartAndSit();
  ASSERT_TRUE(LoopUntil([&] { return *client->GetName(mine) != 0; })) << LastError();
  Loops(5);
  CControlBase* name = client->GetWindow(mine)->GetCtrl(182);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->GetTextBuffer(1), client->GetName(mine));
  EXPECT_NE(std::string(client->GetName(mine)).find("ann"), std::string::npos);
}

TEST_F(SlotMachineTest, LeavingWithCreditsKeepsTheSeatAndSaysWhy) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_QUARTER);
  Press(CClientMachine::ID_INSERT);
  EXPECT_EQ(client->UserWantsToQuit(), 1);
  Loops(20);
  EXPECT_STREQ(client->GetLastChatLine(),
               "<Casino> Please cash out your credits before you leave the machine.");
  // Offline there is no chat, yet the line shows in the panel's chat rows.
  EXPECT_TRUE(ChatRowsShow("Please cash out your credits before you leave the machine."));
  EXPECT_EQ(server->Seat(mine)->userId, user);
  EXPECT_FALSE(client->IsDone());
}

// Every way out of a machine with credits in it (the window manager's close button, the hall's
// X, the panel's Leave) keeps the seat and says why.
TEST_F(SlotMachineTest, EveryWayOutWithCreditsKeepsTheSeatAndSaysWhy) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_QUARTER);
  Press(CClientMachine::ID_INSERT);
  ASSERT_TRUE(LoopUntil([&] { return Mine().GetCredits() > 0; })) << LastError();
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"window close", [] { xWindowProc(nullptr, XWM_CLOSE, 0, 0); }},
      {"hall X",
       [&] {
         client->OnControl(CSlMachineClientTable::MAIN_DIALOG, CSlMachineClientTable::ID_CLOSE);
       }},
      {"Leave", [] { xSetUserWantToQuit(1); }}};
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    client->ClearLastChatLine();
    leave();
    Loops(5);
    EXPECT_STREQ(client->GetLastChatLine(),
                 "<Casino> Please cash out your credits before you leave the machine.");
    EXPECT_EQ(server->Seat(mine)->userId, user);
    EXPECT_FALSE(client->IsDone());
    EXPECT_FALSE(xDoUserWantToQuit());
  }
}

// A logout or `kill` does not wait for the player to cash out: the seat is given up as on
// leaving, and the account keeps the money the credits stood for.
TEST_F(SlotMachineTest, AnEndingSessionLeavesTheMachineAndBooksItsCredits) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_TWENTY);
  Press(CClientMachine::ID_INSERT);
  ASSERT_TRUE(LoopUntil([&] { return server->GetSeatCredits(mine) == 80; })) << LastError();
  xTestSetEndSignalled(1);
  const bool done = LoopUntil([&] { return client->IsDone() != 0; });
  xTestSetEndSignalled(0);
  ASSERT_TRUE(done) << LastError();
  // The server takes the leave request after the client has ended.
  for (int i = 0; i < 100 && server->Seat(mine)->IsTaken(); i++) {
    xTestAdvanceClock(20);
    xHandler();
    server->ServerHandler();
  }
  EXPECT_FALSE(server->Seat(mine)->IsTaken());
  EXPECT_EQ(Cash(), 5000.0);
}

// A bonus game holds the spin until its prize opens: the items' flash ending during the dig
// does not end it, so Spin stays disabled until then. A spin whose shows end one after another
// (three lost items: the claw, the pirate and the pay-table's roll) is over at the first end;
// the next spin, started as soon as Spin is back, is not ended by the later ones: it runs until
// its own reels stop and books its coin.
TEST_F(SlotMachineTest, ABonusGameHoldsItsSpinAndLateShowEndsLeaveTheNextSpinAlone) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  CSlotScreen& scene = Mine().GetScene();
  // Three items at one coin: the bonus game.
  ASSERT_NO_FATAL_FAILURE(SpinOneCoin(9));
  ASSERT_TRUE(LoopUntil([&] { return scene.IsAnimationStarted(10673) != 0; })) << LastError();
  ASSERT_NE(Mine().GetBonusId(), 0);
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  EXPECT_FALSE(scene.IsAnimationStarted(10673));
  EXPECT_FALSE(scene.GetFlyingItem().IsFlying());
  EXPECT_EQ(Mine().GetCredits(), server->Machine(mine)->GetCredits());
  // Two items, then all of them lost.
  ASSERT_NO_FATAL_FAILURE(SpinOneCoin(8));
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  ASSERT_NO_FATAL_FAILURE(SpinOneCoin(12));
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  const XLONG before = Mine().GetCredits();
  // The next spin as soon as Spin is back: it ends only once its reels have stopped.
  ASSERT_NO_FATAL_FAILURE(SpinOneCoin(-1));
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  EXPECT_FALSE(scene.GetReels().IsBusy());
  EXPECT_EQ(Mine().GetCredits(), before - 1);
  EXPECT_EQ(Mine().GetCredits(), server->Machine(mine)->GetCredits());
  EXPECT_EQ(Mine().GetLastBet(), 1);
  EXPECT_EQ(Mine().GetCoinsBet(), 0);
  EXPECT_EQ(clientResult, 1) << LastError();
}

// The win counter shows the spin's own win: the last one goes at the next spin and at a cash-out,
// and a bonus prize reaches the credit and win counters only once it has flown in.
TEST_F(SlotMachineTest, TheCountersShowAWinOnlyFromItsShowToTheNextSpin) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  CSlotScreen& scene = Mine().GetScene();
  CCounters& counters = scene.GetCounters();
  const auto shownWin = [&] {
    XLONG value = 0;
    for (XLONG i = 0; i < counters.Digits(2); i++)
      value = value * 10 + std::max<XLONG>(counters.DigitShown(2, i), 0);
    return value;
  };
  // A single pays; the next spin starts with the win counter at 0.
  ASSERT_NO_FATAL_FAILURE(SpinOneCoin(0));
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  ASSERT_GT(shownWin(), 0);
  ASSERT_NO_FATAL_FAILURE(SpinOneCoin(-1));
  EXPECT_EQ(shownWin(), 0) << "the last win stays on the counter through the next spin";
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  // The bonus game: while its prize is dug up and flies, the counters leave it out.
  ASSERT_NO_FATAL_FAILURE(SpinOneCoin(9));
  int bonusFrames = 0;
  std::string early;
  ASSERT_TRUE(LoopUntil([&] {
    // The spin ends as the prize opens.
    const bool digging = scene.IsAnimationStarted(10673) || scene.IsAnimationStarted(10674) ||
                         scene.GetFlyingItem().IsFlying();
    if (digging && Mine().IsSpinning() && Mine().GetBonusCoins() > 0) {
      bonusFrames++;
      const XLONG credits = Mine().GetCredits() - static_cast<XLONG>(Mine().GetBonusCoins());
      if (early.empty() && (counters.GetTargetCredits() > credits ||
                            shownWin() > static_cast<XLONG>(Mine().GetWinCoins())))
        early = "credits " + std::to_string(counters.GetTargetCredits()) + " win " +
                std::to_string(shownWin()) + " before the prize flew in";
    }
    return !Mine().IsSpinning();
  })) << LastError();
  EXPECT_GT(bonusFrames, 10);
  EXPECT_EQ(early, "");
  EXPECT_EQ(counters.GetTargetCredits(), Mine().GetCredits());
  EXPECT_EQ(shownWin(), static_cast<XLONG>(Mine().GetWinCoins() + Mine().GetBonusCoins()));
  ASSERT_GT(shownWin(), 0);
  // A cash-out empties the machine, its win counter too.
  Press(CClientMachine::ID_CASH_OUT);
  EXPECT_EQ(shownWin(), 0) << "the last win stays on the counter through a cash-out";
  EXPECT_EQ(clientResult, 1) << LastError();
}

TEST_F(SlotMachineTest, AForcedJackpotAtFourCoinsShowsTheDisplayAndPaysTheMegaJackpot) {
  StartAndSit();
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  // The draw at the foot of the jackpot band of $0.25 x 4 coins.
  TSlotTables tables;
  tables.Build();
  Script({static_cast<XULONG>(tables.thresholds[TSlotTables::JACKPOT_ROW][SlotColumn(0, 4)])});
  Press(CClientMachine::ID_BET_MAX);
  CSlotScreen& scene = Mine().GetScene();
  ASSERT_TRUE(LoopUntil([&] { return scene.IsMegaJackpotWaiting(); })) << LastError();
  EXPECT_EQ(Mine().GetOutcome(), 123);
  EXPECT_EQ(scene.GetReels().GetShownStop(0), 4);
  ASSERT_EQ(scene.megaTexts.size(), 4u);
  EXPECT_EQ(scene.megaTexts[0], "$5000.00");
  EXPECT_EQ(scene.megaTexts[3].size(), 10u);
  EXPECT_EQ(StateOf(mine, CSlotScreen::ID_CLOSE_MJ), CS_NORMAL);
  // The fireworks ran beside it; the pay-table's return waits for the close.
  Press(CSlotScreen::ID_CLOSE_MJ);
  EXPECT_FALSE(scene.IsAnimationStarted(10622));
  ASSERT_TRUE(LoopUntil([&] { return !Mine().IsSpinning(); })) << LastError();
  EXPECT_EQ(Cash(), 5000.0 - 1.0 + 5000.0);
  EXPECT_EQ(clientResult, 1) << LastError();
}

}  // namespace

// The picture saved in the details shows in the player's window: a male picture past the six
// of his own set is one of the sheet's third row.
TEST_F(SlotMachineTest, ThePlayersOwnPictureShowsInHisWindow) {
  ASSERT_NO_FATAL_FAILURE(ChoosePicture(0, 8));
  StartAndSit();
  ASSERT_TRUE(LoopUntil([&] { return *client->GetName(mine) != 0; })) << LastError();
  Loops(5);
  EXPECT_EQ(PictureMisses(client->GetWindow(mine)->GetCtrl(142), 2, 2), 0);
}
