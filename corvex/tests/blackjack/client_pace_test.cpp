// The pace of a blackjack round as the player meets it: what the dealer says while the cards are
// dealt, and how long a hand that ended stays on the felt to be read.
#include <algorithm>
#include <cstring>
#include <string>

#include "corvex/gui/progress.h"
#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "std/table/cardstack3d.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackPaceTest : public BlackJackClientTest {
protected:
  // A new table where the player's stake stands on `seats` (played from the highest) and the
  // shoe deals `cards` next.
  void StakeAndDeal(std::initializer_list<XLONG> seats, std::initializer_list<XLONG> cards) {
    StartAndJoin();
    for (XLONG seat : seats) {
      ClickSeat(seat);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) > 0.0; })) << LastError();
    }
    Deal(cards);
  }
};

// The deal is not held up by the players' totals: a hand's total is told at its turn, once, and
// the dealer's up card alone says nothing.
TEST_F(BlackJackPaceTest, APlayersTotalIsToldAtHisTurnNotAfterEveryCardDealt) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> cards;  // the player's two, the dealer's two
    XLONG said;                          // the sample of the player's total
  };
  const TCase cases[] = {
      {"hard 17", {TEN, SEVEN, NINE, EIGHT}, 17 + 13},
      {"hard 12", {FIVE, Card(SEVEN, 1), NINE, EIGHT}, 12 + 13},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(StakeAndDeal({2}, k.cards));
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetActiveSeat() == 2 && client->GetGameState() == T::GS_DECIDE;
    })) << LastError();
    Loops(5);
    EXPECT_EQ(std::count(client->played.begin(), client->played.end(), k.said), 1);
    client->OnControl(T::DIALOG, T::ID_STAND);
    ASSERT_TRUE(
        LoopUntil([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }))
        << LastError();
    EndTables();
  }
}

// A busted hand stays on the felt with its total for the player to read the card that busted
// him before its cards are gathered.
TEST_F(BlackJackPaceTest, ABustedHandStaysOnTheFeltLongEnoughToRead) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> cards;  // the player's two, the dealer's two, the draws
  };
  const TCase cases[] = {
      {"one hit", {TEN, SIX, NINE, EIGHT, KING}},
      {"two hits", {TWO, THREE, NINE, EIGHT, TEN, Card(KING, 1)}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(StakeAndDeal({2}, k.cards));
    auto bust = [&] {
      XLONG soft = 0, hard = 0;
      client->Hand(2).Totals(soft, hard);
      return hard > 21;
    };
    for (int i = 0; i < 4 && !bust(); i++) {
      ASSERT_TRUE(LoopUntil([&] {
        return client->GetActiveSeat() == 2 && client->GetGameState() == T::GS_DECIDE &&
               client->GetDialog()->GetCtrl(T::ID_HIT)->GetState() == CS_NORMAL;
      })) << LastError();
      client->OnControl(T::DIALOG, T::ID_HIT);
      ASSERT_TRUE(LoopUntil([&] { return bust() || client->Hand(2).Count() > i + 2; }))
          << LastError();
    }
    ASSERT_TRUE(bust());
    const XLONG cards = client->Hand(2).Count();
    const XULONG dealt = xGetTime();
    ASSERT_TRUE(LoopUntil([&] { return client->Hand(2).Count() < cards; })) << LastError();
    EXPECT_GE(xTimeDiff(dealt, xGetTime()), 2000u);
    ASSERT_TRUE(
        LoopUntil([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }))
        << LastError();
    EndTables();
  }
}

// Every result stays in view long enough to read before its cards are gathered, whatever the
// server sends next: a player's blackjack paid at once, and the dealer's final hand whether a
// hand is left to settle against it or the player's hand was settled before it (a bust, a
// blackjack).
TEST_F(BlackJackPaceTest, EveryResultStaysOnTheFeltLongEnoughToRead) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> cards;  // the player's two, the dealer's two, the draws
    XLONG action;                        // what the player does at his turn, 0 no turn
    const char* dealer;                  // the dealer's final total
  };
  const TCase cases[] = {
      {"blackjack", {ACE, KING, SEVEN, NINE}, 0, "16"},
      {"bust", {TEN, SIX, NINE, EIGHT, KING}, T::ID_HIT, "17"},
      {"stand", {TEN, SEVEN, NINE, KING}, T::ID_STAND, "19"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(StakeAndDeal({2}, k.cards));
    ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }))
        << LastError();
    if (k.action) {
      ASSERT_TRUE(LoopUntil([&] {
        return client->GetActiveSeat() == 2 && client->GetGameState() == T::GS_DECIDE &&
               client->GetDialog()->GetCtrl(k.action)->GetState() == CS_NORMAL;
      })) << LastError();
      client->OnControl(T::DIALOG, k.action);
    }
    // From the frame a result shows to the frame it goes: the player's paid blackjack (his
    // cards), the dealer's final total.
    XULONG paid = 0, paidGone = 0, told = 0, toldGone = 0;
    ASSERT_TRUE(LoopUntil([&] {
      const XULONG now = xGetTime();
      if (!paid && client->Hand(2).blackjackPaid) paid = now;
      if (paid && !paidGone && client->Hand(2).Count() < 2) paidGone = now;
      const bool shown = !strcmp(client->ValueText(T::ID_VALUE + T::DEALER), k.dealer) &&
                         client->Hand(T::DEALER).Count() >= 2;
      if (!told && shown) told = now;
      if (told && !toldGone && !shown) toldGone = now;
      return client->GetClientState() != CClientTableBase::STATE_GAME;
    })) << LastError();
    if (k.action == 0) {
      ASSERT_TRUE(paid && paidGone);
      EXPECT_GE(xTimeDiff(paid, paidGone), 2500u);
    }
    ASSERT_TRUE(told && toldGone);
    EXPECT_GE(xTimeDiff(told, toldGone), 2500u);
    EndTables();
  }
}

// A hand that ended before the dealer's play (a blackjack paid at once, a bust) never loses its
// cards while its total still names it: a blackjack, which has no decision, shows no turn line
// and keeps its cards to the round's gathering; a bust keeps them for the result's hold.
TEST_F(BlackJackPaceTest, AHandThatEndedEarlyKeepsItsCardsWhileItsTotalShows) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> cards;  // the player's two, the dealer's two, the draws
    XLONG action;                        // what the player does at his turn, 0 no turn
    const char* label;                   // the hand's total once it ended
  };
  const TCase cases[] = {
      {"blackjack", {ACE, KING, SEVEN, NINE}, 0, "Black Jack"},
      {"bust", {TEN, SIX, NINE, EIGHT, KING}, T::ID_HIT, "26 BUST!"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(StakeAndDeal({2}, k.cards));
    XLONG shownY = 0;
    CDialog* action = CBlackJackClientTest::ActionWindow(*client, shownY);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }))
        << LastError();
    XULONG labelled = 0, cardsLeft = 0;
    bool acted = false, lineShown = false, bare = false;
    ASSERT_TRUE(LoopUntil([&] {
      if (k.action && !acted && client->GetActiveSeat() == 2 &&
          client->GetGameState() == T::GS_DECIDE &&
          client->GetDialog()->GetCtrl(k.action)->GetState() == CS_NORMAL) {
        client->OnControl(T::DIALOG, k.action);
        acted = true;
      }
      if (!k.action && ActionInView()) lineShown = true;
      const XULONG now = xGetTime();
      const bool label = !strcmp(client->ValueText(T::ID_VALUE + 2), k.label);
      const XLONG count = client->Hand(2).Count();
      if (label && !labelled) labelled = now;
      if (labelled && !cardsLeft && count < 2) cardsLeft = now;
      if (label && count < 2) bare = true;
      return client->GetClientState() != CClientTableBase::STATE_GAME;
    })) << LastError();
    EXPECT_FALSE(lineShown) << "the turn line slid in for a hand without a decision";
    EXPECT_FALSE(bare) << "the hand's cards went while \"" << k.label << "\" stayed";
    ASSERT_TRUE(labelled && cardsLeft);
    EXPECT_GE(xTimeDiff(labelled, cardsLeft), blackjack::RESULT_HOLD_MS);
    EndTables();
  }
}

// Split aces take one card each and leave no decision: the turn line goes with the split instead
// of standing with every button grey until the dealer plays.
TEST_F(BlackJackPaceTest, SplitAcesTakeTheTurnLineAwayWithTheirCards) {
  ASSERT_NO_FATAL_FAILURE(
      StakeAndDeal({2}, {ACE, Card(ACE, 1), SEVEN, NINE, KING, QUEEN, Card(TWO, 1)}));
  XLONG shownY = 0;
  CDialog* action = CBlackJackClientTest::ActionWindow(*client, shownY);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }))
      << LastError();
  bool split = false;
  XULONG dealt = 0;
  XLONG framesShown = 0;
  ASSERT_TRUE(LoopUntil([&] {
    if (!split && client->GetActiveSeat() == 2 && client->GetGameState() == T::GS_DECIDE &&
        client->GetDialog()->GetCtrl(T::ID_SPLIT)->GetState() == CS_NORMAL) {
      client->OnControl(T::DIALOG, T::ID_SPLIT);
      split = true;
    }
    const CBlackJackHand& h = client->Hand(2);
    if (split && !dealt && h.split && h.Stack(1)->GetNumCards() == 2 &&
        h.Stack(2)->GetNumCards() == 2)
      dealt = xGetTime();
    if (dealt && ActionInView()) framesShown++;
    return client->GetClientState() != CClientTableBase::STATE_GAME;
  })) << LastError();
  ASSERT_TRUE(split && dealt);
  // The line leaves over a slide's few frames; it stood until the dealer's play before (30 frames
  // here, seconds at a table whose dealer speaks).
  EXPECT_LE(framesShown, 8) << "the turn line stayed after the split aces had their cards";
}

// A soft hand the player stood on shows the total it stands on ("19", no longer "9/19") from the
// moment its turn is over: while a neighbour's turn goes on and through the dealer's play, split
// hands as well.
TEST_F(BlackJackPaceTest, AStoodSoftHandShowsTheTotalItStandsOnOnceItsTurnIsOver) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> seats;
    std::initializer_list<XLONG> cards;  // first cards from the highest seat, seconds, dealer's
    XLONG seat;                          // the seat standing on a soft total
    bool split;                          // it splits its pair first
    const char* total;                   // its (first) hand's total once played out
  };
  const TCase cases[] = {
      {"alone", {2}, {ACE, EIGHT, NINE, SEVEN, TWO}, 2, false, "19"},
      {"before a neighbour", {3, 2}, {ACE, TEN, SEVEN, Card(SEVEN, 1), NINE, EIGHT}, 3, false, "18"},
      {"split", {2}, {EIGHT, Card(EIGHT, 1), NINE, SEVEN, ACE, Card(ACE, 1), TWO}, 2, true, "19"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(StakeAndDeal(k.seats, k.cards));
    ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }))
        << LastError();
    bool stood = false, over = false, split = !k.split;
    std::string wrong, first;
    ASSERT_TRUE(LoopUntil([&] {
      const XLONG active = client->GetActiveSeat();
      if (active < T::SEATS && client->GetGameState() == T::GS_DECIDE &&
          client->GetDialog()->GetCtrl(T::ID_STAND)->GetState() == CS_NORMAL) {
        const bool splits = active == k.seat && !split &&
                            client->GetDialog()->GetCtrl(T::ID_SPLIT)->GetState() == CS_NORMAL;
        if (active == k.seat && !splits) stood = true;
        split |= splits;
        client->OnControl(T::DIALOG, splits ? T::ID_SPLIT : T::ID_STAND);
      }
      // The turn is over once another seat plays or the dealer's hidden card is turned.
      if (stood && ((active < T::SEATS && active != k.seat) || client->Hand(T::DEALER).Count() >= 2))
        over = true;
      const bool ended = client->GetClientState() != CClientTableBase::STATE_GAME;
      if (!over || client->Hand(k.seat).Count() < 2) return ended;
      // Every hand of the seat: its own total, or each split hand's.
      for (XLONG id : {T::ID_VALUE + k.seat, T::ID_VALUE + 6 + k.seat, T::ID_VALUE + 11 + k.seat}) {
        const char* shown = client->ValueText(id);
        if (strchr(shown, '/') && wrong.empty()) wrong = shown;
        if (*shown && first.empty()) first = shown;
      }
      return ended;
    })) << LastError();
    ASSERT_TRUE(over);
    EXPECT_EQ(wrong, "") << "a stood hand showed \"" << wrong << "\" after its turn";
    EXPECT_EQ(first, k.total);
    EndTables();
  }
}

// The player gets his turn's whole time from the frame his seat's light shows: the meter is full
// then and through the first second, whether his turn comes first or after a neighbour's hand
// that ended early and stayed in view.
TEST_F(BlackJackPaceTest, TheTurnsTimeIsWholeWhenTheSeatsLightShows) {
  struct TCase {
    const char* name;
    XLONG seats;                         // 1: seat 2 alone; 2: seat 3 plays first
    std::initializer_list<XLONG> cards;  // in deal order, then the draws
  };
  const TCase cases[] = {
      {"first", 1, {TEN, SEVEN, NINE, KING}},
      {"after a bust", 2, {TEN, TEN, SIX, SEVEN, NINE, EIGHT, KING}},
      {"after a blackjack", 2, {ACE, TEN, KING, SEVEN, NINE, EIGHT}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.seats == 1)
      ASSERT_NO_FATAL_FAILURE(StakeAndDeal({2}, k.cards));
    else
      StakeAndDeal({3, 2}, k.cards);
    auto* meter = static_cast<CProgress*>(client->GetDialog()->GetCtrl(T::ID_METER));
    ASSERT_NE(meter, nullptr);
    XULONG lit = 0;
    std::string shown;
    ASSERT_TRUE(LoopUntil([&] {
      // Seat 3 hits its 16.
      if (client->GetActiveSeat() == 3 && client->GetGameState() == T::GS_DECIDE &&
          client->GetDialog()->GetCtrl(T::ID_HIT)->GetState() == CS_NORMAL)
        client->OnControl(T::DIALOG, T::ID_HIT);
      if (!lit && client->GetActiveSeat() == 2 && client->GetSpotlight().GetCurrentSeat() == 2)
        lit = xGetTime();
      if (!lit) return false;
      XLONG lo = 0, hi = 0;
      meter->GetRange(lo, hi);
      if (meter->GetValue() * 100 < hi * 95 && shown.empty())
        shown = std::to_string(meter->GetValue()) + " of " + std::to_string(hi) + " after " +
                std::to_string(xTimeDiff(lit, xGetTime())) + " ms";
      return xTimeDiff(lit, xGetTime()) >= 1000;
    })) << LastError();
    EXPECT_EQ(shown, "");
    EndTables();
  }
}

// A split's second hand that busts stays in view as a single hand does, and the first hand's
// turn and its time start only once it was gathered: the meter is full when the first hand's
// turn shows.
TEST_F(BlackJackPaceTest, ASplitsBustedSecondHandIsHeldBeforeTheFirstHandsTurn) {
  struct TCase {
    const char* name;
    XLONG action;  // what busts the second hand's 13
  };
  const TCase cases[] = {{"a hit", T::ID_HIT}, {"a double", T::ID_DOUBLE}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Eights split against the dealer's 16; the second hand draws 5 and K, the first a 3.
    ASSERT_NO_FATAL_FAILURE(
        StakeAndDeal({2}, {EIGHT, Card(EIGHT, 1), NINE, SEVEN, FIVE, KING, THREE}));
    const CBlackJackHand& h = client->Hand(2);
    auto deciding = [&](XLONG button) {
      return client->GetActiveSeat() == 2 && client->GetGameState() == T::GS_DECIDE &&
             client->GetDialog()->GetCtrl(button)->GetState() == CS_NORMAL;
    };
    ASSERT_TRUE(LoopUntil([&] { return deciding(T::ID_SPLIT); })) << LastError();
    client->OnControl(T::DIALOG, T::ID_SPLIT);
    ASSERT_TRUE(LoopUntil([&] {
      return h.split && h.currentHand == 2 && h.Stack(2)->GetNumCards() == 2 && deciding(k.action);
    })) << LastError();
    client->OnControl(T::DIALOG, k.action);
    ASSERT_TRUE(LoopUntil([&] { return h.Stack(2)->GetNumCards() == 3; })) << LastError();
    const XULONG busted = xGetTime();
    auto* meter = static_cast<CProgress*>(client->GetDialog()->GetCtrl(T::ID_METER));
    XULONG gathered = 0, lit = 0;
    XLONG lost = -1;  // of the first hand's time, in milliseconds, as its turn shows
    ASSERT_TRUE(LoopUntil([&] {
      const XULONG now = xGetTime();
      if (!gathered && h.Stack(2)->GetNumCards() < 3) gathered = now;
      if (h.currentHand != 1 || !deciding(T::ID_STAND)) return false;
      lit = now;
      XLONG lo = 0, hi = 0;
      meter->GetRange(lo, hi);
      lost = hi - meter->GetValue();
      return true;
    })) << LastError();
    ASSERT_NE(gathered, 0u);
    EXPECT_GE(xTimeDiff(busted, gathered), 2000u);
    EXPECT_LE(gathered, lit);
    EXPECT_LT(lost, 1000);
    EndTables();
  }
}

// The next bets' time is whole when the player sees the bets open: the server opens them once
// the dealer's cards were turned and told, the result held and the cards and chips gathered, so
// the meter is full at the first frame of the bets, whatever the round was.
TEST_F(BlackJackPaceTest, TheNextBetsTimeIsWholeWhenTheyOpen) {
  struct TAction {
    XLONG seat, control;
  };
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> seats;
    std::initializer_list<XLONG> cards;  // in deal order, then the draws
    std::initializer_list<TAction> actions;
  };
  const TCase cases[] = {
      // 17 stands; the dealer turns 16 and draws to 18.
      {"the dealer draws", {2}, {TEN, SEVEN, SIX, Card(TEN, 1), TWO}, {{2, T::ID_STAND}}},
      // Seat 3 doubles 11 to 21; seat 2 splits eights to 18 and 17; the dealer busts: every
      // hand is paid and its chips go to the tag.
      {"two seats, a double and a split, all paid",
       {3, 2},
       {FIVE, EIGHT, SIX, Card(EIGHT, 1), Card(SIX, 1), TEN, Card(TEN, 1), Card(TEN, 2), NINE,
        SEVEN},
       {{3, T::ID_DOUBLE}, {2, T::ID_SPLIT}, {2, T::ID_STAND}, {2, T::ID_STAND}}},
      // A bust leaves no hand to settle: the dealer's hand alone is shown and gathered.
      {"a bust", {2}, {TEN, SIX, NINE, EIGHT, KING}, {{2, T::ID_HIT}}},
      // A paid blackjack's cards stay to the end and are gathered with the dealer's.
      {"a blackjack", {2}, {ACE, KING, SEVEN, NINE}, {}},
      {"a blackjack beside a stand", {3, 2}, {ACE, TEN, KING, SEVEN, NINE, EIGHT},
       {{2, T::ID_STAND}}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(StakeAndDeal(k.seats, k.cards));
    for (const TAction& a : k.actions) ASSERT_NO_FATAL_FAILURE(Decide(a.seat, a.control));
    ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }))
        << LastError();
    ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
    auto* meter = static_cast<CProgress*>(client->GetDialog()->GetCtrl(T::ID_METER));
    ASSERT_NE(meter, nullptr);
    XLONG lo = 0, hi = 0;
    meter->GetRange(lo, hi);
    EXPECT_EQ(hi, 20000);
    // No more has gone than the few frames the client takes to read the bets' opening.
    EXPECT_GE(meter->GetValue(), hi - 100);
    EndTables();
  }
}

}  // namespace
