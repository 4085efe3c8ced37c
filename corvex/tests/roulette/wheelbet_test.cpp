// The roulette client table's betting against the real server table on the fake clock: chips
// placed and taken by mouse, the limits, the final bet and its button, the old bet, leaving.
#include "corvex/tests/roulette/wheel_client_fixture.h"

using WheelBetTest = WheelClientTest;

TEST_F(WheelBetTest, ClicksPlaceAndTakeChipsAndTheServerHoldsWhatTheClientShows) {
  limitSet = 116;  // 2 to 1 bets up to $250
  StartAndSit(1);
  constexpr XLONG kColumn = 170;
  struct Case {
    const char* what;
    XLONG chip;       // the selected chip's value
    XDOUBLE before;   // the spot's amount before the click
    XLONG buttons;
    XDOUBLE after;    // the spot's amount afterwards
    XLONG sample;     // the last sample played, -1 none
  } cases[] = {
      {"left adds the chosen chip", 5, 0, 1, 5, 47},
      {"left adds again", 25, 5, 1, 30, 47},
      {"right takes 5 of 130 (not a multiple of 25)", 5, 130, 2, 125, 47},
      {"right takes 100 of 100", 5, 100, 2, 0, 47},
      {"right on 0.50 does nothing", 5, 0.5, 2, 0.5, -1},
      {"left without a chosen chip does nothing", 0, 10, 1, 10, -1},
      {"above the 2 to 1 maximum is refused and undone", 25, 250, 1, 250, 49},
  };
  SWheelSeat& s = client->SeatRecord(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (XDOUBLE& b : s.bets) b = 0;
    s.bets[kColumn] = c.before;
    Chip(c.chip);
    client->played.clear();
    client->lastChatLine.clear();
    Click(kColumn, c.buttons);
    EXPECT_EQ(s.bets[kColumn], c.after);
    EXPECT_EQ(client->played.empty() ? -1 : client->played.back(), c.sample);
    if (c.sample == 49) {
      EXPECT_EQ(client->lastChatLine, "<Dealer> The table maximum on 2 to 1 bets is $250");
    }
    if (c.sample == 47) {
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(1, kColumn) == c.after; })) << LastError();
      EXPECT_EQ(s.betTotal, c.after);
    }
  }
}
