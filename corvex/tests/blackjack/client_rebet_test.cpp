// Rebet in the betting after a played round: the client table against the real server table, the
// cards forced, the Rebet button clicked with the mouse as a player does. Whatever the last round
// did with its stakes (a split, a double, both, on one seat or two), Rebet places each seat's
// opening bet again, at the server and on the shown balance, whenever the money covers it.
#include <string>
#include <vector>

#include "corvex/gui/progress.h"
#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/tablepanel.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackRebetTest : public BlackJackClientTest {};

struct SSeatBet {
  XLONG seat;
  XLONG chips;  // clicks of the $25 chip on its circle
};
struct SAction {
  XLONG seat, control;
};
struct SRebetCase {
  const char* what;
  XDOUBLE cash;  // the player's money before the round
  std::vector<SSeatBet> bets;
  std::vector<XLONG> cards;  // in draw order: two rounds of the seats (4 to 0), the dealer's two,
                             // then the draws in turn
  std::vector<SAction> actions;
  XDOUBLE lost;
  bool quick;  // the Rebet click
};

TEST_F(BlackJackRebetTest, RebetPlacesEachSeatsOpeningBetAfterSplitsAndDoubles) {
  // The dealer holds 19 (9 up, a ten in the hole) and stands: every hand loses.
  const SRebetCase cases[] = {
      // 8,8 split; hand 2 takes a 3 and doubles on 11 to 13, hand 1 takes a ten and stands on 18.
      {"split, hand 2 doubled, both lost",
       1000,
       {{2, 1}},
       {Card(EIGHT), Card(EIGHT, 1), Card(NINE), Card(TEN), Card(THREE), Card(TWO), Card(TEN, 2)},
       {{2, T::ID_SPLIT}, {2, T::ID_DOUBLE}, {2, T::ID_STAND}},
       75,
       true},
      // Hand 2 stands on 18, hand 1 takes a 3 and doubles on 11 to 13.
      {"split, hand 1 doubled, both lost",
       1000,
       {{2, 1}},
       {Card(EIGHT), Card(EIGHT, 1), Card(NINE), Card(TEN), Card(TEN, 2), Card(THREE), Card(TWO)},
       {{2, T::ID_SPLIT}, {2, T::ID_STAND}, {2, T::ID_DOUBLE}},
       75,
       false},
      {"double only",
       1000,
       {{2, 1}},
       {Card(FIVE), Card(SIX), Card(NINE), Card(TEN), Card(TWO)},
       {{2, T::ID_DOUBLE}},
       50,
       true},
      {"split only",
       1000,
       {{2, 1}},
       {Card(EIGHT), Card(EIGHT, 1), Card(NINE), Card(TEN), Card(TEN, 2), Card(NINE, 2)},
       {{2, T::ID_SPLIT}, {2, T::ID_STAND}, {2, T::ID_STAND}},
       50,
       true},
      // 110 less 75 leaves 35: short of the round's whole stake, enough for its opening bet.
      {"split and double, the money then short of the doubled total",
       110,
       {{2, 1}},
       {Card(EIGHT), Card(EIGHT, 1), Card(NINE), Card(TEN), Card(THREE), Card(TWO), Card(TEN, 2)},
       {{2, T::ID_SPLIT}, {2, T::ID_DOUBLE}, {2, T::ID_STAND}},
       75,
       true},
      // Seat 3 (50) doubles 5,6 to 13; seat 2 (25) splits eights and doubles hand 2.
      {"two seats",
       1000,
       {{2, 1}, {3, 2}},
       {Card(FIVE), Card(EIGHT), Card(SIX), Card(EIGHT, 1), Card(NINE), Card(TEN), Card(TWO),
        Card(THREE), Card(TWO, 1), Card(TEN, 2)},
       {{3, T::ID_DOUBLE}, {2, T::ID_SPLIT}, {2, T::ID_DOUBLE}, {2, T::ID_STAND}},
       175,
       false},
  };
  for (const SRebetCase& c : cases) {
    SCOPED_TRACE(c.what);
    XLONG result = 0;
    ASSERT_EQ(db.SetUserCash(user, c.cash, result), 1);
    StartAndJoin();
    XDOUBLE opening = 0;
    for (const SSeatBet& b : c.bets)
      for (XLONG i = 0; i < b.chips; i++) {
        ClickSeat(b.seat);
        ASSERT_TRUE(LoopUntil([&] { return ServerBet(b.seat) == 25.0 * (i + 1); }))
            << LastError();
        opening += 25;
      }
    shoe.wanted.insert(shoe.wanted.end(), c.cards.begin(), c.cards.end());
    for (const SAction& a : c.actions) ASSERT_NO_FATAL_FAILURE(Decide(a.seat, a.control));
    // The next round's betting, with nothing placed yet.
    ASSERT_TRUE(LoopUntil([&] { return Betting() && client->Hand(2).Count() == 0; }))
        << LastError();
    ASSERT_EQ(Cash(), c.cash - c.lost);
    // The panel's stake field shows what is staked now: nothing yet, then the opening bets.
    EXPECT_EQ(PanelStake(), "$0.00");
    // The chips wake with the bets, the chosen $25 lit, before anything is placed.
    CDialog* chips = client->GetPanel()->GetDialog(CTablePanel::DLG_CHIPS);
    ASSERT_NE(chips, nullptr);
    EXPECT_NE(chips->GetCtrl(CTablePanel::ID_CHIP1 + 2)->GetState(), CS_DISABLED);
    EXPECT_EQ(client->GetPanel()->GetSelectedChip(), 3);
    EXPECT_TRUE(client->GetPanel()->IsLightShown());
    for (const SSeatBet& b : c.bets) {
      EXPECT_EQ(ServerBet(b.seat), 0.0) << b.seat;
      EXPECT_EQ(client->Hand(b.seat).bet, 0.0) << b.seat;
    }
    client->AddChatLine("");
    ClickControl(T::ID_REBET, c.quick);
    ASSERT_TRUE(LoopUntil([&] {
      for (const SSeatBet& b : c.bets)
        if (ServerBet(b.seat) != 25.0 * b.chips) return false;
      return true;
    })) << LastError();
    Loops(5);
    // Each seat holds its opening bet; the balance shown at each seat is the money less both.
    char shown[32];
    snprintf(shown, sizeof shown, "$%6.2f", c.cash - c.lost - opening);
    for (const SSeatBet& b : c.bets) {
      SCOPED_TRACE(b.seat);
      EXPECT_EQ(ServerBet(b.seat), 25.0 * b.chips);
      EXPECT_EQ(client->Hand(b.seat).bet, 25.0 * b.chips);
      EXPECT_STREQ(ControlText(client->GetDialog(), T::ID_CASH + b.seat), shown);
    }
    EXPECT_STREQ(client->lastChatLine, "");
    snprintf(shown, sizeof shown, "$%.2f", opening);
    EXPECT_EQ(PanelStake(), shown);
    // The bets close with them: the dealer refuses none.
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    Loops(5);
    for (const SSeatBet& b : c.bets) EXPECT_EQ(ServerBet(b.seat), 25.0 * b.chips) << b.seat;
    EXPECT_STREQ(client->lastChatLine, "");
    EndTables();
  }
}

// Rebet clicked at any moment of the open bets, as the player sees them, repeats both seats'
// opening bets after a round with a split or a double: the server holds the second seat for the
// whole betting time, takes both stakes and books them to the cent.
TEST_F(BlackJackRebetTest, RebetAnyTimeInTheBetsRepeatsBothSeatsAndBooksThem) {
  struct SCase {
    const char* what;
    std::vector<XLONG> cards;  // seat 3's and seat 2's two, the dealer's two (19), the draws
    std::vector<SAction> actions;
    XDOUBLE lost;
    XULONG clickMs;  // the Rebet click, after the bets opened on the player's screen
  };
  const SCase cases[] = {
      // Seat 3 stands on 17; seat 2 splits eights and stands on 18 and 17.
      {"after a split",
       {Card(TEN), Card(EIGHT), Card(SEVEN), Card(EIGHT, 1), Card(NINE), Card(TEN, 1), Card(TEN, 2),
        Card(NINE, 2)},
       {{3, T::ID_STAND}, {2, T::ID_SPLIT}, {2, T::ID_STAND}, {2, T::ID_STAND}},
       100,
       9500},
      // Seat 3 doubles 5, 6 to 13; seat 2 stands on 17.
      {"after a double",
       {Card(FIVE), Card(TEN), Card(SIX), Card(SEVEN), Card(NINE), Card(TEN, 1), Card(TWO)},
       {{3, T::ID_DOUBLE}, {2, T::ID_STAND}},
       125,
       9500},
      // The same, the click in the second half of the bets' twenty seconds.
      {"after a double, clicked late",
       {Card(FIVE), Card(TEN), Card(SIX), Card(SEVEN), Card(NINE), Card(TEN, 1), Card(TWO)},
       {{3, T::ID_DOUBLE}, {2, T::ID_STAND}},
       125,
       17000},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    XLONG result = 0;
    ASSERT_EQ(db.SetUserCash(user, 1000, result), 1);
    shoe.wanted.clear();
    StartAndJoin();
    // Seat 3 stakes two $25 chips, seat 2 one.
    for (XLONG seat : {3, 3, 2}) {
      const XDOUBLE before = ServerBet(seat);
      ClickSeat(seat);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == before + 25.0; })) << LastError();
    }
    shoe.wanted.insert(shoe.wanted.end(), c.cards.begin(), c.cards.end());
    for (const SAction& a : c.actions) ASSERT_NO_FATAL_FAILURE(Decide(a.seat, a.control));
    ASSERT_TRUE(LoopUntil([&] { return Betting() && client->Hand(2).Count() == 0; }))
        << LastError();
    ASSERT_EQ(Cash(), 1000 - c.lost);
    // The bets' time is whole on the player's screen as they open, but for the few frames the
    // client takes to read their opening.
    auto* meter = static_cast<CProgress*>(client->GetDialog()->GetCtrl(T::ID_METER));
    ASSERT_NE(meter, nullptr);
    EXPECT_GE(meter->GetValue(), 20000 - 100);
    const XULONG opened = xGetTime();
    ASSERT_TRUE(LoopUntil([&] { return xTimeDiff(opened, xGetTime()) >= c.clickMs; }))
        << LastError();
    ASSERT_TRUE(client->IsMine(2));
    // Both stand on 17 against the dealer's 19: each stake is booked as it was placed.
    Deal({Card(TEN), Card(TEN, 1), Card(SEVEN), Card(SEVEN, 1), Card(NINE, 1), Card(TEN, 2)});
    const size_t booked = Bookings().size();
    ClickControl(T::ID_REBET, true);
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    EXPECT_TRUE(client->IsMine(3));
    EXPECT_TRUE(client->IsMine(2));
    EXPECT_EQ(ServerBet(3), 50.0);
    EXPECT_EQ(ServerBet(2), 25.0);
    for (XLONG seat : {3, 2}) {
      ASSERT_TRUE(LoopUntil([&] { return Deciding(seat, T::ID_STAND); })) << LastError();
      client->OnControl(T::DIALOG, T::ID_STAND);
    }
    ASSERT_TRUE(LoopUntil([&] { return Bookings().size() >= booked + 2; })) << LastError();
    const std::vector<std::string> all = Bookings();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(booked), all.end()),
              (std::vector<std::string>{"-25.00@50", "-50.00@50"}));
    EXPECT_EQ(Cash(), 1000 - c.lost - 75);
    EndTables();
  }
}

// Rounds sat out keep the last bet that played for Rebet and hear nothing of the minimum; a
// Rebet once the bets have closed places nothing (a stake sent then would wait at the server for
// the next round's bets). A new table has nothing to repeat: its Rebet is not offered.
TEST_F(BlackJackRebetTest, RoundsSatOutKeepTheLastBetForRebetAndHearNothingOfTheMinimum) {
  StartAndJoin();
  CControlBase* rebet = client->GetDialog()->GetCtrl(T::ID_REBET);
  EXPECT_EQ(rebet->GetState(), CS_DISABLED);
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  EXPECT_EQ(rebet->GetState(), CS_DISABLED);
  // 17 against the dealer's 19; the player stands.
  Deal({Card(TEN), Card(SEVEN), Card(NINE), Card(TEN, 1)});
  ASSERT_TRUE(LoopUntil([&] { return Deciding(2, T::ID_STAND); })) << LastError();
  client->OnControl(T::DIALOG, T::ID_STAND);
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(LoopUntil([&] { return Betting() && client->Hand(2).Count() == 0; }))
        << LastError();
    EXPECT_NE(rebet->GetState(), CS_DISABLED);
    client->AddChatLine("");
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    // Closed bets refuse a Rebet: it is not offered.
    EXPECT_EQ(rebet->GetState(), CS_DISABLED);
    // A seat without a stake sits out: no stake was refused.
    EXPECT_STREQ(client->lastChatLine, "");
    client->OnControl(T::DIALOG, T::ID_REBET);
    Loops(20);
    EXPECT_EQ(ServerBet(2), 0.0);
    EXPECT_EQ(client->Hand(2).bet, 0.0);
  }
  ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
  ClickControl(T::ID_REBET, true);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
  EXPECT_EQ(client->Hand(2).bet, 25.0);
  // Nor during the deal and the player's turn.
  Deal({Card(TEN), Card(SEVEN), Card(NINE), Card(TEN, 1)});
  ASSERT_TRUE(LoopUntil([&] { return client->Hand(2).Count() > 0; })) << LastError();
  EXPECT_EQ(rebet->GetState(), CS_DISABLED);
  ASSERT_TRUE(LoopUntil([&] { return Deciding(2, T::ID_STAND); })) << LastError();
  EXPECT_EQ(rebet->GetState(), CS_DISABLED);
}

}  // namespace

namespace {

using T = CBlackJackClientTable;

// Two seats play a round, a round is sat out and the second seat is given back at its close:
// Rebet then repeats the seat still held, at the server and in the recording database, and
// nothing on the seat given back.
TEST_F(BlackJackRebetTest, RebetAfterARoundSatOutThatFreedTheSecondSeatRepeatsTheSeatHeld) {
  const struct {
    XLONG first, second;  // the seats in the order taken
    bool quick;           // the Rebet click
  } cases[] = {{3, 2, true}, {2, 3, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.first);
    StartAndJoin();
    for (XLONG seat : {k.first, k.second}) {
      ClickSeat(seat);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == 25.0; })) << LastError();
    }
    // 17 and 18 against the dealer's 19: both stand and lose.
    Deal({Card(TEN), Card(TEN, 1), Card(SEVEN), Card(EIGHT), Card(NINE), Card(TEN, 2)});
    ASSERT_NO_FATAL_FAILURE(Decide(3, T::ID_STAND));
    ASSERT_NO_FATAL_FAILURE(Decide(2, T::ID_STAND));
    ASSERT_TRUE(LoopUntil([&] { return Betting() && client->Hand(2).Count() == 0; }))
        << LastError();
    ASSERT_TRUE(LoopUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    // The seat taken second goes; the first stays the player's.
    ASSERT_TRUE(LoopUntil([&] { return Betting() && !client->IsMine(k.second); }))
        << LastError();
    ASSERT_TRUE(client->IsMine(k.first));
    const std::vector<std::string> before = Bookings();
    ClickControl(T::ID_REBET, k.quick);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(k.first) == 25.0; })) << LastError();
    EXPECT_EQ(client->Hand(k.first).bet, 25.0);
    EXPECT_EQ(ServerBet(k.second), 0.0);
    Deal({Card(TEN), Card(SEVEN), Card(NINE), Card(TEN, 1)});
    ASSERT_NO_FATAL_FAILURE(Decide(k.first, T::ID_STAND));
    ASSERT_TRUE(LoopUntil([&] { return Bookings().size() > before.size(); })) << LastError();
    EXPECT_EQ(Bookings().back(), "-25.00@50");
    EndTables();
  }
}

}  // namespace

namespace {

using T = CBlackJackClientTable;

// Chips placed by hand in the bets and taken back again leave nothing staked: Rebet is offered
// again and places the last bet that played, at the server; while a chip stands it is not offered.
TEST_F(BlackJackRebetTest, RebetAfterChipsPlacedAndTakenBackPlacesTheLastBet) {
  const struct {
    XLONG chips;  // $25 chips placed on circle 2, then taken back one by one
    bool quick;   // the Rebet click
  } cases[] = {{1, true}, {2, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.chips);
    StartAndJoin();
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; })) << LastError();
    // 17 against the dealer's 19: the player stands and loses.
    Deal({Card(TEN), Card(SEVEN), Card(NINE), Card(TEN, 1)});
    ASSERT_NO_FATAL_FAILURE(Decide(2, T::ID_STAND));
    ASSERT_TRUE(LoopUntil([&] { return Betting() && client->Hand(2).Count() == 0; }))
        << LastError();
    CControlBase* rebet = client->GetDialog()->GetCtrl(T::ID_REBET);
    for (XLONG i = 0; i < k.chips; i++) {
      ClickSeat(2);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0 * (i + 1); })) << LastError();
    }
    EXPECT_EQ(rebet->GetState(), CS_DISABLED);
    for (XLONG i = k.chips; i > 0; i--) {
      ClickSeat(2, 2);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0 * (i - 1); })) << LastError();
    }
    Loops(5);
    ClickControl(T::ID_REBET, k.quick);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 25.0; }, 200)) << LastError();
    EXPECT_EQ(client->Hand(2).bet, 25.0);
    EXPECT_EQ(PanelStake(), "$25.00");
    EndTables();
  }
}

}  // namespace
