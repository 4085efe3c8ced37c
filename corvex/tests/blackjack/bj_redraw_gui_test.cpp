// The blackjack table's screen after every frame equals a fresh drawing of its windows: a seat
// taken with chips, rounds dealt, a split played out hand by hand, a double, a hit and stands,
// the dealer's play, the settling and the gathering of cards and chips; and what the GUI redraws
// in a frame (a window sliding, a see-through text rewritten) shown once in that frame.
#include <functional>
#include <string>
#include <vector>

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

// A round at a table of several seats, and the totals each seat's hand shows once dealt.
struct TDealtTotals {
  const char* name;
  std::vector<XLONG> seats;             // staked in this order; dealt from the highest
  std::vector<XLONG> cards;             // first cards from the highest seat, seconds, dealer's two
  std::vector<const char*> totals;      // each seat's, in the order of `seats`
  std::vector<const char*> ended;       // each seat's once a dealer's blackjack shows; none else
};
void PrintTo(const TDealtTotals& k, std::ostream* os) { *os << k.name; }

class BlackJackDealtTotalsTest : public BlackJackRedrawTest,
                                 public testing::WithParamInterface<TDealtTotals> {};

// Every seat's total stands on the felt from the first frame after its second card lands, read
// right, through the deal and to the first turn or the dealer's blackjack (where a soft hand
// reads the total it ends on), and nothing is said of it before its turn; each frame equals a
// fresh drawing.
TEST_P(BlackJackDealtTotalsTest, EverySeatsTotalShowsUnspokenOnceItsCardsLie) {
  const TDealtTotals& k = GetParam();
  ASSERT_NO_FATAL_FAILURE(JoinAndStake(k.seats));
  CRedrawCheck& c = *check;
  shoe.wanted.insert(shoe.wanted.end(), k.cards.begin(), k.cards.end());
  ASSERT_TRUE(c.Until([&] { return client->IsBetsClosed(); }, 20000)) << c.Report();
  // The samples played from the close of the bets to the frame before the first turn.
  const size_t saidBefore = client->played.size();
  size_t saidUntil = saidBefore;
  auto dealt = [&] {
    XLONG n = client->Hand(T::DEALER).Count();
    for (XLONG s : k.seats) n += client->Hand(s).Count();
    return n;
  };
  std::vector<XLONG> secondAt(k.seats.size(), -1);  // the cards dealt as its second came
  std::vector<bool> landed(k.seats.size());
  std::vector<std::string> wrong(k.seats.size());
  ASSERT_TRUE(c.Until(
      [&] {
        const bool turn = client->GetActiveSeat() < T::SEATS;
        const bool revealed = client->Hand(T::DEALER).Count() >= 2;
        for (size_t i = 0; revealed && i < k.ended.size(); i++)
          if (strcmp(client->ValueText(T::ID_VALUE + k.seats[i]), k.ended[i]) != 0)
            wrong[i] = std::string("\"") + client->ValueText(T::ID_VALUE + k.seats[i]) +
                       "\" as the dealer's blackjack showed";
        if (turn || revealed) return true;
        saidUntil = client->played.size();
        const bool moving = client->GetCardTable().IsMoving();
        for (size_t i = 0; i < k.seats.size(); i++) {
          const XLONG s = k.seats[i];
          if (client->Hand(s).Count() < 2) continue;
          if (secondAt[i] < 0) secondAt[i] = dealt();
          // Landed: its flight over, or a later card's begun.
          landed[i] = landed[i] || !moving || dealt() > secondAt[i];
          const char* shown = client->ValueText(T::ID_VALUE + s);
          if (landed[i] && wrong[i].empty() && strcmp(shown, k.totals[i]) != 0)
            wrong[i] = std::string("\"") + shown + "\" in animation " +
                       std::to_string(client->GetAnimation()) + " with " +
                       std::to_string(dealt()) + " cards dealt";
        }
        return false;
      },
      20000))
      << c.Report();
  for (size_t i = 0; i < k.seats.size(); i++) {
    SCOPED_TRACE(testing::Message() << "seat " << k.seats[i]);
    EXPECT_TRUE(landed[i]);
    EXPECT_EQ(wrong[i], "");
  }
  // Nothing of a player's total is said in the deal: blackjack (5), bust (11), 2 to 21 (15-34).
  std::vector<XLONG> said;
  for (size_t i = saidBefore; i < saidUntil; i++) {
    const XLONG sample = client->played[i];
    if (sample == 5 || sample == 11 || (sample >= 15 && sample <= 34)) said.push_back(sample);
  }
  EXPECT_EQ(said, std::vector<XLONG>{});
  // The round is played out, every hand standing, each frame still a fresh drawing.
  ASSERT_TRUE(c.Until(
      [&] {
        const XLONG seat = client->GetActiveSeat();
        if (seat < T::SEATS && BlackJackClientTest::Deciding(seat, T::ID_STAND))
          client->OnControl(T::DIALOG, T::ID_STAND);
        return client->GetClientState() != CClientTableBase::STATE_GAME;
      },
      20000))
      << c.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Seats, BlackJackDealtTotalsTest,
    testing::Values(
        // The dealer's 9 up: seat 3 plays first, seat 2 waits with its 11 in view.
        TDealtTotals{"two", {3, 2}, {TEN, FIVE, SEVEN, Card(SIX, 1), NINE, EIGHT}, {"17", "11"}, {}},
        TDealtTotals{"three",
                     {4, 3, 2},
                     {ACE, TEN, FIVE, SEVEN, Card(TEN, 1), Card(SIX, 1), NINE, EIGHT},
                     {"8/18", "20", "11"},
                     {}},
        // The dealer's king hides an ace: no seat has a turn.
        TDealtTotals{"dealer_blackjack",
                     {3, 2},
                     {ACE, FIVE, SEVEN, Card(SIX, 1), KING, Card(ACE, 1)},
                     {"8/18", "11"},
                     {"18", "11"}}),
    [](const testing::TestParamInfo<TDealtTotals>& info) { return std::string(info.param.name); });

}  // namespace
