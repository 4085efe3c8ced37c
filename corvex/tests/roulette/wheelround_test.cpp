// An offline round: the roulette server table on the file database of the test's folder and a
// scripted client over in-process nodes, driven turn by turn. Each round moves the balance by
// exactly the win less the stake.
#include "corvex/tests/roulette/wheel_fixture.h"

namespace {
constexpr XLONG kSplitZeroOne = 186;
}  // namespace

class WheelRoundTest : public WheelTest {
protected:
  XDOUBLE Balance(XULONG user) {
    XDOUBLE cash = -1;
    XLONG found = 0;
    EXPECT_EQ(db.GetUserCash(user, cash, found), 1);
    return cash;
  }
  // Runs until the spin's packet has reached the client.
  void RunToSpin(CScriptedClient& c) {
    const size_t before = c.Count(C::TABLE, "Number");
    ASSERT_TRUE(driver->RunUntil([&] { return c.Count(C::TABLE, "Number") > before; }, 2000));
  }
};

TEST_F(WheelRoundTest, TwoRoundsBookWinLessStake) {
  StartTable(true);
  driver->stepMs = 100;
  CScriptedClient& ann = Seated("ann", 0);
  const XULONG user = ann.User();

  // Round 1: spot bets while thinking, then the final table; 17 comes.
  SpotBet(ann, 0, kSeventeen, 10);
  SpotBet(ann, 0, kRed, 5);
  Turns(2);
  EXPECT_EQ(table->GetPendingCash(user), 15);
  BetTable first{};
  first[kSeventeen] = 10;
  first[kRed] = 5;
  first[kTrio] = 2;
  TableBet(ann, 0, EncodedText(first), 1);
  chance.script = {17, 0};
  RunToSpin(ann);
  EXPECT_EQ(Balance(user), 1000 - 17 + 360);

  // Round 2 after the ball: red loses on 0, the split 0-1 pays 18 times.
  ASSERT_TRUE(driver->RunUntil(
      [&] { return table->GetServerState() == CServerTableBase::STATE_BETS; }, 2000));
  EXPECT_EQ(table->GetPendingCash(user), 0);
  BetTable second{};
  second[kRed] = 20;
  second[kSplitZeroOne] = 5;
  TableBet(ann, 0, EncodedText(second), 1);
  RunToSpin(ann);
  EXPECT_EQ(Balance(user), 1000 - 17 + 360 - 25 + 90);
  auto spin = LastChunk(ann, "WheelPlayerSpin");
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->Double("WinAmount"), 90);
  EXPECT_EQ(chance.asked, (std::vector<XULONG>{37, 37}));
}
