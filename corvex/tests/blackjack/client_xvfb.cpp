// The blackjack table on a real display (run under xvfb-run): the player sits at each seat in
// turn and a round is dealt; ImageMagick's import keeps one screenshot per camera pose in
// build/tests/screens/ for a person to look at, and no two poses look alike. A split round keeps
// the two hands with their totals and the dealer's final hand.
#include <set>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/output.h"
#include "std/table/cardstack3d.h"

TEST_F(BlackJackClientTest, EachSeatsCameraPoseOnARealDisplay) {
  ASSERT_NE(getenv("CORVEX_XVFB_SCREEN"), nullptr) << "run me under xvfb-run";
  std::set<std::string> shots;
  for (XLONG seat = 0; seat < 5; seat++) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    StartAndJoin();
    ClickSeat(seat);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == 25.0; })) << LastError();
    Deal({Card(TEN), Card(NINE, 1), Card(SEVEN), Card(KING)});
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetActiveSeat() == seat &&
             client->GetGameState() == CBlackJackClientTable::GS_DECIDE;
    })) << LastError();
    EXPECT_EQ(client->GetCameraSeat(), seat);
    const std::string shot = "twentyone_pose" + std::to_string(seat) + ".png";
    ASSERT_TRUE(ShootAfterFrames(shot));
    shots.insert(Output("md5sum < '" + (ScreensFolder() / shot).string() + "'"));
    EndTables();
  }
  EXPECT_EQ(shots.size(), 5u);
}

// A split round on a real display: the two hands with both totals, then the dealer's final hand
// while the result stays in view, each kept as a screenshot and its paper counted where it lies.
TEST_F(BlackJackClientTest, ASplitWithBothTotalsAndTheDealersFinalHandOnARealDisplay) {
  ASSERT_NE(getenv("CORVEX_XVFB_SCREEN"), nullptr) << "run me under xvfb-run";
  StartAndJoin();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  // Eights split against the dealer's ten up: the hands take a ten and a three.
  Deal({Card(EIGHT), Card(EIGHT, 1), Card(TEN), Card(SEVEN), Card(TEN, 2), Card(THREE)});
  CBlackJackHand& h = client->Hand(2);
  ASSERT_TRUE(LoopUntil([&] {
    return client->GetActiveSeat() == 2 && !client->IsAnimating() &&
           client->GetDialog()->GetCtrl(CBlackJackClientTable::ID_SPLIT)->GetState() == CS_NORMAL;
  })) << LastError();
  client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_SPLIT);
  ASSERT_TRUE(LoopUntil([&] {
    return h.split && h.Stack(1)->GetNumCards() == 2 && h.Stack(2)->GetNumCards() == 2 &&
           !client->IsAnimating();
  })) << LastError();
  ASSERT_TRUE(ShootAfterFrames("twentyone_split.png"));
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 6 + 2), "11");
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 11 + 2), "18");
  // Both hands stand when their time runs out; the dealer turns his seven: 17, shown while the
  // result stays in view.
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == 21; })) << LastError();
  ASSERT_TRUE(ShootAfterFrames("twentyone_dealer.png"));
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 5), "17");
  TPoint3D ten = client->GetScene().Place(5, 0);
  ten.x -= 0.25;
  EXPECT_GT(PaperAround(ten), 128);
  EndTables();
}
