// What the shown frames hold while a round is played, read back pixel by pixel: the turn line
// once a hand's turn is over by itself.
#include <map>
#include <string>
#include <tuple>
#include <vector>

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
