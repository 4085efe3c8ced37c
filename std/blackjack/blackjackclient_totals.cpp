// Where a hand's total stands. The kit's points must suit every seat's hands at once and so can
// leave a total far from its cards (seat 1's 130 px off, the middle seat's second hand's under the
// dealer's cards); here it goes beside its hand's cards as they lie now, where nothing else is,
// and stays on its side while that stays free.
#include <algorithm>
#include <cmath>
#include <vector>

#include "corvex/gfx/font.h"
#include "std/blackjack/blackjackclient.h"
#include "std/main/dialogtext.h"
#include "std/table/cardstack3d.h"
#include "std/table/chipstack.h"
#include "std/table/move3d.h"
#include "std/table/polygon3d.h"

namespace {

// A convex outline of up to four corners on the screen, in pixels; `owner` the hand position of
// a card, -1 for anything else.
struct TOutline {
  XDOUBLE x[4], y[4];
  XLONG owner;
  XDOUBLE l, t, r, b;  // its bounds
};

TOutline Bound(TOutline o) {
  o.l = std::min({o.x[0], o.x[1], o.x[2], o.x[3]});
  o.r = std::max({o.x[0], o.x[1], o.x[2], o.x[3]});
  o.t = std::min({o.y[0], o.y[1], o.y[2], o.y[3]});
  o.b = std::max({o.y[0], o.y[1], o.y[2], o.y[3]});
  return o;
}

TOutline Box(XDOUBLE left, XDOUBLE top, XDOUBLE w, XDOUBLE h) {
  return Bound({{left, left + w, left + w, left}, {top, top, top + h, top + h}, -1, 0, 0, 0, 0});
}

// The felt between the bounds of two outlines: never more than their Gap when one of them is a
// box, so a far outline needs no closer look.
XDOUBLE BoundsGap(const TOutline& a, const TOutline& b) {
  return std::max(std::max(b.l - a.r, a.l - b.r), std::max(b.t - a.b, a.t - b.b));
}

// The felt between two outlines along the side that parts them best; below 0 where they overlap.
XDOUBLE Gap(const TOutline& a, const TOutline& b) {
  XDOUBLE best = -1e9;
  for (const TOutline* p : {&a, &b}) {
    const TOutline& q = p == &a ? b : a;
    for (int i = 0; i < 4; i++) {
      const XDOUBLE dx = p->x[(i + 1) % 4] - p->x[i], dy = p->y[(i + 1) % 4] - p->y[i];
      const XDOUBLE len = std::hypot(dx, dy);
      if (len == 0) continue;
      const XDOUBLE nx = dy / len, ny = -dx / len;
      XDOUBLE pLo = 1e9, pHi = -1e9, qLo = 1e9, qHi = -1e9;
      for (int k = 0; k < 4; k++) {
        const XDOUBLE u = p->x[k] * nx + p->y[k] * ny, v = q.x[k] * nx + q.y[k] * ny;
        pLo = std::min(pLo, u), pHi = std::max(pHi, u);
        qLo = std::min(qLo, v), qHi = std::max(qHi, v);
      }
      best = std::max(best, std::max(qLo - pHi, pLo - qHi));
    }
  }
  return best;
}

// The projected corners of a quad, in pixels.
TOutline Projected(const CPolygon3D& quad, XLONG owner) {
  TOutline o{};
  for (int i = 0; i < 4; i++) o.x[i] = quad.corners[i].sx / 2.0, o.y[i] = quad.corners[i].sy / 2.0;
  o.owner = owner;
  return Bound(o);
}

}  // namespace

bool CBlackJackClientTable::StillToPlay(XLONG seat, XLONG hand) const {
  const CBlackJackHand& h = hands[seat];
  if (h.Bust(hand)) return false;
  if (turnSeat >= SEATS || seat < turnSeat) return true;
  return seat == turnSeat && (!h.split || hand <= h.currentHand);
}

void CBlackJackClientTable::PlaceTotals() {
  if (!dialog) return;
  const CCamera3D& cam = cardTable.camera;
  std::vector<TOutline> things;
  // A card of hand position p at `at`, turned as `turn` gives (about x: -90 face up, 90 face
  // down, between them tilted off the cloth).
  auto card = [&](XLONG p, const TPoint3D& at, const TPoint3D& turn) {
    CPolygon3D face;
    face.SetCorners(-scene.cardX, scene.cardY, 0, scene.cardX, scene.cardY, 0, scene.cardX,
                    -scene.cardY, 0, -scene.cardX, -scene.cardY, 0);
    face.SetRotation(turn.x, turn.y, turn.z);
    face.SetOffset(at);
    face.Transform();
    if (face.Project(cam)) things.push_back(Projected(face, p));
  };
  // The cards on the table: each hand position's, the dealer's hidden card counted.
  auto cards = [&](XLONG p, XLONG n) {
    for (XLONG k = 0; k < n; k++) card(p, scene.Place(p, k), {-90, 0, scene.deckRotZ[p]});
  };
  // The turn arrow, at both ends of its bob, over any hand it may point at this round.
  auto arrowAt = [&](XLONG place) {
    const XDOUBLE* turn = scene.arrowRot + 3 * place;
    for (XLONG end = 0; end < 2; end++) {
      CPolygon3D a;
      a.SetCorners(0, -scene.arrowYSize, 0, 0, -scene.arrowYSize, 0, scene.arrowXSize,
                   scene.arrowYSize, 0, -scene.arrowXSize, scene.arrowYSize, 0);
      a.SetRotation(turn[0], turn[1], turn[2]);
      a.SetOffset(arrow.PathPoint(place, end * CTurnArrow::FRAMES / 2));
      a.Transform();
      if (a.Project(cam)) things.push_back(Projected(a, -1));
    }
  };
  // The hand positions whose totals are placed here: the dealer's, each seat's hand, a split
  // seat's two.
  std::vector<XLONG> shown{SBlackJackScene::DEALER_HAND};
  for (XLONG s = 0; s < SEATS; s++) {
    const CBlackJackHand& h = hands[s];
    CCardStack3D* own = h.Stack(0);
    if (own && own->GetNumCards()) {
      cards(s, own->GetNumCards());
      if (StillToPlay(s, 0)) arrowAt(ArrowPlace(s, 0));
    }
    if (!h.split) shown.push_back(s);
    for (XLONG hand = 1; h.split && hand <= 2; hand++) {
      const XLONG p = (hand == 2 ? 11 : 6) + s;
      shown.push_back(p);
      CCardStack3D* st = h.Stack(hand);
      if (!st || !st->GetNumCards()) continue;
      cards(p, st->GetNumCards());
      // No arrow points at a hand played out: its total (a wide "BUST!") may stand where the
      // arrow was.
      if (StillToPlay(s, hand)) arrowAt(ArrowPlace(s, hand));
    }
  }
  if (CCardStack3D* d = hands[DEALER].Stack(0)) {
    const XLONG hidden = hiddenDealt && !hiddenShown ? 1 : 0;
    cards(SBlackJackScene::DEALER_HAND, std::max<XLONG>(d->GetNumCards(), hidden * 2));
    // Under an ace or a ten the dealer peeks at his hidden card: it slides aside, lifts and tilts,
    // and lies back, or turns over once it is known to make his blackjack. Until the peek is over
    // his total stands clear of every place the card passes, so it never comes up under the
    // total's text.
    XLONG up = -1;
    const XLONG turns = scanCard >= 0 || hiddenCard >= 0 ? 1 : 0;
    if (hiddenDealt && !peekDone && hands[DEALER].Cards(&up, 1) == 1 &&
        (up % 13 == 0 || up % 13 >= 9))
      for (XLONG list = scene.maxCards + 2; list <= scene.maxCards + 4 + turns; list++) {
        CMoveList* moves = d->GetMoveList(list);
        if (!moves) continue;
        for (moves->moves.First(); moves->moves.Exists(); moves->moves.Next()) {
          const CMove3D* m = static_cast<CMove3D*>(moves->moves.Get());
          XLONG steps = 0;
          for (const CMoveTrack& t : m->tracks) steps = std::max(steps, t.n);
          for (XLONG i = 0; i <= steps; i++) {
            XDOUBLE v[CMove3D::TRACKS];
            for (int k = 0; k < CMove3D::TRACKS; k++) {
              CMoveTrack t = m->tracks[k];
              t.i = std::min(i, t.n);
              v[k] = t.Value();
            }
            card(SBlackJackScene::DEALER_HAND, {v[CMove3D::X], v[CMove3D::Y], v[CMove3D::Z]},
                 {v[CMove3D::TURN_X], v[CMove3D::TURN_Y], v[CMove3D::TURN_Z]});
          }
        }
      }
  }
  // Every pile on the felt, stakes and landed wins, as high as it is drawn.
  for (XLONG s = 0; s < SEATS; s++)
    for (XLONG slot = 0; slot < 11; slot++) {
      const XDOUBLE amount = PileAt(s, slot);
      if (!amount) continue;
      XLONG x = 0, y = 0;
      PilePoint(s, slot, x, y);
      const XDOUBLE high = pileDrawer.Build(amount)
                               ? pileDrawer.GetStackHeight()
                               : 5 * CChipStack::CHIP_SPACING + scene.chipYSize;
      things.push_back(
          Box(x - scene.chipXSize / 2.0, y + scene.chipYSize / 2.0 - high, scene.chipXSize, high));
    }
  // The betting circles' rim lines, in short pieces: a total on a ring is hard to read.
  constexpr int PIECES = 48;
  for (XLONG s = 0; s < SEATS; s++) {
    XDOUBLE cx = 0, cz = 0, radius = 0;
    scene.Spot(s, cx, cz, radius);
    for (int i = 0; i < PIECES; i++) {
      TOutline o{};
      bool seen = true;
      int k = 0;
      for (const auto& [a, rr] : {std::pair{i, radius},
                                  {i + 1, radius},
                                  {i + 1, radius - scene.SPOT_RIM},
                                  {i, radius - scene.SPOT_RIM}}) {
        const XDOUBLE t = 2 * M_PI * a / PIECES;
        XLONG sx = 0, sy = 0;
        seen = seen &&
               cam.Project({cx + rr * std::cos(t), scene.tableY, cz + rr * std::sin(t)}, sx, sy);
        o.x[k] = sx / 2.0, o.y[k] = sy / 2.0, k++;
      }
      o.owner = -1;
      if (seen) things.push_back(Bound(o));
    }
  }
  // The table's own controls, the players' tags and the insurance boxes that ask the player now
  // (each stands by its seat's circle while it asks, where a split's hand lies later).
  auto control = [&](XLONG id) {
    CControlBase* c = dialog->GetCtrl(id);
    XLONG x = 0, y = 0, w = 0, h = 0;
    if (c) c->GetPos(x, y), c->GetSize(w, h), things.push_back(Box(x, y, w, h));
  };
  for (XLONG s = 0; s < SEATS; s++) {
    for (XLONG id : {ID_ICON, ID_BUBBLE, ID_NAME, ID_CASH}) control(id + s);
    if (const CDialog* d = insuranceDialogs[s]; d && !(d->GetFlags() & XWIN_HIDDEN))
      things.push_back(Box(d->x - 1, d->y - 1, d->width + 2, d->height + 2));
  }
  for (XLONG id : {XLONG(ID_METER), XLONG(ID_HIT), XLONG(ID_HIT + 1), XLONG(ID_HIT + 2),
                   XLONG(ID_HIT + 3), XLONG(ID_REBET), XLONG(ID_QUIT)})
    control(id);
  if (actionWindow)
    things.push_back(
        Box(actionX - 1, actionY - 1, actionWindow->width + 2, actionWindow->height + 2));
  // A total's text as it reads, centred in its control, and the rows of the control its glyphs
  // ink: the blank rows over and under the digits may lie over the felt's lines. Every change of
  // a text places the totals again.
  auto textBox = [&](XLONG p, XDOUBLE& half, XDOUBLE& inkTop, XDOUBLE& inkHigh) {
    CControlBase* c = dialog->GetCtrl(ID_VALUE + p);
    CFont* f = c ? c->font : nullptr;
    half = (f ? f->GetTextWidth(valueTexts[p], XWORD(-1), XWORD(-1), 0) : 0) / 2.0 + 1;
    XLONG cw = 0, ch = 0, top = 0, bottom = 0;
    if (c) c->GetSize(cw, ch);
    inkTop = 0, inkHigh = ch;
    // The text stands a pixel inside the control's box (and its bevel), at the top.
    const XLONG inset = 1 + (c && (c->flags & CF_BEVEL) ? c->bevelSize : 0);
    if (f && !(c->flags & CF_ALIGN_Y) && f->GetInkRows(valueTexts[p], top, bottom))
      inkTop = inset + top, inkHigh = std::min<XDOUBLE>(bottom, ch - 2 * inset) - top;
    return c;
  };
  constexpr XDOUBLE GAP = 3, NEAR = 8;
  // How far the text of total p at (x, y) stands from its own cards and from another hand's,
  // and whether it lies there clear of all else, on the screen, at most half as far from its own
  // cards as from any other hand's, so that it reads as theirs at a glance.
  XDOUBLE inkTop = 0, inkHigh = 0;  // of the total being placed
  auto apart = [&](XLONG p, XDOUBLE x, XDOUBLE y, XDOUBLE half, XLONG cw, XLONG ch, XDOUBLE& mine,
                   XDOUBLE& others, bool& free) {
    const TOutline text = Box(x, y + inkTop, 2 * half, inkHigh);
    mine = others = 1e9;
    free = x + half - cw / 2.0 >= 0 && x + half + cw / 2.0 <= 800 && y >= 0 && y + ch <= 600;
    for (const TOutline& o : things) {
      const XDOUBLE far = BoundsGap(text, o);
      if (o.owner == p ? far >= mine : far >= 1 && (o.owner < 0 || far >= others)) continue;
      const XDOUBLE g = Gap(text, o);
      if (o.owner == p)
        mine = std::min(mine, g);
      else if (o.owner >= 0)
        others = std::min(others, g);
      if (o.owner != p && g < 1) free = false;
    }
    free = free && mine >= 1 && 2 * mine <= others;
  };
  // A total placed beside its cards stays where it stands while that stays free and beside
  // them, so it does not jump about as the cards round it change; the rest are placed after.
  std::vector<XLONG> due;
  for (XLONG p : shown) {
    XDOUBLE half = 0;
    CControlBase* c = textBox(p, half, inkTop, inkHigh);
    if (!c || !valueTexts[p][0]) {
      totalSide[p] = -1;
      continue;
    }
    XLONG x = 0, y = 0, cw = 0, ch = 0;
    c->GetPos(x, y), c->GetSize(cw, ch);
    const XDOUBLE left = x + cw / 2.0 - half;
    XDOUBLE mine = 0, others = 0;
    bool free = false;
    if (totalSide[p] >= 0) apart(p, left, y, half, cw, ch, mine, others, free);
    if (free && mine <= NEAR)
      things.push_back(Box(left - GAP, y + inkTop - GAP, 2 * (half + GAP), inkHigh + 2 * GAP));
    else
      due.push_back(p);
  }
  for (XLONG p : due) {
    XDOUBLE half = 0;
    CControlBase* c = textBox(p, half, inkTop, inkHigh);
    XLONG cw = 0, ch = 0;
    c->GetSize(cw, ch);
    const XLONG* kit =
        scene.cardValueCoords + (cameraSeat * SBlackJackScene::VALUE_CONTROLS + p) * 2;
    XDOUBLE l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const TOutline& o : things)
      if (o.owner == p)
        l = std::min(l, o.l), r = std::max(r, o.r), t = std::min(t, o.t), b = std::max(b, o.b);
    // Beside the last card, beside the first, below, above: from a step off the cards' outer box
    // in, as near to them as leaves felt between; level with the cards' middle first, then
    // further along that side where neighbours crowd it.
    struct TTry {
      XDOUBLE x, y, dx, dy;
    };
    const XDOUBLE midX = (l + r) / 2 - half, midY = (t + b) / 2 - ch / 2.0;
    const TTry tries[] = {{r + GAP, midY, -1, 0},
                          {l - GAP - 2 * half, midY, 1, 0},
                          {midX, b + GAP, 0, -1},
                          {midX, t - GAP - ch, 0, 1}};
    // A seat's total stands on the dealer's side of its cards (above), where the felt is free
    // and no neighbour's cards are near, so that every hand's reads alike. A split's two hands
    // lie one over the other: the second hand's total takes the dealer's side too, else one
    // beside its cards but not lower; the first's the player's side (below), else one beside
    // its cards. The dealer's may take any, the side it stood on first.
    const bool first = p >= 6 && p < 11, second = p >= 11;
    XLONG order[4] = {0, 1, 2, 3}, sides = 4;
    if (first || second)
      order[0] = first ? 2 : 3, order[1] = 0, order[2] = 1, sides = 3;
    else if (p != SBlackJackScene::DEALER_HAND)
      order[0] = 3, sides = 1;
    if (sides > 1 && totalSide[p] > 0) {
      XLONG* at = std::find(order, order + sides, totalSide[p]);
      if (at != order + sides) std::rotate(order, at, at + 1);
    }
    totalSide[p] = -1;
    constexpr XDOUBLE ALONG = 6;
    const XDOUBLE reachY = (b - t + ch) / 2, reachX = (r - l) / 2 + half;
    const XLONG shifts = l > r ? -1 : XLONG(std::max(reachX, reachY) / ALONG);
    for (XLONG n = 0; n <= 2 * shifts && totalSide[p] < 0; n++)
      for (XLONG i = 0; i < sides && totalSide[p] < 0; i++) {
        const XLONG side = order[i];
        const TTry& k = tries[side];
        const XDOUBLE along = (n % 2 ? 1 : -1) * ((n + 1) / 2) * ALONG;
        if (std::abs(along) > (k.dx ? reachY : reachX)) continue;
        if (k.dx && second && along > 0) continue;
        // On whole pixels of the control's place, where it is judged.
        XDOUBLE x = std::round(k.x + (k.dx ? 0 : along) + half - cw / 2.0) - half + cw / 2.0;
        XDOUBLE y = std::round(k.y + (k.dx ? along : 0)), mine = 0, others = 0;
        bool free = false;
        apart(p, x, y, half, cw, ch, mine, others, free);
        for (int step = 0; step < 200 && mine > GAP + 1; step++) {
          XDOUBLE m2 = 0, o2 = 0;
          bool f2 = false;
          apart(p, x + k.dx, y + k.dy, half, cw, ch, m2, o2, f2);
          if (m2 < GAP) break;
          x += k.dx, y += k.dy, mine = m2, others = o2, free = f2;
        }
        if (!free) continue;
        MoveControl(c, XLONG(std::lround(x + half - cw / 2.0)), XLONG(std::lround(y)));
        totalSide[p] = side;
        break;
      }
    if (totalSide[p] < 0) MoveControl(c, kit[0], kit[1]);
    XLONG x = 0, y = 0;
    c->GetPos(x, y);
    // Two totals' texts close beside or over each other read as one: some felt between them.
    things.push_back(
        Box(x + cw / 2.0 - half - GAP, y + inkTop - GAP, 2 * (half + GAP), inkHigh + 2 * GAP));
  }
}
