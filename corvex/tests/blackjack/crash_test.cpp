// A seat's settlement on the file database (the insurance, both hands of a split, a doubled
// hand's halves), the process killed at every point of every write the settlement makes: the
// cash read back is the one before the settlement or the one after it.
#include "corvex/tests/blackjack/bj_fixture.h"
#include "corvex/tests/support/crash_steps.h"

class BlackJackCrashTest : public BlackJackTest {};

TEST_F(BlackJackCrashTest, ASplitHandWithInsuranceIsSettledWholeOrNotAtAll) {
  StartTable();
  C& ann = Seated("ann", 2);
  ASSERT_TRUE(RunToBets());
  // Eights against the dealer's ace and seven; hand 2 takes a three and, doubled, a ten; hand 1
  // a nine.
  Deal({EIGHT, Card(EIGHT, 2), ACE, SEVEN, THREE, TEN, NINE});
  Bet(ann, 2, 10.0);
  ASSERT_TRUE(RunToGame(T::ROUND_COLLECT_INSURANCE)) << LastError();
  Insure(ann, 2, 1);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
  Act(ann, 2, T::ACTION_SPLIT);
  ASSERT_TRUE(RunUntil([&] { return table->Player(2)->GetCurrentHand() == 2; }));
  Act(ann, 2, T::ACTION_DOUBLE);
  ASSERT_TRUE(RunUntil([&] { return table->Player(2)->GetCurrentHand() == 1; }));
  Act(ann, 2, T::ACTION_STAND);
  ASSERT_TRUE(RunToGame(T::ROUND_SETTLE)) << LastError();
  ASSERT_TRUE(table->db->Bookings().empty());
  const auto settle = [&] {
    return RunUntil([&] { return table->GetGameState() != T::ROUND_SETTLE; });
  };
  const SCrashedStep run = TestCrashEveryWrite({ann.User()}, [&] { settle(); });
  EXPECT_GE(run.writes, 1);
  EXPECT_TRUE(run.AllOrNothing()) << TestCrashText(run);
  EXPECT_TRUE(run.LogAgrees()) << TestCrashText(run);
  // Played through here: the dealer's soft 18 beats hand 1's 17 and loses to hand 2's 21; the
  // insurance is lost. The log of bookings agrees with the cash.
  ASSERT_TRUE(settle()) << LastError();
  EXPECT_EQ(table->db->Bookings(), (std::vector<std::string>{"-5.00@56", "-10.00@51", "-10.00@53",
                                                             "+40.00@55", "-10.00@50"}));
  EXPECT_EQ(run.after[0], run.before[0] + table->db->Net(ann.User()));
  XDOUBLE cash = 0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserCash(ann.User(), cash, result), 1);
  EXPECT_EQ(cash, run.after[0]);
  EXPECT_EQ(cash, 1005.0);
}
