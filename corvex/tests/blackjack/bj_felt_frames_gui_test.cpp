// After every frame of scripted rounds the blackjack felt's persistent layer equals a fresh
// composition of the table from the round's state (cloth, lit spots, piles, the cards lying
// still), and the screen equals a fresh drawing over it: no pile, card, light or patch of cloth
// is left behind, cut out or drawn over what lies above it, while the round is played.
#include <algorithm>
#include <cmath>
#include <deque>

#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"
#include "std/table/object3d.h"
#include "std/table/polygon3d.h"

namespace {

using T = CBlackJackClientTable;

class BlackJackFeltFramesTest : public BlackJackClientTest {
protected:
  void SetUp() override {
    BlackJackClientTest::SetUp();
    if (HasFatalFailure()) return;
    check.emplace(::testing::UnitTest::GetInstance()->current_test_info()->name(), oldDir,
                  [this] { FeltTurn(); });
    // Nothing is left out of the comparison but the pixels the table drew in the frame.
    check->Strict();
    frameStarts = [this] {
      if (check) check->FrameStarts();
    };
  }
  void TearDown() override {
    frameStarts = nullptr;
    check.reset();
    BlackJackClientTest::TearDown();
  }
  // One frame, then the persistent layer against the felt composed afresh.
  void FeltTurn() {
    Loop();
    if (!client || !check || !check->Difference().empty()) return;
    CScreenBase* s = glb->activeScreen;
    if (!s || !s->persistent || !client->GetBackground()) return;
    const CBitmap& layer = *s->persistent;
    if (fresh.width != layer.width || fresh.height != layer.height) {
      ASSERT_EQ(fresh.CreateRGB(layer.width, layer.height, layer.depth, layer.redBits,
                                layer.greenBits, layer.blueBits, layer.redShift, layer.greenShift,
                                layer.blueShift, 0),
                1);
    }
    ASSERT_EQ(client->ComposeFeltInto(fresh), 1);
    check->PersistentIs(fresh, "frame " + std::to_string(check->Frames()) + " " + step);
    if (shadowOnCard.empty()) ArrowShadowOnCards();
    if (detached.empty()) DetachedShadows();
    if (block.empty()) ShadowBlocks();
  }
  // The pixel at (x, y) of a buffer in the screen's format, red, green and blue.
  static void Pixel(const SVmode* m, const XUBYTE* buffer, XLONG pitch, XLONG x, XLONG y,
                    int rgb[3]) {
    const XUBYTE* q = buffer + y * pitch + x * m->bytesPerPixel;
    const XULONG v = q[0] | q[1] << 8 | q[2] << 16;
    rgb[0] = XUBYTE(v >> m->redShift);
    rgb[1] = XUBYTE(v >> m->greenShift);
    rgb[2] = XUBYTE(v >> m->blueShift);
  }
  // Whether the screen's pixel at (x, y) is the layer's darkened as a shadow darkens it: 40 to 70
  // off each channel, down to black. Paper only, when `paper`.
  static bool Shadowed(CScreenBase* s, const XUBYTE* buffer, XLONG x, XLONG y, bool paper) {
    const SVmode* m = s->GetActiveMode();
    int layer[3], shown[3];
    Pixel(m, s->persistent->pixels, s->persistent->pitch, x, y, layer);
    if (paper && (layer[0] < 200 || layer[1] < 200 || layer[2] < 200)) return false;
    Pixel(m, buffer, m->pitch, x, y, shown);
    bool shadowed = true;
    for (int k = 0; k < 3; k++) {
      const int off = layer[k] - shown[k];
      shadowed &= (off >= 40 && off <= 70) || (shown[k] == 0 && layer[k] < 70);
    }
    return shadowed;
  }
  // A moving card's quad placed and projected as this frame drew it, with its shadow's corners.
  static bool Placed(CCardTable3D& t, CPolygon3D* q, XLONG sx[4], XLONG sy[4]) {
    CObject3D* o = q->GetOwner();
    if (!o || !q->visible || q->changed) return false;
    q->SetRotation(o->rotation.x, o->rotation.y, o->rotation.z);
    q->SetOffset(o->position);
    q->Transform();
    return q->Project(t.camera) && q->ShadowCorners(t.camera, t.light, t.planeHeight, sx, sy);
  }
  // Whether the pixel (x, y) lies on the projected quad or within a pixel and a half of it.
  static bool OnCard(const CPolygon3D& q, XLONG x, XLONG y) {
    // Corners in half pixels; the pixel's middle likewise.
    const double px = 2.0 * x + 1, py = 2.0 * y + 1;
    double area = 0;
    for (int i = 0; i < 4; i++) {
      const TCorner3D &a = q.corners[i], &b = q.corners[(i + 1) % 4];
      area += double(a.sx) * b.sy - double(b.sx) * a.sy;
    }
    const double winding = area < 0 ? -1 : 1;
    for (int i = 0; i < 4; i++) {
      const TCorner3D &a = q.corners[i], &b = q.corners[(i + 1) % 4];
      const double ex = b.sx - a.sx, ey = b.sy - a.sy, length = std::hypot(ex, ey);
      if (length == 0) continue;
      // Signed distance inwards from the edge, in half pixels.
      const double in = winding * (ex * (py - a.sy) - ey * (px - a.sx)) / length;
      if (in < -3) return false;
    }
    return true;
  }
  // A card turning over on the cloth leaves the cloth as the cloth: no moving card shows more
  // shadow on the screen than it covers itself, so one seen edge-on stands on no dark block.
  void ShadowBlocks() {
    CCardTable3D& t = client->GetCardTable();
    CScreenBase* s = glb->activeScreen;
    const SVmode* m = s->GetActiveMode();
    const XUBYTE* buffer = s->LockScreenBuffer();
    for (t.objects.First(); t.objects.Exists() && block.empty(); t.objects.Next()) {
      CObject3D* o = static_cast<CObject3D*>(t.objects.Get());
      if (!o->polygons.First()) continue;
      CPolygon3D* q = static_cast<CPolygon3D*>(o->polygons.Get());
      XLONG sx[4], sy[4];
      if (!Placed(t, q, sx, sy)) continue;
      // The card's area on the screen (corners in half pixels).
      double area = 0;
      for (int i = 0; i < 4; i++) {
        const TCorner3D &a = q->corners[i], &b = q->corners[(i + 1) % 4];
        area += double(a.sx) * b.sy - double(b.sx) * a.sy;
      }
      area = std::abs(area) / 8;
      XLONG left = sx[0], top = sy[0], right = sx[0], bottom = sy[0];
      for (int i = 1; i < 4; i++) {
        left = std::min(left, sx[i]), right = std::max(right, sx[i]);
        top = std::min(top, sy[i]), bottom = std::max(bottom, sy[i]);
      }
      int dark = 0, beside = 0;
      for (XLONG y = std::max<XLONG>(top / 2, 0); y <= std::min<XLONG>(bottom / 2, m->height - 1);
           y++)
        for (XLONG x = std::max<XLONG>(left / 2, 0); x <= std::min<XLONG>(right / 2, m->width - 1);
             x++)
          if (Shadowed(s, buffer, x, y, false)) {
            dark++;
            beside += !OnCard(*q, x, y);
          }
      // How far the card stands up from lying level, from its corners in the scene.
      const TPoint3D &a = q->corners[0].transformed, &b = q->corners[1].transformed,
                     &d = q->corners[3].transformed;
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = d.x - a.x,
                   vy = d.y - a.y, vz = d.z - a.z;
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const double tilt =
          std::acos(std::min(1.0, std::abs(ny) / std::sqrt(nx * nx + ny * ny + nz * nz))) *
          180 / M_PI;
      // A card standing up 45 degrees or more, turning over or dealt, shows no shadow as dark as
      // a card lying level casts: a hard strip beside a card on edge reads as a block.
      if ((dark > 20 && dark > area) || (beside > 20 && tilt >= 45))
        block = "frame " + std::to_string(check->Frames()) + " " + step + ": " +
                std::to_string(std::max(dark, beside)) + " fully shadowed pixels at " +
                std::to_string(left / 2) + "," + std::to_string(top / 2) +
                " beside a moving card of " + std::to_string(static_cast<int>(area)) +
                " pixels standing up " + std::to_string(static_cast<int>(tilt)) + " degrees";
    }
    s->ReleaseScreenBuffer();
  }
  // A moving card's shadow stays with the card: on the screen the two touch in every frame, so
  // no dark card-shaped block stands on the felt away from a card in flight.
  void DetachedShadows() {
    CCardTable3D& t = client->GetCardTable();
    if (!t.shadows) return;
    for (t.drawList.First(); t.drawList.Exists() && detached.empty(); t.drawList.Next()) {
      CPolygon3D* q = static_cast<CPolygon3D*>(t.drawList.Get());
      XLONG sx[4], sy[4];
      if (!Placed(t, q, sx, sy)) continue;
      CRect card(q->corners[0].sx, q->corners[0].sy, q->corners[0].sx, q->corners[0].sy),
          shadow(sx[0], sy[0], sx[0], sy[0]);
      for (int i = 1; i < 4; i++) {
        CRect c(q->corners[i].sx, q->corners[i].sy, q->corners[i].sx, q->corners[i].sy),
            d(sx[i], sy[i], sx[i], sy[i]);
        card.Union(card, c);
        shadow.Union(shadow, d);
      }
      if (!card.Meets(shadow))
        detached = "frame " + std::to_string(check->Frames()) + " " + step +
                   ": a moving card's shadow at " + std::to_string(shadow.left / 2) + "," +
                   std::to_string(shadow.top / 2) + " stands apart from the card at " +
                   std::to_string(card.left / 2) + "," + std::to_string(card.top / 2);
    }
  }
  // The turn arrow's shadow darkens no card: on the screen, around the arrow's whole bob, no
  // pixel is the layer's card paper darkened as a shadow darkens it.
  void ArrowShadowOnCards() {
    CTurnArrow& arrow = client->GetArrow();
    const XLONG seat = arrow.GetSeat();
    if (seat < 0) return;
    CRect box, one;
    bool any = false;
    for (XLONG f = 0; f < CTurnArrow::FRAMES; f++)
      if (arrow.ShadowArea(seat, f, one)) {
        if (any)
          box.Union(box, one);
        else
          box = one;
        any = true;
      }
    if (!any) return;
    CScreenBase* s = glb->activeScreen;
    const SVmode* m = s->GetActiveMode();
    const XUBYTE* buffer = s->LockScreenBuffer();
    int dark = 0;
    for (XLONG y = std::max<XLONG>(box.top, 0); y <= std::min<XLONG>(box.bottom, m->height - 1);
         y++)
      for (XLONG x = std::max<XLONG>(box.left, 0); x <= std::min<XLONG>(box.right, m->width - 1);
           x++) {
        dark += Shadowed(s, buffer, x, y, true);
      }
    s->ReleaseScreenBuffer();
    if (dark > 0)
      shadowOnCard = "frame " + std::to_string(check->Frames()) + " " + step + ": " +
                     std::to_string(dark) + " card pixels under the arrow of seat " +
                     std::to_string(seat) + " are darkened by its shadow";
  }
  bool Deciding(XLONG seat) {
    return client->GetActiveSeat() == seat && client->GetGameState() == T::GS_DECIDE &&
           client->GetDialog()->GetCtrl(T::ID_STAND)->GetState() == CS_NORMAL;
  }

  struct TRound {
    const char* name;
    std::vector<XLONG> cards;      // the shoe's next cards, in draw order
    std::vector<XLONG> seats;      // the seats staked, by clicks or by Rebet
    std::deque<XLONG> actions;     // at each decision, in turn; then stand
    XLONG insurance = 0;           // the answer to an offered insurance
    bool rebet = false;            // the seats staked again with Rebet
  };
  // Plays the round with the felt checked every frame.
  void Play(TRound r) {
    CRedrawCheck& c = *check;
    step = r.name;
    SCOPED_TRACE(r.name);
    // The first seat is asked for with the first chip; later rounds wait for their betting.
    if (played++) {
      ASSERT_TRUE(c.Until([&] { return Betting(); }, 20000)) << c.Report();
    }
    if (r.rebet) {
      ASSERT_TRUE(c.Turns(5)) << c.Report();
      client->OnControl(T::DIALOG, T::ID_REBET);
    } else {
      for (XLONG seat : r.seats) {
        ClickSeat(seat);
        ASSERT_TRUE(c.Until([&] { return ServerBet(seat) > 0.0; })) << c.Report();
      }
    }
    for (XLONG seat : r.seats)
      ASSERT_TRUE(c.Until([&] { return ServerBet(seat) > 0.0; })) << c.Report();
    shoe.wanted.insert(shoe.wanted.end(), r.cards.begin(), r.cards.end());
    ASSERT_TRUE(c.Until(
        [&] { return client->GetClientState() == CClientTableBase::STATE_GAME; }, 30000))
        << c.Report();
    for (int guard = 0; guard < 40; guard++) {
      XLONG deciding = -1;
      XLONG insuring = -1;
      ASSERT_TRUE(c.Until(
          [&] {
            for (XLONG s : r.seats) {
              if (Deciding(s)) deciding = s;
              if (r.insurance && CPlayerDriver::Window(T::INSURANCE_DIALOG + s)) insuring = s;
            }
            return deciding >= 0 || insuring >= 0 ||
                   client->GetClientState() != CClientTableBase::STATE_GAME;
          },
          30000))
          << c.Report();
      if (insuring >= 0) {
        ASSERT_TRUE(c.Turns(3)) << c.Report();
        client->OnControl(T::INSURANCE_DIALOG + insuring, r.insurance);
      } else if (deciding >= 0) {
        ASSERT_TRUE(c.Turns(3)) << c.Report();
        if (!Deciding(deciding)) continue;
        XLONG action = T::ID_STAND;
        if (!r.actions.empty()) action = r.actions.front(), r.actions.pop_front();
        client->OnControl(T::DIALOG, action);
      } else {
        break;
      }
      ASSERT_TRUE(c.Turns(3)) << c.Report();
    }
    ASSERT_TRUE(c.Until([&] { return client->GetClientState() != CClientTableBase::STATE_GAME; },
                        30000))
        << c.Report();
    EXPECT_EQ(shadowOnCard, "");
    EXPECT_EQ(detached, "");
    EXPECT_EQ(block, "");
  }

  std::optional<CRedrawCheck> check;
  CBitmap fresh;
  std::string step;
  std::string shadowOnCard;  // the first frame whose arrow shadow lay on a card
  std::string detached;      // the first frame with a card's shadow apart from the card
  std::string block;         // the first frame with more shadow than card, or a hard one on edge
  int played = 0;
};

TEST_F(BlackJackFeltFramesTest, OneSeatThroughSplitsDoublesInsuranceBlackjacksBustAndPush) {
  StartAndJoin();
  const XLONG T10 = Card(TEN, 1), K = Card(KING, 2), A = Card(ACE, 3);
  const TRound rounds[] = {
      {"split, a double after it", {EIGHT, Card(EIGHT, 1), SEVEN, TEN, THREE, T10, TWO, K},
       {2}, {T::ID_SPLIT, T::ID_DOUBLE}, 0, false},
      {"insurance taken, the dealer's blackjack under an ace", {TEN, NINE, ACE, KING}, {2}, {},
       T::INSURANCE_TAKE, false},
      {"insurance refused, no dealer blackjack", {TEN, NINE, A, SEVEN}, {2}, {},
       T::INSURANCE_DECLINE, false},
      {"the dealer's blackjack under a ten", {NINE, EIGHT, KING, ACE}, {2}, {}, 0, false},
      {"a bust", {TEN, SIX, NINE, EIGHT, K}, {2}, {T::ID_HIT}, 0, false},
      {"a push", {TEN, EIGHT, T10, Card(EIGHT, 1)}, {2}, {}, 0, false},
      {"the player's blackjack", {ACE, KING, NINE, SEVEN}, {2}, {}, 0, false},
      {"the dealer draws from 16 to 21", {TEN, NINE, TEN, SIX, FIVE}, {2}, {}, 0, false},
  };
  for (const TRound& r : rounds) {
    Play(r);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(check->Frames(), 500);
}

TEST_F(BlackJackFeltFramesTest, TwoAndThreeSeatsAndRebetAfterASplitInEveryPose) {
  StartAndJoin();
  const XLONG K = Card(KING, 2), Q = Card(QUEEN, 1);
  // Two seats, the second splitting beside its neighbour, then Rebet on both and a third seat.
  const TRound rounds[] = {
      {"one seat busts, the other stands, the dealer draws from 16 to 21",
       {TEN, TEN, SIX, NINE, TEN, SIX, K, FIVE}, {2, 3}, {T::ID_HIT}, 0, false},
      {"two seats, a split", {NINE, Card(FOUR, 1), TEN, FOUR, SEVEN, TEN, THREE, K, Q},
       {2, 3}, {T::ID_STAND, T::ID_SPLIT}, 0, false},
      {"Rebet on two seats after the split", {NINE, TEN, TEN, Card(NINE, 1), SEVEN, TEN}, {2, 3},
       {}, 0, true},
      {"three seats", {NINE, TEN, SIX, Card(NINE, 1), Card(TEN, 1), TEN, SEVEN, TEN, K},
       {1, 2, 3}, {T::ID_STAND, T::ID_STAND, T::ID_HIT}, 0, false},
  };
  for (const TRound& r : rounds) {
    Play(r);
    if (HasFatalFailure()) return;
  }
  // Every camera pose over the table as it stands between rounds.
  for (XLONG pose = 0; pose < CBlackJackClientTable::SEATS; pose++) {
    SCOPED_TRACE(testing::Message() << "pose " << pose);
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    ASSERT_TRUE(check->Turns(10)) << check->Report();
  }
  EXPECT_GT(check->Frames(), 500);
}

// Each camera pose through a round, the camera taken by the seat played: the cards dealt, the
// hole card turned, a card drawn by the dealer over his old total, and the gathering.
TEST_F(BlackJackFeltFramesTest, EveryPoseThroughTheDealersDraw) {
  StartAndJoin();
  for (XLONG seat : {0, 1, 3, 4}) {
    SCOPED_TRACE(testing::Message() << "seat " << seat);
    const TRound r{"the dealer draws from 16 to 21 in the seat's pose",
                   {TEN, NINE, TEN, SIX, FIVE}, {seat}, {}, 0, false};
    Play(r);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(check->Frames(), 500);
}

}  // namespace
