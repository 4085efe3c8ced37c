// The roulette client table's betting against the real server table on the fake clock: chips
// placed and taken by mouse, the limits, the final bet and its button, the old bet, leaving.
#include <set>
#include <utility>
#include <vector>

#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/sdl_events.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/main/dialogtext.h"
#include "std/wheel/wheellayout.h"
#include "tools/wheelgeometry.h"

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

TEST_F(WheelBetTest, TheStakeFieldWritesEveryAmountInOneForm) {
  StartAndSit(0);
  auto stake = [&] {
    return std::string(
        ControlText(client->GetPanel()->GetDialog(CTablePanel::DLG_BETS), CTablePanel::ID_CASH));
  };
  EXPECT_EQ(stake(), "$0.00");
  const struct {
    XLONG chip, spot;
    const char* shown;
  } cases[] = {{5, kSeventeen, "$5.00"}, {25, kRed, "$30.00"}, {100, 170, "$130.00"}};
  for (const auto& c : cases) {
    Chip(c.chip);
    Click(c.spot);
    EXPECT_EQ(stake(), c.shown);
  }
}

TEST_F(WheelBetTest, AHeldButtonPlacesOneChipAndPointsOffTheMapOrOffTheLayoutDoNothing) {
  StartAndSit(0);
  Chip(5);
  const XLONG x = client->SpotX()[kSeventeen], y = client->SpotY()[kSeventeen];
  ASSERT_EQ(client->MouseBet(x, y, 0), 1);
  for (int i = 0; i < 5; i++) ASSERT_EQ(client->MouseBet(x, y, 1), 1);
  ASSERT_EQ(client->MouseBet(x, y, 0), 1);
  EXPECT_EQ(client->SeatRecord(0).bets[kSeventeen], 5);
  for (auto [px, py] : {std::pair{-1, 300}, {300, -1}, {800, 300}, {300, 600}, {5, 5}}) {
    ASSERT_EQ(client->MouseBet(px, py, 0), 1);
    ASSERT_EQ(client->MouseBet(px, py, 1), 1);
  }
  EXPECT_EQ(client->SeatRecord(0).betTotal, 5);
}

// Clicks as `xdotool click` or a tap sends them: the press and the release reach the program
// before one frame. A quick click on a chip chooses it; each quick click on the layout places
// exactly one chip, two in one frame two, and the server holds what the layout shows.
TEST_F(WheelBetTest, EveryQuickClickOnAChipOrTheLayoutCountsOnce) {
  StartAndSit(0);
  Chip(0);
  // The events of a frame are taken in at its end and routed in the next.
  auto frames = [&] { Loops(3); };
  auto clicks = [&](int x, int y, int n) {
    PushMouse(SDL_MOUSEMOTION, x, y);
    for (int i = 0; i < n; i++) {
      PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
      PushMouse(SDL_MOUSEBUTTONUP, x, y);
    }
    frames();
  };
  // The pointer's first move only tells where it was.
  PushMouse(SDL_MOUSEMOTION, 1, 1);
  frames();
  CDialog* chips = client->GetPanel()->GetDialog(CTablePanel::DLG_CHIPS);
  XLONG chip = 1;
  while (chip < CTablePanel::CHIPS && client->GetPanel()->GetChipValue(chip) != 25) chip++;
  ASSERT_EQ(client->GetPanel()->GetChipValue(chip), 25);
  XLONG cx = 0, cy = 0;
  chips->GetCtrl(CTablePanel::ID_CHIP1 + chip - 1)->GetPos(cx, cy);
  clicks(int(screen->windowOffsetX + chips->x + cx + 20),
         int(screen->windowOffsetY + chips->y + cy + 20), 1);
  ASSERT_EQ(client->GetChipValue(), 25);
  const int x = int(screen->windowOffsetX + client->SpotX()[kSeventeen]);
  const int y = int(screen->windowOffsetY + client->SpotY()[kSeventeen]);
  const struct {
    int clicks;
    XDOUBLE after;
  } cases[] = {{1, 25}, {1, 50}, {2, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clicks << " clicks to " << c.after);
    clicks(x, y, c.clicks);
    EXPECT_EQ(client->SeatRecord(0).bets[kSeventeen], c.after);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(0, kSeventeen) == c.after; })) << LastError();
    EXPECT_EQ(client->SeatRecord(0).betTotal, c.after);
  }
  EXPECT_EQ(clientResult, 1) << LastError();
}

// Clicks on the layout while the wheel turns, quick or held, are no bets of the next round.
TEST_F(WheelBetTest, ClicksDuringTheSpinPlaceNoChipInTheNextRound) {
  StartAndSit(0);
  Chip(5);
  Click(kSeventeen);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() != 0; })) << LastError();
  const int x = int(screen->windowOffsetX + client->SpotX()[kSeventeen]);
  const int y = int(screen->windowOffsetY + client->SpotY()[kSeventeen]);
  PushMouse(SDL_MOUSEMOTION, x, y);
  PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
  PushMouse(SDL_MOUSEBUTTONUP, x, y);
  PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
  Loops(3);
  PushMouse(SDL_MOUSEBUTTONUP, x, y);
  Loops(3);
  ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() == 0 && Betting(); }))
      << LastError();
  Loops(5);
  EXPECT_EQ(client->GetChipValue(), 5);
  EXPECT_EQ(client->SeatRecord(0).bets[kSeventeen], 0);
  EXPECT_EQ(client->SeatRecord(0).betTotal, 0);
  EXPECT_EQ(ServerBet(0, kSeventeen), 0);
}

TEST_F(WheelBetTest, ARefusedChipIsUndoneWithTheDealersWordsAndNothingIsSent) {
  StartAndSit(0);
  Chip(5);
  Click(kSeventeen);
  Click(kRed);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(0, kRed) == 5; })) << LastError();
  client->played.clear();
  CRouletteClientTest::Money(*client, 0) = 12;
  Click(kRed);  // 15 of 12 dollars
  EXPECT_EQ(client->played, std::vector<XLONG>{CRouletteClientTable::SAMPLE_REFUSED});
  EXPECT_EQ(client->lastChatLine, "<Dealer> Not enough money $12");
  EXPECT_EQ(client->SeatRecord(0).bets[kRed], 5);
  EXPECT_EQ(client->SeatRecord(0).betTotal, 10);
  for (int i = 0; i < 10; i++) Loop();
  EXPECT_EQ(ServerBet(0, kRed), 5);
}

TEST_F(WheelBetTest, TheOldBetIsOfferedOnceARoundAndNotAboveTheMoney) {
  StartAndSit(0);
  SWheelSeat& s = client->SeatRecord(0);
  // Above the money: nothing placed, and the offer is gone for the round.
  s.previousBets[kRed] = 100;
  s.previousBets[kSeventeen] = 100;
  s.previousBetTotal = 1200;
  EXPECT_EQ(client->SetOldBet(), 1);
  EXPECT_EQ(s.betTotal, 0);
  EXPECT_EQ(client->IsOldBetUsed(), 1);
  s.previousBetTotal = 200;
  EXPECT_EQ(client->SetOldBet(), 1);
  EXPECT_EQ(s.betTotal, 0);
  // Next round, within the money: placed, sent as a whole table, the button sound heard.
  ASSERT_TRUE(LoopUntil([&] { return !Betting(); })) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return Betting() && !client->IsOldBetUsed(); })) << LastError();
  client->played.clear();
  s.previousBets[kRed] = 100;
  s.previousBets[kSeventeen] = 100;
  s.previousBetTotal = 200;
  EXPECT_EQ(client->SetOldBet(), 1);
  EXPECT_EQ(s.betTotal, 200);
  EXPECT_EQ(client->played, std::vector<XLONG>{CRouletteClientTable::SAMPLE_BUTTON});
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(0, kRed) == 100 && ServerBet(0, kSeventeen) == 100; }))
      << LastError();
  EXPECT_EQ(client->GetBetButton(), 1);
}

// Rebet is greyed on the screen whenever a press could place nothing: before sitting, with no
// earlier round played, once the bet is final, through the spin and once a chip was placed.
TEST_F(WheelBetTest, RebetIsGreyedWheneverItCouldPlaceNothing) {
  Start();
  CShownFrame shown;
  shown.Watch();
  CDialog* table = client->GetDialog();
  CControlBase* rebet = table->GetCtrl(CRouletteClientTable::ID_OLD_BET);
  ASSERT_NE(rebet, nullptr);
  // The button's face as shown, summed over its rectangle.
  auto face = [&] {
    Loops(2);
    XULONG sum = 0;
    for (XLONG y = 0; y < rebet->height; y++)
      for (XLONG x = 0; x < rebet->width; x++) {
        const TRGBA p = shown.Pixel(screen->windowOffsetX + table->x + rebet->x + x,
                                    screen->windowOffsetY + table->y + rebet->y + y);
        sum = sum * 31 + (XULONG(p.red) << 16 | XULONG(p.green) << 8 | p.blue);
      }
    return sum;
  };
  ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
      << LastError();
  EXPECT_EQ(rebet->GetState(), CS_DISABLED) << "before sitting";
  const XULONG greyed = face();
  client->SetWantToAllocSlot(1);
  ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() == 0 && Betting(); })) << LastError();
  EXPECT_EQ(rebet->GetState(), CS_DISABLED) << "no earlier bet";
  Chip(5);
  Click(kRed);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  EXPECT_EQ(rebet->GetState(), CS_DISABLED) << "final bet sent";
  ASSERT_TRUE(LoopUntil([&] { return client->IsSpinReceived() != 0; })) << LastError();
  EXPECT_EQ(rebet->GetState(), CS_DISABLED) << "spinning";
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  EXPECT_EQ(rebet->GetState(), CS_NORMAL) << "the last round's bet to place";
  EXPECT_NE(face(), greyed);
  Click(kSeventeen);
  EXPECT_EQ(rebet->GetState(), CS_DISABLED) << "a chip placed";
  EXPECT_EQ(face(), greyed);
}

TEST_F(WheelBetTest, ASeatWithoutBetsHasNoFinalBetAndTheTimeOutSendsTheEmptyTable) {
  StartAndSit(0);
  EXPECT_EQ(client->GetBetButton(), 0);
  CControlBase* button = client->GetPanel()->GetDialog(CTablePanel::DLG_BETS)->GetCtrl(
      CTablePanel::ID_FINAL_BET);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetState(), CS_DISABLED);
  client->played.clear();
  ASSERT_TRUE(LoopUntil([&] { return client->IsBetSent(); })) << LastError();
  EXPECT_EQ(client->lastChatLine, "<Dealer> The table minimum is $5");
  EXPECT_EQ(client->played.back(), CRouletteClientTable::SAMPLE_CORRECTED);
  EXPECT_EQ(client->GetMySlot(), 0);
  EXPECT_EQ(server->Player(0)->GetBetFlag(), 0);
}

TEST_F(WheelBetTest, ARefusedFinalBetLosesItsInvalidBetsAndSendsTheRest) {
  StartAndSit(0);
  Chip(1);
  Click(kRed);
  Click(kRed);  // 2 on red: below the outside minimum of a final bet
  Chip(5);
  Click(kSeventeen);
  EXPECT_EQ(client->GetBetButton(), 0);
  client->played.clear();
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  EXPECT_EQ(client->lastChatLine, "<Dealer> The table minimum on non numbers is $5");
  EXPECT_EQ(client->played, std::vector<XLONG>{CRouletteClientTable::SAMPLE_CORRECTED});
  EXPECT_EQ(client->SeatRecord(0).bets[kRed], 0);
  EXPECT_EQ(client->SeatRecord(0).betTotal, 5);
  ASSERT_TRUE(LoopUntil([&] { return server->Player(0)->GetBetFlag() == 1; })) << LastError();
  EXPECT_EQ(ServerBet(0, kRed), 0);
  EXPECT_EQ(ServerBet(0, kSeventeen), 5);
  // The bets sent are the next round's old bet.
  EXPECT_EQ(client->SeatRecord(0).previousBets[kSeventeen], 5);
  EXPECT_EQ(client->SeatRecord(0).previousBetTotal, 5);
}

TEST_F(WheelBetTest, APlayerWithBetsWhoAsksToLeaveKeepsHisSeat) {
  StartAndSit(0);
  Chip(5);
  Click(kSeventeen);
  EXPECT_EQ(client->UserWantsToQuit(), 1);
  EXPECT_EQ(client->lastChatLine, "<Dealer> You cannot leave while your bets are on the table.");
  for (int i = 0; i < 20; i++) Loop();
  EXPECT_EQ(client->GetMySlot(), 0);
  EXPECT_FALSE(client->IsLeaving());
}

TEST_F(WheelBetTest, AReleasedSeatShowsTheInfoBoxAndItsButtonClosesIt) {
  maxIdle = 1;
  StartAndSit(0);
  CShownFrame shown;
  shown.Watch();
  ASSERT_TRUE(LoopUntil([&] { return client->IsInfoBoxShown() != 0; }, 40000)) << LastError();
  EXPECT_EQ(client->GetMySlot(), -1);
  // Behind the box the seat's tag no longer shows the player: the felt lies where his picture
  // and name were.
  Loops(3);
  CDialog* table = client->GetDialog();
  for (XLONG part : {CPlayerTag::ICON, CPlayerTag::NAME}) {
    CControlBase* c = CRouletteClientTest::Tag(*client, 0)->GetControl(part);
    ASSERT_NE(c, nullptr);
    XLONG x = 0, y = 0, w = 0, h = 0;
    c->GetPos(x, y);
    c->GetSize(w, h);
    int drawn = 0;
    for (XLONG py = y; py < y + h; py++)
      for (XLONG px = x; px < x + w; px++) {
        const TRGBA s = shown.Pixel(screen->windowOffsetX + table->x + px,
                                    screen->windowOffsetY + table->y + py);
        const XULONG p = XULONG(s.red) << 16 | XULONG(s.green) << 8 | s.blue;
        if (p != PersistentPixel(table->x + px, table->y + py)) drawn++;
      }
    EXPECT_EQ(drawn, 0) << "tag part " << part;
  }
  EXPECT_STREQ(ControlText(client->GetInfoBox(), CRouletteClientTable::ID_INFO_TEXT),
               "You did not bet for 1 rounds, so your seat was given up. Choose a seat to play "
               "again.");
  client->OnControl(CRouletteClientTable::INFO_BOX, CRouletteClientTable::ID_INFO_CLOSE);
  EXPECT_EQ(client->IsInfoBoxShown(), 0);
  EXPECT_EQ(client->played.back(), CRouletteClientTable::SAMPLE_BUTTON);
}

// A seat given up for want of bets is free at once, for its old player too: once he closes the
// box that says why, its button shows and a click on it (the mouse, as a player does) seats him
// there again, as the other free seats' buttons do.
TEST_F(WheelBetTest, ASeatGivenUpForWantOfBetsCanBeTakenAgainAtOnce) {
  maxIdle = 1;
  StartAndSit(0);
  ASSERT_TRUE(LoopUntil([&] { return client->IsInfoBoxShown() != 0; }, 40000)) << LastError();
  ASSERT_EQ(client->GetMySlot(), -1);
  client->OnControl(CRouletteClientTable::INFO_BOX, CRouletteClientTable::ID_INFO_CLOSE);
  CDialog* table = client->GetDialog();
  auto button = [&](XLONG seat) { return table->GetCtrl(CRouletteClientTable::ID_SEAT + seat); };
  ASSERT_TRUE(LoopUntil([&] { return button(1)->GetState() == CS_NORMAL; })) << LastError();
  Loops(3);
  for (XLONG seat = 0; seat < 4; seat++)
    EXPECT_EQ(button(seat)->GetState(), CS_NORMAL) << "seat " << seat + 1 << "'s button";
  CControlBase* own = button(0);
  const int x = int(screen->windowOffsetX + table->x + own->x + own->width / 2);
  const int y = int(screen->windowOffsetY + table->y + own->y + own->height / 2);
  PushMouse(SDL_MOUSEMOTION, 1, 1);
  Loops(3);
  PushMouse(SDL_MOUSEMOTION, x, y);
  PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
  PushMouse(SDL_MOUSEBUTTONUP, x, y);
  ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() == 0; })) << LastError();
  EXPECT_EQ(server->Seat(0)->userId, client->GetUserId());
}

// The first chip lit is the smallest that meets the table's minimum on its own, so that a first
// bet of one chip is not voided at the close.
TEST_F(WheelBetTest, SittingDownSelectsTheSmallestChipThatMeetsTheTableMinimum) {
  const struct {
    XLONG limits;  // the created table's limit choice
    XLONG chip;    // the chip lit, 1 to 5
    XLONG value;
  } cases[] = {{115, 1, 1}, {116, 2, 5}, {117, 3, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limits " << c.limits);
    limitSet = c.limits;
    ASSERT_NO_FATAL_FAILURE(StartAndSit(0));
    EXPECT_EQ(client->GetPanel()->GetSelectedChip(), c.chip);
    EXPECT_EQ(CRouletteClientTest::ChipValueOf(*client), c.value);
    // A click on the layout is a bet the close keeps.
    Click(kSeventeen);
    EXPECT_EQ(client->SeatRecord(0).betTotal, c.value);
    EXPECT_EQ(client->GetBetButton(), 1);
    EndTables();
  }
  limitSet = 0;
  StartAndSit(0);
  EXPECT_EQ(client->GetPanel()->GetSelectedChip(), 2);
  // A chip the player chose stays chosen over the next rounds.
  Chip(25);
  ASSERT_TRUE(LoopUntil([&] { return !Betting(); })) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  EXPECT_EQ(client->GetPanel()->GetSelectedChip(), 3);
}

TEST_F(WheelBetTest, RoundsSatOutHearTheMinimumOnceAndRebetPlacesTheLastRoundPlayed) {
  chance.Set({17, 17, 17, 17});
  StartAndSit(0);
  auto nextRound = [&] {
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetSent(); })) << LastError();
    ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  };
  // Nothing to place again yet: the dealer says so and the offer stays.
  client->lastChatLine.clear();
  EXPECT_EQ(client->SetOldBet(), 1);
  EXPECT_EQ(client->lastChatLine, "<Dealer> There is no earlier bet to place again.");
  EXPECT_EQ(client->IsOldBetUsed(), 0);
  Chip(5);
  Click(kRed);
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  nextRound();
  // Two rounds sat out: the minimum is said for the first only.
  const char* said[] = {"<Dealer> The table minimum is $5", ""};
  for (const char* line : said) {
    SCOPED_TRACE(line);
    client->lastChatLine.clear();
    nextRound();
    EXPECT_EQ(client->lastChatLine, line);
  }
  // Rebet brings back the $5 on red of the last round played.
  EXPECT_EQ(client->SetOldBet(), 1);
  EXPECT_EQ(client->SeatRecord(0).betTotal, 5);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(0, kRed) == 5; })) << LastError();
  // A round played between rounds sat out does not make the dealer say it again.
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  client->lastChatLine.clear();
  nextRound();
  EXPECT_EQ(client->lastChatLine, "");
  // Above the money the dealer names the bet that could not be placed.
  client->SeatRecord(0).previousBetTotal = 5000;
  EXPECT_EQ(client->SetOldBet(), 1);
  EXPECT_EQ(client->lastChatLine, "<Dealer> Your last bet of $5000.00 is more than you have.");
  EXPECT_EQ(client->SeatRecord(0).betTotal, 0);
}

// Bets below the table minimum are voided at the close with its words, every time; the round sat
// out after such a void does not say them again while the seat is held.
TEST_F(WheelBetTest, TheMinimumIsSaidAtEachVoidAndNotAgainForTheRoundsSatOutAfterIt) {
  StartAndSit(0);
  const std::string minimum = "<Dealer> The table minimum is $5";
  auto closeWithOneDollar = [&] {
    Chip(1);
    Click(kSeventeen);
    ASSERT_EQ(client->SeatRecord(0).betTotal, 1);
    client->lastChatLine.clear();
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    EXPECT_EQ(client->lastChatLine, minimum);
    EXPECT_EQ(client->SeatRecord(0).betTotal, 0);
    ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  };
  closeWithOneDollar();
  EXPECT_EQ(ServerBet(0, kSeventeen), 0);
  client->lastChatLine.clear();
  ASSERT_TRUE(LoopUntil([&] { return client->IsBetSent(); })) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  EXPECT_EQ(client->lastChatLine, "");
  closeWithOneDollar();
}

// A player bets on a line by clicking anywhere along it, not only where its chips lie: each inside
// bet clicked at its line's ends and middle (splits, corners, streets, six lines, the zero's
// splits and trios with every number beside it, and the straight numbers at their cells'
// middles) takes the chip, a split clicked on its line 8 px from a crossing stays the split, and
// the server holds every one.
TEST_F(WheelBetTest, EveryInsideBetIsPlacedByAClickAnywhereOnItsLine) {
  using namespace wheelgeo;
  StartAndSit(0);
  Chip(1);
  // The placeable spot that wins on exactly these numbers.
  auto spotOf = [](std::set<XLONG> numbers) {
    for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; s++) {
      if (!WheelSpotPlaceable(s)) continue;
      std::set<XLONG> won;
      for (XLONG n = 0; n < WHEEL_NUMBERS; n++)
        if (WheelSpotWins(s, n)) won.insert(n);
      if (won == numbers) return s;
    }
    return XLONG(0);
  };
  struct Case {
    std::set<XLONG> numbers;
    std::vector<std::pair<int, int>> points;
  };
  std::vector<Case> cases;
  auto column = [](int k) { return kGridLeft + k * kCellW; };  // left edge of column k
  auto row = [](int r) { return kGridTop + (2 - r) * kCellH; };  // top edge of row r (0: bottom)
  for (int k = 0; k < kColumns; k++)
    for (int r = 0; r < kRows; r++) {
      const XLONG n = 3 * k + r + 1;
      cases.push_back({{n}, {{column(k) + kCellW / 2, row(r) + kCellH / 2}}});
      if (k + 1 < kColumns)  // the split across, along its whole line
        cases.push_back({{n, n + 3},
                         {{column(k + 1), row(r) + 10},
                          {column(k + 1) - 3, row(r) + kCellH / 2},
                          {column(k + 1) + 3, row(r) + kCellH - 10},
                          {column(k + 1), row(r) + 8},
                          {column(k + 1) + 1, row(r) + kCellH - 8}}});
      if (r < 2)  // the split up
        cases.push_back({{n, n + 1},
                         {{column(k) + 10, row(r)},
                          {column(k) + kCellW / 2, row(r) - 3},
                          {column(k) + kCellW - 10, row(r) + 3},
                          {column(k) + 8, row(r)},
                          {column(k) + kCellW - 8, row(r) - 1}}});
      if (r < 2 && k + 1 < kColumns)
        cases.push_back({{n, n + 1, n + 3, n + 4}, {{column(k + 1) - 4, row(r) + 4}}});
    }
  for (int k = 0; k < kColumns; k++) {
    const XLONG a = 3 * k + 1;
    cases.push_back({{a, a + 1, a + 2},
                     {{column(k) + 10, kGridBottom - 3},
                      {column(k) + kCellW / 2, kGridBottom},
                      {column(k) + kCellW - 10, kGridBottom + 3}}});
    if (k + 1 < kColumns)
      cases.push_back({{a, a + 1, a + 2, a + 3, a + 4, a + 5}, {{column(k + 1) + 3, kGridBottom - 3}}});
  }
  // The zero's edge, bottom to top, and its crossings.
  cases.push_back({{0, 1}, {{kGridLeft, row(0) + kCellH / 2}, {kGridLeft + 2, row(0) + 8}}});
  cases.push_back({{0, 1, 2}, {{kGridLeft - 3, row(0) + 3}, {kGridLeft, row(0)}}});
  cases.push_back({{0, 2}, {{kGridLeft + 3, row(1) + kCellH / 2}, {kGridLeft, row(1) + 8}}});
  cases.push_back({{0, 2, 3}, {{kGridLeft - 3, row(1) + 3}, {kGridLeft + 2, row(1) - 2}}});
  cases.push_back({{0, 3},
                   {{kGridLeft, row(2) + kCellH / 2},
                    {kGridLeft - 4, row(2) + 6},
                    {kGridLeft + 4, row(2) + kCellH - 8}}});
  BetTable want{};
  for (const Case& c : cases) {
    const XLONG spot = spotOf(c.numbers);
    ASSERT_NE(spot, 0);
    for (auto [x, y] : c.points) {
      SCOPED_TRACE(testing::Message() << "spot " << spot << " at " << x << "," << y);
      ASSERT_EQ(client->MouseBet(x, y, 0), 1);
      ASSERT_EQ(client->MouseBet(x, y, 1), 1) << LastError();
      ASSERT_EQ(client->MouseBet(x, y, 0), 1);
      want[spot] += 1;
      EXPECT_EQ(client->SeatRecord(0).bets[spot], want[spot]);
    }
  }
  ASSERT_TRUE(LoopUntil([&] {
    for (XLONG s = WHEEL_FIRST_SPOT; s < WHEEL_NUM_SPOTS; s++)
      if (ServerBet(0, s) != want[s]) return false;
    return true;
  })) << LastError();
}
