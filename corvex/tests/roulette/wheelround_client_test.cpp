// A roulette round through the client table against the real server table on the fake clock:
// the final bet, the spin, the wheel's steps, the announcement, the result texts, the history,
// the marker and the money, each checked against amounts worked out by hand.
#include <algorithm>
#include <set>

#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/shown_frame.h"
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
  // The straight pays 35 to 1: $180 back of the $10 staked, $170 won on the round.
  EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_RESULT),
               "17 Seventeen\n\nTotal Bet: $10.00\nYou won: $170.00\nReceived: $180.00\n");
  EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_WIN), "$180.00");
  EXPECT_EQ(client->lastTickerText, "Player wins\x06 $170.00");
  EXPECT_EQ(client->GetHistory()[0], 17);
  EXPECT_EQ(client->GetHistory()[1], CRouletteClientTable::HISTORY_EMPTY);
  EXPECT_DOUBLE_EQ(Cash(), 1000.0 - 10.0 + 180.0);
}

TEST_F(WheelRoundTest, TheResultSaysWonOnlyBeyondTheRoundsStakeAndWritesAmountsUnpadded) {
  const struct Case {
    XLONG number;
    std::vector<std::pair<XLONG, XLONG>> chips;  // spot, chips of $5
    const char* result;
    const char* win;     // the seat's win control
    const char* cash;    // the seat's money after the round (the cases play on from $1000)
    const char* ticker;  // "" when the round says nothing of a win
  } cases[] = {
      // Red pays $10 back of the $15 staked: nothing was won.
      {1, {{kRed, 1}, {kSeventeen, 2}}, "1 One\n\nTotal Bet: $15.00\nReceived: $10.00\n", "$10.00",
       "$995.00", ""},
      // Red alone: $5 won, $10 back.
      {3, {{kRed, 1}}, "3 Three\n\nTotal Bet: $5.00\nYou won: $5.00\nReceived: $10.00\n",
       "$10.00", "$1000.00", "Player wins\x06 $5.00"},
      // No winning spot: neither a win nor anything received.
      {2, {{kSeventeen, 1}}, "2 Two\n\nTotal Bet: $5.00\n", "", "$995.00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    chance.Set({static_cast<XULONG>(c.number)});
    StartAndSit(0);
    Chip(5);
    for (const auto& [spot, chips] : c.chips)
      for (XLONG i = 0; i < chips; i++) Click(spot);
    client->lastTickerText.clear();
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_PAY; }))
        << LastError();
    EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_RESULT), c.result);
    EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_WIN), c.win);
    EXPECT_EQ(client->lastTickerText, c.ticker);
    // The next round shows the seat's money as it now stands.
    ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == 0 && Betting(); })) << LastError();
    EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_CASH), c.cash);
    EndTables();
  }
}

TEST_F(WheelRoundTest, OfflineThePlayersTabCountsAndListsTheSeatedPlayer) {
  StartAndSit(0);
  CTablePanel* panel = client->GetPanel();
  panel->SwitchPanels(CTablePanel::PAGE_USERS);
  Loops(panel->GetSlideSteps() + 2);
  // The panel's second tick writes the count and draws the list.
  xTestAdvanceClock(CTablePanel::COUNT_MS);
  Loop();
  CDialog* users = panel->GetDialog(CTablePanel::DLG_USERS);
  EXPECT_STREQ(ControlText(users, CTablePanel::ID_USER_COUNT), "Table 15:141 Users 1");
  ASSERT_EQ(panel->GetNumUsers(), 1);
  // The list's first line carries the name in white, the second nothing.
  CControlBase* list = users->GetCtrl(CTablePanel::ID_USER_LIST);
  CBitmap* picture = list->bitmaps[CControlBase::StateSlot(CS_NORMAL)];
  ASSERT_NE(picture, nullptr);
  auto lit = [&](XLONG line) {
    int n = 0;
    for (XLONG y = 1 + 15 * line; y < 15 * (line + 1) && y < picture->height; y++)
      for (XLONG x = 15; x < picture->width; x++) {
        const XULONG p = PicturePixel(picture, x, y);
        n += (p >> 16) > 200 && ((p >> 8) & 0xFF) > 200;
      }
    return n;
  };
  EXPECT_GT(lit(0), 10);
  EXPECT_EQ(lit(1), 0);
}

TEST_F(WheelRoundTest, EachNumberIsAnnouncedByNameColourAndParityAndMarkedOnItsStraightSpot) {
  struct Case {
    XLONG number;
    std::vector<XLONG> heard;
  } cases[] = {{32, {32, 42, 44}}, {0, {0}}, {17, {17, 41, 43}}};
  CBitmap marker;
  ASSERT_EQ(marker.Load("xrs/wheel_marker.bmp", 0), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    chance.Set({static_cast<XULONG>(c.number)});
    StartAndSit(0);
    ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_SAY; }))
        << LastError();
    client->played.clear();
    // The marker lies on the straight spot with no chips under it: its centre one pixel left.
    const XLONG spot = CRouletteClientTable::StraightSpot(c.number);
    EXPECT_EQ(PersistentPixel(client->SpotX()[spot] - 1, client->SpotY()[spot]),
              PicturePixel(&marker, 8, 8));
    ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_RESULT; }));
    EXPECT_EQ(client->played, c.heard);
    EndTables();
  }
  EXPECT_EQ(CRouletteClientTable::StraightSpot(0), 182);
  EXPECT_EQ(CRouletteClientTable::StraightSpot(17), kSeventeen);
  EXPECT_EQ(CRouletteClientTable::StraightSpot(36), 168);
}

TEST_F(WheelRoundTest, StacksRiseThreePixelsAChipWithTheOwnSeatOnTop) {
  StartAndSit(0);
  const XLONG X = client->SpotX()[kSeventeen], Y = client->SpotY()[kSeventeen];
  const XLONG w = CRouletteClientTest::ChipWidth(*client);
  const XLONG h = CRouletteClientTest::ChipHeight(*client), hx = w / 2 + 1, hy = h / 2 + 1;
  const XLONG bottom = h - 2;  // a row of a chip's rim that the chip above leaves in sight
  auto chipAt = [&](XLONG seat, XLONG c, XLONG frame, XLONG row) {
    SCOPED_TRACE(c);
    const XLONG left = X - hx - CRouletteClientTable::stackOffsets[c] + 1;
    const XLONG top = Y - 3 * c - hy + 1;
    EXPECT_EQ(PersistentPixel(X, top + row),
              PicturePixel(CRouletteClientTest::Chips(*client, seat), frame * (w + 1) + X - left, row));
  };
  // 637 dollars: 500, 100, 25, 5, 5, 1, 1 from the bottom; the bottom rows of each show.
  client->SeatRecord(0).bets[kSeventeen] = 637;
  CRouletteClientTest::RedrawNeeded(*client) = 1;
  client->RedrawSpots(kSeventeen, 0);
  const XLONG frames[7] = {4, 3, 2, 1, 1, 0, 0};
  for (XLONG c = 0; c < 7; c++) chipAt(0, c, frames[c], bottom);
  chipAt(0, 6, 0, 3);
  // Another seat's chip lies under the player's own.
  client->SeatRecord(0).bets[kSeventeen] = 5;
  client->SeatRecord(3).bets[kSeventeen] = 1;
  client->ClearLayout();
  CRouletteClientTest::RedrawNeeded(*client) = 1;
  client->RedrawSpots(-1, 0);
  chipAt(3, 0, 0, bottom);
  chipAt(0, 1, 1, 4);
  // Without the redraw flag nothing is drawn.
  client->SeatRecord(0).bets[kSeventeen] = 0;
  client->ClearLayout();
  client->RedrawSpots(-1, 0);
  EXPECT_EQ(PersistentPixel(X, Y), PicturePixel(client->GetTablePicture(), X, Y));
}

TEST_F(WheelRoundTest, RedrawnStacksAreRecordedForTheScreen) {
  // The screen shows the persistent layer only where its lists say it changed: every chip of a
  // full redraw must lie inside a recorded rectangle on every page.
  StartAndSit(0);
  client->SeatRecord(0).bets[kSeventeen] = 637;
  client->SeatRecord(3).bets[32] = 30;
  client->SeatRecord(2).bets[181] = 1;
  CScreenBase* s = glb->activeScreen;
  ASSERT_GT(s->pageCount, 0);
  for (XLONG p = 0; p < s->pageCount; p++) s->persistentCount[p] = 0;
  CRouletteClientTest::RedrawNeeded(*client) = 1;
  client->RedrawSpots(-1, 0);
  const XLONG w = CRouletteClientTest::ChipWidth(*client);
  const XLONG h = CRouletteClientTest::ChipHeight(*client), hx = w / 2 + 1, hy = h / 2 + 1;
  struct Stack {
    XLONG spot, chips;
  } stacks[] = {{kSeventeen, 7}, {32, 2}, {181, 1}};
  for (XLONG p = 0; p < s->pageCount; p++)
    for (const Stack& st : stacks)
      for (XLONG c = 0; c < st.chips; c++) {
        SCOPED_TRACE(testing::Message() << "page " << p << " spot " << st.spot << " chip " << c);
        const XLONG left = client->SpotX()[st.spot] - hx - CRouletteClientTable::stackOffsets[c] + 1;
        const XLONG top = client->SpotY()[st.spot] - 3 * c - hy + 1;
        for (XLONG corner = 0; corner < 4; corner++) {
          const XLONG x = left + (corner & 1) * (w - 1), y = top + (corner >> 1) * (h - 1);
          bool inside = false;
          for (XLONG i = 0; i < s->persistentCount[p]; i++) {
            const CRect& r = s->persistentList[p][i];
            inside = inside || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
          }
          EXPECT_TRUE(inside) << x << "," << y;
        }
      }
}

TEST_F(WheelRoundTest, TheHistoryShowsRedRightBlackLeftAndTheZeroInTheMiddle) {
  StartAndSit(0);
  CBitmap* led = CRouletteClientTest::Led(*client);
  CBitmap* history = client->GetHistoryBitmap();
  auto cell = [&](XLONG row, XLONG column, XLONG sx, XLONG sy) {
    for (XLONG y = 0; y < 10; y++)
      for (XLONG x = 0; x < 9; x++)
        if (PicturePixel(history, 9 * column + x, 11 * row + y) != PicturePixel(led, sx + x, sy + y))
          return false;
    return true;
  };
  client->AddToHistory(10);
  client->AddToHistory(0);
  client->AddToHistory(32);
  EXPECT_TRUE(cell(0, 3, 30, 11));  // 32: a red 3 and 2 on the right
  EXPECT_TRUE(cell(0, 4, 20, 11));
  EXPECT_TRUE(cell(1, 2, 100, 0));  // 0: the zero glyph in the middle
  EXPECT_TRUE(cell(2, 0, 10, 0));   // 10: a black 1 and 0 on the left
  EXPECT_TRUE(cell(2, 1, 0, 0));
  EXPECT_FALSE(cell(2, 3, 10, 0));
  EXPECT_EQ(client->GetHistory()[3], CRouletteClientTable::HISTORY_EMPTY);
  for (XLONG n = 0; n < 20; n++) client->AddToHistory(n % 37);
  EXPECT_EQ(client->GetHistory()[0], 19);
  EXPECT_EQ(client->GetHistory()[16], 3);
}

// A number of the history reads as one number, not as two digits apart ("15", not "1 5"): on the
// screen, at most two dark columns stand between the ink of its tens and of its units, for every
// number from 10 to 36, red and black.
TEST_F(WheelRoundTest, TheHistorysTwoDigitNumbersReadAsOneNumber) {
  CShownFrame shown;
  shown.Watch();
  StartAndSit(0);
  CDialog* dialog = client->GetDialog();
  CControlBase* control = dialog->GetCtrl(CRouletteClientTable::ID_HISTORY);
  ASSERT_NE(control, nullptr);
  XLONG wx = 0, wy = 0;
  dialog->GetPos(wx, wy);
  const XLONG left = wx + control->x, top = wy + control->y;
  static const std::set<XLONG> kRed = {1,  3,  5,  7,  9,  12, 14, 16, 18,
                                       19, 21, 23, 25, 27, 30, 32, 34, 36};
  for (XLONG n = 10; n <= 36; n++) {
    SCOPED_TRACE(testing::Message() << n);
    client->AddToHistory(n);
    Loops(2);
    // The newest row's columns lit in a cell (black numbers in cells 0 and 1, red in 3 and 4).
    auto lit = [&](XLONG cell) {
      std::vector<XLONG> columns;
      for (XLONG x = 9 * cell; x < 9 * cell + 9; x++)
        for (XLONG y = 0; y < 10; y++) {
          const TRGBA p = shown.Pixel(left + x, top + y);
          if (std::max({p.red, p.green, p.blue}) > 100) {
            columns.push_back(x);
            break;
          }
        }
      return columns;
    };
    const XLONG first = kRed.count(n) ? 3 : 0;
    const std::vector<XLONG> tens = lit(first), units = lit(first + 1);
    ASSERT_FALSE(tens.empty());
    ASSERT_FALSE(units.empty());
    EXPECT_LE(units.front() - tens.back() - 1, 2);
  }
}

TEST_F(WheelRoundTest, TheBetSignShowsTheTablesLimitSet) {
  limitSet = 117;  // the third set: sign 2
  StartAndSit(0);
  EXPECT_EQ(client->GetBetSign(), 2);
  EXPECT_EQ(PersistentPixel(262 + 100, 156 + 14),
            PicturePixel(CRouletteClientTest::Signs(*client), 2 * 200 + 100, 14));
  EXPECT_EQ(PicturePixel(client->GetTablePicture(), 262 + 100, 156 + 14),
            PicturePixel(CRouletteClientTest::Signs(*client), 2 * 200 + 100, 14));
}

TEST_F(WheelRoundTest, EachWinFlightCarriesTheWinLessTheStakeOnTheWinningSpots) {
  StartAndSit(0);
  // Seat 0 won 180 on 5 staked on 17; seat 2 got its 20 on red back with 20 won; seat 1 lost.
  client->SeatRecord(0).win = 180;
  client->SeatRecord(0).countedStake = 5;
  client->SeatRecord(2).win = 40;
  client->SeatRecord(2).countedStake = 20;
  CChipStack& flight = CRouletteClientTest::WinStack(*client);
  std::vector<std::vector<XLONG>> carried;
  XLONG done = 0;
  for (int i = 0; i < 200 && !done; i++) {
    done = client->HandOut();
    ASSERT_GE(done, 0) << LastError();
    std::vector<XLONG> counts;
    for (XLONG d = 0; d < CChipStack::DENOMINATIONS; d++) counts.push_back(flight.GetCount(d));
    if (carried.empty() || carried.back() != counts) carried.push_back(counts);
  }
  EXPECT_EQ(done, 1);
  // 175: one 100, three 25; then 20: four 5.
  EXPECT_EQ(carried, (std::vector<std::vector<XLONG>>{{0, 1, 3, 0, 0}, {0, 0, 0, 4, 0}}));
}

// The picture saved in the details shows at the seat: her set (female) chooses the sheet's row,
// her picture index the picture in it.
TEST_F(WheelRoundTest, ThePlayersOwnPictureShowsAtHisSeat) {
  ASSERT_NO_FATAL_FAILURE(ChoosePicture(1, 4));
  StartAndSit(1);
  Loops(5);
  EXPECT_EQ(PictureMisses(client->GetDialog()->GetCtrl(CRouletteClientTable::ID_ICON + 1), 1, 4),
            0);
}

TEST_F(WheelRoundTest, TheNextRoundsBetsAreNotShownUnderTheLastRoundsTotals) {
  chance.Set({17, 3});
  StartAndSit(0);
  Chip(5);
  Click(kRed);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == CRouletteClientTable::ANIM_PAY; }))
      << LastError();
  EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_RESULT),
               "17 Seventeen\n\nTotal Bet: $5.00\n");
  // Betting again: the number drawn stays, the last round's totals go.
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == 0 && Betting(); })) << LastError();
  EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_RESULT), "17 Seventeen\n");
  Click(kRed);
  Click(kRed);
  EXPECT_STREQ(ControlText(client->GetDialog(), CRouletteClientTable::ID_RESULT), "17 Seventeen\n");
}

// The panel's tabs are the player's: the tab he chose shows through the spin, the result and the
// next round's betting, and its window stays where that tab puts it.
TEST_F(WheelRoundTest, ThePanelKeepsTheTabThePlayerChoseThroughTheRounds) {
  StartAndSit(0);
  CTablePanel* panel = client->GetPanel();
  for (XLONG page : {CTablePanel::PAGE_BETS, CTablePanel::PAGE_USERS}) {
    SCOPED_TRACE(page);
    panel->SwitchPanels(page);
    Loops(panel->GetSlideSteps() + 2);
    CDialog* shown = panel->GetDialog(page == CTablePanel::PAGE_BETS ? CTablePanel::DLG_BETS
                                                                      : CTablePanel::DLG_USERS);
    XLONG x = 0, y = 0;
    shown->GetPos(x, y);
    Chip(5);
    Click(kSeventeen);
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    bool spun = false, turned = false;
    ASSERT_TRUE(LoopUntil([&] {
      spun = spun || client->GetAnimation() != 0;
      turned = turned || panel->GetPage() != page;
      return spun && client->GetAnimation() == 0 && Betting();
    })) << LastError();
    EXPECT_FALSE(turned);
    Loops(panel->GetSlideSteps() + 2);
    EXPECT_EQ(panel->GetPage(), page);
    XLONG nx = 0, ny = 0;
    shown->GetPos(nx, ny);
    EXPECT_EQ(nx, x);
    EXPECT_EQ(ny, y);
  }
}
