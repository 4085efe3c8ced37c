// A dealt hand is settled whoever leaves: a player who walks away, is crashed, loses his link or
// is removed after the deal has his hands stand on what they hold, and is booked with the round
// exactly as a player who stayed and stood; his seat goes once the round is settled.
#include "corvex/tests/blackjack/bj_fixture.h"

namespace {

using B = std::vector<std::string>;

class BlackJackDepartureTest : public BlackJackTest {
protected:
  XULONG StoredRecords(XULONG user) { return TestStoredRecords(db, user); }

  // Ann leaves the round the way named (`way` < 0: she stays and stands, after `answer` to the
  // insurance question when it is not -1; SILENT: she says nothing).
  static constexpr XLONG STAYS = -1, SILENT = -2;
  void Part(C& ann, XLONG way, XLONG answer = -1) {
    const XULONG user = ann.User();
    if (way == STAYS) {
      if (answer >= 0) {
        Insure(ann, 2, answer);
        ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
      }
      Act(ann, 2, T::ACTION_STAND);
      return;
    }
    if (way == SILENT)
      ASSERT_TRUE(RunUntil([&] { return table->IsDeparted(2) != 0; }, 2000, 500)) << LastError();
    else
      TestDepart(*table, ann, 2, static_cast<EDeparture>(way));
    Turns(2);
    // The seat stays in the round, for nobody else to take.
    EXPECT_EQ(table->Seat(2)->userId, user);
    EXPECT_EQ(table->IsDeparted(2), 1);
    EXPECT_EQ(table->IsUserSeated(user), 0);
  }

  // The round from her bet of 10 on seat 2 to its end, `cards` dealt in draw order; her bookings.
  B Round(XLONG way, XLONG stateToPart, std::initializer_list<XLONG> cards, XLONG answer = -1) {
    StartTable();
    // A new player for each round, every one with the same cash.
    const std::string name = "ann" + std::to_string(rounds++);
    C& ann = Seated(name.c_str(), 2);
    EXPECT_TRUE(RunToBets());
    Deal(cards);
    Bet(ann, 2, 10.0);
    EXPECT_TRUE(RunToGame(stateToPart)) << LastError();
    Part(ann, way, answer);
    EXPECT_TRUE(RunUntil([&] { return table->GetGameState() == T::ROUND_START; }, 20000))
        << LastError();
    Turns(2);
    if (way != STAYS) {
      EXPECT_FALSE(table->Seat(2)->IsTaken());
      EXPECT_EQ(table->IsDeparted(2), 0);
      // Settled here: nothing is left for a return to play again.
      EXPECT_EQ(StoredRecords(ann.User()), 0u);
    }
    B bookings = table->db->Bookings(ann.User());
    EndTable();
    return bookings;
  }

  // Her round stayed and stood (after `answer` to the insurance question when it is not -1) is
  // booked as `stood`; left at `stateToPart` in each way, and in silence, it is booked the same.
  void ExpectEveryWayBookedAsStaying(XLONG stateToPart, std::initializer_list<XLONG> cards,
                                     const B& stood, XLONG answer = -1) {
    ASSERT_EQ(Round(STAYS, stateToPart, cards, answer), stood);
    for (const SDeparture& d : kDepartures) {
      SCOPED_TRACE(d.name);
      EXPECT_EQ(Round(d.way, stateToPart, cards), stood);
    }
    SCOPED_TRACE("says nothing until the time-out");
    EXPECT_EQ(Round(SILENT, stateToPart, cards), stood);
  }

  int rounds = 0;
};

TEST_F(BlackJackDepartureTest, AHandLeftAtTheDecisionStandsAndIsBookedAsIfShePlayedOn) {
  // Her 10, 6 against the dealer's 5 and hole 10, who draws a 4: 19 beats her 16. Had her hand
  // been closed instead of stood, the dealer would not have drawn and she would have won.
  ExpectEveryWayBookedAsStaying(T::ROUND_DECIDE, {TEN, SIX, FIVE, TEN, FOUR}, B{"-10.00@50"});
}

TEST_F(BlackJackDepartureTest, AHandLeftAtTheInsuranceQuestionIsUninsuredAndPlaysOn) {
  // Her 10, 9 against the dealer's ace and hole 6: soft 17, he stands; 19 wins.
  ExpectEveryWayBookedAsStaying(T::ROUND_COLLECT_INSURANCE, {TEN, NINE, ACE, SIX},
                                B{"-10.00@50", "+20.00@54"}, 0);
}

// Another player's turn goes on while the seat of one who left waits for the settlement.
TEST_F(BlackJackDepartureTest, TheOthersPlayOnAndEveryHandIsSettledOnce) {
  StartTable();
  C& ann = Seated("ann", 2);
  C& bob = Seated("bob", 0);
  ASSERT_TRUE(RunToBets());
  // Ann 10, 6; Bob 9, 9; the dealer 5, 10, then a 4.
  Deal({TEN, NINE, SIX, NINE, FIVE, TEN, FOUR});
  Bet(ann, 2, 10.0);
  Bet(bob, 0, 20.0);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
  ann.DeAllocateSlot(-1);
  // Bob may not take her seat while her hand is in the round.
  bob.AllocateSlot(2);
  ASSERT_TRUE(RunUntil([&] { return InGame(T::ROUND_DECIDE) && table->GetCurrentSeat() == 0; }));
  EXPECT_EQ(table->Seat(2)->userId, ann.User());
  Act(bob, 0, T::ACTION_STAND);
  ASSERT_TRUE(RunUntil([&] { return table->GetGameState() == T::ROUND_START; }, 20000));
  EXPECT_EQ(table->db->Bookings(ann.User()), B{"-10.00@50"});
  EXPECT_EQ(table->db->Bookings(bob.User()), B{"-20.00@50"});
  EXPECT_FALSE(table->Seat(2)->IsTaken());
  EXPECT_EQ(table->Seat(0)->userId, bob.User());
}

// A player crashed in the round whose table goes down before the round's end comes back to it
// through the reconnect store, plays on and is booked once: by the restored table.
TEST_F(BlackJackDepartureTest, AReturnInsideTheRoundPlaysOnAndIsBookedOnce) {
  StartTable();
  C& ann = Seated("ann", 2);
  const XULONG user = ann.User();
  ASSERT_TRUE(RunToBets());
  Deal({TEN, SIX, FIVE, TEN});
  Bet(ann, 2, 10.0);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
  table->RemoveCrashedUser(user);
  Turns(2);
  EXPECT_EQ(table->db->Bookings(user), B{});
  EXPECT_GT(StoredRecords(user), 0u);
  EndTable();

  table = std::make_unique<CTestBlackJackTable>();
  table->SetSenderMap(&senders);
  shoe.shoe = &table->Shoe();
  table->SetRandom(&shoe);
  table->SetMaxIdle(1000000);
  table->SetReconnect(1);
  table->SetCreatorId(user);
  driver = std::make_unique<CTurnDriver>(*table);
  ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
  started = true;
  clients.push_back(std::make_unique<C>(table->GetGameCode(), TABLE_ID, user, &senders));
  driver->Add(*clients.back());
  C& back = *clients.back();
  back.RequestReconnect();
  Turn();
  back.ReconnectEnd();
  Turns(2);
  ASSERT_EQ(table->GetRestorePhase(), 0) << LastError();
  ASSERT_EQ(table->Seat(2)->userId, user);
  Deal({FOUR});
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
  Act(back, 2, T::ACTION_STAND);
  ASSERT_TRUE(RunUntil([&] { return table->GetGameState() == T::ROUND_START; }, 20000))
      << LastError();
  EXPECT_EQ(table->db->Bookings(user), B{"-10.00@50"});
  EXPECT_EQ(StoredRecords(user), 0u);
}

}  // namespace
