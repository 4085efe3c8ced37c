// The pace of a blackjack round as the player meets it: what the dealer says while the cards are
// dealt, and how long a hand that ended stays on the felt to be read.
#include <algorithm>

#include "corvex/tests/blackjack/bj_client_fixture.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackPaceTest : public BlackJackClientTest {};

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
    StartAndJoin();
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) > 0.0; })) << LastError();
    Deal(k.cards);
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
    StartAndJoin();
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) > 0.0; })) << LastError();
    Deal(k.cards);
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

}  // namespace
