// Whole rounds on the fake clock with a scripted shoe: the deal, insurance, the ten scan,
// naturals, hits, doubles and splits, the dealer, and the settlement with its delay.
#include "corvex/tests/blackjack/bj_fixture.h"

namespace {

using V = std::vector<XLONG>;
using B = std::vector<std::string>;

class BlackJackRoundTest : public BlackJackTest {
protected:
  // Ann on seat 2 bets `bet` (final) with the shoe dealing `cards` in draw order: her two
  // cards, the dealer's up-card and hole card, then whatever is drawn after.
  C& Opened(std::initializer_list<XLONG> cards, XDOUBLE bet = 10.0, XDOUBLE cash = 1000.0,
            const char* name = "ann") {
    StartTable();
    C& ann = Seated(name, 2, cash);
    EXPECT_TRUE(RunToBets());
    Deal(cards);
    Bet(ann, 2, bet);
    ann.Forget();
    return ann;
  }
  bool RoundOver() {
    return table->GetServerState() == CServerTableBase::STATE_BETS ||
           table->GetServerState() == CServerTableBase::STATE_NEW_ROUND;
  }
  // The round under way (or about to begin) to its end.
  bool PlayOut() {
    return RunUntil([&] { return table->GetServerState() == CServerTableBase::STATE_GAME; }) &&
           RunUntil([&] { return RoundOver(); });
  }
  B Bookings() { return table->db->Bookings(); }
};

TEST_F(BlackJackRoundTest, LowUpCardHitStandDealerDraws) {
  C& ann = Opened({TEN, FOUR, FIVE, TEN, THREE, Card(TWO, 1)});
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
  EXPECT_EQ(table->GetCurrentSeat(), 2);
  Act(ann, 2, T::ACTION_HIT);  // 10, 4, 3: 17
  ASSERT_TRUE(RunUntil([&] { return table->Player(2)->GetCardCount() == 3; }));
  Act(ann, 2, T::ACTION_STAND);
  ASSERT_TRUE(PlayOut()) << LastError();
  // The dealer's 5, 10 draws a 2: 17, a push.
  EXPECT_EQ(GameStates(ann), (V{1, 2, 3, 2, 4, 10, 5, 2, 4, 10, 5, 2, 2, 6}));
  EXPECT_EQ(ann.Count(C::TABLE, "DealerCard"), 3u);
  EXPECT_EQ(Bookings(), (B{"-10.00@50", "+10.00@54"}));
  EXPECT_EQ(Longs(ann, "TwentyonePlayerWin", "WinCondition"), V{2});
  // The first decision's time-out: the decision time; after the hit, one card more.
  const std::vector<std::string> times = ann.With(C::TABLE, "TimeOut");
  ASSERT_EQ(times.size(), 2u);
  XLONG t = 0;
  ASSERT_TRUE(TestReadLong(times[1], "TimeOut", nullptr, 0, t));
  EXPECT_EQ(t, 31);
}

TEST_F(BlackJackRoundTest, AceUpInsuranceAndTheHoleCardTen) {
  C& ann = Opened({TEN, NINE, ACE, KING});
  ASSERT_TRUE(RunToGame(T::ROUND_COLLECT_INSURANCE)) << LastError();
  Insure(ann, 2, 1);
  ASSERT_TRUE(PlayOut()) << LastError();
  EXPECT_EQ(GameStates(ann), (V{1, 2, 3, 2, 16, 10, 11, 12, 6}));
  EXPECT_EQ(ann.LastLong(C::TABLE, "Slot", nullptr), 2);
  EXPECT_EQ(ann.LastLong(C::TABLE, "Slot", "Insurance"), 1);
  EXPECT_EQ(ann.LastLong(C::TABLE, "Pays", nullptr), 1);
  EXPECT_EQ(ann.LastLong(C::TABLE, "Pays", "Card"), KING);
  EXPECT_EQ(Bookings(), (B{"-10.00@50", "+10.00@56"}));
}

TEST_F(BlackJackRoundTest, AceUpNoInsuranceNoBlackjackPlaysOn) {
  C& ann = Opened({TEN, NINE, ACE, SEVEN});
  ASSERT_TRUE(RunToGame(T::ROUND_COLLECT_INSURANCE));
  Insure(ann, 2, 0);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE)) << LastError();
  EXPECT_EQ(ann.LastLong(C::TABLE, "Slot", "Insurance"), 0);
  EXPECT_EQ(ann.LastLong(C::TABLE, "Pays", nullptr), 0);
  EXPECT_EQ(ann.Count(C::TABLE, "Card"), 2u);  // her two; the hole card stays hidden
  Act(ann, 2, T::ACTION_STAND);
  ASSERT_TRUE(PlayOut());
  // The dealer's soft 18 stands: 19 wins.
  EXPECT_EQ(Bookings(), (B{"-10.00@50", "+20.00@54"}));
}

TEST_F(BlackJackRoundTest, TenUpScansTheHoleCard) {
  {
    C& ann = Opened({TEN, NINE, KING, ACE});
    ASSERT_TRUE(PlayOut()) << LastError();
    EXPECT_EQ(GameStates(ann), (V{1, 2, 3, 2, 13, 6}));
    EXPECT_EQ(ann.LastLong(C::TABLE, "ScanCard", nullptr), ACE);
    EXPECT_EQ(Bookings(), (B{"-10.00@50"}));
    EndTable();
  }
  {
    // No ace under the ten: the scan says -1 and the natural is paid at once.
    C& ann = Opened({ACE, KING, QUEEN, SEVEN}, 10.0, 1000.0, "bea");
    ASSERT_TRUE(PlayOut()) << LastError();
    EXPECT_EQ(GameStates(ann), (V{1, 2, 3, 2, 13, 4, 7, 2, 6, 15}));
    EXPECT_EQ(ann.LastLong(C::TABLE, "ScanCard", nullptr), -1);
    EXPECT_EQ(Bookings(), (B{"-10.00@50", "+25.00@54"}));
    EXPECT_EQ(Doubles(ann, "TwentyonePlayerWin", "WinAmount"), std::vector<XDOUBLE>{15.0});
  }
}

TEST_F(BlackJackRoundTest, SplitAcesTakeOneCardEach) {
  C& ann = Opened({ACE, Card(ACE, 1), SIX, TEN, KING, FIVE, NINE});
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
  Act(ann, 2, T::ACTION_SPLIT);
  ASSERT_TRUE(PlayOut()) << LastError();
  // Hand 2 gets the king, hand 1 the five; no decision follows. The dealer's 6, 10 draws 9.
  EXPECT_EQ(Longs(ann, "Card", "Split"), (V{0, 0, 2, 1}));
  EXPECT_EQ(Bookings(), (B{"-10.00@51", "+20.00@55", "-10.00@50", "+20.00@54"}));
  EXPECT_EQ(Longs(ann, "TwentyonePlayerWin", "WinCondition"), (V{1, 1}));
}

TEST_F(BlackJackRoundTest, SplitEightsPlayHandTwoFirst) {
  C& ann = Opened({EIGHT, Card(EIGHT, 2), SEVEN, TEN, THREE, TEN, NINE});
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
  Act(ann, 2, T::ACTION_SPLIT);
  ASSERT_TRUE(RunUntil([&] { return table->Player(2)->IsSplit(); }));
  ASSERT_EQ(table->Player(2)->GetCurrentHand(), 2);
  Act(ann, 2, T::ACTION_DOUBLE);  // 8, 3, doubled: a ten, 21
  ASSERT_TRUE(RunUntil([&] { return table->Player(2)->GetCurrentHand() == 1; }));
  Act(ann, 2, T::ACTION_STAND);  // 8, 9: 17
  ASSERT_TRUE(PlayOut()) << LastError();
  EXPECT_EQ(Longs(ann, "Turn", "Split"), (V{0, 2, 1}));
  EXPECT_EQ(Longs(ann, "Card", "Split"), (V{0, 0, 2, 2, 1}));
  // The dealer's 7, 10 stands on 17: hand 2 wins doubled, hand 1 pushes.
  EXPECT_EQ(Bookings(), (B{"-10.00@51", "-10.00@53", "+40.00@55", "-10.00@50", "+10.00@54"}));
}

TEST_F(BlackJackRoundTest, DoubleOrSplitWithoutTheMoney) {
  {
    C& ann = Opened({FIVE, SIX, SEVEN, TEN}, 10.0, 15.0);
    ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
    Act(ann, 2, T::ACTION_DOUBLE);
    ASSERT_TRUE(PlayOut());
    // No card: the 11 stands and loses undoubled.
    EXPECT_EQ(ann.Count(C::TABLE, "Card"), 2u);
    EXPECT_EQ(Bookings(), (B{"-10.00@50"}));
    EndTable();
  }
  {
    C& ann = Opened({EIGHT, EIGHT, SEVEN, TEN}, 10.0, 15.0, "bea");
    ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
    Act(ann, 2, T::ACTION_SPLIT);
    ASSERT_TRUE(PlayOut());
    EXPECT_EQ(Longs(ann, "TwentyonePlayerWin", "Split"), V{0});
    EXPECT_EQ(Bookings(), (B{"-10.00@50"}));
  }
}

TEST_F(BlackJackRoundTest, AllHandsBustTheDealerOnlyShowsHisCard) {
  C& ann = Opened({TEN, SIX, NINE, SEVEN, KING});
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
  Act(ann, 2, T::ACTION_HIT);
  ASSERT_TRUE(PlayOut()) << LastError();
  EXPECT_EQ(GameStates(ann), (V{1, 2, 3, 2, 4, 10, 5, 2, 4, 10, 5, 14, 2, 6}));
  EXPECT_EQ(ann.Count(C::TABLE, "DealerCard"), 2u);
  EXPECT_EQ(Bookings(), (B{"-10.00@50"}));
}

// One player on seats 2, 3 and 4. An action that names a seat whose turn has passed comes too
// late: it is dropped, never played on the hand whose turn it is now. Seat 4's Hit after its
// double, then seat 3's Hit after it stood, deal nothing; seat 2 plays only its own choice.
TEST_F(BlackJackRoundTest, AnActionForATurnThatPassedIsDroppedNotPlayedOnTheNextHand) {
  StartTable();
  C& ann = Seated("ann", 4);
  ann.AllocateSlot(3);
  ann.AllocateSlot(2);
  ASSERT_TRUE(RunUntil([&] { return table->Seat(2)->userId == ann.User(); })) << LastError();
  ASSERT_TRUE(RunToBets());
  // Seat 4: 4, 6 doubled takes a 5; seat 3: 5, 2; seat 2: 6, 10; the dealer 10, 8; then a king.
  Deal({FOUR, FIVE, SIX, Card(SIX, 1), TWO, TEN, Card(TEN, 1), EIGHT, Card(FIVE, 1), KING, THREE});
  for (XLONG seat : {4, 3, 2}) Bet(ann, seat, 10.0);
  auto deciding = [&](XLONG seat) { return InGame(T::ROUND_DECIDE) && table->GetCurrentSeat() == seat; };
  ASSERT_TRUE(RunUntil([&] { return deciding(4); })) << LastError();
  Act(ann, 4, T::ACTION_DOUBLE);
  ASSERT_TRUE(RunUntil([&] { return deciding(3); })) << LastError();
  Act(ann, 4, T::ACTION_HIT);
  Turns(20);
  Act(ann, 3, T::ACTION_STAND);
  ASSERT_TRUE(RunUntil([&] { return deciding(2); })) << LastError();
  Act(ann, 3, T::ACTION_HIT);
  Turns(20);
  EXPECT_TRUE(deciding(2));
  EXPECT_EQ(table->Player(4)->GetCardCount(), 3);
  EXPECT_EQ(table->Player(3)->GetCardCount(), 2);
  EXPECT_EQ(table->Player(2)->GetCardCount(), 2);
  Act(ann, 2, T::ACTION_STAND);
  ASSERT_TRUE(PlayOut()) << LastError();
  // On the wire: the deal's six cards and the double's five, no other card to a seat. The dealer's
  // 18 beats 15 doubled, 7 and 16.
  EXPECT_EQ(Longs(ann, "Card", "Split").size(), 7u);
  EXPECT_EQ(Bookings(), (B{"-10.00@50", "-10.00@50", "-10.00@50", "-10.00@52"}));
}

TEST_F(BlackJackRoundTest, TheSettlementDelayAndTheSeatsLeftInTheRound) {
  StartTable();
  C& ann = Seated("ann", 4);
  C& bob = Seated("bob", 1);
  ASSERT_TRUE(RunToBets());
  // The game's limits come with the table's game data when a client joins.
  ann.RequestReconnect();
  Turns(2);
  const std::vector<std::string> limits = ann.With(C::PLAYER, "MinTable");
  ASSERT_FALSE(limits.empty());
  CKCBL doc;
  ASSERT_TRUE(doc.Import(limits.back().data(), static_cast<XLONG>(limits.back().size())));
  XDOUBLE minimum = 0.0, maximum = 0.0;
  doc.MainChunk();
  doc.FirstItem();
  ASSERT_TRUE(doc.GetItem("MinTable", KDOUBLE, &minimum, KEND));
  ASSERT_TRUE(doc.GetItem("MaxTable", KDOUBLE, &maximum, KEND));
  EXPECT_EQ(minimum, 5.0);
  EXPECT_EQ(maximum, 500.0);
  // Ann 10, 2 then 3 (15); Bob 9, 7 (16); dealer 6, 10 then 5: three cards, 21.
  Deal({TEN, NINE, TWO, SEVEN, SIX, TEN, THREE, FIVE});
  Bet(ann, 4, 10.0);
  Bet(bob, 1, 20.0);
  ASSERT_TRUE(RunToGame(T::ROUND_DECIDE));
  EXPECT_EQ(table->GetPendingCash(ann.User()), 10.0);
  EXPECT_EQ(table->IsPlayerPlaying(bob.User()), 1);
  EXPECT_EQ(table->GetCurrentSeat(), 4);
  Act(ann, 4, T::ACTION_HIT);
  ASSERT_TRUE(RunUntil([&] { return table->Player(4)->GetCardCount() == 3; }));
  Act(ann, 4, T::ACTION_STAND);
  ASSERT_TRUE(RunUntil([&] { return InGame(T::ROUND_DECIDE) && table->GetCurrentSeat() == 1; }));
  Act(bob, 1, T::ACTION_STAND);
  ASSERT_TRUE(RunUntil([&] { return InGame(T::ROUND_END); }, 2000, 10)) << LastError();
  EXPECT_EQ(table->IsPlayerPlaying(bob.User()), 0);
  EXPECT_EQ(table->Player(T::DEALER)->GetCardCount(), 3);
  // ((3 dealer cards + 2 seats) x 5 + 5 settled cards) x 200 ms, with the dealer's two cards
  // after the deal told (1300 ms each) and the result held (3000 ms) before the next bets.
  EXPECT_EQ(table->GetTimeLimit(), 11600);
  const XULONG settled = xGetTime();
  ASSERT_TRUE(RunUntil([&] { return table->GetGameState() == T::ROUND_START; }, 20000, 10));
  EXPECT_GE(xGetTime() - settled, 11600u);
  EXPECT_LE(xGetTime() - settled, 11630u);
}

}  // namespace
