// The blackjack seat: totals, pairs, the bet-limit check, and the settlement of every outcome
// with its bookings and its "TwentyonePlayerWin" chunk.
#include <cmath>
#include <limits>

#include "corvex/tests/blackjack/bj_fixture.h"

namespace {

using P = CBlackJackServerPlayer;

// Built on CorvexTest and not the table fixture, so each hand below is made and checked on its
// own, with no table started.
class BlackJackHand : public CorvexTest {};

TEST_F(BlackJackHand, TotalsPairsAndTheTwentyFirstCard) {
  struct SCase {
    std::vector<XLONG> cards;
    XLONG soft, hard;
  };
  // Each case gives the cards in the order added and the expected totals. The hard total counts
  // every ace as 1; the soft one adds 10 for one ace only, so ACE, ACE gives hard 2 and soft 12,
  // and ACE, TEN, FIVE gives 16 and 26.
  const SCase cases[] = {{{ACE, SIX}, 17, 7},
                         // The first ace counts 11 in the soft total even past 21.
                         {{ACE, SIX, TEN}, 27, 17},
                         {{ACE, ACE}, 12, 2},
                         {{ACE, TEN, FIVE}, 26, 16},
                         {{KING, QUEEN}, 20, 20},
                         {{TWO, THREE, FOUR}, 9, 9}};
  for (const SCase& c : cases) {
    P p;
    // AddCard returns 1 when the card is taken; asserting it stops the case before totals from a
    // refused card are compared.
    for (XLONG card : c.cards) ASSERT_EQ(p.AddCard(card), 1);
    XLONG soft = 0, hard = 0;
    p.GetTotals(soft, hard);
    // The card count is streamed so a failure tells which case broke.
    EXPECT_EQ(soft, c.soft) << c.cards.size();
    EXPECT_EQ(hard, c.hard);
  }
  // Ten and king split although their ranks differ. GetCardValue takes 1-based positions: position
  // 2 gives KING without the second argument of Card, and position 3, past the two cards, gives
  // -1.
  P tens;
  tens.AddCard(Card(TEN));
  tens.AddCard(Card(KING, 2));
  EXPECT_TRUE(tens.CanSplit());
  EXPECT_EQ(tens.GetCardValue(2), KING);
  EXPECT_EQ(tens.GetCardValue(3), -1);
  P nine;
  // Nine and ten differ in value, so no split, but the two-card hand may still double.
  nine.AddCard(NINE);
  nine.AddCard(TEN);
  EXPECT_FALSE(nine.CanSplit());
  EXPECT_TRUE(nine.CanDouble());

  // A split ace and king make 21 but no blackjack.
  P split;
  // Split returns 1 on the pair of aces; SetCurrentHand(1) then sends the next AddCard to hand 1,
  // whose ace and king total 21 yet HasBlackjack gives 0.
  split.AddCard(ACE);
  split.AddCard(Card(ACE, 1));
  EXPECT_EQ(split.Split(), 1);
  split.SetCurrentHand(1);
  split.AddCard(KING);
  XLONG soft = 0, hard = 0;
  split.GetTotals(soft, hard);
  EXPECT_EQ(soft, 21);
  EXPECT_EQ(split.HasBlackjack(), 0);
  P natural;
  natural.AddCard(ACE);
  natural.AddCard(KING);
  EXPECT_EQ(natural.HasBlackjack(), 1);

  P full;
  // Exactly MAX_CARDS cards fit; the next AddCard returns 0 and leaves the error text checked
  // below, which names hand1.
  for (XLONG i = 0; i < P::MAX_CARDS; i++) ASSERT_EQ(full.AddCard(ACE), 1);
  EXPECT_EQ(full.AddCard(ACE), 0);
  EXPECT_EQ(LastError(), "CBlackJackServerPlayer::AddCard: To many cards (hand1)");
}

// Check gets the bet, the money, the minimum 25, the maximum 500 and whether to apply the minimum,
// returns 1 when allowed and writes the refusal text. From the cases: a bet equal to the maximum
// or to the money passes, a cent more is refused; below 25 is refused only with the minimum check
// on, but negative, NaN, -inf and 10.005 are refused even with it off, and inf and 1e308 give the
// maximum text.
TEST(BlackJackBetCheck, LimitsMoneyAndTexts) {
  CBlackJackBetChecker checker;
  char text[CBlackJackBetChecker::TEXT_SIZE];
  struct SCase {
    XDOUBLE bet, money;
    XLONG checkMinimum;
    XLONG allowed;
    const char* message;
  };
  const XDOUBLE inf = std::numeric_limits<XDOUBLE>::infinity();
  const SCase cases[] = {
      {500.0, 1000.0, 1, 1, ""},
      {500.01, 1000.0, 1, 0, "The table maximum is $500"},
      {300.0, 300.0, 1, 1, ""},
      {300.01, 300.0, 1, 0, "Not enough money $300"},
      {5.0, 300.0, 1, 0, "The table minimum is $25"},
      {5.0, 300.0, 0, 1, ""},
      {-1.0, 300.0, 0, 0, "The table minimum is $25"},
      {std::nan(""), 300.0, 0, 0, "The table minimum is $25"},
      {inf, 300.0, 0, 0, "The table maximum is $500"},
      {-inf, 300.0, 0, 0, "The table minimum is $25"},
      {10.005, 300.0, 0, 0, "The table minimum is $25"},
      {1e308, 300.0, 0, 0, "The table maximum is $500"},
      {0.0, 300.0, 0, 1, ""},
  };
  for (const SCase& c : cases) {
    // Cleared before each call, so the text compared belongs to this case and not the one before.
    text[0] = 0;
    EXPECT_EQ(checker.Check(c.bet, c.money, 25.0, 500.0, c.checkMinimum, text, sizeof(text)),
              c.allowed)
        << c.bet;
    if (!c.allowed) {
      EXPECT_STREQ(text, c.message) << c.bet;
    }
  }
  // The amount is appended to the prefix with two decimals: 12.5 becomes 12.50.
  CBlackJackBetChecker::FormatAmount(text, sizeof(text), "The table minimum is $", 12.5);
  EXPECT_STREQ(text, "The table minimum is $12.50");
  // The prefix has 18 characters, so a 24-byte buffer leaves room for 5 digits and the terminator:
  // 1e308 is cut to 10000, filling 23 characters.
  char small[24];
  CBlackJackBetChecker::FormatAmount(small, sizeof(small), "Not enough money $", 1e308);
  EXPECT_EQ(strlen(small), sizeof(small) - 1);
  EXPECT_EQ(std::string(small), "Not enough money $10000");
}

// ---- Settlement ----

class SettlementTest : public BlackJackTest {
protected:
  // One seat's setup: cards of hand 1 and hand 2 in order, their bets (hand 1 defaults to 10) and
  // whether each was doubled.
  struct SSeat {
    SSeat(std::vector<XLONG> h1, std::vector<XLONG> h2 = {}, XDOUBLE b1 = 10.0, XDOUBLE b2 = 0.0,
          bool d1 = false, bool d2 = false)
        : hand1(std::move(h1)), hand2(std::move(h2)), bet1(b1), bet2(b2), doubled1(d1),
          doubled2(d2) {}
    std::vector<XLONG> hand1, hand2;  // hand2 empty: not split
    XDOUBLE bet1, bet2;
    bool doubled1, doubled2;
  };
  // Puts the seat's hands and bets in place (as the round would have).
  void Arrange(XLONG seat, const SSeat& s) {
    // Reset clears what the previous case left; betFlag 1 marks the seat as having bet, as the
    // round sets it.
    P* p = table->Player(seat);
    p->Reset();
    table->Seat(seat)->betFlag = 1;
    if (s.hand2.empty()) {
      for (XLONG c : s.hand1) p->AddCard(c);
      p->SetHandBet(s.bet1);
      if (s.doubled1) p->SetDoubled(1);
      return;
    }
    // For a split the first card of each hand goes in before Split; the remaining cards follow
    // after SetCurrentHand picks each hand, and the bets and doubled flags are set per hand.
    p->AddCard(s.hand1[0]);
    p->AddCard(s.hand2[0]);
    p->Split();
    p->SetCurrentHand(1);
    for (size_t i = 1; i < s.hand1.size(); i++) p->AddCard(s.hand1[i]);
    p->SetHandBet(s.bet1);
    p->SetCurrentHand(2);
    for (size_t i = 1; i < s.hand2.size(); i++) p->AddCard(s.hand2[i]);
    p->SetBetHand2(s.bet2);
    if (s.doubled1) p->SetDoubled(1);
    if (s.doubled2) p->SetDoubled(2);
  }
  void DealerHolds(const std::vector<XLONG>& cards) {
    // The dealer is a player of the same class under the DEALER index, reset so each case starts
    // from its own cards.
    P* d = table->Player(T::DEALER);
    d->Reset();
    for (XLONG c : cards) d->AddCard(c);
  }
  // Settlement only queues its messages; the handler and the poll bring them to the clients before
  // their chunks are read.
  void Deliver() {
    xHandler();
    driver->PollClients();
  }
};

// Bookings read "amount@code": a hand's stake is -10 at 50 and its payout at 54; hand 2 of a split
// uses 51 and 55, and the doubled halves 52 and 53. WinAmount is the net gain: 10 for a win, 15
// for a blackjack (25 back on 10), 0 for a push or a loss. WinCondition is 0 loss, 1 win, 2 push,
// 3 blackjack; Split is 0 for an unsplit hand, else 2 then 1, hand 2 reported first.
TEST_F(SettlementTest, EveryOutcomeBooksAndReportsExactly) {
  StartTable();
  C& ann = Seated("ann", 2, 5000.0);
  struct SCase {
    const char* name;
    SSeat seat;
    std::vector<XLONG> dealer;
    std::vector<std::string> bookings;
    std::vector<XDOUBLE> winAmounts;
    std::vector<XLONG> conditions;
    std::vector<XLONG> splitItems;
  };
  const SCase cases[] = {
      {"win", {{TEN, NINE}}, {TEN, EIGHT}, {"-10.00@50", "+20.00@54"}, {10.0}, {1}, {0}},
      {"blackjack", {{ACE, KING}}, {TEN, SEVEN}, {"-10.00@50", "+25.00@54"}, {15.0}, {3}, {0}},
      {"push", {{TEN, EIGHT}}, {KING, EIGHT}, {"-10.00@50", "+10.00@54"}, {0.0}, {2}, {0}},
      {"loss", {{TEN, SEVEN}}, {TEN, EIGHT}, {"-10.00@50"}, {0.0}, {0}, {0}},
      {"bust against a bust", {{TEN, SIX, NINE}}, {TEN, SIX, KING}, {"-10.00@50"}, {0.0}, {0}, {0}},
      {"dealer bust", {{TEN, TWO}}, {TEN, SIX, KING}, {"-10.00@50", "+20.00@54"}, {10.0}, {1}, {0}},
      {"blackjack against blackjack", {{ACE, QUEEN}}, {ACE, KING}, {"-10.00@50", "+10.00@54"},
       {0.0}, {2}, {0}},
      {"21 against blackjack", {{SEVEN, SEVEN, SEVEN}}, {ACE, KING}, {"-10.00@50"}, {0.0}, {0}, {0}},
      {"doubled, lost", {{FIVE, SIX, SEVEN}, {}, 20.0, 0.0, true}, {TEN, NINE},
       {"-10.00@50", "-10.00@52"}, {0.0}, {0}, {0}},
      {"doubled, won", {{FIVE, SIX, NINE}, {}, 20.0, 0.0, true}, {TEN, EIGHT},
       {"-10.00@50", "-10.00@52", "+40.00@54"}, {20.0}, {1}, {0}},
      {"split: hand 2 doubled and won, hand 1 ace and king won",
       {{ACE, KING}, {EIGHT, THREE, TEN}, 10.0, 20.0, false, true}, {TEN, NINE},
       {"-10.00@51", "-10.00@53", "+40.00@55", "-10.00@50", "+20.00@54"}, {20.0, 10.0}, {1, 1},
       {2, 1}},
      {"split: hand 2 bust, hand 1 doubled and pushed",
       {{NINE, TWO, SEVEN}, {NINE, FIVE, KING}, 20.0, 10.0, true, false}, {KING, EIGHT},
       {"-10.00@51", "-10.00@50", "-10.00@52", "+20.00@54"}, {0.0, 0.0}, {0, 2}, {2, 1}},
      {"split: both lose to a dealer 21", {{EIGHT, TEN}, {EIGHT, NINE}, 10.0, 10.0}, {TEN, FIVE, SIX},
       {"-10.00@51", "-10.00@50"}, {0.0, 0.0}, {0, 0}, {2, 1}},
  };
  for (const SCase& c : cases) {
    Arrange(2, c.seat);
    DealerHolds(c.dealer);
    // Clearing the recorded calls and Ann's messages keeps each case's bookings and chunks apart
    // from the previous one's.
    table->db->calls.clear();
    ann.Forget();
    XLONG any = 0;
    ASSERT_EQ(table->CheckAndSendWin(any), 1) << c.name << LastError();
    EXPECT_EQ(any, 1);
    Deliver();
    EXPECT_EQ(table->db->Bookings(), c.bookings) << c.name;
    EXPECT_EQ(Doubles(ann, "TwentyonePlayerWin", "WinAmount"), c.winAmounts) << c.name;
    EXPECT_EQ(Longs(ann, "TwentyonePlayerWin", "WinCondition"), c.conditions) << c.name;
    EXPECT_EQ(Longs(ann, "TwentyonePlayerWin", "Split"), c.splitItems) << c.name;
    // A doubled hand shows its doubled bet.
    if (c.seat.doubled1 && c.seat.hand2.empty()) {
      // Only unsplit doubled cases reach this check, where the Bet item shows both halves, 20.
      EXPECT_EQ(Doubles(ann, "TwentyonePlayerWin", "Bet"), std::vector<XDOUBLE>{20.0});
    }
  }
}

// Insurance costs half the bet, 5 on 10. With a dealer blackjack only a credit of 10 is booked at
// 56 and the hand loses; otherwise the 5 is debited at 56 before the hand's own bookings, also for
// a split seat.
TEST_F(SettlementTest, InsuranceIsBookedOnceBesideTheHand) {
  StartTable();
  C& ann = Seated("ann", 1, 5000.0);
  struct SCase {
    const char* name;
    SSeat seat;
    std::vector<XLONG> dealer;
    XLONG pays;
    XDOUBLE insuranceWin;
    std::vector<std::string> bookings;
  };
  const SCase cases[] = {
      {"dealer blackjack", {{TEN, NINE}}, {ACE, KING}, 1, 10.0, {"-10.00@50", "+10.00@56"}},
      {"no dealer blackjack", {{TEN, NINE}}, {ACE, EIGHT}, 0, 0.0,
       {"-5.00@56", "-10.00@50", "+10.00@54"}},
      {"split seat", {{EIGHT, TEN}, {EIGHT, KING}, 10.0, 10.0}, {ACE, SIX}, 0, 0.0,
       {"-5.00@56", "-10.00@51", "+20.00@55", "-10.00@50", "+20.00@54"}},
  };
  for (const SCase& c : cases) {
    Arrange(1, c.seat);
    table->Player(1)->SetInsurance(1);
    ASSERT_EQ(table->Player(1)->IsInsured(), 1);
    DealerHolds(c.dealer);
    ann.Forget();
    // The insurance outcome is framed in one packet before the settlement runs.
    ASSERT_TRUE(table->GetTableNode()->SendInit());
    ASSERT_EQ(table->Player(1)->SendInsurance(c.pays), 1);
    ASSERT_TRUE(table->GetTableNode()->SendKCBLPacket());
    table->db->calls.clear();
    XLONG any = 0;
    ASSERT_EQ(table->CheckAndSendWin(any), 1);
    Deliver();
    EXPECT_EQ(Doubles(ann, "TwentyoneInsuranceWin", "WinAmount"),
              std::vector<XDOUBLE>{c.insuranceWin})
        << c.name;
    EXPECT_EQ(table->db->Bookings(), c.bookings) << c.name;
  }
  // Half the bet beyond the cash less every stake of the user: refused.
  Arrange(1, {{TEN, NINE}, {}, 3000.0});
  table->Player(1)->SetInsurance(1);
  EXPECT_EQ(table->Player(1)->IsInsured(), 1);
  Arrange(1, {{TEN, NINE}, {}, 3400.0});
  table->Player(1)->SetInsurance(1);
  EXPECT_EQ(table->Player(1)->IsInsured(), 0);
  EXPECT_EQ(table->Player(1)->HasAnsweredInsurance(), 1);
}

// In both failure modes only Ann's Dec calls fail. CheckAndSendWin still returns 1, Ann gets no
// booking at all, Bob is booked normally, and Ann's client sees both win chunks, Bob's 10 first,
// then her own 0.
TEST_F(SettlementTest, ARefusedStakeIsNeverPaidAndTheOtherSeatSettles) {
  StartTable();
  C& ann = Seated("ann", 3, 5000.0);
  C& bob = Seated("bob", 0, 5000.0);
  // Ann's stake debit is refused: no payout, no insurance credit; Bob is settled as usual.
  for (const auto failure : {CRecordingDB::REFUSE, CRecordingDB::ERROR}) {
    Arrange(3, {{TEN, NINE}});
    Arrange(0, {{TEN, NINE}});
    DealerHolds({TEN, SEVEN});
    table->db->calls.clear();
    table->db->failure = failure;
    table->db->failWhen = [&](const CRecordingDB::SCall& call) {
      return call.op == "Dec" && call.user == ann.User();
    };
    ann.Forget();
    bob.Forget();
    XLONG any = 0;
    ASSERT_EQ(table->CheckAndSendWin(any), 1);
    EXPECT_NE(LastError().find("user " + std::to_string(ann.User()) + " seat 3 hand 1"),
              std::string::npos)
        << LastError();
    Deliver();
    EXPECT_EQ(table->db->Bookings(ann.User()), std::vector<std::string>{});
    EXPECT_EQ(table->db->Bookings(bob.User()),
              (std::vector<std::string>{"-10.00@50", "+20.00@54"}));
    EXPECT_EQ(Doubles(ann, "TwentyonePlayerWin", "WinAmount"),
              (std::vector<XDOUBLE>{10.0, 0.0}));  // Bob's win, then Ann's
  }

  // An insured hand whose stake is refused gets no insurance payout either.
  Arrange(3, {{TEN, NINE}});
  // Only Ann's seat keeps its bet flag in this part.
  table->Seat(0)->betFlag = 0;
  table->Player(3)->SetInsurance(1);
  DealerHolds({ACE, KING});
  ASSERT_TRUE(table->GetTableNode()->SendInit());
  ASSERT_EQ(table->Player(3)->SendInsurance(1), 1);
  ASSERT_TRUE(table->GetTableNode()->SendKCBLPacket());
  table->db->calls.clear();
  XLONG paid = 0;
  ASSERT_EQ(table->CheckAndSendWin(paid), 1);
  EXPECT_EQ(table->db->Bookings(ann.User()), std::vector<std::string>{});
  // The refused stake takes the insurance credit of 10 down with it, reported in the error text.
  EXPECT_NE(LastError().find("credits of 10.00 not booked"), std::string::npos) << LastError();

  // The file database refuses an overdraft: the same.
  table->db->failWhen = nullptr;
  XLONG result = 0;
  ASSERT_EQ(db.SetUserCash(ann.User(), 4.0, result), 1);
  Arrange(3, {{ACE, KING}});
  table->Player(3)->SetHandBet(10.0);
  DealerHolds({TEN, SEVEN});
  table->db->calls.clear();
  XLONG any = 0;
  ASSERT_EQ(table->CheckAndSendWin(any), 1);
  EXPECT_EQ(table->db->Bookings(ann.User()), std::vector<std::string>{});
  XDOUBLE cash = 0.0;
  ASSERT_EQ(db.GetUserCash(ann.User(), cash, result), 1);
  EXPECT_EQ(cash, 4.0);
}

}  // namespace
