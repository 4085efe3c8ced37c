// Final bet pressed at once after chips clicked on a circle: every chip the player placed plays,
// at the server, on the seat's tag and panel, and in the recording database.
#include <algorithm>
#include <string>
#include <vector>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "std/main/dialogtext.h"
#include "std/table/tablepanel.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackFinalBetTest : public BlackJackClientTest {
protected:
  std::string Tag(XLONG seat) {
    const char* text = ControlText(client->GetDialog(), T::ID_CASH + seat);
    return text ? text : "";
  }
  // A click of the left button on the seat's circle: pressed and released in one frame, or
  // held for some frames.
  void ChipOnCircle(XLONG seat, bool held) {
    XLONG sx = 0, sy = 0;
    SpotPoint(seat, sx, sy);
    auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
    const int x = dib->windowOffsetX + sx, y = dib->windowOffsetY + sy;
    PushMouse(SDL_MOUSEMOTION, x, y);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    if (held) Loops(5);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    Loop();
  }
  // The panel's Final bet button, pressed with the mouse as soon as it is offered.
  void PressFinalBet() {
    CDialog* bets = client->GetPanel()->GetDialog(CTablePanel::DLG_BETS);
    CControlBase* c = bets->GetCtrl(CTablePanel::ID_FINAL_BET);
    ASSERT_TRUE(LoopUntil([&] { return c->GetState() != CS_DISABLED; }, 200)) << LastError();
    XLONG cx = 0, cy = 0, cw = 0, ch = 0;
    c->GetPos(cx, cy);
    c->GetSize(cw, ch);
    auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
    const int x = dib->windowOffsetX + bets->x + cx + cw / 2;
    const int y = dib->windowOffsetY + bets->y + cy + ch / 2;
    PushMouse(SDL_MOUSEMOTION, x, y);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    Loop();
  }
};

TEST_F(BlackJackFinalBetTest, ChipsClickedJustBeforeFinalBetAllPlayAndAreBooked) {
  const struct {
    const char* what;
    bool secondSeat;  // seat 3 already holds $25 when circle 2 is clicked
    bool held;        // the chip clicks
    int pause;        // frames between the second chip and Final bet
  } cases[] = {
      {"one seat, quick clicks, Final bet at once", false, false, 0},
      {"one seat, held clicks, Final bet at once", false, true, 0},
      {"one seat, quick clicks, Final bet after a pause", false, false, 50},
      {"two seats, quick clicks, Final bet at once", true, false, 0},
      {"two seats, held clicks, Final bet at once", true, true, 0},
      {"two seats, quick clicks, Final bet after a pause", true, false, 50},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    XLONG result = 0;
    ASSERT_EQ(db.SetUserCash(user, 5000, result), 1);
    limitChoice = 115;  // a $1 table
    shoe.wanted.clear();
    StartAndJoin();
    XDOUBLE staked = 0;
    if (k.secondSeat) {
      ChipOnCircle(3, false);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(3) == 25.0; })) << LastError();
      staked += 25;
    }
    client->AddChatLine("");
    const std::vector<std::string> before = Bookings();
    ASSERT_NO_FATAL_FAILURE(ChipOnCircle(2, k.held));
    ASSERT_NO_FATAL_FAILURE(ChipOnCircle(2, k.held));
    staked += 50;
    Loops(k.pause);
    ASSERT_NO_FATAL_FAILURE(PressFinalBet());
    // 17 and 18 against the dealer's 19.
    if (k.secondSeat)
      Deal({Card(TEN), Card(TEN, 1), Card(SEVEN), Card(EIGHT), Card(NINE), Card(TEN, 2)});
    else
      Deal({Card(TEN), Card(SEVEN), Card(NINE), Card(TEN, 1)});
    ASSERT_TRUE(LoopUntil([&] { return client->Hand(2).Count() == 2; }, 3000)) << LastError();
    // Both chips stand on circle 2 at the server and at the table; the tag shows the cash less
    // every stake, the panel the stakes.
    EXPECT_EQ(ServerBet(2), 50.0);
    EXPECT_EQ(client->Hand(2).bet, 50.0);
    char shown[32];
    snprintf(shown, sizeof shown, "$%6.2f", 5000 - staked);
    EXPECT_EQ(Tag(2), shown);
    snprintf(shown, sizeof shown, "$%.2f", staked);
    EXPECT_EQ(PanelStake(), shown);
    // The dealer refuses nothing and gives no seat back.
    for (const char* refusal : {"minimum", "maximum", "money", "given up"})
      EXPECT_EQ(strstr(client->lastChatLine, refusal), nullptr) << client->lastChatLine;
    if (k.secondSeat) {
      ASSERT_NO_FATAL_FAILURE(Decide(3, T::ID_STAND));
    }
    ASSERT_NO_FATAL_FAILURE(Decide(2, T::ID_STAND));
    ASSERT_TRUE(LoopUntil([&] {
      return Bookings().size() >= before.size() + (k.secondSeat ? 2 : 1);
    })) << LastError();
    std::vector<std::string> now = Bookings();
    now.erase(now.begin(), now.begin() + static_cast<long>(before.size()));
    std::sort(now.begin(), now.end());
    std::vector<std::string> wanted{"-50.00@50"};
    if (k.secondSeat) wanted.insert(wanted.begin(), "-25.00@50");
    EXPECT_EQ(now, wanted);
    EXPECT_EQ(Cash(), 5000 - staked);
    EndTables();
  }
}

// A free circle clicked after Final bet, while the close waits for a seat being taken, takes
// its seat too: the bets close with all three stakes, and all are booked.
TEST_F(BlackJackFinalBetTest, ACircleClickedWhileFinalBetWaitsTakesItsSeatAndPlays) {
  XLONG result = 0;
  ASSERT_EQ(db.SetUserCash(user, 5000, result), 1);
  limitChoice = 115;  // a $1 table
  StartAndJoin();
  ChipOnCircle(3, false);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(3) == 25.0; })) << LastError();
  client->AddChatLine("");
  const std::vector<std::string> before = Bookings();
  ASSERT_NO_FATAL_FAILURE(ChipOnCircle(2, false));
  ASSERT_NO_FATAL_FAILURE(PressFinalBet());
  ASSERT_NO_FATAL_FAILURE(ChipOnCircle(1, false));
  // 17, 18 and 19 against the dealer's 20.
  Deal({Card(TEN), Card(TEN, 1), Card(TEN, 2), Card(SEVEN), Card(EIGHT), Card(NINE), Card(KING),
        Card(KING, 1)});
  ASSERT_TRUE(LoopUntil([&] { return client->Hand(1).Count() == 2; }, 3000)) << LastError();
  for (XLONG seat : {1, 2, 3}) EXPECT_EQ(ServerBet(seat), 25.0) << "seat " << seat;
  EXPECT_EQ(PanelStake(), "$75.00");
  for (XLONG seat : {3, 2, 1}) ASSERT_NO_FATAL_FAILURE(Decide(seat, T::ID_STAND));
  ASSERT_TRUE(LoopUntil([&] { return Bookings().size() >= before.size() + 3; })) << LastError();
  std::vector<std::string> now = Bookings();
  now.erase(now.begin(), now.begin() + static_cast<long>(before.size()));
  EXPECT_EQ(now, std::vector<std::string>(3, "-25.00@50"));
  EXPECT_EQ(Cash(), 5000 - 75);
}

// Free circles clicked in one frame, or before the first seat's wish went out: each seat is
// asked for in turn and taken with its chip, none is dropped.
TEST_F(BlackJackFinalBetTest, CirclesClickedTogetherAreEachTakenWithTheirChips) {
  const struct {
    const char* what;
    std::vector<XLONG> seats;
    int frames;  // between two clicks
  } cases[] = {
      {"two in one frame", {2, 3}, 0},
      {"two a frame apart", {1, 4}, 1},
      {"three in one frame", {0, 2, 4}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    StartAndJoin();
    for (XLONG seat : k.seats) {
      ClickSeat(seat);
      Loops(k.frames);
    }
    // Within the bets they were clicked in, so that every stake plays this round.
    bool closed = false;
    EXPECT_TRUE(LoopUntil([&] {
      closed = closed || client->IsBetsClosed();
      return std::all_of(k.seats.begin(), k.seats.end(),
                         [&](XLONG s) { return client->IsMine(s) && ServerBet(s) == 25.0; });
    })) << LastError();
    EXPECT_FALSE(closed);
    for (XLONG seat : k.seats) EXPECT_EQ(ServerBet(seat), 25.0) << "seat " << seat;
    EXPECT_FALSE(CBlackJackClientTest::Pending(*client, k.seats.back()));
    EndTables();
  }
}

}  // namespace
