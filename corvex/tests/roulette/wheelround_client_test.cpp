// A roulette round through the client table against the real server table on the fake clock:
// the final bet, the spin, the wheel's steps, the announcement, the result texts, the history,
// the marker and the money, each checked against amounts worked out by hand.
#include <algorithm>

#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "std/main/dialogtext.h"

using WheelRoundTest = WheelClientTest;

TEST_F(WheelRoundTest, SeventeenPaysTheStraightAndLosesRedWithEveryStepCounted) {
  chance.Set({17});
  StartAndSit(0);
  Chip(5);
  Click(kSeventeen);
  Click(kRed);
  EXPECT_EQ(client->SeatRecord(0).betTotal, 10.0);
  EXPECT_EQ(client->GetBetButton(), 1);
  client->played.clear();
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  EXPECT_EQ(client->IsBetSent(), 1);
  EXPECT_EQ(client->GetBetButton(), 0);
  // The steps of the round's animation, each with the handler's calls it lasted.
  std::vector<std::pair<XLONG, XLONG>> steps;
  ASSERT_TRUE(LoopUntil([&] {
    const XLONG a = client->GetAnimation();
    if (a && (steps.empty() || steps.back().first != a)) steps.push_back({a, 0});
    if (a) steps.back().second++;
    return !steps.empty() && !a;
  })) << LastError();
  std::vector<XLONG> order;
  for (auto& s : steps) order.push_back(s.first);
  EXPECT_EQ(order, (std::vector<XLONG>{1, 4, 3, 5, 2}));
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[1].second, client->GetWaitTime(0));  // "SAYWAITTIME" calls
  EXPECT_EQ(steps[4].second, client->GetWaitTime(1));  // "WINWAITTIME" calls
  EXPECT_EQ(client->GetNumber(), 17);
  // 17, black, odd; then the player's win.
  const std::vector<XLONG> heard(client->played.begin(), client->played.end());
  const std::vector<XLONG> say{17, 41, 43};
  auto at = std::search(heard.begin(), heard.end(), say.begin(), say.end());
  ASSERT_NE(at, heard.end());
  EXPECT_NE(std::find(at, heard.end(), 48), heard.end());
  // The straight pays 35 to 1: $180 back of the $10 staked, $175 won on it.
  EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_RESULT),
               "17 Seventeen\n\nTotal Bet: $10.00\nYou won: $175.00\nReceived: $180.00\n");
  EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_WIN), "$180.00");
  EXPECT_EQ(client->lastTickerText, "Player wins\x06 $175.00");
  EXPECT_EQ(client->GetHistory()[0], 17);
  EXPECT_EQ(client->GetHistory()[1], CRouletteClientTable::HISTORY_EMPTY);
  EXPECT_DOUBLE_EQ(Cash(), 1000.0 - 10.0 + 180.0);
}
