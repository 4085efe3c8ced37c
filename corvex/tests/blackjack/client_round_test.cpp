// The blackjack client table against the real server table in the same process, on the fake
// clock: a seat taken with a chip, the bet built and closed, the round dealt, decided and booked;
// insurance offered, taken once and declined at the time-out; and the client's own rules of
// deciding and betting on a table of its own.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corvex/gfx/bitmap.h"
#include "corvex/gui/slider.h"
#include "corvex/platform/input.h"
#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"
#include "corvex/tests/support/sdl_events.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/tablepanel.h"

namespace {

XLONG StateOf(CDialog* d, XLONG id) {
  CControlBase* c = d ? d->GetCtrl(id) : nullptr;
  return c ? c->GetState() : -1;
}

// The panel's final-bet button and stake.
XLONG BetButton(CBlackJackClientTable& t) {
  return StateOf(t.GetPanel()->GetDialog(CTablePanel::DLG_BETS), CTablePanel::ID_FINAL_BET);
}
std::string Stake(CBlackJackClientTable& t) {
  CDialog* d = t.GetPanel()->GetDialog(CTablePanel::DLG_BETS);
  const char* text = d && d->GetCtrl(CTablePanel::ID_CASH)
                         ? d->GetCtrl(CTablePanel::ID_CASH)->GetTextBuffer(0)
                         : nullptr;
  return text ? text : "";
}

}  // namespace

using BlackJackRoundTest = BlackJackClientTest;

// An amount as a seat's tag shows it.
std::string Dollars(XDOUBLE amount) {
  char text[32];
  snprintf(text, sizeof text, "$%6.2f", amount);
  return text;
}

TEST_F(BlackJackRoundTest, ASeatTakenWithAChipBetsFiftyStandsOnNineteenAndWinsFifty) {
  StartAndJoin();
  // The panel's chips: 1 to 500, the $25 chip chosen; its windows are the table's info box,
  // waiting below the screen, and action window, waiting out of view.
  CTablePanel* panel = client->GetPanel();
  ASSERT_TRUE(panel && panel->IsReady());
  const XLONG values[5] = {1, 5, 25, 100, 500};
  for (XLONG chip = 1; chip <= 5; chip++) EXPECT_EQ(panel->GetChipValue(chip), values[chip - 1]);
  EXPECT_EQ(panel->GetSelectedChip(), 3);
  EXPECT_EQ(client->GetChipValue(), 25);
  {
    XLONG x = 0, y = 0;
    ASSERT_NE(panel->GetDialog(CBlackJackClientTable::INFO_WINDOW), nullptr);
    panel->GetDialog(CBlackJackClientTable::INFO_WINDOW)->GetPos(x, y);
    EXPECT_EQ(y, 600);
    ASSERT_NE(panel->GetDialog(CBlackJackClientTable::ACTION_WINDOW), nullptr);
    EXPECT_FALSE(ActionInView());
  }
  EXPECT_EQ(BetButton(*client), CS_DISABLED);
  // The dealer tells the first step: the chosen chip on a lit circle takes the seat.
  EXPECT_STREQ(client->lastChatLine,
               "<Dealer> Choose a chip below, then click a lit betting circle to sit there");
  // The pointer over a free seat's spot is the hand.
  xPlatformSetSystemCursor(XSYSCURSOR_ARROW);
  XLONG x = 0, y = 0;
  SpotPoint(2, x, y);
  ASSERT_EQ(client->MouseBet(x, y, 0), 1);
  EXPECT_EQ(xPlatformGetSystemCursor(), XSYSCURSOR_HAND);
  // Seat 2 asked for with the $25 chip: the stake is placed once the seat is granted.
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  EXPECT_EQ(client->Hand(2).bet, 25.0);
  // The first step is done: the dealer's newest line greets the seated player.
  EXPECT_STREQ(client->lastChatLine, "<Dealer> You sit at table 107. Good luck!");
  ClickSeat(2);  // another chip
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 50.0; })) << LastError();
  EXPECT_EQ(client->betButton, 1);
  EXPECT_EQ(BetButton(*client), CS_NORMAL);
  EXPECT_EQ(Stake(*client), "$50.00");
  EXPECT_EQ(client->GetChipValue(), 25);
  // Player 10, 9; the dealer shows 7 and holds a ten: he stands on 17.
  Deal({Card(TEN), Card(NINE, 1), Card(SEVEN), Card(KING)});
  ASSERT_TRUE(LoopUntil([&] {
    return client->GetActiveSeat() == 2 &&
           client->GetGameState() == CBlackJackClientTable::GS_DECIDE;
  })) << LastError();
  EXPECT_EQ(client->GetCameraSeat(), 2);
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 2), "19");
  // 19 may hit and stand, not split (nine and ten) nor double past... it may double: 50 of 950.
  ASSERT_TRUE(LoopUntil([&] { return StateOf(client->GetDialog(), 156) == 2; })) << LastError();
  EXPECT_EQ(StateOf(client->GetDialog(), 155), 2);
  EXPECT_EQ(StateOf(client->GetDialog(), 157), 4);
  EXPECT_EQ(StateOf(client->GetDialog(), 158), 2);
  // The bets closed: the final-bet button is off; the arrow points at the seat in turn.
  EXPECT_EQ(BetButton(*client), CS_DISABLED);
  EXPECT_EQ(client->GetArrow().GetSeat(), 2);
  client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_STAND);
  // The result stays in view for the kit's three seconds before the cards are gathered.
  ASSERT_TRUE(LoopUntil([&] { return client->Hand(2).win1 > 0; })) << LastError();
  const XULONG paid = xGetTime();
  ASSERT_TRUE(LoopUntil([&] { return client->Hand(2).Count() == 0; })) << LastError();
  EXPECT_GE(xTimeDiff(paid, xGetTime()), 3000u);
  ASSERT_TRUE(LoopUntil([&] { return !client->IsAnimating(); })) << LastError();
  // 50 won on the stake of 50: the balance 1050.
  EXPECT_EQ(client->Hand(2).win1, 50.0);
  EXPECT_EQ(client->GetArrow().GetSeat(), -1);
  EXPECT_EQ(client->lastWinLine, "Player Wins:\x06 $50.00");
  ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }))
      << LastError();
  EXPECT_EQ(Cash(), 1050.0);
  EXPECT_EQ(clientResult, 1) << LastError();
  // The dealer's hand was told: 17; the gain was heard.
  EXPECT_NE(std::find(client->played.begin(), client->played.end(), 30), client->played.end());
  EXPECT_NE(std::find(client->played.begin(), client->played.end(), 2), client->played.end());
}

// A push is named at its hand for the result's hold, as a bust is: the stake stays, nothing is
// won.
TEST_F(BlackJackRoundTest, APushIsNamedAtItsHand) {
  const struct {
    const char* what;
    std::vector<XLONG> cards;  // the player's two, the dealer's two
    XLONG action;              // the player's decision, 0 none
    const char* shown;
  } cases[] = {
      {"eighteens", {TEN, EIGHT, Card(TEN, 1), Card(EIGHT, 1)}, CBlackJackClientTable::ID_STAND,
       "18 PUSH"},
      // The dealer's ten peeks at his ace: both blackjacks.
      {"blackjacks", {ACE, KING, Card(TEN, 1), Card(ACE, 1)}, 0, "21 PUSH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartAndJoin();
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
    shoe.wanted.insert(shoe.wanted.end(), c.cards.begin(), c.cards.end());
    if (c.action) {
      ASSERT_NO_FATAL_FAILURE(Decide(2, c.action));
    }
    ASSERT_TRUE(LoopUntil([&] {
      return client->Hand(2).condition1 == CBlackJackClientTable::HAND_PUSH &&
             client->GetAnimation() == 21;
    })) << LastError();
    EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 2), c.shown);
    EXPECT_EQ(client->Hand(2).win1, 0.0);
    EndTables();
  }
}

// Past the most seats a player may hold, a click on a free circle asks for nothing and the
// dealer says why.
TEST_F(BlackJackRoundTest, AFreeCirclePastTheSeatLimitIsRefusedWithTheReason) {
  StartAndJoin();
  const XLONG most = client->GetScene().maxHands;
  ASSERT_EQ(most, 3);
  for (XLONG seat = 0; seat < most; seat++) {
    ClickSeat(seat);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == 25.0; })) << LastError() << seat;
  }
  for (XLONG seat = most; seat < CBlackJackClientTable::SEATS; seat++) {
    SCOPED_TRACE(seat);
    client->AddChatLine("");
    ClickSeat(seat);
    Loops(5);
    EXPECT_STREQ(client->lastChatLine, "<Dealer> You may hold no more than 3 seats at this table.");
    EXPECT_EQ(CBlackJackClientTest::Pending(*client, seat), 0);
    EXPECT_FALSE(client->IsMine(seat));
    EXPECT_EQ(ServerBet(seat), 0.0);
  }
  // The words are the kit's, as the dealer's other lines.
  ASSERT_TRUE(CBlackJackClientTest::KitText(*client, 10214, "Three at most:"));
  ASSERT_TRUE(CBlackJackClientTest::KitText(*client, 10215, "seats here."));
  client->AddChatLine("");
  ClickSeat(most);
  Loops(5);
  EXPECT_STREQ(client->lastChatLine, "<Dealer> Three at most: 3 seats here.");
}

TEST_F(BlackJackRoundTest, InsuranceIsOfferedOnceTakenOnSeatTwoAndDeclinedOnSeatThreeAtTheTimeOut) {
  StartAndJoin();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  ClickSeat(3);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(3) == 25.0; })) << LastError();
  // Seats 3 then 2 get 10, 9 each; the dealer shows an ace and holds a 7 (soft 18).
  Deal({Card(TEN), Card(TEN, 1), Card(NINE), Card(NINE, 1), Card(ACE), Card(SEVEN)});
  CDialog* ins2 = client->GetInsuranceDialog(2);
  CDialog* ins3 = client->GetInsuranceDialog(3);
  ASSERT_TRUE(LoopUntil([&] { return CPlayerDriver::Window(203 + 2) != nullptr; })) << LastError();
  EXPECT_NE(CPlayerDriver::Window(203 + 3), nullptr);
  EXPECT_EQ(std::count(client->played.begin(), client->played.end(), 8), 1);
  client->OnControl(203 + 2, CBlackJackClientTable::INSURANCE_TAKE);
  client->OnControl(203 + 2, CBlackJackClientTable::INSURANCE_TAKE);  // answered already
  EXPECT_EQ(CPlayerDriver::Window(203 + 2), nullptr);
  (void)ins2, (void)ins3;
  ASSERT_TRUE(LoopUntil([&] { return server->Player(3)->HasAnsweredInsurance() != 0; }))
      << LastError();
  EXPECT_EQ(server->Player(2)->IsInsured(), 1);
  EXPECT_EQ(server->Player(3)->IsInsured(), 0);
  // Both stand on 19 against 18.
  for (XLONG seat : {3, 2}) {
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetActiveSeat() == seat &&
             StateOf(client->GetDialog(), CBlackJackClientTable::ID_STAND) == 2;
    })) << LastError();
    client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_STAND);
  }
  ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }))
      << LastError();
  // +25 on each seat, and the insurance of 12.50 lost: 1037.50.
  EXPECT_EQ(Cash(), 1037.5);
}

// The seat's tag shows the account less what stands on the table at every frame: the insurance
// stays half the bet it was taken on when the hand is doubled after it.
TEST_F(BlackJackRoundTest, TheTagFollowsTheBookingsThroughInsuranceAndADouble) {
  StartAndJoin();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  // 6, 5 against an ace up and a 7 in the hole; the double draws an 8: 19 beats 18.
  Deal({Card(SIX), Card(FIVE), Card(ACE), Card(SEVEN), Card(EIGHT)});
  ASSERT_TRUE(LoopUntil([&] { return CPlayerDriver::Window(203 + 2) != nullptr; })) << LastError();
  client->OnControl(203 + 2, CBlackJackClientTable::INSURANCE_TAKE);
  ASSERT_TRUE(LoopUntil([&] {
    return client->GetActiveSeat() == 2 &&
           StateOf(client->GetDialog(), CBlackJackClientTable::ID_DOUBLE) == 2;
  })) << LastError();
  client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_DOUBLE);
  // Every figure the tag shows beside the account's balance, in order: the stake, the insurance
  // of 12.50 and the double (937.50 at the least) off the 1000 held till the hand is booked, then
  // the booked 1037.50 once the result is paid out. The server holds the same stake against the
  // player's other seats.
  std::vector<std::string> seen;
  XDOUBLE serverStake = -1;
  ASSERT_TRUE(LoopUntil([&] {
    const char* tag = ControlText(client->GetDialog(), CBlackJackClientTable::ID_CASH + 2);
    char pair[80];
    snprintf(pair, sizeof pair, "%s of %.2f", tag ? tag : "(none)", Cash());
    if (seen.empty() || seen.back() != pair) seen.push_back(pair);
    if (serverStake < 0 && server->Player(2)->IsDoubled(1))
      serverStake = server->GetUserStake(user);
    return Betting();
  })) << LastError();
  const std::vector<std::string> expected = {"$962.50 of 1000.00", "$937.50 of 1000.00",
                                             "$937.50 of 1037.50", "$1037.50 of 1037.50"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(serverStake, 62.5);
}

// The first chip lit is the smallest that meets the table's minimum on its own, so that a seat
// taken with one chip is not voided at the close.
TEST_F(BlackJackRoundTest, SittingDownSelectsTheSmallestChipThatMeetsTheTableMinimum) {
  const struct {
    XLONG limits;  // the created table's limit choice
    XLONG chip;    // the chip lit, 1 to 5
    XDOUBLE value;
  } cases[] = {{115, 1, 1}, {116, 2, 5}, {117, 3, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limits " << c.limits);
    limitChoice = c.limits;
    ASSERT_NO_FATAL_FAILURE(Start(20, 0));
    ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
        << LastError();
    EXPECT_EQ(client->GetPanel()->GetSelectedChip(), c.chip);
    // A click on a circle takes the seat with a stake the close keeps.
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == c.value; })) << LastError();
    ASSERT_TRUE(LoopUntil([&] { return server->GetServerState() == CServerTableBase::STATE_GAME; }))
        << LastError();
    EXPECT_EQ(ServerBet(2), c.value);
    EXPECT_EQ(server->Seat(2)->betFlag, 1);
    EndTables();
  }
}

// A stake below the table minimum is voided at the close with its words, every time, once for
// all the player's seats; the rounds sat out after it do not say them again.
TEST_F(BlackJackRoundTest, TheMinimumIsSaidAtEachVoidAndNotAgainForTheRoundsSatOutAfterIt) {
  StartAndJoin();
  auto minimumLines = [&] {
    CChatWindow* chat = client->GetPanel()->GetChatWindow();
    int n = 0;
    for (XLONG i = 0; i < chat->GetNumEntries(); i++)
      if (const char* text = chat->GetEntryText(i); text && strstr(text, "table minimum is $5"))
        n++;
    return n;
  };
  client->GetPanel()->SelectChip(1);
  // Seat 2 holds $1; seat 3 is held without a bet (its chip taken back).
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 1.0; })) << LastError();
  ClickSeat(3);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(3) == 1.0; })) << LastError();
  ClickSeat(3, 2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(3) == 0.0; })) << LastError();
  // Said once as the stake is placed (Final bet stays dark), once more as it is voided.
  EXPECT_EQ(minimumLines(), 1);
  ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
  EXPECT_EQ(minimumLines(), 2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 0.0 && client->Hand(2).bet == 0.0; }))
      << LastError();
  // The next round sat out says nothing.
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
  EXPECT_EQ(minimumLines(), 2);
  // Another stake below it is explained again, as it is placed and as it is voided.
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 1.0; })) << LastError();
  EXPECT_EQ(minimumLines(), 3);
  ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
  EXPECT_EQ(minimumLines(), 4);
}

// What the dealer says at a close of the bets and after it, as the chat shows it: a stake below
// the minimum is explained once for all the seats; a seat without a stake sits the round out in
// silence; a held seat the server gives up for lack of a stake is named once, with the reason:
// no stake, or one voided below the minimum.
TEST_F(BlackJackRoundTest, TheDealerSpeaksOnceOfAStakeBelowTheMinimumOrASeatGivenUp) {
  struct TCase {
    const char* name;
    std::vector<XLONG> stakes;  // seats 2, 3, ... in the order taken: the chip ($1 or $25), 0 none
    bool untilGivenUp;          // the rounds sat out go on until the server gives up seat 2
    std::vector<std::string> said;
    bool otherWords = false;  // the kit's words for a seat given up are others
  };
  const TCase cases[] = {
      {"a stake below", {1}, false, {"The table minimum is $5"}},
      // The second seat, voided, is given up with the close.
      {"two stakes below", {1, 1}, false,
       {"The table minimum is $5", "Seat 4 was given up: its stake was below the table minimum."}},
      {"a stake and a stake below beside it", {25, 1}, false,
       {"The table minimum is $5", "Seat 4 was given up: its stake was below the table minimum."}},
      {"a stake and an empty second seat", {25, 0}, false,
       {"Seat 4 was given up: it had no stake."}},
      {"a stake below and an empty second seat", {1, 0}, false,
       {"The table minimum is $5", "Seat 4 was given up: it had no stake."}},
      {"a lone seat sits out", {0}, false, {}},
      {"a lone seat sits out until given up", {0}, true,
       {"Seat 3 was given up: it had no stake."}},
      {"a lone seat sits out until given up, in the kit's words", {0}, true,
       {"Spot 3 is free: no stake."}, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartAndJoin();
    if (k.otherWords) {
      ASSERT_TRUE(CBlackJackClientTest::KitText(*client, 10212, "Spot"));
      ASSERT_TRUE(CBlackJackClientTest::KitText(*client, 10213, "is free: no stake."));
    }
    CChatWindow* chat = client->GetPanel()->GetChatWindow();
    for (size_t i = 0; i < k.stakes.size(); i++) {
      const XLONG seat = 2 + static_cast<XLONG>(i);
      client->GetPanel()->SelectChip(k.stakes[i] == 1 ? 1 : 3);
      ClickSeat(seat);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) > 0.0; })) << LastError();
      if (!k.stakes[i]) {
        ClickSeat(seat, 2);
        ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == 0.0; })) << LastError();
      }
    }
    // The greeting and the first step stay out of what is counted.
    Loops(5);
    const XLONG before = chat->GetNumEntries();
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    if (k.untilGivenUp) {
      ASSERT_TRUE(LoopUntil([&] { return !server->Seat(2)->IsTaken(); }, 40000)) << LastError();
    } else {
      // Past the seats the close gives up, to the next bets or the deal.
      ASSERT_TRUE(LoopUntil([&] {
        return server->GetServerState() == CServerTableBase::STATE_GAME || Betting();
      })) << LastError();
    }
    Loops(50);
    // A line wider than a row goes on in an entry without a name.
    std::vector<std::string> said;
    bool dealer = false;
    for (XLONG i = chat->GetNumEntries() - before - 1; i >= 0; i--) {
      const char* name = chat->GetEntryName(i);
      if (*name) dealer = !strcmp(name, "Dealer");
      if (!dealer) continue;
      if (*name)
        said.push_back(chat->GetEntryText(i));
      else
        said.back() += chat->GetEntryText(i);
    }
    EXPECT_EQ(said, k.said);
    EndTables();
  }
}

// Final bet stays dark while every stake is below the minimum: the dealer says why as the stake
// comes to that, once, not first when the bets close.
TEST_F(BlackJackRoundTest, AStakeBelowTheMinimumIsToldAtOnce) {
  struct TCase {
    const char* name;
    std::vector<std::pair<XLONG, XLONG>> clicks;  // seat, chip ($1 or $25)
    XLONG betButton;
    std::vector<std::string> said;
  };
  const std::vector<std::string> minimum{"The table minimum is $5"};
  const TCase cases[] = {
      {"one $1 chip", {{2, 1}}, CS_DISABLED, minimum},
      {"three $1 chips", {{2, 1}, {2, 1}, {2, 1}}, CS_DISABLED, minimum},
      {"$1 on two seats", {{2, 1}, {3, 1}}, CS_DISABLED, minimum},
      // Told once on the way up to the minimum.
      {"five $1 chips", {{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}}, CS_NORMAL, minimum},
      {"$25", {{2, 25}}, CS_NORMAL, {}},
      // Final bet is lit: the $1 is explained when it is voided at the close.
      {"$25 and $1 beside it", {{2, 25}, {3, 1}}, CS_NORMAL, {}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartAndJoin();
    CChatWindow* chat = client->GetPanel()->GetChatWindow();
    // The first step's line stays out of what is counted.
    Loops(5);
    const XLONG before = chat->GetNumEntries();
    XDOUBLE staked[CBlackJackClientTable::SEATS] = {};
    for (const auto& [seat, chip] : k.clicks) {
      client->GetPanel()->SelectChip(chip == 1 ? 1 : 3);
      ClickSeat(seat);
      staked[seat] += chip;
      ASSERT_TRUE(LoopUntil([&, seat = seat] { return ServerBet(seat) == staked[seat]; }))
          << LastError();
    }
    Loops(5);
    ASSERT_TRUE(Betting());
    EXPECT_EQ(BetButton(*client), k.betButton);
    std::vector<std::string> said;
    for (XLONG i = chat->GetNumEntries() - before - 1; i >= 0; i--)
      if (!strcmp(chat->GetEntryName(i), "Dealer") && strstr(chat->GetEntryText(i), "table"))
        said.push_back(chat->GetEntryText(i));
    // The greeting ("You sit at table 107") is no refusal.
    std::erase_if(said, [](const std::string& l) { return l.find("sit at") != l.npos; });
    EXPECT_EQ(said, k.said);
    EndTables();
  }
}

// ---- The client's own rules, on a table without a server ----

class BlackJackRulesTest : public BlackJackClientTest {
protected:
  void SetUp() override {
    BlackJackClientTest::SetUp();
    ASSERT_EQ(InitClient(), 1) << LastError();
    client->GetPanel()->SelectChip(3);  // the $25 chip these rules stake
    ASSERT_EQ(client->AllocateSlot(2, user), 1);
    ASSERT_EQ(client->AllocateSlot(3, user), 1);
  }
  // Seat 2's hand of `cards` with its bet and the seat's cash, and its turn.
  void Hand(std::vector<XLONG> cards, XDOUBLE bet, XDOUBLE money) {
    CBlackJackHand& h = client->Hand(2);
    h.Reset();
    for (XLONG c : cards) h.Current()->AddCard(c);
    h.bet = h.stakeOnTable = bet;
    CBlackJackClientTest::Money(*client, 2) = money;
    CBlackJackClientTest::SetActiveSeat(*client, 2);
    CBlackJackClientTest::Reset(*client);
  }
};

TEST_F(BlackJackRulesTest, WhatADecisionOffersFollowsTheHand) {
  struct Case {
    const char* what;
    std::vector<XLONG> cards;
    XDOUBLE bet, money;
    XLONG hitStand, split, doubled, decided;
    const char* line;  // the action window's line while the hand is played
  };
  const char* kPlain = "Your turn: hit or stand";
  const Case cases[] = {
      // Soft 21 stands at once: hit and stand are never offered, and the stand leaves every
      // button off and takes the action window away.
      {"A,10", {Card(ACE), Card(TEN)}, 25, 100, 4, 4, 4, CBlackJackClientTable::ACT_STAND, ""},
      {"A,10,5", {Card(ACE), Card(TEN), Card(FIVE)}, 25, 100, 2, 4, 4, 0, kPlain},
      {"10,K", {Card(TEN), Card(KING)}, 25, 100, 2, 2, 2, 0,
       "Your turn: hit, stand, split or double"},
      {"9,10", {Card(NINE), Card(TEN)}, 25, 100, 2, 4, 2, 0, "Your turn: hit, stand or double"},
      // A double needs the stake again in free money: 25 of 50 does, of 49.99 not.
      {"5,6 fits", {Card(FIVE), Card(SIX)}, 25, 50, 2, 4, 2, 0, "Your turn: hit, stand or double"},
      {"5,6 short", {Card(FIVE), Card(SIX)}, 25, 49.99, 2, 4, 4, 0, kPlain},
      {"8,8 short", {Card(EIGHT), Card(EIGHT, 1)}, 25, 49.99, 2, 4, 4, 0, kPlain},
      {"bust",
       {Card(TEN), Card(SIX), Card(KING)},
       25,
       100,
       4,
       4,
       4,
       CBlackJackClientTable::ACT_BUST,
       ""},
  };
  XLONG shownX = 0, shownY = 0, awayX = 0;
  CDialog* action = CBlackJackClientTest::ActionWindow(*client, shownX, shownY, awayX);
  ASSERT_NE(action, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hand(c.cards, c.bet, c.money);
    action->SetPos(shownX, shownY);  // slid in for the turn
    CBlackJackClientTest::Arm(*client);
    ASSERT_EQ(CBlackJackClientTest::Decide(*client), 1) << LastError();
    EXPECT_EQ(StateOf(client->GetDialog(), 155), c.hitStand);
    EXPECT_EQ(StateOf(client->GetDialog(), 156), c.hitStand);
    EXPECT_EQ(StateOf(client->GetDialog(), 157), c.split);
    EXPECT_EQ(StateOf(client->GetDialog(), 158), c.doubled);
    EXPECT_EQ(CBlackJackClientTest::LastAction(*client), c.decided);
    for (int i = 0; i < 20; i++) {
      xTestAdvanceClock(20);
      xHandler();
    }
    XLONG x = 0, y = 0;
    action->GetPos(x, y);
    EXPECT_EQ(y, shownY);
    if (*c.line) {
      EXPECT_STREQ(ControlText(action, CBlackJackClientTable::ID_ACTION_LINE), c.line);
      EXPECT_EQ(x, shownX);
    } else {
      EXPECT_EQ(x, awayX);
    }
  }
}

TEST_F(BlackJackRulesTest, TheBetLimitsRefuseWithTheDealersLineAndSendNothing) {
  CBlackJackClientTest::Betting(*client);
  struct Case {
    XDOUBLE money, amount;
    XLONG placed;
    const char* line;
  };
  const Case cases[] = {
      {1000, 500, 1, ""},
      {1000, 500.01, 0, "<Dealer> The table maximum is $500"},
      {480, 480, 1, ""},
      {480, 480.01, 0, "<Dealer> Not enough money $480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    client->Hand(2).Reset();
    client->Hand(3).Reset();
    CBlackJackClientTest::Money(*client, 2) = c.money;
    client->AddChatLine("");
    EXPECT_EQ(client->PlaceBet(c.amount, 2, 0), c.placed);
    EXPECT_EQ(client->Hand(2).bet, c.placed ? c.amount : 0.0);
    EXPECT_EQ(std::string(client->lastChatLine), c.line);
  }
  // Right-clicks take 130 to 125 and 125 to 100.
  client->Hand(2).bet = client->Hand(2).stakeOnTable = 130;
  CBlackJackClientTest::Money(*client, 2) = 1000;
  XLONG x = 0, y = 0;
  SpotPoint(2, x, y);
  for (XDOUBLE left : {125.0, 100.0}) {
    client->MouseBet(x, y, 0);
    ASSERT_EQ(client->MouseBet(x, y, 2), 1) << LastError();
    EXPECT_EQ(client->Hand(2).bet, left);
  }
}

TEST_F(BlackJackRulesTest, AtTheTimeOutAStakeBelowTheMinimumIsRefusedAndGoesBack) {
  CBlackJackClientTest::Limits(*client, 25, 1000);
  CBlackJackClientTest::Money(*client, 2) = 1000;
  CBlackJackClientTest::Money(*client, 3) = 1000;
  client->Hand(2).bet = client->Hand(2).stakeOnTable = 10;
  client->Hand(3).bet = client->Hand(3).stakeOnTable = 25;
  ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
  EXPECT_EQ(std::string(client->lastChatLine), "<Dealer> The table minimum is $25");
  // The dealer speaks in the panel's chat window, though this table has no chat link.
  CChatWindow* chat = client->GetPanel()->GetChatWindow();
  ASSERT_GT(chat->GetNumEntries(), 0);
  EXPECT_STREQ(chat->GetEntryName(0), "Dealer");
  EXPECT_STREQ(chat->GetEntryText(0), "The table minimum is $25");
  EXPECT_EQ(client->GetAnimation(), 16);
  EXPECT_EQ(client->Hand(2).settledBet, 0.0);
  EXPECT_EQ(client->Hand(3).settledBet, 25.0);
  EXPECT_EQ(client->IsBetsClosed(), 1);
  EXPECT_EQ(client->betButton, 0);
}

TEST_F(BlackJackRulesTest, RebetShortOfMoneyLeavesThatSeatAsItIs) {
  CBlackJackClientTest::Betting(*client);
  client->Hand(2).previousBet = 100;
  client->Hand(3).previousBet = 40;
  CBlackJackClientTest::Money(*client, 2) = 90;
  CBlackJackClientTest::Money(*client, 3) = 90;
  ASSERT_EQ(client->SetOldBet(), 1) << LastError();
  EXPECT_EQ(client->Hand(2).bet, 0.0);
  EXPECT_EQ(client->Hand(3).bet, 40.0);
  // The rebet stake leaves the seats' shown balance at once: 90 - 40.
  for (XLONG seat : {2, 3})
    EXPECT_STREQ(ControlText(client->GetDialog(), CBlackJackClientTable::ID_CASH + seat),
                 "$ 50.00");
}

TEST_F(BlackJackRulesTest, TheCameraComesBackToThePlayersFirstSeatAfterAReconnect) {
  // Seats 2 and 3 held, the camera on seat 2: it stays; from seat 4 it comes to seat 2.
  for (XLONG from : {2, 4}) {
    SCOPED_TRACE(from);
    ASSERT_EQ(client->SetCameraPosition(from), 1) << LastError();
    ASSERT_EQ(client->HandleReconnectEnd(), 1) << LastError();
    EXPECT_EQ(client->GetCameraSeat(), 2);
  }
}

TEST_F(BlackJackRulesTest, AChipOnAFreeSeatAsksForItAndIsPlacedWhenGrantedOrDropped) {
  CBlackJackClientTest::Betting(*client);
  CBlackJackClientTest::Money(*client, 2) = 1000;
  CBlackJackClientTest::Money(*client, 3) = 1000;
  for (XLONG answer : {-1, 1}) {
    SCOPED_TRACE(answer);
    const XLONG seat = answer == 1 ? 0 : 1;
    XLONG x = 0, y = 0;
    SpotPoint(seat, x, y);
    client->MouseBet(x, y, 0);
    ASSERT_EQ(client->MouseBet(x, y, 1), 1) << LastError();
    EXPECT_EQ(CBlackJackClientTest::Pending(*client, seat), 25);
    if (answer == 1) {
      ASSERT_EQ(client->AllocateSlot(seat, user), 1);
      CBlackJackClientTest::Money(*client, seat) = 1000;
    }
    ASSERT_EQ(client->HandleAllocate(seat, user, answer), 1) << LastError();
    EXPECT_EQ(client->Hand(seat).bet, answer == 1 ? 25.0 : 0.0);
    EXPECT_EQ(CBlackJackClientTest::Pending(*client, seat), 0);
  }
}

TEST_F(BlackJackRulesTest, ADoubledTwentyShowsTwoPilesOfTenOnTheOuterPlaces) {
  struct Case {
    XDOUBLE bet;
    XLONG doubled, split;
    std::vector<XLONG> piles;  // the nine piles of the seat
  };
  const Case cases[] = {
      {20, 0, 0, {0, 0, 0, 0, 20, 0, 0, 0, 0}},
      {20, 1, 0, {0, 0, 0, 10, 0, 10, 0, 0, 0}},
      {25, 1, 0, {0, 0, 0, 12, 0, 12, 0, 0, 0}},  // halved as whole dollars
      {20, 0, 1, {0, 20, 0, 0, 0, 0, 0, 20, 0}},  // a split seat: both hands' middles
      // A doubled split hand keeps one pile: two would not fit in the circle beside the other's.
      {40, 1, 1, {0, 40, 0, 0, 0, 0, 0, 40, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bet);
    CBlackJackHand& h = client->Hand(2);
    h.Reset();
    h.bet = c.bet;
    h.doubled1 = c.doubled;
    h.split = c.split;
    h.betHand2 = c.split ? c.bet : 0;
    CBlackJackClientTest::Rebuild(*client);
    std::vector<XLONG> piles;
    for (XLONG i = 0; i < 9; i++) piles.push_back(CBlackJackClientTest::Pile(*client, 2, i));
    EXPECT_EQ(piles, c.piles);
  }
}

TEST_F(BlackJackRulesTest, AReconnectLaysTheCardsInTheirPlacesAtOnceAndSilently) {
  using T = CBlackJackClientTest;
  const SBlackJackScene& sc = client->GetScene();
  CCardTable3D& t = client->GetCardTable();
  T::Reconnecting(*client, true);
  client->played.clear();
  // The replayed deal: seat 2's ten and nine, the dealer's seven and his hidden card.
  for (auto [seat, card] : std::vector<std::pair<XLONG, XLONG>>{
           {2, Card(TEN)}, {5, Card(SEVEN)}, {2, Card(NINE, 1)}, {5, -1}}) {
    ASSERT_EQ(T::AnimCard(*client, seat, card), 1) << LastError();
    EXPECT_EQ(client->GetAnimation(), 0) << seat;
  }
  EXPECT_TRUE(client->played.empty());
  auto at = [](const CObject3D* o, const TPoint3D& p) {
    return o && std::fabs(o->position.x - p.x) < 1e-9 && std::fabs(o->position.y - p.y) < 1e-9 &&
           std::fabs(o->position.z - p.z) < 1e-9;
  };
  EXPECT_TRUE(at(t.GetStack(2)->GetCard(1), sc.Place(2, 0)));
  EXPECT_TRUE(at(t.GetStack(2)->GetCard(2), sc.Place(2, 1)));
  EXPECT_TRUE(at(t.GetStack(5)->GetCard(1), sc.Place(5, 0)));
  EXPECT_TRUE(at(T::DummyCard(*client), sc.Place(5, 1)));
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 2), "19");
  // Past the reconnect a card is heard and flies.
  T::Reconnecting(*client, false);
  ASSERT_EQ(T::AnimCard(*client, 3, Card(TWO)), 1) << LastError();
  EXPECT_EQ(client->played, std::vector<XLONG>{1});
  EXPECT_EQ(client->GetAnimation(), 1);
  EXPECT_FALSE(at(t.GetStack(3)->GetCard(1), sc.Place(3, 0)));
}

TEST_F(BlackJackRoundTest, AfterTheScanOfATenTheDealersCardsLieFaceUpAndFaceDownInTheirPlaces) {
  StartAndJoin();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  // Player 5, 6; the dealer shows a ten and holds a seven: the scan finds no blackjack.
  Deal({Card(FIVE), Card(SIX, 1), Card(TEN), Card(SEVEN)});
  ASSERT_TRUE(LoopUntil([&] {
    return client->GetActiveSeat() == 2 &&
           client->GetGameState() == CBlackJackClientTable::GS_DECIDE && !client->IsAnimating();
  })) << LastError();
  Loops(5);
  const SBlackJackScene& sc = client->GetScene();
  // The ten's face at its place, left of the face-down card that lies half under it.
  TPoint3D ten = sc.Place(5, 0);
  ten.x -= 0.25;
  EXPECT_GT(PaperAround(ten), 128);
  // The face-down card shows its back where it went back to after the scan, not the cloth.
  TPoint3D hidden = sc.Place(5, 1);
  hidden.x += 0.3;
  EXPECT_GT(BackAround(hidden), 64);
  CObject3D* dummy = CBlackJackClientTest::DummyCard(*client);
  EXPECT_DOUBLE_EQ(dummy->position.x, sc.Place(5, 1).x);
  EXPECT_DOUBLE_EQ(dummy->rotation.x, 90);
  // The hidden card turned in the dealer's turn: both faces show, and so do the totals.
  client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_STAND);
  ASSERT_TRUE(LoopUntil([&] {
    return client->GetCardTable().GetStack(5)->GetNumCards() == 2 && !client->IsAnimating();
  })) << LastError();
  EXPECT_GT(PaperAround(ten), 128);
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 5), "17");
}

TEST_F(BlackJackRoundTest, ASplitLeavesNoGhostOfThePairAndShowsEachHandsTotalBesideItsCards) {
  StartAndJoin();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  // Eights split against the dealer's 19; the second hand takes a ten (18), the first a three.
  Deal({Card(EIGHT), Card(EIGHT, 1), Card(NINE), Card(TEN), Card(TEN, 2), Card(THREE)});
  CBlackJackHand& h = client->Hand(2);
  ASSERT_TRUE(LoopUntil([&] {
    return client->GetActiveSeat() == 2 && !client->IsAnimating() &&
           StateOf(client->GetDialog(), CBlackJackClientTable::ID_SPLIT) == CS_NORMAL;
  })) << LastError();
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 2), "16");
  client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_SPLIT);
  ASSERT_TRUE(LoopUntil([&] {
    return h.split && h.Stack(1)->GetNumCards() == 2 && h.Stack(2)->GetNumCards() == 2 &&
           !client->IsAnimating();
  })) << LastError();
  Loops(5);
  // No ghost of the pair: the felt is a fresh composition of the two hands and nothing else,
  // and the screen a fresh drawing over it.
  CRedrawCheck check("ASplitLeavesNoGhostOfThePair", oldDir, [this] { Loop(); });
  ASSERT_TRUE(check.Turns(2)) << check.Report();
  const CBitmap& layer = *glb->activeScreen->persistent;
  CBitmap fresh;
  ASSERT_EQ(fresh.CreateRGB(layer.width, layer.height, layer.depth, layer.redBits, layer.greenBits,
                            layer.blueBits, layer.redShift, layer.greenShift, layer.blueShift, 0),
            1);
  ASSERT_EQ(client->ComposeFeltInto(fresh), 1);
  EXPECT_TRUE(check.PersistentIs(fresh, "after the split")) << check.Report();
  // Each hand's total, and none for the pair.
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 2), "");
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 6 + 2), "11");
  EXPECT_STREQ(client->ValueText(CBlackJackClientTable::ID_VALUE + 11 + 2), "18");
}

// The pointer's clicks on a betting circle as the window system delivers them: a quick one (the
// move, press and release all before one frame, as a tap or `xdotool click`) and a held one (the
// release a frame later) each take a free seat with the chosen chip, then add one chip.
TEST_F(BlackJackRoundTest, AQuickOrHeldClickOnACircleCountsOnce) {
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick clicks" : "held clicks");
    StartAndJoin();
    auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
    XLONG x = 0, y = 0;
    SpotPoint(2, x, y);
    x += dib->windowOffsetX;
    y += dib->windowOffsetY;
    // The pointer's first move only tells where it was.
    PushMouse(SDL_MOUSEMOTION, 0, 0);
    Loops(2);
    auto click = [&] {
      PushMouse(SDL_MOUSEMOTION, x, y);
      PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
      if (!quick) Loops(2);
      PushMouse(SDL_MOUSEBUTTONUP, x, y);
      Loops(2);
    };
    click();
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
    click();
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 50.0; })) << LastError();
    Loops(10);
    EXPECT_EQ(client->Hand(2).bet, 50.0);
    EXPECT_EQ(ServerBet(2), 50.0);
    EndTables();
  }
}

// The picture saved in the details shows at the seat: her set (female) chooses the sheet's row,
// her picture index the picture in it.
TEST_F(BlackJackRoundTest, ThePlayersOwnPictureShowsAtHisSeat) {
  ASSERT_NO_FATAL_FAILURE(ChoosePicture(1, 2));
  StartAndJoin();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  Loops(5);
  EXPECT_EQ(PictureMisses(client->GetDialog()->GetCtrl(CBlackJackClientTable::ID_ICON + 2), 1, 2),
            0);
}

// In every camera pose the seat it looks from keeps its picture, name and cash off its own chip
// piles and out from under the action line, the time meter and the buttons.
TEST_F(BlackJackRoundTest, InEveryPoseThePlayersTagLeavesHisPilesAndTheControlsFree) {
  StartAndJoin();
  struct SBox {
    std::string what;
    XLONG x0, y0, x1, y1;  // x1, y1 exclusive
  };
  auto meets = [](const SBox& a, const SBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  };
  auto boxOf = [](CControlBase* c, const std::string& what) {
    XLONG x = 0, y = 0, w = 0, h = 0;
    c->GetPos(x, y);
    c->GetSize(w, h);
    return SBox{what, x, y, x + w, y + h};
  };
  CDialog* d = client->GetDialog();
  XLONG actionX = 0, actionY = 0, awayX = 0;
  CDialog* action = CBlackJackClientTest::ActionWindow(*client, actionX, actionY, awayX);
  ASSERT_NE(action, nullptr);
  const SBlackJackScene& scene = client->GetScene();
  // Each pile as high as a $100 stake stands.
  const XLONG pileHeight = CBlackJackClientTest::PileHeight(*client, 100);
  ASSERT_GT(pileHeight, 0);
  for (XLONG pose = 0; pose < 5; pose++) {
    SCOPED_TRACE(pose);
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    std::vector<SBox> tag = {
        boxOf(d->GetCtrl(CBlackJackClientTable::ID_ICON + pose), "picture"),
        boxOf(d->GetCtrl(CBlackJackClientTable::ID_NAME + pose), "name"),
        boxOf(d->GetCtrl(CBlackJackClientTable::ID_CASH + pose), "cash")};
    std::vector<SBox> kept;
    for (XLONG id : {CBlackJackClientTable::ID_METER, CBlackJackClientTable::ID_HIT,
                     CBlackJackClientTable::ID_STAND, CBlackJackClientTable::ID_SPLIT,
                     CBlackJackClientTable::ID_DOUBLE, CBlackJackClientTable::ID_REBET})
      kept.push_back(boxOf(d->GetCtrl(id), "control " + std::to_string(id)));
    XLONG aw = 0, ah = 0;
    action->GetSize(aw, ah);
    kept.push_back({"action line", actionX, actionY, actionX + aw, actionY + ah});
    for (XLONG slot = 0; slot < 10; slot++) {
      const TPoint3D p = slot < 9 ? scene.ChipPoint(pose, slot) : scene.InsurancePoint(pose, 0);
      XLONG x = 0, y = 0;
      ASSERT_TRUE(xBlackJackProject(client->GetCardTable().camera, p, x, y));
      const XLONG bottom = y + scene.chipYSize / 2;
      kept.push_back({"pile " + std::to_string(slot), x - scene.chipXSize / 2,
                      bottom - pileHeight, x + scene.chipXSize / 2, bottom});
    }
    for (const SBox& t : tag)
      for (const SBox& k : kept)
        EXPECT_FALSE(meets(t, k)) << t.what << " (" << t.x0 << "," << t.y0 << ")-(" << t.x1 << ","
                                  << t.y1 << ") covers " << k.what << " (" << k.x0 << "," << k.y0
                                  << ")-(" << k.x1 << "," << k.y1 << ")";
  }
}

// The insurance stake stands on the seat's insurance place; a lost one goes from there to the
// dealer, a won one is laid from the dealer on its win place, and the lost pile leaves the cloth.
TEST_F(BlackJackRoundTest, TheInsuranceStandsOnItsOwnPlaceAndMovesFromOrToIt) {
  // A $1 stake's insurance is half a dollar: its pile shows too.
  for (const XDOUBLE stake : {25.0, 1.0})
  for (const bool dealerBlackjack : {false, true}) {
    SCOPED_TRACE(dealerBlackjack ? "the dealer's blackjack" : "no dealer blackjack");
    SCOPED_TRACE(stake);
    limitChoice = stake < 5 ? 115 : 0;
    StartAndJoin();
    client->GetPanel()->SelectChip(stake < 5 ? 1 : 3);
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == stake; })) << LastError();
    // 10, 9 against the dealer's ace; he holds a seven or a king.
    Deal({Card(TEN), Card(NINE), Card(ACE), dealerBlackjack ? Card(KING) : Card(SEVEN)});
    ASSERT_TRUE(LoopUntil([&] { return CPlayerDriver::Window(203 + 2) != nullptr; }))
        << LastError();
    const SBlackJackScene& scene = client->GetScene();
    auto chipPixels = [&] {
      return CountAround(scene.InsurancePoint(2, 0), [](int r, int g, int b) {
        return !(g > r + 30 && g > b + 15);  // not the cloth's green
      });
    };
    const int before = chipPixels();
    client->OnControl(203 + 2, CBlackJackClientTable::INSURANCE_TAKE);
    ASSERT_TRUE(LoopUntil([&] { return client->Hand(2).insured == 1; })) << LastError();
    Loops(3);
    EXPECT_GT(chipPixels(), before + 20);
    // The insurance's chips start their move: from the pile to the dealer, or from the dealer to
    // the win place.
    SMoveSeen move;
    ASSERT_TRUE(NextChipMove(move)) << LastError();
    XLONG from[2] = {}, to[2] = {};
    const CCamera3D& cam = client->GetCardTable().camera;
    XLONG dealer[2] = {scene.dealerCoords[2 * client->GetCameraSeat()],
                       scene.dealerCoords[2 * client->GetCameraSeat() + 1]};
    if (dealerBlackjack) {
      from[0] = dealer[0], from[1] = dealer[1];
      ASSERT_TRUE(xBlackJackProject(cam, scene.InsurancePoint(2, 1), to[0], to[1]));
    } else {
      ASSERT_TRUE(xBlackJackProject(cam, scene.InsurancePoint(2, 0), from[0], from[1]));
      to[0] = dealer[0], to[1] = dealer[1];
    }
    EXPECT_EQ(move.tx, to[0]);
    EXPECT_EQ(move.ty, to[1]);
    EXPECT_LE(std::hypot(move.x - from[0], move.y - from[1]), move.step + 2);
    if (!dealerBlackjack) {
      // The lost pile has reached the dealer before the seat's turn, and left the cloth.
      ASSERT_TRUE(LoopUntil([&] {
        return !CBlackJackClientTest::ChipsFlying(*client) ||
               Deciding(2, CBlackJackClientTable::ID_STAND);
      })) << LastError();
      EXPECT_FALSE(CBlackJackClientTest::ChipsFlying(*client));
      Loops(3);
      EXPECT_LT(chipPixels(), 20);
    }
    EndTables();
  }
}

// A player's blackjack is paid from the seat's hand-out point to the seat's bet.
TEST_F(BlackJackRoundTest, ABlackjackIsPaidFromTheSeatsHandOutPoint) {
  StartAndJoin();
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  Deal({Card(ACE), Card(KING), Card(SEVEN), Card(NINE)});
  SMoveSeen move;
  ASSERT_TRUE(NextChipMove(move)) << LastError();
  const SBlackJackScene& scene = client->GetScene();
  const CCamera3D& cam = client->GetCardTable().camera;
  XLONG fx = 0, fy = 0, bx = 0, by = 0;
  ASSERT_TRUE(xBlackJackProject(cam, scene.HandoutPoint(2, 0), fx, fy));
  ASSERT_TRUE(xBlackJackProject(cam, scene.ChipPoint(2, 4), bx, by));
  EXPECT_EQ(move.tx, bx);
  EXPECT_EQ(move.ty, by);
  EXPECT_LE(std::hypot(move.x - fx, move.y - fy), move.step + 2);
  EXPECT_EQ(client->Hand(2).win1, 37.5);
}

namespace {

XLONG YOf(CDialog* d) {
  XLONG x = 0, y = 0;
  d->GetPos(x, y);
  return y;
}

// The shown frame's pixels (red, green, blue packed) in the rectangle.
std::vector<XULONG> Shown(XLONG x0, XLONG y0, XLONG w, XLONG h) {
  return ShownPixels(x0, y0, w, h);
}

size_t Same(const std::vector<XULONG>& a, const std::vector<XULONG>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] == b[i];
  return n;
}

// A slide seen frame by frame: from `from` to `to` without turning back, through at least three
// places between them, so it is a move and not a jump.
void ExpectSlide(const std::vector<XLONG>& ys, XLONG from, XLONG to, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(ys.empty());
  EXPECT_EQ(ys.front(), from);
  EXPECT_EQ(ys.back(), to);
  std::vector<XLONG> between;
  for (size_t i = 1; i < ys.size(); i++) {
    EXPECT_TRUE(to > from ? ys[i] >= ys[i - 1] : ys[i] <= ys[i - 1]) << ys[i - 1] << " " << ys[i];
    if (ys[i] != ys[i - 1] && ys[i] != to) between.push_back(ys[i]);
  }
  EXPECT_GE(between.size(), 3u);
}

}  // namespace

// The panel's seat strip and its betting window stand in view while the player bets, slide away
// over several frames when the bets close, stay away through the round (hit and stand stay on
// the table), and slide back with the next bets, where the strip, the circles and Rebet take the
// player's clicks again. The strip, at the top, comes from above the window and goes back there:
// in no frame, from the table's opening on, does it stand over the felt or the panel. Bets closed
// with nothing staked (the chip taken back) start no round: both stay in view, not a frame away,
// through to the next bets.
TEST_F(BlackJackRoundTest, TheSeatStripAndTheBettingWindowSlideAwayWithTheBetsAndBackWithTheNext) {
  struct SCase {
    const char* name;
    bool stake;  // $25 left on seat 2, and a round played
  };
  for (const SCase& k : {SCase{"a round played", true}, SCase{"nothing staked", false}}) {
    SCOPED_TRACE(k.name);
    Start();
    CTablePanel* panel = client->GetPanel();
    CDialog* strip = panel->GetDialog(CBlackJackClientTable::SEAT_STRIP);
    CDialog* bets = panel->GetDialog(CTablePanel::DLG_BETS);
    ASSERT_TRUE(strip && bets);
    // Their places in the kit: the strip at the top left, the bets on the panel; the bets go away
    // below the screen, the strip above it.
    constexpr XLONG kStripY = 8, kBetsY = 536, kAway = 600;
    XLONG stripX = 0, y = 0, w = 0, h = 0;
    strip->GetPos(stripX, y);
    strip->GetSize(w, h);
    const XLONG stripAway = -h;
    std::vector<XLONG> opening{YOf(strip)};
    ASSERT_TRUE(LoopUntil([&] {
      opening.push_back(YOf(strip));
      return client->IsJoined() && client->GetSeatButtonState() == 2 && YOf(strip) == kStripY;
    })) << LastError();
    ExpectSlide(opening, stripAway, kStripY, "the strip at the opening");
    EXPECT_EQ(YOf(bets), kBetsY);
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
    if (!k.stake) {
      ClickSeat(2, 2);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 0.0; })) << LastError();
    }
    Loops(2);
    // The strip's buttons on show (a taken seat has none), pixel by pixel.
    std::vector<XLONG> offered;
    for (XLONG s = 0; s < CBlackJackClientTable::SEATS; s++)
      if (StateOf(strip, CBlackJackClientTable::ID_SEAT + s) == CS_NORMAL) offered.push_back(s);
    auto buttonsShown = [&] {
      std::vector<XULONG> all;
      for (XLONG s : offered) {
        XLONG bx = 0, by = 0, bw = 0, bh = 0;
        strip->GetCtrl(CBlackJackClientTable::ID_SEAT + s)->GetPos(bx, by);
        strip->GetCtrl(CBlackJackClientTable::ID_SEAT + s)->GetSize(bw, bh);
        const std::vector<XULONG> one = Shown(stripX + bx, kStripY + by, bw, bh);
        all.insert(all.end(), one.begin(), one.end());
      }
      return all;
    };
    ASSERT_FALSE(offered.empty());
    const std::vector<XULONG> inView = buttonsShown();
    if (!k.stake) {
      ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed(); })) << LastError();
      bool moved = false;
      ASSERT_TRUE(LoopUntil([&] {
        moved = moved || YOf(strip) != kStripY || YOf(bets) != kBetsY;
        return Betting();
      })) << LastError();
      EXPECT_FALSE(moved);
      EndTables();
      continue;
    }
    // Player 10, 9; the dealer 7 and a ten. Each frame from the time-out on: where both stand.
    Deal({Card(TEN), Card(NINE, 1), Card(SEVEN), Card(KING)});
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed(); })) << LastError();
    std::vector<XLONG> stripYs{YOf(strip)}, betYs{YOf(bets)};
    ASSERT_TRUE(LoopUntil([&] {
      stripYs.push_back(YOf(strip));
      betYs.push_back(YOf(bets));
      return stripYs.back() == stripAway && betYs.back() == kAway;
    })) << LastError();
    ExpectSlide(stripYs, kStripY, stripAway, "the strip going");
    ExpectSlide(betYs, kBetsY, kAway, "the bets going");
    Loops(2);
    // The strip is no longer drawn at its place.
    EXPECT_LT(Same(buttonsShown(), inView), inView.size() / 4);
    // His turn: both stay away; hit and stand are on the table.
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetActiveSeat() == 2 &&
             client->GetGameState() == CBlackJackClientTable::GS_DECIDE &&
             StateOf(client->GetDialog(), CBlackJackClientTable::ID_STAND) == CS_NORMAL;
    })) << LastError();
    EXPECT_EQ(YOf(strip), stripAway);
    EXPECT_EQ(YOf(bets), kAway);
    EXPECT_EQ(StateOf(client->GetDialog(), CBlackJackClientTable::ID_HIT), CS_NORMAL);
    client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_STAND);
    // Away through the rest of the round; back, sliding, once the next bets are open.
    stripYs = {YOf(strip)}, betYs = {YOf(bets)};
    bool backInTheRound = false;
    ASSERT_TRUE(LoopUntil([&] {
      stripYs.push_back(YOf(strip));
      betYs.push_back(YOf(bets));
      if ((stripYs.back() != stripAway || betYs.back() != kAway) &&
          (client->GetClientState() == CClientTableBase::STATE_GAME || client->IsBetsClosed()))
        backInTheRound = true;
      return stripYs.back() == kStripY && betYs.back() == kBetsY;
    })) << LastError();
    EXPECT_FALSE(backInTheRound);
    EXPECT_EQ(client->Hand(2).Count(), 0);
    ExpectSlide(stripYs, stripAway, kStripY, "the strip coming back");
    ExpectSlide(betYs, kAway, kBetsY, "the bets coming back");
    Loops(2);
    EXPECT_GT(Same(buttonsShown(), inView), inView.size() * 9 / 10);
    // They take clicks: Rebet places the last stake, a chip on the circle adds to it, and a
    // click on the strip's "Seat 1" takes seat 1.
    ASSERT_TRUE(Betting());
    client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_REBET);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 50.0; })) << LastError();
    auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
    XLONG seat1X = 0, seat1Y = 0;
    strip->GetCtrl(CBlackJackClientTable::ID_SEAT)->GetPos(seat1X, seat1Y);
    const int cx = stripX + seat1X + 31 + dib->windowOffsetX;
    const int cy = kStripY + seat1Y + 11 + dib->windowOffsetY;
    PushMouse(SDL_MOUSEMOTION, 0, 0);
    Loops(2);
    PushMouse(SDL_MOUSEMOTION, cx, cy);
    PushMouse(SDL_MOUSEBUTTONDOWN, cx, cy);
    PushMouse(SDL_MOUSEBUTTONUP, cx, cy);
    // With seats left to take the strip stays in its place while the seat is asked for and
    // given, and offers the free seats again.
    bool moved = false;
    ASSERT_TRUE(LoopUntil([&] {
      moved = moved || YOf(strip) != kStripY;
      return client->IsMine(0) &&
             StateOf(strip, CBlackJackClientTable::ID_SEAT + 1) == CS_NORMAL;
    })) << LastError();
    EXPECT_FALSE(moved);
    EXPECT_EQ(StateOf(strip, CBlackJackClientTable::ID_SEAT), CS_DISABLED);
    EndTables();
  }
}

// In no frame of the turn line's slides does it stand over the chat or the chips, even after a
// click on it raised it.
TEST_F(BlackJackRoundTest, TheTurnLineSlidesBehindThePanelEvenAfterAClickRaisedIt) {
  StartAndJoin();
  CTablePanel* panel = client->GetPanel();
  CDialog* line = panel->GetDialog(CBlackJackClientTable::ACTION_WINDOW);
  CDialog* chat = panel->GetDialog(CTablePanel::DLG_CHAT);
  CDialog* chips = panel->GetDialog(CTablePanel::DLG_CHIPS);
  ASSERT_TRUE(line && chat && chips);
  // Where the window stands in the window list: 0 in front.
  auto depth = [](CDialog* d) {
    CWinCtrl* wm = glb->winCtrl;
    int n = 0;
    for (short ok = wm->WinFirst(); ok && wm->WinExists() && wm->GetWindow() != d;
         ok = wm->WinNext())
      n++;
    return n;
  };
  // Each frame: the line in front of a panel window it overlaps.
  std::vector<std::string> over;
  auto watch = [&](const char* when) {
    if (!ActionInView()) return;
    for (CDialog* d : {chat, chips}) {
      if (line->frameRect.Meets(d->frameRect) && depth(line) < depth(d))
        over.push_back(std::string(when) + " at " + std::to_string(line->x) + "," +
                       std::to_string(YOf(line)) + " over window " + std::to_string(d->GetID()));
    }
  };
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  // The chips and the chat were clicked last before the round.
  for (CDialog* d : {chips, chat}) glb->winCtrl->ToFront(d->GetID());
  Deal({Card(TEN), Card(NINE, 1), Card(SEVEN), Card(KING)});
  XLONG shownX = 0, shownY = 0, awayX = 0;
  CBlackJackClientTest::ActionWindow(*client, shownX, shownY, awayX);
  ASSERT_TRUE(LoopUntil([&] {
    watch("coming");
    return client->GetGameState() == CBlackJackClientTable::GS_DECIDE && line->x == shownX;
  })) << LastError();
  // A click on the line raises it in front of every window.
  auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
  const int cx = dib->windowOffsetX + line->x + 4, cy = dib->windowOffsetY + line->y + 4;
  PushMouse(SDL_MOUSEMOTION, cx, cy);
  PushMouse(SDL_MOUSEBUTTONDOWN, cx, cy);
  PushMouse(SDL_MOUSEBUTTONUP, cx, cy);
  Loops(2);
  ASSERT_EQ(depth(line), 0);
  client->OnControl(CBlackJackClientTable::DIALOG, CBlackJackClientTable::ID_STAND);
  ASSERT_TRUE(LoopUntil([&] {
    watch("going");
    return line->x == awayX;
  })) << LastError();
  std::string all;
  for (const std::string& o : over) all += o + "\n";
  EXPECT_TRUE(over.empty()) << "the turn line over the panel:\n" << all;
}

// Every seat the player takes during the bets shows at once, for its first round, his picture
// (a further seat's greyed), his name and his balance less what he has staked: taken with a chip
// on its circle or with its seat button, as his first, second or third seat.
// How many pixels of the picture the seat's picture control shows are not the seat's picture
// evenly paled: each halfway between its colour on the players' sheet and the picture's top-left
// colour, give or take one; -1 when it shows none.
XLONG PaleMisses(CBlackJackClientTable& table, CControlBase* icon, XLONG s) {
  CBitmap* shown = icon ? icon->bitmaps[CControlBase::StateSlot(CS_NORMAL)] : nullptr;
  CBitmap sheet;
  if (!shown || !sheet.Load("xrs/players.bmp", 0)) return -1;
  const XLONG row = table.GetIconFlags(s) & ~CPlayerTag::GREYED, frame = table.GetPicIndex(s);
  TRGBA corner(0, 0, 0);
  sheet.GetPixel(65 * frame + 1, 65 * row + 1, &corner);
  XLONG misses = 0;
  for (XLONG y = 0; y < shown->height; y++)
    for (XLONG x = 0; x < shown->width; x++) {
      TRGBA p(0, 0, 0), got(0, 0, 0);
      sheet.GetPixel(65 * frame + 1 + x, 65 * row + 1 + y, &p);
      shown->GetPixel(x, y, &got);
      const int pairs[3][2] = {{got.red, (p.red + corner.red) / 2},
                               {got.green, (p.green + corner.green) / 2},
                               {got.blue, (p.blue + corner.blue) / 2}};
      for (const auto& [have, want] : pairs)
        if (std::abs(have - want) > 1) {
          misses++;
          break;
        }
    }
  return misses;
}

TEST_F(BlackJackRoundTest, EverySeatTakenShowsItsPictureNameAndBalanceAtOnce) {
  enum EHow { CHIP, BUTTON };
  const struct {
    const char* what;
    EHow how[3];
  } cases[] = {{"chips", {CHIP, CHIP, CHIP}},
               {"buttons", {BUTTON, BUTTON, BUTTON}},
               {"a button, then chips", {BUTTON, CHIP, CHIP}},
               {"a chip, then buttons", {CHIP, BUTTON, BUTTON}}};
  const XLONG order[3] = {2, 1, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartAndJoin();
    CDialog* d = client->GetDialog();
    CDialog* strip = client->GetPanel()->GetDialog(CBlackJackClientTable::SEAT_STRIP);
    ASSERT_TRUE(d && strip);
    XDOUBLE staked = 0;
    for (int i = 0; i < 3; i++) {
      const XLONG seat = order[i];
      SCOPED_TRACE(testing::Message() << "seat " << seat);
      if (c.how[i] == CHIP) {
        ClickSeat(seat);
        staked += 25;
      } else {
        ASSERT_TRUE(LoopUntil([&] {
          return StateOf(strip, CBlackJackClientTable::ID_SEAT + seat) == CS_NORMAL;
        })) << LastError();
        client->OnControl(CBlackJackClientTable::SEAT_STRIP, CBlackJackClientTable::ID_SEAT + seat);
      }
      ASSERT_TRUE(LoopUntil([&] {
        return client->IsMine(seat) && Betting() && ServerBet(seat) == (c.how[i] == CHIP ? 25 : 0);
      })) << LastError();
      Loops(10);
      ASSERT_TRUE(Betting());
      char balance[32];
      snprintf(balance, sizeof balance, "$%6.2f", Cash() - staked);
      for (int k = 0; k <= i; k++) {
        const XLONG s = order[k];
        SCOPED_TRACE(testing::Message() << "the tag of seat " << s);
        CControlBase* icon = d->GetCtrl(CBlackJackClientTable::ID_ICON + s);
        CControlBase* name = d->GetCtrl(CBlackJackClientTable::ID_NAME + s);
        CControlBase* cash = d->GetCtrl(CBlackJackClientTable::ID_CASH + s);
        ASSERT_TRUE(icon && name && cash);
        EXPECT_EQ(icon->GetState(), CS_NORMAL);
        EXPECT_EQ(name->GetState(), CS_NORMAL);
        EXPECT_EQ(cash->GetState(), CS_NORMAL);
        EXPECT_STRNE(client->GetName(s), "");
        EXPECT_STREQ(ControlText(d, CBlackJackClientTable::ID_NAME + s), client->GetName(s));
        EXPECT_STREQ(ControlText(d, CBlackJackClientTable::ID_CASH + s), balance);
        // The first seat shows the picture itself, a further seat the same picture greyed.
        const bool further = (client->GetIconFlags(s) & CPlayerTag::GREYED) != 0;
        EXPECT_EQ(further, k > 0);
        const XLONG misses = PictureMisses(icon, client->GetIconFlags(s) & ~CPlayerTag::GREYED,
                                           client->GetPicIndex(s));
        if (further) {
          EXPECT_GT(misses, 0);
          // Evenly pale, with no pattern over it.
          EXPECT_EQ(PaleMisses(*client, icon, s), 0);
        } else {
          EXPECT_EQ(misses, 0);
        }
      }
    }
    EndTables();
  }
}

// The balance under the seats' pictures takes each result as it is paid, not at the next bets:
// from the pay-out on it reads the account the server booked, to the cent, and a blackjack paid
// at once counts while the player's other seat still plays its hand.
TEST_F(BlackJackRoundTest, TheBalanceTakesEachResultWhenItIsPaid) {
  const XLONG stand = CBlackJackClientTable::ID_STAND, hit = CBlackJackClientTable::ID_HIT;
  const XLONG split = CBlackJackClientTable::ID_SPLIT, twice = CBlackJackClientTable::ID_DOUBLE;
  const struct {
    const char* what;
    std::vector<XLONG> seats;                        // each staked $25
    std::vector<XLONG> cards;                        // in the order the shoe deals them
    std::vector<std::pair<XLONG, XLONG>> decisions;  // seat, control
    XDOUBLE deciding;  // the tag at the last decision, against the account before the round
    XDOUBLE booked;    // the account after the round, against the one before
  } cases[] = {
      {"a win", {2}, {TEN, NINE, SEVEN, KING}, {{2, stand}}, -25, 25},
      {"a loss", {2}, {TEN, SEVEN, NINE, KING}, {{2, stand}}, -25, -25},
      {"a push", {2}, {TEN, NINE, Card(TEN, 1), Card(NINE, 1)}, {{2, stand}}, -25, 0},
      {"a bust", {2}, {TEN, SIX, SEVEN, KING, Card(TEN, 1)}, {{2, hit}}, -25, -25},
      // 8, 8 split against 19: hand 2 takes a 3, doubles and takes a ten (21 wins 50); hand 1
      // takes a 2 and stands on 10 (loses 25).
      {"a split, its doubled hand won and the other lost",
       {2},
       {EIGHT, Card(EIGHT, 1), NINE, TEN, THREE, Card(TEN, 1), TWO},
       {{2, split}, {2, twice}, {2, stand}},
       -75,
       25},
      // Seat 3 is dealt A, K and paid at once; seat 2 then stands on 17 against 18.
      {"a blackjack beside a loss",
       {3, 2},
       {ACE, TEN, KING, SEVEN, NINE, Card(NINE, 1)},
       {{2, stand}},
       12.5,
       12.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake(c.seats));
    const XDOUBLE before = Cash();
    const XLONG tagSeat = c.seats.back();
    auto tag = [&] {
      const char* t = ControlText(client->GetDialog(), CBlackJackClientTable::ID_CASH + tagSeat);
      return std::string(t ? t : "(none)");
    };
    shoe.wanted.insert(shoe.wanted.end(), c.cards.begin(), c.cards.end());
    for (size_t i = 0; i + 1 < c.decisions.size(); i++)
      ASSERT_NO_FATAL_FAILURE(Decide(c.decisions[i].first, c.decisions[i].second));
    const XLONG seat = c.decisions.back().first, control = c.decisions.back().second;
    ASSERT_TRUE(LoopUntil([&] { return Deciding(seat, control); })) << LastError();
    EXPECT_EQ(tag(), Dollars(before + c.deciding));
    client->OnControl(CBlackJackClientTable::DIALOG, control);
    // Every frame from the pay-out to the next bets shows the booked account.
    const std::string booked = Dollars(before + c.booked);
    bool paid = false;
    std::vector<std::string> wrong;
    ASSERT_TRUE(LoopUntil([&] {
      paid = paid || client->GetAnimation() == 21;
      if (paid && tag() != booked) wrong.push_back(tag());
      return paid && Betting();
    })) << LastError();
    EXPECT_EQ(Cash(), before + c.booked);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames showed " << wrong.front();
    EXPECT_EQ(tag(), booked);
    EndTables();
  }
}

// The insurance's cost leaves the balance under every picture of the player the frame its stake
// is booked, seat after seat, whatever the order of the answers, and the balance stays right
// through the insurance's result and the round's settlement: frame by frame against the account.
TEST_F(BlackJackRoundTest, TheBalanceTakesEachInsuranceStakeAsItIsBooked) {
  using T = CBlackJackClientTable;
  const XLONG yes = T::INSURANCE_TAKE, no = T::INSURANCE_DECLINE;
  const struct {
    const char* what;
    std::vector<XLONG> seats;                      // each staked $25, taken in this order
    std::vector<std::pair<XLONG, XLONG>> answers;  // seat, Yes or No, in the order clicked
    XLONG hole;                                    // the dealer's card under his ace
  } cases[] = {
      {"one seat insured, no dealer blackjack", {2}, {{2, yes}}, SEVEN},
      {"two seats, No then Yes, the dealer's blackjack", {3, 2}, {{3, no}, {2, yes}}, KING},
      {"three seats, Yes, Yes, No", {4, 3, 2}, {{4, yes}, {3, yes}, {2, no}}, SEVEN},
      {"three seats, the middle first, the dealer's blackjack",
       {4, 3, 2},
       {{3, yes}, {2, no}, {4, yes}},
       KING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake(c.seats));
    const XDOUBLE before = Cash();
    // Every seat 10, 9 (dealt from the highest seat down), the dealer an ace up.
    const XLONG n = static_cast<XLONG>(c.seats.size());
    for (XLONG rank : {TEN, NINE})
      for (XLONG i = 0; i < n; i++) shoe.wanted.push_back(Card(rank, i));
    shoe.wanted.push_back(ACE);
    shoe.wanted.push_back(c.hole);
    // The figure every tag of the player shows, and the frames that showed another.
    std::vector<std::string> wrong;
    auto check = [&](const std::string& want, const std::string& also) {
      for (XLONG s : c.seats) {
        const char* t = ControlText(client->GetDialog(), T::ID_CASH + s);
        const std::string tag = t ? t : "(none)";
        if (tag != want && tag != also) wrong.push_back(tag + " for " + want + " at seat " +
                                                        std::to_string(s));
      }
    };
    for (const auto& a : c.answers)
      ASSERT_TRUE(LoopUntil([&] { return CPlayerDriver::Window(T::INSURANCE_DIALOG + a.first); }))
          << LastError();
    XDOUBLE held = 25.0 * n;
    for (const auto& a : c.answers) {
      const std::string was = Dollars(before - held);
      if (a.second == yes) held += 12.5;
      const std::string now = Dollars(before - held);
      client->OnControl(T::INSURANCE_DIALOG + a.first, a.second);
      // Till the table hears the answer back either figure may show; from that frame, the new,
      // and the panel's stake counts the insurance with the bets.
      char stake[32];
      snprintf(stake, sizeof stake, "$%.2f", held);
      ASSERT_TRUE(LoopUntil([&] {
        const bool heard = a.second == yes ? client->Hand(a.first).insured != 0
                                           : server->Player(a.first)->HasAnsweredInsurance() != 0;
        check(now, heard ? now : was);
        if (heard) {
          EXPECT_EQ(PanelStake(), stake);
        }
        return heard;
      })) << LastError();
      Loops(3);
      check(now, now);
      EXPECT_EQ(PanelStake(), stake);
    }
    // Every seat stands on 19; from the pay-out on the tags show the booked account.
    const XDOUBLE yeses = (held - 25.0 * n) / 12.5;
    const XDOUBLE net = c.hole == KING ? -25.0 * (n - yeses) : 25.0 * n - 12.5 * yeses;
    bool paid = false;
    ASSERT_TRUE(LoopUntil([&] {
      paid = paid || client->GetAnimation() == 21;
      check(Dollars(paid ? before + net : before - held), "");
      const XLONG s = client->GetActiveSeat();
      if (s >= 0 && s < T::SEATS && Deciding(s, T::ID_STAND))
        client->OnControl(T::DIALOG, T::ID_STAND);
      return paid && Betting();
    })) << LastError();
    EXPECT_EQ(Cash(), before + net);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames showed " << wrong.front();
    EndTables();
  }
}

// The turn line slides in as the player's turn starts, rests over the time meter while he
// decides and slides away with his decision. Frame by frame, in no frame of the way in, the rest
// or the way out does the line stand over an action button or the meter, which the player reaches
// for and reads at that moment; and a quick click on a button while the line comes in reaches it.
TEST_F(BlackJackRoundTest, TheTurnLineNeverStandsOverTheButtonsOrTheMeter) {
  using T = CBlackJackClientTable;
  struct SCase {
    const char* name;
    std::initializer_list<XLONG> cards;  // the player's two, the dealer's two, the draws
    std::vector<XLONG> clicks;           // the player's buttons, turn by turn
    bool early;                          // the first click as the line comes in, not at rest
  };
  const SCase cases[] = {
      {"stand as the line comes in", {TEN, Card(NINE, 1), SEVEN, KING}, {T::ID_STAND}, true},
      {"hit, then stand", {TWO, Card(THREE, 1), TEN, SEVEN, FOUR}, {T::ID_HIT, T::ID_STAND}, false},
      {"split aces", {ACE, Card(ACE, 1), SEVEN, NINE, KING, QUEEN}, {T::ID_SPLIT}, false},
  };
  const XLONG kept[] = {T::ID_HIT,    T::ID_STAND, T::ID_SPLIT,
                        T::ID_DOUBLE, T::ID_REBET, T::ID_METER};
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartAndJoin();
    XLONG shownX = 0, shownY = 0, awayX = 0;
    CDialog* line = CBlackJackClientTest::ActionWindow(*client, shownX, shownY, awayX);
    CDialog* table = client->GetDialog();
    ASSERT_TRUE(line && table);
    // How far along its way in the line stands, 0 away to 1 at rest, whichever way it slides.
    const XLONG awayY = line->y;
    auto along = [&] {
      const double whole = std::hypot(shownX - awayX, shownY - awayY);
      return whole > 0 ? 1 - std::hypot(shownX - line->x, shownY - line->y) / whole : 1.0;
    };
    std::vector<std::string> over;
    int moving = 0, resting = 0;
    // Each frame: the line, with its border, against each button and the meter with theirs.
    auto watch = [&] {
      if (!ActionInView()) return;
      (line->x == shownX && line->y == shownY ? resting : moving)++;
      for (XLONG id : kept) {
        if (!line->frameRect.Meets(table->GetCtrl(id)->ValidateReach())) continue;
        over.push_back("at " + std::to_string(line->x) + "," + std::to_string(line->y) +
                       " over control " + std::to_string(id));
      }
    };
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
    Deal(k.cards);
    for (size_t turn = 0; turn < k.clicks.size(); turn++) {
      const XLONG id = k.clicks[turn];
      const bool early = k.early && turn == 0;
      // The button offered, and the line past half its way in, or at rest for some frames.
      int rested = 0;
      ASSERT_TRUE(LoopUntil([&] {
        watch();
        if (!Deciding(2, id)) return false;
        if (early) return along() > 0.5 && along() < 1;
        rested = along() == 1 ? rested + 1 : 0;
        return rested > 5;
      })) << LastError()
          << " turn " << turn;
      // A quick click, pressed and released before the next frame, at the button's middle.
      int x = 0, y = 0;
      ControlMiddle(id, x, y);
      PushMouse(SDL_MOUSEMOTION, x, y);
      PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
      PushMouse(SDL_MOUSEBUTTONUP, x, y);
      const XLONG sent = id == T::ID_HIT     ? T::ACT_HIT
                         : id == T::ID_STAND ? T::ACT_STAND
                                             : T::ACT_SPLIT;
      bool taken = false;
      for (int i = 0; i < 5 && !taken; i++) {
        ASSERT_TRUE(Loop()) << LastError();
        watch();
        taken = CBlackJackClientTest::LastAction(*client) == sent;
      }
      EXPECT_TRUE(taken) << "the click on control " << id << " did not reach it, turn " << turn;
      if (!taken) break;
      // Hit and stand leave the hand's turn, which takes the line away; split aces too.
      ASSERT_TRUE(LoopUntil([&] {
        watch();
        return line->x == awayX && line->y == awayY;
      })) << LastError();
      if (turn + 1 < k.clicks.size()) CBlackJackClientTest::LastAction(*client) = 0;
    }
    ASSERT_TRUE(LoopUntil([&] {
      watch();
      return client->GetClientState() != CClientTableBase::STATE_GAME;
    })) << LastError();
    std::string all;
    for (const std::string& o : over) all += o + "\n";
    EXPECT_TRUE(over.empty()) << "the turn line over the buttons or the meter in " << over.size()
                              << " frames:\n"
                              << all;
    // The line was seen sliding, in and out, and at rest unless the click came first.
    EXPECT_GE(moving, 4 * int(k.clicks.size()));
    if (!k.early) {
      EXPECT_GT(resting, 5 * int(k.clicks.size()));
    }
    EndTables();
  }
}

// A seat the server gives up for lack of a stake looks free at once, as a seat never taken does:
// no picture, name or cash on its tag and its seat button as usable as the free seat 0's; the
// player can take it again with that button. A lone seat sat out until given up, and a second
// or a third seat given up at the close of the bets.
TEST_F(BlackJackRoundTest, ASeatGivenUpLooksFreeAndCanBeTakenAgain) {
  struct TCase {
    const char* name;
    std::vector<XLONG> stakes;  // seats 2, 3, 4 in the order taken: $25, or 0 for none
    bool untilGivenUp;          // a lone seat: the rounds sat out go on until it is given up
  };
  const TCase cases[] = {
      {"a lone seat", {0}, true},
      {"a second seat", {25, 0}, false},
      {"a third seat", {25, 25, 0}, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartAndJoin();
    CDialog* d = client->GetDialog();
    CDialog* strip = client->GetPanel()->GetDialog(CBlackJackClientTable::SEAT_STRIP);
    ASSERT_TRUE(d && strip);
    for (size_t i = 0; i < k.stakes.size(); i++) {
      const XLONG seat = 2 + static_cast<XLONG>(i);
      ClickSeat(seat);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) > 0.0; })) << LastError();
      if (!k.stakes[i]) {
        ClickSeat(seat, 2);
        ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == 0.0; })) << LastError();
      }
    }
    const XLONG freed = 2 + static_cast<XLONG>(k.stakes.size()) - 1;
    Loops(10);
    ASSERT_EQ(StateOf(d, CBlackJackClientTable::ID_ICON + freed), CS_NORMAL);
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    ASSERT_TRUE(LoopUntil([&] { return !server->Seat(freed)->IsTaken(); }, 40000)) << LastError();
    ASSERT_TRUE(LoopUntil([&] { return !client->IsMine(freed); })) << LastError();
    // From the release to the next bets (a lone seat's: for a while), frame by frame.
    XLONG frames = 0;
    do {
      SCOPED_TRACE(testing::Message() << "frame " << frames);
      for (XLONG id : {CBlackJackClientTable::ID_ICON, CBlackJackClientTable::ID_NAME})
        ASSERT_EQ(StateOf(d, id + freed), CS_HIDDEN) << "control " << id;
      ASSERT_STREQ(ControlText(d, CBlackJackClientTable::ID_CASH + freed), "");
      ASSERT_EQ(StateOf(strip, CBlackJackClientTable::ID_SEAT + freed),
                StateOf(strip, CBlackJackClientTable::ID_SEAT + 0));
      Loops(1);
    } while (++frames < 40000 &&
             !((k.untilGivenUp ? frames > 500 : Betting()) &&
               StateOf(strip, CBlackJackClientTable::ID_SEAT + 0) == CS_NORMAL));
    ASSERT_EQ(StateOf(strip, CBlackJackClientTable::ID_SEAT + 0), CS_NORMAL) << frames;
    ASSERT_EQ(StateOf(strip, CBlackJackClientTable::ID_SEAT + freed), CS_NORMAL);
    // Its button takes it again.
    client->OnControl(CBlackJackClientTable::SEAT_STRIP, CBlackJackClientTable::ID_SEAT + freed);
    ASSERT_TRUE(LoopUntil([&] { return client->IsMine(freed) && server->Seat(freed)->IsTaken(); }))
        << LastError();
    Loops(10);
    EXPECT_EQ(StateOf(d, CBlackJackClientTable::ID_ICON + freed), CS_NORMAL);
    EXPECT_STREQ(ControlText(d, CBlackJackClientTable::ID_NAME + freed), client->GetName(freed));
    EndTables();
  }
}

// A busted hand's stake goes to the dealer once, when its cards are gathered: at the round's
// result no pile flies from its empty circle, and a neighbour who stood is paid in view, whether
// he plays before or after the bust. Every chip move is seen as it starts, frame by frame.
TEST_F(BlackJackRoundTest, ABustsStakeGoesToTheDealerOnce) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> seats;  // staked, the first played first
    std::initializer_list<XLONG> cards;  // in deal order, then the draws
    XLONG bust, stands;                  // the seat that hits and busts, the one that stands
  };
  const TCase cases[] = {
      {"one seat", {2}, {TEN, SIX, NINE, SEVEN, KING}, 2, -1},
      {"the bust first", {3, 2}, {TEN, TEN, SIX, NINE, NINE, SEVEN, KING, TWO}, 3, 2},
      {"the bust last", {3, 2}, {TEN, TEN, NINE, SIX, NINE, SEVEN, KING, TWO}, 2, 3},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    StartAndJoin();
    for (XLONG seat : k.seats) {
      ClickSeat(seat);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) > 0.0; })) << LastError();
    }
    Deal(k.cards);
    auto near = [](XLONG x, XLONG y, XLONG px, XLONG py) {
      return std::abs(x - px) <= 2 && std::abs(y - py) <= 2;
    };
    const std::vector<TChipMove> moves = PlayRoundSeeingChipMoves(k.bust);
    XLONG x = 0, y = 0, sx = 0, sy = 0;
    CCamera3D& cam = client->GetCardTable().camera;
    ASSERT_TRUE(xBlackJackProject(cam, client->GetScene().ChipPoint(k.bust, 4), x, y));
    if (k.stands >= 0) {
      ASSERT_TRUE(xBlackJackProject(cam, client->GetScene().ChipPoint(k.stands, 4), sx, sy));
    }
    std::string fromBust, toStander;
    for (size_t i = 0; i < moves.size(); i++) {
      const TChipMove& m = moves[i];
      const std::string seen = "move " + std::to_string(i) + " from " + std::to_string(m.x) + "," +
                               std::to_string(m.y) + " to " + std::to_string(m.tx) + "," +
                               std::to_string(m.ty) + "\n";
      if (near(m.x, m.y, x, y)) fromBust += seen;
      if (k.stands >= 0 && near(m.tx, m.ty, sx, sy)) toStander += seen;
    }
    // The bust's own move, once; the stander's win, once.
    EXPECT_EQ(std::count(fromBust.begin(), fromBust.end(), '\n'), 1) << fromBust;
    if (k.stands >= 0) {
      EXPECT_EQ(std::count(toStander.begin(), toStander.end(), '\n'), 1) << toStander;
    }
    EndTables();
  }
}

// A free circle clicked in the last moments of the bets: its seat is granted too late for a
// stake and the server gives it back at the close, with the player's lone seat that sat out its
// last round, or beside a seat whose stake plays. The round plays on and is booked, and a click on
// that circle afterwards takes the seat again with its chip: the table does not stand idle with
// the player shut out of the circle he chose.
TEST_F(BlackJackRoundTest, ACircleClickedAsTheBetsCloseCanBeTakenAgain) {
  struct TCase {
    const char* name;
    bool staked;       // seat 2 plays $25; else it sits out until the server gives it up
    XLONG framesLeft;  // on the client's bet clock at the click, 20 ms each
  };
  const TCase cases[] = {
      {"beside a stake, two frames before the close", true, 2},
      {"beside a stake, one frame before the close", true, 1},
      {"a lone seat's last round, two frames before the close", false, 2},
      {"a lone seat's last round, one frame before the close", false, 1},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    XLONG result = 0;
    ASSERT_EQ(db.SetUserCash(user, 1000, result), 1);
    shoe.wanted.clear();
    StartAndJoin();
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
    if (!k.staked) {
      ClickSeat(2, 2);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 0.0; })) << LastError();
      // The rounds sat out before the last one the server allows.
      for (int round = 1; round < 5; round++) {
        ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
        ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
      }
    }
    const std::vector<std::string> before = Bookings();
    ASSERT_TRUE(LoopUntil([&] { return client->GetTimeLeft() <= k.framesLeft * 20; }))
        << LastError();
    ASSERT_TRUE(Betting());
    ClickSeat(3);
    // The seat comes too late for its chip and goes back at the close.
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    ASSERT_TRUE(LoopUntil([&] { return !server->Seat(3)->IsTaken() && !client->IsMine(3); }))
        << LastError();
    EXPECT_EQ(ServerBet(3), 0.0);
    std::vector<std::string> booked;
    if (k.staked) {
      // 17 against the dealer's 19: the stake on seat 2 plays and is lost; in the next bets a
      // chip on it and Final bet close them at once, and that round plays the same.
      for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        if (round) {
          ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
          ClickSeat(2);
          ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
          ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
          EXPECT_EQ(client->IsBetsClosed(), 1);
        }
        Deal({Card(TEN), Card(SEVEN), Card(NINE), Card(TEN, 1)});
        ASSERT_TRUE(LoopUntil([&] { return client->Hand(2).Count() == 2; }, 3000)) << LastError();
        ASSERT_NO_FATAL_FAILURE(Decide(2, CBlackJackClientTable::ID_STAND));
        booked.push_back("-25.00@50");
      }
      ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
    } else {
      ASSERT_TRUE(LoopUntil([&] { return !client->IsMine(2); })) << LastError();
      Loops(100);
    }
    std::vector<std::string> now = Bookings();
    now.erase(now.begin(), now.begin() + static_cast<long>(before.size()));
    EXPECT_EQ(now, booked);
    EXPECT_EQ(Cash(), 1000.0 - 25 * static_cast<double>(booked.size()));
    // The same circle clicked again: the seat is his with its chip, and the bets run.
    ClickSeat(3);
    EXPECT_TRUE(LoopUntil([&] { return client->IsMine(3) && ServerBet(3) == 25.0; }))
        << LastError();
    EXPECT_TRUE(Betting());
    EndTables();
  }
}

// A push's stake is the player's: it stays on its circle through the result and goes back to his
// tag with the cards, never to the dealer, alone or beside a lost hand whose stake the dealer
// takes. Every chip move is seen as it starts, frame by frame.
TEST_F(BlackJackRoundTest, APushsStakeGoesBackToThePlayerNotToTheDealer) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> seats;  // staked
    std::initializer_list<XLONG> cards;  // in deal order: the highest seat first
    XLONG push, lost;                    // the seat that pushes, the one that loses
  };
  // The dealer stands on 19; the push holds 19, the loss 17; everybody stands.
  const TCase cases[] = {
      {"one seat", {2}, {TEN, NINE, Card(TEN, 1), Card(NINE, 1)}, 2, -1},
      {"a push beside a loss",
       {3, 2},
       {TEN, Card(TEN, 1), NINE, SEVEN, Card(NINE, 1), Card(TEN, 2)},
       3,
       2},
      {"a loss beside a push",
       {3, 2},
       {TEN, Card(TEN, 1), SEVEN, NINE, Card(NINE, 1), Card(TEN, 2)},
       2,
       3},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake(k.seats));
    const XDOUBLE before = Cash();
    Deal(k.cards);
    const std::vector<TChipMove> moves = PlayRoundSeeingChipMoves(-1);
    EXPECT_EQ(Cash(), before - (k.lost >= 0 ? 25.0 : 0.0));
    EXPECT_EQ(MovesFrom(moves, k.push), std::vector<std::string>{"tag"});
    if (k.lost >= 0) {
      EXPECT_EQ(MovesFrom(moves, k.lost), std::vector<std::string>{"dealer"});
    }
    EndTables();
  }
}

// Seats settled together are paid together: every lost stake flies to the dealer and every win
// flies from him to its circle, not the last seat's alone while the others' piles just vanish.
TEST_F(BlackJackRoundTest, EverySeatsChipsFlyAtTheResult) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> seats;  // staked
    std::initializer_list<XLONG> cards;  // in deal order: the highest seat first
    std::vector<std::vector<std::string>> from, to;  // each seat's moves, from and to its circle
  };
  const std::vector<std::string> dealer{"dealer"}, none{}, tag{"tag"};
  // The dealer stands on 19; everybody stands.
  const TCase cases[] = {
      {"two losses",
       {3, 2},
       {TEN, Card(TEN, 1), SEVEN, SIX, NINE, Card(TEN, 2)},
       {dealer, dealer},
       {none, none}},
      // Seats 3 and 1 hold 17 and 16, seat 2 holds 20.
      {"a win between two losses",
       {3, 2, 1},
       {TEN, Card(TEN, 1), Card(TEN, 2), SEVEN, KING, SIX, NINE, Card(TEN, 3)},
       {dealer, tag, dealer},
       {none, dealer, none}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake(k.seats));
    Deal(k.cards);
    const std::vector<TChipMove> moves = PlayRoundSeeingChipMoves(-1);
    size_t i = 0;
    for (XLONG seat : k.seats) {
      SCOPED_TRACE(seat);
      EXPECT_EQ(MovesFrom(moves, seat), k.from[i]);
      EXPECT_EQ(MovesTo(moves, seat), k.to[i]);
      i++;
    }
    EndTables();
  }
}

// A won hand's chips fly from the dealer (a blackjack's from its hand-out point, a won
// insurance's to its win place) and stay where they land, on or beside the stake, until the
// cards are gathered: every frame from the landing to the gathering shows the stake and the win
// there. Then they go to the player's tag with the stake, and the balance under his picture,
// which took the result when the chips flew, stays as booked.
TEST_F(BlackJackRoundTest, AWinStaysWithItsStakeUntilBothGoToThePlayer) {
  using T = CBlackJackClientTable;
  struct TPile {
    XLONG seat, pile;  // 0 to 8 a chip place, 9 the insurance win place
    XDOUBLE amount;
  };
  const struct {
    const char* what;
    std::vector<XLONG> cards;                        // seat 2's $25, the dealer 17 unless told
    std::vector<std::pair<XLONG, XLONG>> decisions;  // seat, control
    bool insure;
    std::vector<TPile> piles;      // each win's place, what lies there once it landed
    std::vector<std::string> tag;  // the chips of each flight to the player's tag
    XDOUBLE booked;                // the account after the round, against the one before
  } cases[] = {
      {"a win on its stake", {TEN, NINE, SEVEN, KING}, {}, false, {{2, 4, 50}}, {"50"}, 25},
      // 6, 5 doubled to 21: the stake's halves on the outer places, the win between them.
      {"a doubled hand's win",
       {SIX, FIVE, SEVEN, KING, TEN},
       {{2, T::ID_DOUBLE}},
       false,
       {{2, 4, 50}},
       {"100"},
       50},
      // 8, 8 split against 19: hand 2 doubles to 21 and wins, hand 1 stands on 10 and loses.
      {"a split's doubled second hand",
       {EIGHT, Card(EIGHT, 1), NINE, TEN, THREE, Card(TEN, 1), TWO},
       {{2, T::ID_SPLIT}, {2, T::ID_DOUBLE}, {2, T::ID_STAND}},
       false,
       {{2, 7, 100}},
       {"100"},
       25},
      {"a blackjack paid at once", {ACE, KING, SEVEN, NINE}, {}, false, {{2, 4, 62.5}}, {"62+c"},
       37.5},
      // The dealer's blackjack: the hand's stake is lost, the insurance's comes back with its
      // win of 2 to 1.
      {"a won insurance", {TEN, NINE, ACE, KING}, {}, true, {{2, 9, 25}}, {"12+c", "25"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake({2}));
    const XDOUBLE before = Cash();
    shoe.wanted.insert(shoe.wanted.end(), c.cards.begin(), c.cards.end());
    const SBlackJackScene& scene = client->GetScene();
    std::vector<TPileWatch> watch;
    for (const TPile& p : c.piles) {
      TPileWatch& w = watch.emplace_back();
      w.place = p.pile < 9 ? scene.ChipPoint(p.seat, p.pile) : scene.InsurancePoint(p.seat, 1);
      w.amount = p.amount;
    }
    TRoundPlay play;
    play.decisions = c.decisions;
    play.insure = c.insure;
    play.watch = &watch;
    const std::vector<TChipMove> moves = PlayRoundSeeingChipMoves(play);
    for (const TPileWatch& w : watch) {
      // The result stays in view for seconds: a pile seen in a few frames only was not kept.
      EXPECT_GT(w.framesSeen, 50);
      EXPECT_TRUE(w.wrong.empty()) << w.wrong.size() << " of " << w.framesSeen
                                   << " frames, the first: " << w.wrong.front();
    }
    EXPECT_EQ(ChipsToTag(moves, 2), c.tag);
    EXPECT_EQ(Cash(), before + c.booked);
    const char* shown = ControlText(client->GetDialog(), T::ID_CASH + 2);
    EXPECT_EQ(std::string(shown ? shown : "(none)"), Dollars(before + c.booked));
    EndTables();
  }
}

// The dealer's lines below the table scroll with the wheel over the lines or their bar, three
// a notch as far as the bar goes, and nothing moves with the pointer elsewhere; the bar's up
// arrow shows an older line at the first click after a new line came, tapped or held.
TEST_F(BlackJackRoundTest, TheWheelAndTheArrowsScrollTheDealersLines) {
  StartAndJoin();
  CChatWindow* chat = client->GetPanel()->GetChatWindow();
  CDialog* d = chat->GetDialog();
  for (int i = 1; i <= 12; i++)
    client->AddChatLine(("<Dealer> line " + std::to_string(i)).c_str());
  Loops(2);
  // The entry shown in the top row (0 the newest).
  auto first = [&]() -> XLONG {
    const char* top = ControlText(d, CChatWindow::ID_TEXT);
    for (XLONG i = 0; i < chat->GetNumEntries(); i++)
      if (top && !strcmp(chat->GetEntryText(i), top)) return i;
    return -1;
  };
  ASSERT_EQ(first(), 0);
  auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
  auto at = [&](const CControlBase& c, XLONG& x, XLONG& y) {
    x = dib->windowOffsetX + d->x + c.x + c.width / 2;
    y = dib->windowOffsetY + d->y + c.y + c.height / 2;
  };
  auto* bar = static_cast<CSlider*>(d->GetCtrl(CChatWindow::ID_SLIDER));
  ASSERT_NE(bar, nullptr);
  // The first move after the start only tells where the pointer happened to be.
  PushMouse(SDL_MOUSEMOTION, 1, 1);
  Loops(2);
  const XLONG oldest = chat->GetNumEntries() - CChatWindow::ROWS;
  struct TCase {
    const char* name;
    const CControlBase* over;  // null: the felt above the chat
    int notches;               // positive away from the player
    XLONG first;
  };
  const TCase cases[] = {
      {"a text row, away", d->GetCtrl(CChatWindow::ID_TEXT + 1), 1, 3},
      {"a name, two notches", d->GetCtrl(CChatWindow::ID_NAME), 2, oldest},
      {"past the oldest", d->GetCtrl(CChatWindow::ID_TEXT + 2), 1, oldest},
      {"the felt", nullptr, -1, oldest},
      {"the bar, back", bar, -1, oldest - 3},
      {"the last row, to the newest", d->GetCtrl(CChatWindow::ID_TEXT + 2), -5, 0},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    XLONG x = 0, y = 0;
    if (k.over) {
      at(*k.over, x, y);
    } else {
      x = dib->windowOffsetX + d->x + bar->x;
      y = dib->windowOffsetY + d->y - 40;
    }
    PushMouse(SDL_MOUSEMOTION, static_cast<int>(x), static_cast<int>(y));
    Loops(2);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = k.notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
    Loops(2);
    EXPECT_EQ(first(), k.first);
  }
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "a tap on the up arrow" : "a held press on the up arrow");
    client->AddChatLine(quick ? "<Dealer> a new line" : "<Dealer> another new line");
    Loops(2);
    ASSERT_EQ(first(), 0);
    XLONG x = 0, y = 0;
    at(bar->less, x, y);
    PushMouse(SDL_MOUSEMOTION, static_cast<int>(x), static_cast<int>(y));
    Loops(2);
    PushMouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(x), static_cast<int>(y));
    if (!quick) Loops(5);
    PushMouse(SDL_MOUSEBUTTONUP, static_cast<int>(x), static_cast<int>(y));
    Loops(2);
    EXPECT_GE(first(), 1);
    if (quick) {
      EXPECT_EQ(first(), 1);
    }
  }
}

// The player holds seats 2, 3 and 4. Seat 4 doubles; seat 3's time runs out while he waits, and
// the client stands it; the turn goes on to seat 2 at once. A Hit made for seat 3 as its time ran
// out is not played on seat 2: a tap in the frame after the stand, or a press held from seat 3's
// turn into seat 2's. A tap once seat 2's turn is shown plays seat 2, as it should. What the
// server dealt is read from its table.
TEST_F(BlackJackRoundTest, AHitMeantForATurnThatRanOutIsNotPlayedOnTheNextSeat) {
  using T = CBlackJackClientTable;
  enum Click { TAP_AFTER_THE_STAND, HELD_INTO_THE_NEXT_TURN, TAP_IN_THE_NEXT_TURN };
  const struct {
    const char* what;
    Click click;
    XLONG seatTwoCards;  // seat 2's cards once the click is over
  } cases[] = {
      {"a tap as the time ran out", TAP_AFTER_THE_STAND, 2},
      {"a press held into seat 2's turn", HELD_INTO_THE_NEXT_TURN, 2},
      {"a tap in seat 2's turn", TAP_IN_THE_NEXT_TURN, 3},
  };
  int x = 0, y = 0;
  auto press = [&](bool down) { PushMouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, x, y); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake({2, 3, 4}));
    // Seat 4: 4, 6 doubled takes a 5; seat 3: 5, 2; seat 2: 6, 10; the dealer 10, 8; then a king.
    Deal({FOUR, FIVE, SIX, Card(SIX, 1), TWO, TEN, Card(TEN, 1), EIGHT, Card(FIVE, 1), KING});
    ASSERT_NO_FATAL_FAILURE(Decide(4, T::ID_DOUBLE));
    ASSERT_TRUE(LoopUntil([&] { return Deciding(3, T::ID_HIT); })) << LastError();
    ControlMiddle(T::ID_HIT, x, y);
    PushMouse(SDL_MOUSEMOTION, x, y);
    Loops(2);
    if (c.click == HELD_INTO_THE_NEXT_TURN) {
      // Pressed with a moment of seat 3's time left.
      ASSERT_TRUE(LoopUntil([&] { return client->GetTimeLeft() < 100; })) << LastError();
      press(true);
    }
    // Nothing chosen: the client stands seat 3 when its time is up.
    ASSERT_TRUE(LoopUntil([&] { return StateOf(client->GetDialog(), T::ID_HIT) == CS_DISABLED; }))
        << LastError();
    EXPECT_EQ(client->GetActiveSeat(), 3);
    if (c.click == TAP_AFTER_THE_STAND) {
      press(true);
      press(false);
    }
    ASSERT_TRUE(LoopUntil([&] { return Deciding(2, T::ID_HIT); })) << LastError();
    if (c.click == HELD_INTO_THE_NEXT_TURN) {
      Loops(10);
      press(false);
    } else if (c.click == TAP_IN_THE_NEXT_TURN) {
      press(true);
      press(false);
    }
    Loops(100);
    // Seat 3 stood on its 7 by the client's word (the server's own time-out would have removed
    // the player), and only a click in seat 2's turn dealt seat 2 a card.
    EXPECT_EQ(server->Player(3)->GetCardCount(), 2);
    EXPECT_EQ(server->IsDeparted(3), 0);
    EXPECT_EQ(server->Player(4)->GetCardCount(), 3);
    EXPECT_EQ(server->Player(2)->GetCardCount(), c.seatTwoCards);
    if (c.seatTwoCards == 2) {
      EXPECT_EQ(server->GetCurrentSeat(), 2);
      ASSERT_NO_FATAL_FAILURE(Decide(2, T::ID_STAND));
    }
    ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
    EndTables();
  }
}

// Online the server's answer to a split takes a while. Until it comes the pair is not split yet on
// the screen, and no button offers anything for it: a second click on Split, or Double, would be
// played on a hand the player does not see (the server has already split the pair). Then the
// split plays as ever: hand 2's turn, then hand 1's.
TEST_F(BlackJackRoundTest, NothingIsOfferedWhileASplitIsOnItsWay) {
  using T = CBlackJackClientTable;
  ASSERT_NO_FATAL_FAILURE(JoinAndStake({2}));
  // 8, 8 against 7, 10; hand 2 takes a 3, hand 1 a 10.
  Deal({EIGHT, Card(EIGHT, 1), SEVEN, TEN, THREE, Card(TEN, 1)});
  ASSERT_TRUE(LoopUntil([&] { return Deciding(2, T::ID_SPLIT); })) << LastError();
  client->OnControl(T::DIALOG, T::ID_SPLIT);
  std::vector<std::string> offered;
  for (int frame = 0; frame < 10; frame++) {
    // The client's frames alone: the server has not answered yet.
    xTestAdvanceClock(20);
    xHandler();
    ASSERT_EQ(client->ClientHandler(), 1) << LastError();
    for (XLONG id = T::ID_HIT; id <= T::ID_DOUBLE; id++)
      if (StateOf(client->GetDialog(), id) != CS_DISABLED)
        offered.push_back("control " + std::to_string(id) + " in frame " + std::to_string(frame));
  }
  EXPECT_EQ(offered, std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(Decide(2, T::ID_STAND));
  ASSERT_TRUE(LoopUntil([&] { return server->Player(2)->GetCurrentHand() == 1; })) << LastError();
  ASSERT_NO_FATAL_FAILURE(Decide(2, T::ID_STAND));
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  // 11 loses and 18 wins against 17.
  EXPECT_EQ(Bookings(), (std::vector<std::string>{"-25.00@51", "-25.00@50", "+50.00@54"}));
}
