// The betting round on the fake clock: the new round, the bet phase and its time-outs, idle
// players, second seats, an empty table and a creator who never shows up.
#include "corvex/tests/table/table_fixture.h"

namespace {

using S = CServerTableBase;
using C = CScriptedClient;

class RoundTest : public TableTest {
protected:
  // One whole round from the bet phase on: the listed seats bet, then the game runs and the
  // next round begins (or the table goes idle).
  void PlayRound(C& client, const std::vector<XLONG>& betSeats) {
    ASSERT_TRUE(RunTo(S::STATE_BETS)) << LastError();
    for (XLONG seat : betSeats) client.Bet(seat, 5.0);
    const XLONG rounds = table->gameRounds;
    driver->stepMs = 1000;
    ASSERT_TRUE(driver->RunUntil([&] { return table->gameRounds > rounds; }, 100));
    driver->stepMs = 0;
  }
};

TEST_F(RoundTest, BetPhaseTimesAndTheSecondSeatRelease) {
  StartTable(5, 15);
  C& ann = AddClient("ann");
  ann.AllocateSlot(0);
  ann.AllocateSlot(2);
  Turn();  // seat 0; somebody sits: a new round
  EXPECT_EQ(table->GetServerState(), S::STATE_NEW_ROUND);
  AdvanceTo(1000);
  Turn();  // seat 2, a second seat; the round opens
  ASSERT_EQ(table->GetServerState(), S::STATE_BETS);
  ASSERT_EQ(table->Seat(2)->secondSeat, 1);
  const XULONG opened = Elapsed();
  EXPECT_EQ(ann.LastLong(C::TABLE, "Command", "TimeOut"), 15);
  EXPECT_EQ(static_cast<XULONG>(ann.LastLong(C::TABLE, "Command", "ServerTime")), START + opened);
  const std::vector<std::string> states = ann.With(C::TABLE, "ChangeClientState");
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(ann.LastLong(C::TABLE, "ChangeClientState", nullptr), S::CLIENT_CHECK_BETS);
  ann.Bet(0, 5.0);
  Turn();
  EXPECT_EQ(table->Seat(0)->betFlag, 1);

  // The second seat without a bet stays the player's for the whole bet phase (a Rebet late in it
  // still bets on it); it goes with the idle seats after the close.
  for (XULONG at : {7499u, 7500u, 12000u, 25000u}) {
    SCOPED_TRACE(at);
    AdvanceTo(opened + at);
    Turn();
    EXPECT_EQ(table->Seat(2)->userId, ann.User());
    EXPECT_EQ(ann.Count(C::SLOT_ALLOC, "DeallocateSlot"), 0u);
  }

  // The phase lasts the bet time and 10 s: over once the time left is negative.
  EXPECT_EQ(table->GetServerState(), S::STATE_BETS);
  AdvanceTo(opened + 25001);
  Turn();
  EXPECT_EQ(table->GetServerState(), S::STATE_IDLE_PLAYERS);
  Turn();
  EXPECT_EQ(table->Seat(2)->userId, 0u);
  EXPECT_EQ(ann.Count(C::SLOT_ALLOC, "DeallocateSlot"), 1u);
  EXPECT_EQ(table->GetServerState(), S::STATE_TABLE_INFO);
  Turn();
  EXPECT_EQ(table->GetServerState(), S::STATE_GAME);
  EXPECT_EQ(ann.LastLong(C::TABLE, "ChangeClientState", nullptr), S::CLIENT_RECV_TABLE_INFO);
  EXPECT_EQ(ann.Count(C::TABLE, "NullTableInfo"), 1u);
}

TEST_F(RoundTest, AllBetsInEndTheBetPhaseAtOnce) {
  StartTable();
  C& ann = Seated("ann", 0);
  C& bob = Seated("bob", 3);
  ASSERT_TRUE(RunTo(S::STATE_BETS));
  ann.Bet(0, 5.0);
  Turn();
  EXPECT_EQ(table->GetServerState(), S::STATE_BETS);
  bob.Bet(3, 5.0);
  Turn();
  EXPECT_EQ(table->GetServerState(), S::STATE_IDLE_PLAYERS);
  EXPECT_EQ(table->Seat(0)->idleRounds, 0);
  // The bets were each seat's own: the bubbles went off.
  EXPECT_EQ(table->GetThinkBubble(0), 0);
  EXPECT_EQ(table->GetThinkBubble(3), 0);
}

TEST_F(RoundTest, FiveMissedRoundsInARowCostTheSeat) {
  StartTable(5, 15, 5);
  C& ann = Seated("ann", 1);
  std::vector<XLONG> idle;
  for (int round = 0; round < 4; round++) {
    PlayRound(ann, {});
    idle.push_back(table->Seat(1)->idleRounds);
  }
  PlayRound(ann, {1});  // one bet: the count starts again
  idle.push_back(table->Seat(1)->idleRounds);
  for (int round = 0; round < 4; round++) {
    PlayRound(ann, {});
    idle.push_back(table->Seat(1)->idleRounds);
  }
  EXPECT_EQ(idle, (std::vector<XLONG>{1, 2, 3, 4, 0, 1, 2, 3, 4}));
  EXPECT_EQ(table->Seat(1)->userId, ann.User());
  PlayRound(ann, {});
  EXPECT_EQ(table->Seat(1)->userId, 0u);
  EXPECT_EQ(ann.LastLong(C::SLOT_ALLOC, "DeallocateSlot", "Slot"), 1);
  // Nobody is left: the table goes idle with an empty log.
  EXPECT_EQ(table->GetServerState(), S::STATE_IDLE);
  EXPECT_EQ(table->GetPacketLogCount(), 0);
}

TEST_F(RoundTest, ABetOnlyOnTheSecondSeatMakesItThePrimary) {
  StartTable();
  C& ann = AddClient("ann");
  ann.AllocateSlot(0);
  ann.AllocateSlot(2);
  Turns(2);
  ASSERT_EQ(table->Seat(2)->secondSeat, 1);
  ann.Forget();
  PlayRound(ann, {2});
  EXPECT_EQ(table->Seat(0)->userId, 0u);
  EXPECT_EQ(table->Seat(2)->userId, ann.User());
  EXPECT_EQ(table->Seat(2)->secondSeat, 0);
  EXPECT_EQ(table->Seat(2)->idleRounds, 0);
  // Both seats' icons went out with the swap.
  EXPECT_GE(ann.Count(C::PLAYER, "IC"), 2u);
}

TEST_F(RoundTest, NobodySeatedGoesIdle) {
  StartTable();
  C& ann = Seated("ann", 0);
  ASSERT_TRUE(RunTo(S::STATE_BETS));
  ann.DeAllocateSlot(-1);
  Turn();
  EXPECT_EQ(table->Seat(0)->userId, 0u);
  ASSERT_TRUE(RunTo(S::STATE_IDLE));
  EXPECT_EQ(table->GetPacketLogCount(), 0);
  EXPECT_EQ(table->gameRounds, 1);
  // And stays there.
  driver->stepMs = 1000;
  Turns(40);
  EXPECT_EQ(table->GetServerState(), S::STATE_IDLE);
  EXPECT_EQ(table->gameRounds, 1);
}

TEST_F(RoundTest, ACreatorWhoNeverAsksForTheTimeEndsTheTableAt120Seconds) {
  MakeTable();
  const XULONG creator = TestAddUser(db, "ann");
  table->SetCreatorId(creator);
  ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1);
  started = true;
  AdvanceTo(120000);
  EXPECT_EQ(Turn(), 1);
  AdvanceTo(120001);
  EXPECT_EQ(Turn(), 0);
  EXPECT_EQ(LastError(),
            "CServerTableBase::ServerHandler: Going down since client timed out when creating "
            "table");
}

// The creator has 120 s for his whole handshake: asking for the time is not enough.
TEST_F(RoundTest, ACreatorWhoAsksInTimeButNeverChoosesEndsTheTableAt120Seconds) {
  MakeTable();
  C& ann = AddClient("ann");
  table->SetCreatorId(ann.User());
  ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1);
  started = true;
  AdvanceTo(60000);
  ann.RequestTimeDiff();
  ASSERT_EQ(ann.StartTimeDiff(), 1);
  Turns(5);
  EXPECT_EQ(ann.LastLong(C::SLOT_ALLOC, "RequestTimeDiffAnswer", "Answer"), 1);
  EXPECT_TRUE(ann.TimeDiffDone());
  EXPECT_EQ(table->NumTimeDiffServers(), 0);
  EXPECT_EQ(table->IsCreatorAlive(), 1);
  // While the creator is set seat requests wait; a leaving creator changes nothing.
  ann.AllocateSlot(0);
  ann.DeAllocateSlot(-1);
  Turns(3);
  EXPECT_EQ(table->Seat(0)->userId, 0u);
  EXPECT_EQ(table->GetServerState(), S::STATE_IDLE);
  AdvanceTo(120000);
  EXPECT_EQ(Turn(), 1) << LastError();
  AdvanceTo(120001);
  EXPECT_EQ(Turn(), 0);
  EXPECT_EQ(LastError(),
            "CServerTableBase::ServerHandler: Going down since client timed out when creating "
            "table");
}

// The handshake: "Reserve" and "OptionsAnswer" from the creator's own client, the game's
// parser, "Options" back, then "Trig" for the lobby and the seats open.
TEST_F(RoundTest, TheCreationHandshakeStartsTheTable) {
  struct Case {
    const char* what;
    XLONG refuse;
    XLONG answer;
  };
  for (const Case k : {Case{"accepted", 0, 1}, Case{"refused", 1, 0}}) {
    SCOPED_TRACE(k.what);
    EndTable();
    MakeTable();
    C& ann = AddClient(k.refuse ? "ann2" : "ann");
    C& bob = AddClient(k.refuse ? "bob2" : "bob");
    C& lobby = ClientOf(bob.User());
    table->SetCreatorId(ann.User());
    table->refuseOptions = k.refuse;
    ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1);
    started = true;
    // Another user's "Reserve", or one naming the creator, and an answer before the start,
    // change nothing.
    bob.Reserve();
    bob.Reserve(static_cast<XLONG>(ann.User()));
    ann.OptionsAnswer({{300, 1}});
    Turns(4);
    EXPECT_EQ(table->GetTableCreator()->GetState(), CServerCreateTable::WAIT_START);
    ann.Reserve();
    Turn();
    EXPECT_EQ(table->GetTableCreator()->GetState(), CServerCreateTable::WAIT_OPTIONS);
    bob.OptionsAnswer({{300, 9}});
    Turn();
    EXPECT_EQ(table->GetTableCreator()->GetState(), CServerCreateTable::WAIT_OPTIONS);
    ann.OptionsAnswer({{300, 2}, {301, 1}});
    Turns(2);
    EXPECT_EQ(table->options, (std::vector<std::pair<XLONG, XLONG>>{{300, 2}, {301, 1}}));
    EXPECT_EQ(ann.LastLong(C::SLOT_ALLOC, "Options", "Answer"), k.answer);
    EXPECT_EQ(table->GetCreatorId(), 0u);
    EXPECT_EQ(lobby.Count(C::JOIN_TABLE, "Trig"), 1u);
    // The table runs on: seats are served, long past the creation limit.
    AdvanceTo(500000);
    ann.AllocateSlot(0);
    EXPECT_EQ(Turn(), 1) << LastError();
    EXPECT_EQ(table->Seat(0)->userId, ann.User());
  }
}

TEST_F(RoundTest, ADelayHoldsTheRound) {
  StartTable();
  Seated("ann", 0);
  ASSERT_EQ(table->GetServerState(), S::STATE_NEW_ROUND);
  table->Delay(3000);
  AdvanceTo(3000);
  Turn();
  EXPECT_EQ(table->GetServerState(), S::STATE_NEW_ROUND);
  AdvanceTo(3001);
  Turn();  // the delay ends; this turn does nothing more
  EXPECT_EQ(table->GetServerState(), S::STATE_NEW_ROUND);
  Turn();
  EXPECT_EQ(table->GetServerState(), S::STATE_BETS);
}

}  // namespace
