// Bets ride once no more bets are taken: a player who leaves, is crashed, loses his link or is
// removed between the close of the bets and the spin is booked with the spin exactly as a player
// who stayed, and his seat goes once the ball is thrown.
#include "corvex/tests/roulette/wheel_fixture.h"

namespace {

class WheelDepartureTest : public WheelTest {
protected:
  XULONG StoredRecords(XULONG user) { return TestStoredRecords(db, user); }

  // Ann (seat 0) puts 10 on red and 5 on 17, Bob (seat 2) 10 on red; the bets close, ann goes
  // the way named and 17 comes. Her bookings.
  static constexpr XLONG STAYS = -1;
  std::vector<std::string> Spin(XLONG way) {
    StartTable();
    driver->stepMs = 100;
    // New players for each spin, with the same cash.
    const std::string name = "ann" + std::to_string(rounds);
    const std::string other = "bob" + std::to_string(rounds++);
    std::vector<CScriptedClient*> two = Seated({{name.c_str(), 0}, {other.c_str(), 2}});
    CScriptedClient& ann = *two[0];
    CScriptedClient& bob = *two[1];
    const XULONG user = ann.User();
    BetTable mine{};
    mine[kRed] = 10;
    mine[kSeventeen] = 5;
    BetTable his{};
    his[kRed] = 10;
    TableBet(ann, 0, EncodedText(mine), 1);
    TableBet(bob, 2, EncodedText(his), 1);
    chance.Set({17});
    EXPECT_TRUE(driver->RunUntil(
        [&] { return table->GetServerState() != CServerTableBase::STATE_BETS; }, 100));
    EXPECT_EQ(table->GetServerState(), CServerTableBase::STATE_IDLE_PLAYERS);
    if (way != STAYS) TestDepart(*table, ann, 0, static_cast<EDeparture>(way));
    EXPECT_TRUE(driver->RunUntil([&] { return bob.Count(C::TABLE, "Number") > 0; }, 100));
    Turns(2);
    if (way != STAYS) {
      EXPECT_FALSE(table->Seat(0)->IsTaken());
      EXPECT_EQ(StoredRecords(user), 0u);
    }
    // 17 is black: Bob's red loses, with her gone or not.
    EXPECT_EQ(table->recording->Bookings(bob.User()), std::vector<std::string>{"-10.00@100"});
    std::vector<std::string> bookings = table->recording->Bookings(user);
    EndTable();
    return bookings;
  }

  int rounds = 0;
};

TEST_F(WheelDepartureTest, BetsLeftAfterTheCloseRideAndAreBookedAsIfHeStayed) {
  // 15 at stake; 17 pays 36 times its 5, red (17 is black) nothing.
  const std::vector<std::string> stayed = Spin(STAYS);
  ASSERT_EQ(stayed, (std::vector<std::string>{"-15.00@100", "+180.00@101"}));
  for (const SDeparture& d : kDepartures) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(Spin(d.way), stayed) << LastError();
  }
}

}  // namespace
