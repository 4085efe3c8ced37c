// The dealer's hole card, once turned, reads the way his up card does: the same card from another
// deck shows the same corner index on the screen, not that index upside down.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corvex/gfx/screens/screen.h"
#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "std/table/polygon3d.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackCardFacesTest : public BlackJackClientTest {
protected:
  // The screen corners of card k of the dealer's hand as it lies face up: the picture's top
  // left, top right, bottom right and bottom left.
  void Corners(XLONG k, double x[4], double y[4]) {
    const SBlackJackScene& sc = client->GetScene();
    CPolygon3D face;
    const XDOUBLE w = sc.cardX, h = sc.cardY;
    face.SetCorners(-w, h, 0, w, h, 0, w, -h, 0, -w, -h, 0);
    face.SetRotation(-90, 0, sc.deckRotZ[T::DEALER]);
    face.SetOffset(sc.Place(T::DEALER, k));
    face.Transform();
    ASSERT_TRUE(face.Project(client->GetCardTable().camera));
    for (int i = 0; i < 4; i++) x[i] = face.corners[i].sx / 2.0, y[i] = face.corners[i].sy / 2.0;
  }
  // The card's top left corner index as the screen shows it: for each cell of a grid over the
  // picture's left quarter and top 38%, its share of inked (not paper) pixels in tenths.
  std::vector<int> Index(XLONG k) {
    double x[4], y[4];
    Corners(k, x, y);
    if (HasFatalFailure()) return {};
    CScreenBase* s = glb->activeScreen;
    const SVmode* m = s->GetActiveMode();
    const XUBYTE* buffer = s->LockScreenBuffer();
    auto inked = [&](double u, double v) {
      const double tx = x[0] + (x[1] - x[0]) * u, bx = x[3] + (x[2] - x[3]) * u;
      const double ty = y[0] + (y[1] - y[0]) * u, by = y[3] + (y[2] - y[3]) * u;
      const XLONG px = XLONG(tx + (bx - tx) * v), py = XLONG(ty + (by - ty) * v);
      if (px < 0 || py < 0 || px >= m->width || py >= m->height) return false;
      const XUBYTE* q = buffer + py * m->pitch + px * m->bytesPerPixel;
      const XULONG p = q[0] | q[1] << 8 | q[2] << 16;
      return XUBYTE(p >> m->redShift) < 200 || XUBYTE(p >> m->greenShift) < 200 ||
             XUBYTE(p >> m->blueShift) < 200;
    };
    std::vector<int> grid;
    for (int r = 0; r < kRows; r++)
      for (int c = 0; c < kCols; c++) {
        int n = 0;
        for (int j = 0; j < 5; j++)
          for (int i = 0; i < 4; i++)
            n += inked(0.02 + 0.24 * (c + (i + 0.5) / 4) / kCols,
                       0.02 + 0.36 * (r + (j + 0.5) / 5) / kRows);
        grid.push_back(n / 2);
      }
    s->ReleaseScreenBuffer();
    return grid;
  }
  static std::string Picture(const std::vector<int>& grid) {
    std::string p;
    for (size_t i = 0; i < grid.size(); i++)
      p += std::string(1, grid[i] ? char('0' + std::min(grid[i], 9)) : '.') +
           ((i + 1) % kCols ? "" : "\n");
    return p;
  }
  static constexpr int kCols = 4, kRows = 7;
};

TEST_F(BlackJackCardFacesTest, TheTurnedHoleCardReadsAsTheUpCardDoes) {
  struct TCase {
    const char* name;
    XLONG card;  // up and in the hole, from two decks
    const char* total;
  };
  const TCase cases[] = {
      // Turned at the dealer's play, no peek before.
      {"nines", Card(NINE, 2), "18"},
      // Peeked at under a ten, then turned.
      {"kings", Card(KING, 1), "20"},
  };
  StartAndJoin();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {
      ASSERT_TRUE(LoopUntil([&] { return Betting(); })) << LastError();
    }
    ClickSeat(2);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) > 0.0; })) << LastError();
    // The player's 19 stands; the dealer's two cards stand too.
    Deal({Card(TEN), Card(NINE), c.card, c.card});
    Decide(2, T::ID_STAND);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoopUntil([&] {
      return !strcmp(client->ValueText(T::ID_VALUE + T::DEALER), c.total) && !client->IsAnimating();
    })) << LastError();
    Loops(3);
    ASSERT_EQ(client->Hand(T::DEALER).Count(), 2);
    const std::vector<int> up = Index(0), hole = Index(1);
    ASSERT_EQ(up.size(), hole.size());
    int ink = 0, differ = 0;
    for (size_t i = 0; i < up.size(); i++) ink += up[i], differ += std::abs(up[i] - hole[i]);
    EXPECT_GT(ink, 20) << Picture(up);
    EXPECT_LE(differ, ink / 3) << "the up card's index:\n"
                               << Picture(up) << "the hole card's:\n"
                               << Picture(hole);
  }
}

}  // namespace
