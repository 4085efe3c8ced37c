// The blackjack table's screen after every frame equals a fresh drawing of its windows: a seat
// taken with chips, rounds dealt, a split played out hand by hand, a double, a hit and stands,
// the dealer's play, the settling and the gathering of cards and chips; and what the GUI redraws
// in a frame (a window sliding, a see-through text rewritten) shown once in that frame.
#include <functional>
#include <string>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackRedrawTest : public RedrawTest<BlackJackClientTest> {
protected:
  bool Deciding() {
    return client->GetActiveSeat() == 2 && client->GetGameState() == T::GS_DECIDE &&
           client->GetDialog()->GetCtrl(T::ID_STAND)->GetState() == CS_NORMAL;
  }
};

TEST_F(BlackJackRedrawTest, EveryFrameOfDealtSplitAndGatheredRoundsEqualsAFreshDrawing) {
  StartAndJoin();
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Turns(20)) << c.Report();
  struct TRound {
    std::initializer_list<XLONG> cards;
    XLONG first;  // the first action on seat 2
  };
  // Each round's cards exactly: the player's two, the dealer's two, then the draws in turn.
  const TRound rounds[] = {
      {{EIGHT, Card(EIGHT, 1), SEVEN, TEN, THREE, TEN}, T::ID_SPLIT},
      {{Card(FIVE), Card(SIX, 1), Card(NINE), Card(SEVEN), Card(TEN, 2), Card(TWO)}, T::ID_DOUBLE},
      {{Card(TWO), Card(THREE, 1), Card(TEN), Card(SEVEN), Card(FOUR)}, T::ID_HIT},
  };
  bool seated = false;
  for (const TRound& r : rounds) {
    SCOPED_TRACE(testing::Message() << "first action " << r.first);
    // The seat is asked for with the first chip; later rounds wait for their betting.
    if (seated) {
      ASSERT_TRUE(c.Until([&] { return Betting(); })) << c.Report();
    }
    seated = true;
    ClickSeat(2);
    ASSERT_TRUE(c.Until([&] { return ServerBet(2) > 0.0; })) << c.Report();
    ClickSeat(2);
    ASSERT_TRUE(c.Turns(10)) << c.Report();
    Deal(r.cards);
    ASSERT_TRUE(c.Until([&] { return Deciding(); }, 20000)) << c.Report();
    client->OnControl(T::DIALOG, r.first);
    // The hands left to decide are stood on.
    for (int step = 0; step < 6; step++) {
      ASSERT_TRUE(
          c.Until([&] { return Deciding() || client->GetGameState() != T::GS_DECIDE; }, 20000))
          << c.Report();
      if (!Deciding()) break;
      ASSERT_TRUE(c.Turns(5)) << c.Report();
      if (Deciding()) client->OnControl(T::DIALOG, T::ID_STAND);
      ASSERT_TRUE(c.Turns(5)) << c.Report();
    }
    ASSERT_TRUE(
        c.Until([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }, 20000))
        << c.Report();
  }
  EXPECT_GT(c.Frames(), 500);
}

// A window that slides leaves its last place and a see-through text rewritten loses the old one
// in the same frame: the players tab sliding up with its line rewritten every second, the action
// window sliding in and out, the dealer's total turning from 16 to 21. Each part on a check of
// its own, so each names its first difference.
TEST_F(BlackJackRedrawTest, WhatTheGuiRedrawsShowsOnceInTheFrameThatChangesIt) {
  StartAndJoin();
  std::string found;
  int parts = 0;
  auto part = [&](const char* name, const std::function<bool(CRedrawCheck&)>& run) {
    check.emplace(std::string("BlackJackRedrawTest_") + std::to_string(++parts), oldDir,
                  [this] { Turn(); });
    if (!run(*check)) found += std::string(name) + ": " + check->Report() + "\n";
  };
  CTablePanel* panel = client->GetPanel();
  part("players tab", [&](CRedrawCheck& c) {
    panel->SwitchPanels(CTablePanel::PAGE_USERS);
    return c.Turns(panel->GetSlideSteps() + 3);
  });
  XLONG shownX = 0, shownY = 0, awayX = 0;
  CDialog* action = CBlackJackClientTest::ActionWindow(*client, shownX, shownY, awayX);
  ASSERT_NE(action, nullptr);
  auto actionX = [&] {
    XLONG x = 0, y = 0;
    action->GetPos(x, y);
    return x;
  };
  // The player's 19 stands; the dealer's 10 and 6 draw a 5.
  part("action", [&](CRedrawCheck& c) {
    ClickSeat(2);
    if (!c.Until([&] { return ServerBet(2) > 0.0; })) return false;
    Deal({TEN, NINE, TEN, SIX, FIVE});
    if (!c.Until([&] { return Deciding() && actionX() == shownX; }, 20000)) return false;
    client->OnControl(T::DIALOG, T::ID_STAND);
    return c.Until([&] { return actionX() == awayX; }, 2000) && c.Turns(3);
  });
  // The dealer's play to the round's end, his total turning to 21 on the way.
  bool dealer21 = false;
  part("dealer", [&](CRedrawCheck& c) {
    return c.Until(
        [&] {
          dealer21 |= !strcmp(client->ValueText(T::ID_VALUE + T::DEALER), "21");
          return client->GetClientState() != CClientTableBase::STATE_GAME;
        },
        20000);
  });
  EXPECT_TRUE(dealer21);
  EXPECT_EQ(found, "");
}

}  // namespace
