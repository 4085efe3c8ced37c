// Twenty rounds on three seats with splits, doubles, blackjacks, insurance, busts and the dealer's
// scan, the cards partly forced and partly from a seeded shoe: after every gathering the felt is
// clean. The screen then equals a fresh drawing of the windows over the persistent layer, and that
// layer equals the table's background with each seat's spot lit or not, as nothing of a card, a
// shadow or a chip may stay on it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/tablepanel.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackFeltTest : public BlackJackClientTest {
protected:
  static constexpr XLONG kSeats[3] = {3, 2, 1};

  // One turn of the loop with the player's answers: insurance taken on seat 3 and declined on
  // the others; at a decision a split when offered, a double on 9 to 11, a hit below 17.
  void PlayTurn() {
    Loop();
    for (XLONG s : kSeats)
      if (CPlayerDriver::Window(T::INSURANCE_DIALOG + s) && !answered[s]) {
        answered[s] = true;
        client->OnControl(T::INSURANCE_DIALOG + s, s == 3 ? T::INSURANCE_TAKE : T::INSURANCE_DECLINE);
      }
    const XLONG seat = client->GetActiveSeat();
    if (seat < 0 || seat >= T::SEATS || client->GetGameState() != T::GS_DECIDE ||
        client->IsAnimating() || CBlackJackClientTest::PendingAction(*client) != T::ACT_NONE)
      return;
    CBlackJackHand& h = client->Hand(seat);
    // A split plays on with the same buttons: its hands are decided once both hold two cards.
    if (splitting && !(h.split && h.Stack(2)->GetNumCards() == 2)) return;
    splitting = false;
    auto offered = [&](XLONG id) { return client->GetDialog()->GetCtrl(id)->GetState() == CS_NORMAL; };
    if (!offered(T::ID_STAND)) return;
    XLONG soft = 0, hard = 0;
    h.Totals(soft, hard);
    const XLONG total = soft <= 21 ? soft : hard;
    XLONG action = total < 17 ? T::ID_HIT : T::ID_STAND;
    if (offered(T::ID_SPLIT)) {
      action = T::ID_SPLIT;
      splitting = true;
      splits++;
    } else if (offered(T::ID_DOUBLE) && hard >= 9 && hard <= 11) {
      action = T::ID_DOUBLE;
      doubles++;
    }
    client->OnControl(T::DIALOG, action);
  }
  bool PlayUntil(const std::function<bool()>& done, int turns = 20000) {
    for (int i = 0; i < turns; i++) {
      if (done()) return true;
      PlayTurn();
      if (!serverResult || !clientResult) return false;
    }
    return done();
  }
  bool Gathered() {
    for (XLONG s = 0; s <= T::SEATS; s++)
      if (client->Hand(s).Count() > 0) return false;
    return !client->IsAnimating();
  }

  // The persistent layer's fresh build: the background, and each spot's lit picture where the
  // layer shows it lit (the one of the two it is nearer to).
  std::unique_ptr<CBitmap> CleanFelt() {
    CBitmap* background = client->GetBackground();
    const CBitmap* layer = glb->activeScreen->persistent;
    std::unique_ptr<CBitmap> fresh(NewBitmapLike(background, background->width, background->height));
    if (!fresh || !layer) return nullptr;
    TRGBA c;
    for (XLONG y = 0; y < background->height; y++)
      for (XLONG x = 0; x < background->width; x++) {
        background->GetPixel(x, y, &c);
        fresh->PutPixel(x, y, &c);
      }
    CSpotlight& spots = client->GetSpotlight();
    for (XLONG s = 0; s < T::SEATS; s++) {
      const CBitmap* lit = spots.GetSpotBitmap(s);
      XLONG x0 = 0, y0 = 0, w = 0, h = 0;
      spots.GetRect(s, x0, y0, w, h);
      if (!lit) continue;
      long offMisses = 0, litMisses = 0;
      TRGBA a, b, l;
      for (XLONG y = 0; y < h; y++)
        for (XLONG x = 0; x < w; x++) {
          if (x0 + x < 0 || y0 + y < 0 || x0 + x >= layer->width || y0 + y >= layer->height)
            continue;
          layer->GetPixel(x0 + x, y0 + y, &a);
          background->GetPixel(x0 + x, y0 + y, &b);
          lit->GetPixel(x, y, &l);
          offMisses += a.red != b.red || a.green != b.green || a.blue != b.blue;
          litMisses += a.red != l.red || a.green != l.green || a.blue != l.blue;
        }
      if (litMisses >= offMisses) continue;
      for (XLONG y = 0; y < h; y++)
        for (XLONG x = 0; x < w; x++) {
          if (x0 + x < 0 || y0 + y < 0 || x0 + x >= layer->width || y0 + y >= layer->height)
            continue;
          lit->GetPixel(x, y, &l);
          fresh->PutPixel(x0 + x, y0 + y, &l);
        }
    }
    return fresh;
  }

  // The screen equals a fresh drawing of the windows over the persistent layer for two frames,
  // and the layer holds the clean table.
  void FeltIsClean(const std::string& when) {
    CRedrawCheck check("BlackJackFeltTest", oldDir, [this] { Loop(); });
    ASSERT_TRUE(check.Turns(2)) << when << ": " << check.Report();
    std::unique_ptr<CBitmap> fresh = CleanFelt();
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(check.PersistentIs(*fresh, when)) << check.Report();
  }

  // Pixels of the persistent layer that differ from the background in the 16 x 16 around the
  // seat's bet place: its pile.
  int PilePixels(XLONG seat) {
    XLONG x = 0, y = 0;
    if (!xBlackJackProject(client->GetCardTable().camera, client->GetScene().ChipPoint(seat, 4), x, y))
      return -1;
    const CBitmap* layer = glb->activeScreen->persistent;
    const CBitmap* background = client->GetBackground();
    int n = 0;
    TRGBA a, b;
    for (XLONG py = y - 8; py < y + 8; py++)
      for (XLONG px = x - 8; px < x + 8; px++) {
        layer->GetPixel(px, py, &a);
        background->GetPixel(px, py, &b);
        n += a.red != b.red || a.green != b.green || a.blue != b.blue;
      }
    return n;
  }

  bool answered[T::SEATS] = {};
  bool splitting = false;
  int splits = 0, doubles = 0;
};

TEST_F(BlackJackFeltTest, AfterEveryGatheringTheFeltIsTheCleanTable) {
  XLONG result = 0;
  ASSERT_EQ(db.SetUserCash(user, 100000, result), 1);
  CMersenneRandom rest(57);
  shoe.fallback = &rest;
  StartAndJoin();
  // Forced deals, in draw order (seats 3, 2, 1 twice, then the dealer's up and hole cards).
  const std::vector<std::vector<XLONG>> forced = {
      // Eights split on seat 2, the dealer's 6 up.
      {Card(TEN), Card(EIGHT), Card(FIVE), Card(SEVEN), Card(EIGHT, 1), Card(SIX), Card(SIX),
       Card(TEN, 1)},
      // The dealer's ace and blackjack: insurance pays; seat 1 has a blackjack too.
      {Card(TEN), Card(NINE), Card(ACE), Card(NINE, 1), Card(NINE, 2), Card(KING), Card(ACE, 1),
       Card(KING, 1)},
      // The dealer's ace without blackjack: the insurance is lost; doubles on 11 and 10.
      {Card(FIVE), Card(SIX), Card(TEN), Card(SIX, 1), Card(FOUR), Card(SEVEN), Card(ACE),
       Card(SEVEN, 1)},
      // A ten up and its scan; seat 3's blackjack; aces split on seat 1.
      {Card(ACE), Card(TEN), Card(ACE, 1), Card(KING), Card(TWO), Card(ACE, 2), Card(TEN, 1),
       Card(EIGHT)},
  };
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    if (round == 0) {
      for (XLONG s : kSeats) {
        ClickSeat(s);
        ASSERT_TRUE(LoopUntil([&] { return ServerBet(s) == 25.0; })) << LastError();
      }
    } else {
      ClickControl(T::ID_REBET, round % 2 == 0);
      ASSERT_TRUE(LoopUntil([&] {
        for (XLONG s : kSeats)
          if (ServerBet(s) != 25.0) return false;
        return true;
      })) << LastError();
    }
    if (round % 2 == 0) {
      const std::vector<XLONG>& cards = forced[(round / 2) % forced.size()];
      shoe.wanted.assign(cards.begin(), cards.end());
    }
    for (bool& a : answered) a = false;
    // The bets close: each stake still stands on its circle.
    ASSERT_TRUE(PlayUntil([&] { return client->IsBetsClosed() != 0; })) << LastError();
    for (XLONG s : kSeats) EXPECT_GT(PilePixels(s), 20) << "seat " << s;
    ASSERT_TRUE(PlayUntil([&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }))
        << LastError();
    ASSERT_TRUE(PlayUntil([&] { return client->Hand(T::DEALER).Count() > 0; })) << LastError();
    // The cards gathered and the chips handed out: the cloth is bare.
    ASSERT_TRUE(PlayUntil([&] { return Gathered(); })) << LastError();
    ASSERT_NO_FATAL_FAILURE(FeltIsClean("after the gathering"));
    // The next betting, before any stake: the table as it was before the round.
    ASSERT_TRUE(PlayUntil([&] { return Betting(); })) << LastError();
    ASSERT_NO_FATAL_FAILURE(FeltIsClean("in the next betting"));
  }
  EXPECT_GE(splits, 4);
  EXPECT_GE(doubles, 4);
}

}  // namespace
