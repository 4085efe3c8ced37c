// Where the blackjack table's pieces stand in every camera pose: shadows lie with what casts
// them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "std/table/polygon3d.h"

namespace {

using T = CBlackJackClientTable;

// A convex outline on the screen, in pixels.
struct TShape {
  std::string name;
  std::vector<std::pair<double, double>> corners;
};
using TGroup = std::vector<TShape>;

TShape Box(const std::string& name, double x, double y, double w, double h) {
  return {name, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

// Whether two convex outlines share more than a pixel's edge: no side of either parts them.
bool Covers(const TShape& a, const TShape& b) {
  auto parted = [](const TShape& p, const TShape& q) {
    const size_t n = p.corners.size();
    for (size_t i = 0; i < n; i++) {
      const auto [x0, y0] = p.corners[i];
      const auto [x1, y1] = p.corners[(i + 1) % n];
      const double len = std::hypot(x1 - x0, y1 - y0);
      if (len == 0) continue;
      const double nx = (y1 - y0) / len, ny = (x0 - x1) / len;
      double pLo = std::numeric_limits<double>::max(), pHi = -pLo, qLo = pLo, qHi = -pLo;
      for (const auto& [x, y] : p.corners)
        pLo = std::min(pLo, x * nx + y * ny), pHi = std::max(pHi, x * nx + y * ny);
      for (const auto& [x, y] : q.corners)
        qLo = std::min(qLo, x * nx + y * ny), qHi = std::max(qHi, x * nx + y * ny);
      if (pHi <= qLo + 1 || qHi <= pLo + 1) return true;
    }
    return false;
  };
  return !parted(a, b) && !parted(b, a);
}

class BlackJackLayoutTest : public BlackJackClientTest {
protected:
  void SetUp() override {
    BlackJackClientTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(InitClient(), 1) << LastError();
  }

  // Card k of hand position p face up on its place, as the table lays it.
  CPolygon3D Card(XLONG p, XLONG k) {
    const SBlackJackScene& sc = client->GetScene();
    CPolygon3D face;
    const XDOUBLE w = sc.cardX, h = sc.cardY;
    face.SetCorners(-w, h, 0, w, h, 0, w, -h, 0, -w, -h, 0);
    face.SetRotation(-90, 0, sc.deckRotZ[p]);
    face.SetOffset(sc.Place(p, k));
    face.Transform();
    return face;
  }
  // The first `cards` cards of hand position p on the screen.
  TGroup Hand(XLONG p, XLONG cards, const std::string& name) {
    TGroup g;
    for (XLONG k = 0; k < cards; k++) {
      CPolygon3D face = Card(p, k);
      EXPECT_TRUE(face.Project(client->GetCardTable().camera));
      TShape s{name + " card " + std::to_string(k + 1), {}};
      for (const TCorner3D& c : face.corners) s.corners.push_back({c.sx / 2.0, c.sy / 2.0});
      g.push_back(s);
    }
    return g;
  }
};

// A shadow lies with what casts it: the turn arrow's on the first card of the hand it points at,
// at every seat and both ends of its bob; a card's under the card. No dark patch stands apart on
// the rail or the felt.
TEST_F(BlackJackLayoutTest, ShadowsFallOnTheCardsUnderTheArrowAndUnderTheCards) {
  const SBlackJackScene& sc = client->GetScene();
  const CCardTable3D& table = client->GetCardTable();
  auto shadow = [&](CPolygon3D& q, const std::string& name) {
    q.Transform();
    XLONG sx[4], sy[4];
    EXPECT_TRUE(q.ShadowCorners(table.camera, table.light, table.planeHeight, sx, sy)) << name;
    TShape s{name + "'s shadow", {}};
    for (int i = 0; i < 4; i++) s.corners.push_back({sx[i] / 2.0, sy[i] / 2.0});
    return s;
  };
  for (XLONG pose = 0; pose < T::SEATS; pose++) {
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    for (XLONG place = 0; place < 2 * T::SEATS; place++) {
      // The seat's hand (a split seat's first), then the second hands.
      const XLONG p = place < T::SEATS ? place : 11 + place - T::SEATS;
      const TShape card = Hand(p, 1, "hand " + std::to_string(p))[0];
      for (XLONG end = 0; end < 2; end++) {
        const XDOUBLE* a = sc.arrowCoords + 6 * place + 3 * end;
        const XDOUBLE* turn = sc.arrowRot + 3 * place;
        CPolygon3D arrow;
        arrow.SetCorners(0, -sc.arrowYSize, 0, 0, -sc.arrowYSize, 0, sc.arrowXSize, sc.arrowYSize,
                         0, -sc.arrowXSize, sc.arrowYSize, 0);
        arrow.SetRotation(turn[0], turn[1], turn[2]);
        arrow.SetOffset({a[0], a[1], a[2]});
        const TShape s = shadow(arrow, "the arrow");
        double x = 0, y = 0;
        for (const auto& [cx, cy] : s.corners) x += cx / 4, y += cy / 4;
        EXPECT_TRUE(Covers(Box("its middle", x - 2, y - 2, 4, 4), card))
            << "pose " << pose << " arrow " << place << " end " << end << ": shadow at " << x << ","
            << y;
      }
    }
    for (XLONG p = 0; p < SBlackJackScene::HANDS; p++) {
      CPolygon3D face = Card(p, 0);
      const TShape s = shadow(face, "a card");
      const TShape card = Hand(p, 1, "hand " + std::to_string(p))[0];
      for (size_t i = 0; i < 4; i++)
        EXPECT_LT(std::hypot(s.corners[i].first - card.corners[i].first,
                             s.corners[i].second - card.corners[i].second),
                  3)
            << "pose " << pose << " hand " << p << " corner " << i;
    }
  }
}

}  // namespace
