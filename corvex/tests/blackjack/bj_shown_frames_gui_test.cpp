// What the shown frames hold while a round is played, read back pixel by pixel: the dealer's
// total while he peeks at his hidden card, and the turn line once a hand's turn is over by itself.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "corvex/gfx/font.h"
#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/shown_frame.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackShownFramesTest : public BlackJackClientTest {
protected:
  // The colour most pixels of the rectangle show in the last frame.
  TRGBA CommonColour(XLONG x, XLONG y, XLONG w, XLONG h) {
    std::map<std::tuple<int, int, int>, int> seen;
    for (XLONG j = y; j < y + h; j++)
      for (XLONG i = x; i < x + w; i++) {
        const TRGBA c = shown.Pixel(i, j);
        seen[{c.red, c.green, c.blue}]++;
      }
    std::tuple<int, int, int> best{};
    int most = 0;
    for (const auto& [c, n] : seen)
      if (n > most) best = c, most = n;
    return TRGBA(XUBYTE(std::get<0>(best)), XUBYTE(std::get<1>(best)), XUBYTE(std::get<2>(best)));
  }
  // Pixels of the rectangle that show `colour` in the last frame.
  int Count(XLONG x, XLONG y, XLONG w, XLONG h, const TRGBA& colour) {
    int n = 0;
    for (XLONG j = y; j < y + h; j++)
      for (XLONG i = x; i < x + w; i++) {
        const TRGBA c = shown.Pixel(i, j);
        n += c.red == colour.red && c.green == colour.green && c.blue == colour.blue;
      }
    return n;
  }
  CShownFrame shown;
};

// The dealer peeks under an ace (after the insurance offer, declined) and under a ten, finding
// his blackjack or not, at seats that turn the camera to every pose: in every frame the hidden
// card moves, the text of his total shows no pixel of a card (its back's blue, its paper) while
// it reads.
TEST_F(BlackJackShownFramesTest, TheDealersTotalStandsOffHisCardWhileHePeeksAtIt) {
  struct TCase {
    const char* name;
    XLONG seat;
    XLONG up, hole;
  };
  const TCase cases[] = {
      {"ace_over_a_seven", 4, Card(ACE), Card(SEVEN)}, {"ace_over_a_king", 0, Card(ACE), Card(KING)},
      {"ten_over_a_seven", 2, Card(TEN), Card(SEVEN)}, {"king_over_an_ace", 1, Card(KING), Card(ACE)},
      {"ace_over_a_two", 3, Card(ACE, 2), Card(TWO)},
  };
  const XLONG total = T::ID_VALUE + T::DEALER;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake({k.seat}));
    shown.Watch();
    // The player's 19, then the dealer's cards.
    shoe.wanted.clear();
    Deal({Card(TEN, 1), Card(NINE, 1), k.up, k.hole});
    CControlBase* c = client->GetDialog()->GetCtrl(total);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->font, nullptr);
    int frames = 0;
    std::string worst;
    int most = 0;
    ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }))
        << LastError();
    ASSERT_TRUE(LoopUntil([&] {
      if (CPlayerDriver::Window(T::INSURANCE_DIALOG + k.seat))
        client->OnControl(T::INSURANCE_DIALOG + k.seat, T::INSURANCE_DECLINE);
      const XLONG a = client->GetAnimation();
      const bool peek = client->IsAnimating() && ((a >= 6 && a <= 11) || a == 18 || a == 19);
      if (peek && *client->ValueText(total)) {
        frames++;
        XLONG x = 0, y = 0, w = 0, h = 0;
        c->GetPos(x, y), c->GetSize(w, h);
        const XLONG half = c->font->GetTextWidth(client->ValueText(total), XWORD(-1), XWORD(-1), 0) / 2 + 1;
        const XLONG left = x + w / 2 - half;
        int n = 0;
        for (XLONG j = y; j < y + h; j++)
          for (XLONG i = left; i < left + 2 * half; i++) {
            const TRGBA p = shown.Pixel(i, j);
            const bool back = p.blue > p.red + 40 && p.blue > p.green + 40;
            // The paper is warm white; the text's edges are grey.
            const bool paper = p.red >= 235 && p.green >= 235 && p.blue + 5 <= p.red;
            n += back || paper;
          }
        if (n > most)
          most = n, worst = std::string("\"") + client->ValueText(total) + "\" at " +
                            std::to_string(left) + "," + std::to_string(y) + " in animation " +
                            std::to_string(a) + ", frame " + std::to_string(frames);
      }
      return client->GetClientState() != CClientTableBase::STATE_GAME ||
             client->GetGameState() == T::GS_DECIDE;
    })) << LastError();
    EXPECT_GT(frames, 10);
    EXPECT_EQ(most, 0) << "card pixels under the dealer's total " << worst;
    EndTables();
  }
}

// A hit that busts the hand or makes it 21 ends its turn by itself: once the turn line has slid
// away after the hit, no later frame of the round shows any of it on its way along the table's
// edge, as after a stand. A hit that leaves a decision brings it back.
TEST_F(BlackJackShownFramesTest, TheTurnLineStaysAwayOnceAHitEndsTheHandsTurn) {
  struct TCase {
    const char* name;
    std::initializer_list<XLONG> cards;  // the player's two, the dealer's two, the hit
    bool back;                           // the line comes back for another decision
  };
  const TCase cases[] = {
      {"bust", {Card(TEN), Card(SIX), Card(NINE), Card(SEVEN), Card(KING)}, false},
      {"twenty_one", {Card(TEN), Card(SIX), Card(NINE), Card(SEVEN), Card(FIVE)}, false},
      {"soft_twenty_one", {Card(ACE), Card(TWO), Card(NINE), Card(SEVEN), Card(EIGHT)}, false},
      {"sixteen", {Card(TEN), Card(FOUR), Card(NINE), Card(SEVEN), Card(TWO), Card(TEN)}, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake({2}));
    shown.Watch();
    Deal(k.cards);
    XLONG shownX = 0, shownY = 0, awayX = 0;
    CDialog* line = CBlackJackClientTest::ActionWindow(*client, shownX, shownY, awayX);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(LoopUntil([&] { return Deciding(2, T::ID_HIT) && line->x == shownX; }))
        << LastError();
    Loop();
    // The band the line slides along, from where it rests to the screen's edge, and its colour.
    const XLONG bandW = CTablePanel::SCREEN_WIDTH - shownX, bandH = line->height;
    const TRGBA colour = CommonColour(shownX, shownY, line->width, bandH);
    ASSERT_GT(Count(shownX, shownY, bandW, bandH, colour), line->width * bandH / 2);
    client->OnControl(T::DIALOG, T::ID_HIT);
    ASSERT_TRUE(LoopUntil([&] { return !ActionInView(); })) << LastError();
    // From the frame after it left to the round's end (a decision left: its next turn).
    int frames = 0, showing = 0, first = -1;
    ASSERT_TRUE(LoopUntil([&] {
      frames++;
      const int n = Count(shownX, shownY, bandW, bandH, colour);
      if (n > 0 && first < 0) first = frames;
      showing += n > 0;
      if (k.back && Deciding(2, T::ID_STAND) && line->x == shownX) return true;
      return client->GetClientState() != CClientTableBase::STATE_GAME;
    })) << LastError();
    if (k.back) {
      EXPECT_GT(showing, 0) << "the line did not come back for the next decision";
      client->OnControl(T::DIALOG, T::ID_STAND);
      ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; }))
          << LastError();
    } else {
      EXPECT_EQ(showing, 0) << "the line showed in " << showing << " of " << frames
                            << " frames after it left, from frame " << first;
    }
    EXPECT_GT(frames, 20);
    EndTables();
  }
}

}  // namespace
