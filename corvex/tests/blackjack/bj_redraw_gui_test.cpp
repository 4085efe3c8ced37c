// The blackjack table's screen after every frame equals a fresh drawing of its windows: a seat
// taken with chips, rounds dealt, a split played out hand by hand, a double, a hit and stands,
// the dealer's play, the settling and the gathering of cards and chips; and what the GUI redraws
// in a frame (a window sliding, a see-through text rewritten) shown once in that frame.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"
#include "corvex/tests/table/senders_beside.h"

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

// A watcher's seat taken in the middle of another player's round, and where each sits.
struct TSeatMidRound {
  const char* name;
  XLONG his;   // the other player's seat
  XLONG hers;  // the circle she clicks while he plays
};
void PrintTo(const TSeatMidRound& k, std::ostream* os) { *os << k.name; }

// Another player at her table, on every frame's strict check: nothing but what the table drew in
// the frame is left out.
class BlackJackWatcherTest : public BlackJackRedrawTest {
protected:
  void Turn() override {
    Loop();
    if (bob) bob->Poll();
  }
  void SetUp() override {
    BlackJackRedrawTest::SetUp();
    if (HasFatalFailure()) return;
    check.emplace("BlackJackSeatMidRoundTest", oldDir, [this] { Turn(); });
    // Every pixel is compared but those the table drew in the frame.
    check->Strict();
    frameStarts = [this] {
      if (check) check->FrameStarts();
    };
  }
  void TearDown() override {
    frameStarts = nullptr;
    bob.reset();
    BlackJackRedrawTest::TearDown();
  }
  // She watches without a seat; he sits at `his`, stakes $25 and is dealt 10 and 8 against the
  // dealer's 9 over a 7 (a 2 to draw): his turn, the dealer's up card's total showing.
  void WatchHisTurn(XLONG his) {
    ASSERT_NO_FATAL_FAILURE(StartAndJoin());
    server->SetSenderMap(&senders);
    bobId = TestAddUser(db, "bob", 1000.0);
    ASSERT_NE(bobId, 0u);
    bob = std::make_unique<CScriptedClient>(server->GetGameCode(), TABLE_ID, bobId, &senders);
    CRedrawCheck& c = *check;
    ASSERT_EQ(bob->AllocateSlot(his), 1);
    ASSERT_TRUE(c.Until(
        [&] {
          return client->Seat(his)->IsTaken() &&
                 server->GetServerState() == CServerTableBase::STATE_BETS;
        },
        20000))
        << c.Report();
    ASSERT_EQ(Send(his, "TwentyonePlayerBet",
                   [](CKCBL& d) {
                     d.NewItem("Bet", KDOUBLE, 25.0, KEND);
                     d.NewItem("finalFlag", KLONG, 1, KEND);
                   }),
              1);
    Deal({TEN, EIGHT, NINE, SEVEN, TWO});
    ASSERT_TRUE(c.Until(
        [&] {
          return client->GetActiveSeat() == his && client->GetGameState() == T::GS_DECIDE &&
                 !client->IsAnimating();
        },
        20000))
        << c.Report();
    EXPECT_STREQ(client->ValueText(T::ID_VALUE + T::DEALER), "9");
    ASSERT_TRUE(c.Turns(5)) << c.Report();
  }
  // He stands; the round is played out to its gathering.
  void HeStands(XLONG his) {
    CRedrawCheck& c = *check;
    ASSERT_EQ(Send(his, "TwentyonePlayerAction",
                   [](CKCBL& d) {
                     d.NewItem("Action", KLONG, CBlackJackServerTable::ACTION_STAND, KEND);
                   }),
              1);
    ASSERT_TRUE(c.Until(
        [&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }, 20000))
        << c.Report();
  }
  template <class F>
  XLONG Send(XLONG his, const char* chunk, F fill) {
    return bob->SendText(CScriptedClient::TABLE, PrivateChunk(chunk, bobId, his, fill));
  }
  CTestSendersBeside senders{0};
  XULONG bobId = 0;
  std::unique_ptr<CScriptedClient> bob;  // the other player at the table
};

class BlackJackSeatMidRoundTest : public BlackJackWatcherTest,
                                  public testing::WithParamInterface<TSeatMidRound> {};

// She watches without a seat while the other player's round is dealt, the dealer's up card's
// total showing; at his turn she clicks a free circle (far across the table, or beside him). The
// seat is hers with the next bets, and her first seat turns the camera to it. Every frame through
// the round, the camera's turn and the bets after equals a fresh drawing.
TEST_P(BlackJackSeatMidRoundTest, EveryFrameOfASeatTakenInAnotherPlayersRoundEqualsAFreshDrawing) {
  const TSeatMidRound& k = GetParam();
  senders = CTestSendersBeside(user);
  ASSERT_NO_FATAL_FAILURE(WatchHisTurn(k.his));
  CRedrawCheck& c = *check;
  const XLONG before = client->GetCameraSeat();
  ClickSeat(k.hers);
  EXPECT_GT(CBlackJackClientTest::Pending(*client, k.hers), 0);
  ASSERT_TRUE(c.Turns(20)) << c.Report();
  ASSERT_NO_FATAL_FAILURE(HeStands(k.his));
  ASSERT_TRUE(c.Until([&] { return client->IsMine(k.hers); }, 2000)) << c.Report();
  EXPECT_NE(before, k.hers);
  EXPECT_EQ(client->GetCameraSeat(), k.hers);
  ASSERT_TRUE(c.Turns(50)) << c.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Seats, BlackJackSeatMidRoundTest,
    testing::Values(TSeatMidRound{"far_right_from_the_left", 0, 4},
                    TSeatMidRound{"far_left_from_the_right", 4, 0},
                    TSeatMidRound{"beside_him", 2, 3}),
    [](const testing::TestParamInfo<TSeatMidRound>& info) { return std::string(info.param.name); });

// The same seats, and when the camera turns: at his turn (-1), or so many frames after he stands.
class BlackJackCameraMidRoundTest
    : public BlackJackWatcherTest,
      public testing::WithParamInterface<std::tuple<TSeatMidRound, int>> {};

// The camera turned to another seat while the totals show, the dealer's up card's at his turn,
// the dealer's 16 as he turns his hole card, his 18 once he drew: every frame after it, to the
// round's end, equals a fresh drawing, and no total's text stays where the old pose showed it.
TEST_P(BlackJackCameraMidRoundTest, EveryFrameAfterTheCameraTurnsWhileTheTotalsShow) {
  const auto& [k, after] = GetParam();
  senders = CTestSendersBeside(user);
  ASSERT_NO_FATAL_FAILURE(WatchHisTurn(k.his));
  CRedrawCheck& c = *check;
  if (after < 0) {
    ASSERT_EQ(client->SetCameraPosition(k.hers), 1) << LastError();
    ASSERT_TRUE(c.Turns(20)) << c.Report();
  }
  ASSERT_EQ(Send(k.his, "TwentyonePlayerAction",
                 [](CKCBL& d) {
                   d.NewItem("Action", KLONG, CBlackJackServerTable::ACTION_STAND, KEND);
                 }),
            1);
  if (after >= 0) {
    ASSERT_TRUE(c.Turns(after)) << c.Report();
    EXPECT_STRNE(client->ValueText(T::ID_VALUE + T::DEALER), "");
    ASSERT_EQ(client->SetCameraPosition(k.hers), 1) << LastError();
  }
  ASSERT_TRUE(
      c.Until([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }, 20000))
      << c.Report();
  ASSERT_TRUE(c.Turns(20)) << c.Report();
}

INSTANTIATE_TEST_SUITE_P(
    SeatsAndMoments, BlackJackCameraMidRoundTest,
    testing::Combine(testing::Values(TSeatMidRound{"far_right_from_the_left", 0, 4},
                                     TSeatMidRound{"far_left_from_the_right", 4, 0},
                                     TSeatMidRound{"beside_him", 2, 3}),
                     testing::Values(-1, 25, 60)),
    [](const testing::TestParamInfo<std::tuple<TSeatMidRound, int>>& info) {
      const int after = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) +
             (after < 0 ? "_at_his_turn" : "_" + std::to_string(after) + "_frames_after_his_stand");
    });

}  // namespace
