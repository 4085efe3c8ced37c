// The roulette table's screen after every frame equals a fresh drawing of its windows, and its
// persistent layer a fresh composition of the layout from the round's state (the stacks of every
// seat, the marker, the landed win piles): rounds of chips placed on straights, splits and
// outside bets, a neighbour's chips and wins beside hers and his leaving, the wheel's spin and
// ball, the announcement, the win flights of the chips and the history.
#include "corvex/tests/roulette/wheel_bets.h"
#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"

namespace {

class WheelRedrawTest : public RedrawTest<WheelClientTest> {
protected:
  // One frame, then the persistent layer against the layout composed afresh while the table
  // shows (a hidden table greys the layer).
  void Turn() override {
    Loop();
    if (neighbour) neighbour->Poll();
    if (client && CRouletteClientTest::Active(*client) == 2)
      check->LayerIs([this](CBitmap& into) { return client->ComposeLayoutInto(into); });
  }
  CScriptedClient* neighbour = nullptr;  // a scripted player at the same table
};

TEST_F(WheelRedrawTest, EveryFrameOfSpunRoundsEqualsAFreshDrawing) {
  // A number that pays two of the bets, then the zero that pays the trio.
  chance.Set({17, 0});
  StartAndSit(0);
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Turns(20)) << c.Report();
  const XLONG spots[][3] = {{kSeventeen, kRed, kTrio}, {kTrio, kRed, kSeventeen}};
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
    Chip(round % 2 ? 5 : 1);
    for (XLONG spot : spots[round]) {
      Click(spot);
      ASSERT_TRUE(c.Turns(5)) << c.Report();
    }
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() != 0; }, 20000)) << c.Report();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() == 0; }, 20000)) << c.Report();
    ASSERT_TRUE(c.Turns(30)) << c.Report();
  }
  EXPECT_GT(c.Frames(), 500);
}

TEST_F(WheelRedrawTest, EveryFrameOfChipsTakenBackRoundsSatOutAndRebetsEqualsAFreshDrawing) {
  chance.Set({17, 4, 17});
  StartAndSit(0);
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
  // Chips placed, then taken back one by one by the right button, down to the felt.
  Chip(25);
  for (XLONG spot : {kSeventeen, kSeventeen, kRed}) {
    Click(spot);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
  }
  Chip(5);
  for (XLONG spot : {kSeventeen, kSeventeen, kRed}) {
    Click(spot, 2);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
  }
  Click(kRed);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  // The round played, one sat out, then its bets placed again with Rebet.
  for (int round = 0; round < 2; round++) {
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() != 0; }, 20000)) << c.Report();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() == 0 && Betting(); }, 20000))
        << c.Report();
  }
  ASSERT_EQ(client->SetOldBet(), 1);
  ASSERT_TRUE(c.Turns(10)) << c.Report();
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  ASSERT_TRUE(
      c.Until([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_END; }, 20000))
      << c.Report();
  ASSERT_TRUE(c.Turns(30)) << c.Report();
}

class WheelNeighbourRedrawTest : public WheelRedrawTest, protected WheelBets {
protected:
  bool Taken(XLONG seat) { return client->Seat(seat) && client->Seat(seat)->IsTaken(); }
};

TEST_F(WheelNeighbourRedrawTest, EveryFrameOfANeighboursBetsWinsAndDepartureEqualsAFreshDrawing) {
  // Ann sits alone for a round; the neighbour takes seat 2 and plays the next two with her, then
  // cashes out and leaves in the middle of the betting.
  chance.Set({4, 17, 0});
  StartAndSit(0);
  CTestSendersBeside senders(user);
  server->SetSenderMap(&senders);
  const XULONG bobId = TestAddUser(db, "bob", 1000.0);
  ASSERT_NE(bobId, 0u);
  CScriptedClient bob("MWHEEL", TABLE_ID, bobId, &senders);
  neighbour = &bob;
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
  ASSERT_EQ(bob.AllocateSlot(2), 1);
  Chip(5);
  Click(kTrio);
  ASSERT_TRUE(c.Turns(5)) << c.Report();
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  ASSERT_TRUE(c.Until([&] { return client->GetAnimation() != 0; }, 20000)) << c.Report();
  ASSERT_TRUE(c.Until([&] { return client->GetAnimation() == 0 && Betting(); }, 20000))
      << c.Report();
  ASSERT_TRUE(c.Until([&] { return Taken(2); }, 2000)) << c.Report();
  // Two rounds side by side: the neighbour's chips under and beside hers, both paid.
  const XLONG spots[2][2] = {{kSeventeen, kRed}, {kTrio, kSeventeen}};
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    if (round) {
      ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
    }
    Chip(round ? 25 : 1);
    for (XLONG spot : spots[round]) {
      Click(spot);
      ASSERT_TRUE(c.Turns(3)) << c.Report();
    }
    BetTable his{};
    his[spots[round][0]] = 25;
    his[spots[round][1]] = 5;
    his[kSeventeen + 1] = 100;  // the split 17-18, beside her straight
    for (XLONG spot = 0; spot < WHEEL_NUM_SPOTS; spot++)
      if (his[spot] > 0) {
        SpotBet(bob, 2, spot, his[spot]);
        ASSERT_TRUE(c.Turns(3)) << c.Report();
      }
    ASSERT_TRUE(c.Until([&] { return client->SeatRecord(2).betTotal >= 130; }, 200)) << c.Report();
    TableBet(bob, 2, EncodedText(his), 1);
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() != 0; }, 20000)) << c.Report();
    ASSERT_TRUE(c.Until([&] { return client->GetAnimation() == 0; }, 20000)) << c.Report();
  }
  EXPECT_GT(client->SeatRecord(2).win, 0.0);
  // The neighbour's chips placed, then he cashes out and leaves before the spin.
  ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
  SpotBet(bob, 2, kRed, 5);
  Chip(5);
  Click(kSeventeen);
  ASSERT_TRUE(c.Turns(10)) << c.Report();
  // Away to the lobby and back: the chips on the layout are there again.
  ASSERT_EQ(client->SetActive(0), 1);
  ASSERT_TRUE(c.Turns(5)) << c.Report();
  ASSERT_EQ(client->SetActive(1), 1);
  ASSERT_TRUE(c.Turns(10)) << c.Report();
  ASSERT_EQ(bob.DeAllocateSlot(2), 1);
  ASSERT_TRUE(c.Until([&] { return !Taken(2); }, 2000)) << c.Report();
  ASSERT_TRUE(c.Turns(30)) << c.Report();
  neighbour = nullptr;
  EXPECT_GT(c.Frames(), 500);
}

}  // namespace
