// Where the blackjack table's pieces stand in every camera pose. For any seats a player may hold
// (one to three, so any two side by side), unsplit or split, with long hands: no two hands, totals,
// stakes, player tags or insurance boxes cover one another or the cards, every hand keeps felt
// between its cards and each hand of another seat (two neighbours that both split with three cards
// a hand), no total (nor the result shown in its place) lies on a betting circle's rim line or
// touches a stake, every stake stands inside its circle (a split's two apart, each one pile even
// when doubled), a turn arrow stands on nothing but the cards of the hand it points at (no stake,
// no other hand), aims at the middle of its first card and hides none of their corner indexes,
// every card of a seat's hand, of both hands of a split and of the dealer's shows one corner index
// whole, the dealer's hand and total stay clear of them and of each other, the tags (with the
// longest cash figure) stay inside the table's window and off the felt, and nothing of a seat
// covers the table's buttons, time meter or turn line. Each insurance box stands by its own seat's
// circle, off the stakes too. Shadows lie with what casts them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/font.h"
#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "std/table/chipstack.h"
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

// The felt between two convex outlines, in pixels: the widest parting along any side of either,
// below zero where they overlap.
double Gap(const TShape& a, const TShape& b) {
  double best = -std::numeric_limits<double>::max();
  for (const TShape* p : {&a, &b}) {
    const TShape& q = p == &a ? b : a;
    const size_t n = p->corners.size();
    for (size_t i = 0; i < n; i++) {
      const auto [x0, y0] = p->corners[i];
      const auto [x1, y1] = p->corners[(i + 1) % n];
      const double len = std::hypot(x1 - x0, y1 - y0);
      if (len == 0) continue;
      const double nx = (y1 - y0) / len, ny = (x0 - x1) / len;
      double pLo = std::numeric_limits<double>::max(), pHi = -pLo, qLo = pLo, qHi = -pLo;
      for (const auto& [x, y] : p->corners)
        pLo = std::min(pLo, x * nx + y * ny), pHi = std::max(pHi, x * nx + y * ny);
      for (const auto& [x, y] : q.corners)
        qLo = std::min(qLo, x * nx + y * ny), qHi = std::max(qHi, x * nx + y * ny);
      best = std::max(best, std::max(qLo - pHi, pLo - qHi));
    }
  }
  return best;
}

// Whether two convex outlines share more than a pixel's edge: no side of either parts them.
bool Covers(const TShape& a, const TShape& b) { return Gap(a, b) < -1; }

class BlackJackLayoutTest : public BlackJackClientTest {
protected:
  // Cards a hand is checked with: five, a long hand; three, each hand of two neighbours that both
  // split; a dealt pair while insurance is asked.
  static constexpr XLONG HAND_CARDS = 5, SPLIT_CARDS = 3, PAIR = 2;
  static constexpr XLONG CHIP_W = 36, CHIP_H = 14;  // one chip of a pile on the screen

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
  // Where the corner indexes (value over suit) lie on a card's picture, over every face of the
  // deck, as shares of its width and height: from each of two corners (the top left and, turned,
  // the bottom right) the ink up to the first column of paper between it and the middle, and
  // down to two fifths of the height. Ink is what differs from the colour most faces show there.
  struct TIndexBox {
    double u0, v0, u1, v1;
  };
  TIndexBox IndexBox(bool lower) {
    const CCardTable3D& table = client->GetCardTable();
    const XLONG w = table.faceWidth, h = table.faceHeight;
    auto at = [&](XLONG face, XLONG x, XLONG y) {
      TRGBA c;
      table.faces[face]->GetPixel(lower ? w - 1 - x : x, lower ? h - 1 - y : y, &c);
      return XULONG(c.red) << 16 | XULONG(c.green) << 8 | c.blue;
    };
    std::vector<XULONG> paper(w * h);
    for (XLONG y = 0; y < h; y++)
      for (XLONG x = 0; x < w; x++) {
        std::vector<XULONG> all;
        for (XLONG f = 0; f < CCardTable3D::FACES; f++) all.push_back(at(f, x, y));
        std::sort(all.begin(), all.end());
        paper[y * w + x] = all[all.size() / 2];
      }
    XLONG l = w, t = h, r = 0, b = 0;
    const XLONG deep = h * 2 / 5;
    for (XLONG f = 0; f < CCardTable3D::FACES; f++) {
      auto ink = [&](XLONG x, XLONG y) { return at(f, x, y) != paper[y * w + x]; };
      auto column = [&](XLONG x) {
        for (XLONG y = 0; y < deep; y++)
          if (ink(x, y)) return true;
        return false;
      };
      XLONG x0 = 0;
      while (x0 < w / 2 && !column(x0)) x0++;
      XLONG x1 = x0;
      while (x1 + 1 < w / 2 && column(x1 + 1)) x1++;
      for (XLONG y = 0; y < deep; y++)
        for (XLONG x = x0; x <= x1; x++)
          if (ink(x, y))
            l = std::min(l, x), r = std::max(r, x + 1), t = std::min(t, y), b = std::max(b, y + 1);
    }
    EXPECT_LT(l, r);
    const TIndexBox box{double(l) / w, double(t) / h, double(r) / w, double(b) / h};
    return lower ? TIndexBox{1 - box.u1, 1 - box.v1, 1 - box.u0, 1 - box.v0} : box;
  }
  // The corner indexes of each card of a hand on the screen, at the top left and the bottom right.
  TGroup Indexes(const TGroup& hand) {
    if (!indexBoxes[0].u1) indexBoxes[0] = IndexBox(false), indexBoxes[1] = IndexBox(true);
    TGroup g;
    for (const TShape& c : hand)
      for (int lower = 0; lower < 2; lower++) {
        auto at = [&](double u, double v) {
          const auto& k = c.corners;
          const double tx = k[0].first + (k[1].first - k[0].first) * u;
          const double ty = k[0].second + (k[1].second - k[0].second) * u;
          const double bx = k[3].first + (k[2].first - k[3].first) * u;
          const double by = k[3].second + (k[2].second - k[3].second) * u;
          return std::make_pair(tx + (bx - tx) * v, ty + (by - ty) * v);
        };
        const TIndexBox& i = indexBoxes[lower];
        g.push_back({c.name + (lower ? "'s lower index" : "'s index"),
                     {at(i.u0, i.v0), at(i.u1, i.v0), at(i.u1, i.v1), at(i.u0, i.v1)}});
      }
    return g;
  }
  TIndexBox indexBoxes[2] = {};
  // Each card of a hand (its cards in the order dealt, each over the one before) shows one of its
  // corner indexes whole: no later card lies over any of it.
  void IndexesShow(const TGroup& hand, std::vector<std::string>& found) {
    const TGroup indexes = Indexes(hand);
    for (size_t k = 0; k + 1 < hand.size(); k++) {
      std::string by[2];
      for (int lower = 0; lower < 2; lower++)
        for (size_t j = k + 1; j < hand.size() && by[lower].empty(); j++)
          if (Gap(indexes[2 * k + lower], hand[j]) < 0) by[lower] = hand[j].name;
      if (!by[0].empty() && !by[1].empty())
        found.push_back(by[0] + " hides " + hand[k].name + "'s index, " + by[1] + " its lower one");
    }
  }
  TShape Control(XLONG id, const std::string& name) {
    CControlBase* c = client->GetDialog()->GetCtrl(id);
    EXPECT_NE(c, nullptr) << id;
    XLONG x = 0, y = 0, w = 0, h = 0;
    if (c) c->GetPos(x, y), c->GetSize(w, h);
    return Box(name, x, y, w, h);
  }
  // A total's text as it reads, centred in its control: the widest it or the result in its place
  // gets ("Black Jack" only for an unsplit hand).
  TShape Total(XLONG id, const std::string& name, bool split = false) {
    const TShape c = Control(id, name);
    const double mid = (c.corners[0].first + c.corners[1].first) / 2;
    XLONG widest = split ? 0 : TextWidth(id, "Black Jack");
    for (const char* text : {"30 BUST!", "21 PUSH", "11/21"})
      widest = std::max(widest, TextWidth(id, text));
    const double half = widest / 2.0 + 1;
    return Box(name, mid - half, c.corners[0].second, 2 * half,
               c.corners[2].second - c.corners[0].second);
  }
  // A total's text as it reads now, centred in its control: the rows its glyphs ink, a pixel
  // inside the control's box, the blank rows over and under them left out.
  TShape Shown(XLONG id, const std::string& name) {
    const TShape c = Control(id, name);
    const double mid = (c.corners[0].first + c.corners[1].first) / 2;
    const char* text = client->ValueText(id);
    const double half = TextWidth(id, text) / 2.0 + 1;
    const double high = c.corners[2].second - c.corners[0].second;
    double top = 0, bottom = high;
    CControlBase* control = client->GetDialog()->GetCtrl(id);
    if (*text && control && control->font) {
      // Drawn alone on a black strip the size of the control's inside.
      CBitmap strip;
      const XLONG w = XLONG(2 * half) + 2, h = XLONG(high) - 2;
      EXPECT_EQ(strip.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0), 1);
      std::memset(strip.pixels, 0, size_t(strip.pitch) * h);
      const TRGBA white{255, 255, 255, 255};
      control->font->Text(&strip, text, 0, 0, XWORD(w), XWORD(h), &white, nullptr, 0);
      top = high, bottom = 0;
      for (XLONG y = 0; y < h; y++)
        for (XLONG x = 0; x < 3 * w; x++)
          if (strip.pixels[size_t(y) * strip.pitch + x])
            top = std::min(top, 1.0 + y), bottom = std::max(bottom, 2.0 + y);
      if (bottom <= top) top = 0, bottom = high;
    }
    return Box(name, mid - half, c.corners[0].second + top, 2 * half, bottom - top);
  }
  XLONG TextWidth(XLONG id, const char* text) {
    CControlBase* c = client->GetDialog()->GetCtrl(id);
    CFont* f = c ? c->font : nullptr;
    EXPECT_NE(f, nullptr) << id;
    return f ? f->GetTextWidth(text, XWORD(-1), XWORD(-1), 0) : 0;
  }
  // The seat's player tag: picture, think bubble, name and cash, the cash as long as it gets.
  TGroup Tag(XLONG s) {
    const std::string n = "seat " + std::to_string(s) + "'s ";
    TGroup g{Control(T::ID_ICON + s, n + "picture"), Control(T::ID_BUBBLE + s, n + "bubble"),
             Control(T::ID_NAME + s, n + "name")};
    TShape cash = Control(T::ID_CASH + s, n + "cash");
    const double x = cash.corners[0].first, y = cash.corners[0].second;
    g.push_back(
        Box(n + "cash", x, y, std::max<double>(96, TextWidth(T::ID_CASH + s, kLongCash)), 16));
    return g;
  }
  TShape Insurance(XLONG s) {
    CDialog* d = client->GetInsuranceDialog(s);
    return Box("seat " + std::to_string(s) + "'s insurance box", d->x - 1, d->y - 1, d->width + 2,
               d->height + 2);
  }
  // What a seat shows: its hands with `cards` cards, unsplit or split, and their totals.
  struct TSeat {
    TGroup hands, totals, piles, arrows;
    std::vector<TGroup> each;  // the cards of each hand apart
  };
  TSeat Seat(XLONG s, bool split, XLONG cards) {
    const std::string n = "seat " + std::to_string(s) + "'s ";
    TSeat seat;
    auto add = [&](XLONG p, const std::string& what) {
      seat.each.push_back(Hand(p, cards, n + what));
      seat.hands.insert(seat.hands.end(), seat.each.back().begin(), seat.each.back().end());
      seat.totals.push_back(Total(T::ID_VALUE + p, n + what + " total", split));
    };
    // A hand's stake, five chips high: its middle pile, or the two beside it once doubled; a
    // split hand's stake stays one pile when doubled.
    auto piles = [&](XLONG middle, const std::string& what) {
      const XLONG reach = split ? 0 : 1;
      for (XLONG slot = middle - reach; slot <= middle + reach; slot++) {
        XLONG x = 0, y = 0;
        EXPECT_TRUE(xBlackJackProject(client->GetCardTable().camera,
                                      client->GetScene().ChipPoint(s, slot), x, y));
        seat.piles.push_back(Pile(n + what + " pile " + std::to_string(slot), x, y));
      }
    };
    auto arrow = [&](XLONG hand, const std::string& what) {
      for (TShape& a : Arrow(s, hand)) {
        a.name = n + "arrow over its " + what;
        seat.arrows.push_back(a);
      }
    };
    if (split) {
      add(6 + s, "first hand");
      add(11 + s, "second hand");
      piles(1, "first hand's");
      piles(7, "second hand's");
      arrow(1, "first hand");
      arrow(2, "second hand");
    } else {
      add(s, "hand");
      piles(4, "hand's");
      arrow(0, "hand");
    }
    return seat;
  }
  // A pile of five chips standing at (x, y) on the screen: the outline of its bottom chip's
  // lower half and its top chip's upper half, each chip an ellipse as wide as the picture.
  static TShape Pile(const std::string& name, double x, double y) {
    constexpr int STEPS = 8;
    const double top = y - 5 * CChipStack::CHIP_SPACING, a = CHIP_W / 2.0, b = CHIP_H / 2.0;
    TShape s{name, {}};
    for (int i = 0; i <= STEPS; i++) {
      const double t = M_PI * i / STEPS;
      s.corners.push_back({x + a * std::cos(t), y + b * std::sin(t)});
    }
    for (int i = 0; i <= STEPS; i++) {
      const double t = M_PI + M_PI * i / STEPS;
      s.corners.push_back({x + a * std::cos(t), top + b * std::sin(t)});
    }
    return s;
  }
  // The turn arrow over the seat's hand (0 unsplit, 1 and 2 a split's), at both ends of its bob,
  // on the screen.
  TGroup Arrow(XLONG seat, XLONG hand) {
    const SBlackJackScene& sc = client->GetScene();
    const XLONG place = T::ArrowPlace(seat, hand);
    const XDOUBLE* turn = sc.arrowRot + 3 * place;
    TGroup g;
    for (XLONG end = 0; end < 2; end++) {
      CPolygon3D arrow;
      arrow.SetCorners(0, -sc.arrowYSize, 0, 0, -sc.arrowYSize, 0, sc.arrowXSize, sc.arrowYSize, 0,
                       -sc.arrowXSize, sc.arrowYSize, 0);
      arrow.SetRotation(turn[0], turn[1], turn[2]);
      arrow.SetOffset(client->GetArrow().PathPoint(place, end * CTurnArrow::FRAMES / 2));
      arrow.Transform();
      EXPECT_TRUE(arrow.Project(client->GetCardTable().camera));
      TShape a{"the arrow at place " + std::to_string(place), {}};
      for (int i = 1; i < 4; i++)
        a.corners.push_back({arrow.corners[i].sx / 2.0, arrow.corners[i].sy / 2.0});
      g.push_back(a);
    }
    return g;
  }
  // The middle of every seat's betting circle on the screen: x and y, seat after seat.
  std::vector<double> CircleMiddles() {
    const SBlackJackScene& sc = client->GetScene();
    std::vector<double> xy;
    for (XLONG s = 0; s < T::SEATS; s++) {
      XDOUBLE cx = 0, cz = 0, r = 0;
      sc.Spot(s, cx, cz, r);
      XLONG x = 0, y = 0;
      EXPECT_TRUE(xBlackJackProject(client->GetCardTable().camera, {cx, sc.tableY, cz}, x, y));
      xy.push_back(x), xy.push_back(y);
    }
    return xy;
  }
  // The rim line of every seat's betting circle, in short pieces.
  TGroup Rims() {
    const SBlackJackScene& sc = client->GetScene();
    constexpr int PIECES = 48;
    TGroup g;
    for (XLONG s = 0; s < T::SEATS; s++) {
      XDOUBLE cx = 0, cz = 0, r = 0;
      sc.Spot(s, cx, cz, r);
      for (int i = 0; i < PIECES; i++) {
        TShape piece{"seat " + std::to_string(s) + "'s circle's rim", {}};
        for (const auto& [a, radius] :
             {std::pair{i, r}, {i + 1, r}, {i + 1, r - sc.SPOT_RIM}, {i, r - sc.SPOT_RIM}}) {
          const double t = 2 * M_PI * a / PIECES;
          XLONG x = 0, y = 0;
          EXPECT_TRUE(xBlackJackProject(
              client->GetCardTable().camera,
              {cx + radius * std::cos(t), sc.tableY, cz + radius * std::sin(t)}, x, y));
          piece.corners.push_back({double(x), double(y)});
        }
        g.push_back(piece);
      }
    }
    return g;
  }
  // Whether the arrow's line, from the middle of its base through its tip, passes ahead of the tip
  // within a quarter of the card's narrow side of the card's middle.
  static bool AimsAt(const TShape& arrow, const TShape& card) {
    const auto& a = arrow.corners;
    const double tx = a[0].first, ty = a[0].second;
    double dx = tx - (a[1].first + a[2].first) / 2, dy = ty - (a[1].second + a[2].second) / 2;
    const double len = std::hypot(dx, dy);
    if (len == 0) return false;
    dx /= len, dy /= len;
    double cx = 0, cy = 0;
    for (const auto& [x, y] : card.corners) cx += x / 4, cy += y / 4;
    const auto& k = card.corners;
    const double narrow = std::min(std::hypot(k[1].first - k[0].first, k[1].second - k[0].second),
                                   std::hypot(k[2].first - k[1].first, k[2].second - k[1].second));
    const double ahead = (cx - tx) * dx + (cy - ty) * dy;
    const double aside = std::abs((cx - tx) * dy - (cy - ty) * dx);
    return ahead > 0 && aside <= narrow / 4;
  }
  // Every pair of `a` and `b` (of one group when the same) that covers each other, as lines.
  void Meet(const TGroup& a, const TGroup& b, std::vector<std::string>& found) {
    for (const TShape& x : a)
      for (const TShape& y : b)
        if (&x != &y && Owner(x.name) != Owner(y.name) && Covers(x, y))
          found.push_back(x.name + " covers " + y.name);
  }
  // Every pair of cards of `a` and `b` with less than two pixels of felt between them: edge to
  // edge, two hands read as one.
  static void Apart(const TGroup& a, const TGroup& b, std::vector<std::string>& found) {
    for (const TShape& x : a)
      for (const TShape& y : b)
        if (Gap(x, y) < 2) found.push_back(x.name + " touches " + y.name);
  }
  // What a piece belongs to: a hand for its cards, a stake for its piles.
  static std::string Owner(const std::string& name) {
    for (const char* part : {" card ", " pile "})
      if (name.find(part) != std::string::npos) return name.substr(0, name.find(part));
    return name;
  }
  // Which hand of its seat a piece belongs to: 1 and 2 a split's, 0 an unsplit one.
  static int HandOf(const TShape& t) {
    return t.name.find("first") != std::string::npos    ? 1
           : t.name.find("second") != std::string::npos ? 2
                                                        : 0;
  }
  static TGroup Join(std::initializer_list<TGroup> parts) {
    TGroup g;
    for (const TGroup& p : parts) g.insert(g.end(), p.begin(), p.end());
    return g;
  }
  // The table's own controls, which nothing of a seat may cover.
  TGroup Fixed() {
    TGroup g{Control(T::ID_METER, "time meter")};
    for (XLONG id = T::ID_HIT; id <= T::ID_HIT + 3; id++)
      g.push_back(Control(id, "button " + std::to_string(id)));
    g.push_back(Control(T::ID_REBET, "Rebet"));
    g.push_back(Control(T::ID_QUIT, "Leave"));
    XLONG x = 0, y = 0, away = 0;
    CDialog* action = CBlackJackClientTest::ActionWindow(*client, x, y, away);
    g.push_back(Box("turn line", x - 1, y - 1, action->width + 2, action->height + 2));
    return g;
  }
  // Felt pixels of the pose's table picture under the outline's box.
  XLONG FeltUnder(const TShape& s) {
    CBitmap* bg = client->GetBackground();
    XLONG n = 0;
    for (XLONG y = XLONG(s.corners[0].second); y < XLONG(s.corners[2].second); y++)
      for (XLONG x = XLONG(s.corners[0].first); x < XLONG(s.corners[1].first); x++) {
        if (x < 0 || y < 0 || x >= bg->width || y >= bg->height) continue;
        TRGBA c;
        bg->GetPixel(x, y, &c);
        n += c.green > c.red + 40 && c.green > c.blue + 20;
      }
    return n;
  }

  // The hands on the table now by hand position (a seat's, a split seat's two, the dealer's with
  // his hidden card), with their totals as they read.
  struct THandNow {
    XLONG p;
    TGroup cards;
    TShape total;
    bool shown;
  };
  std::vector<THandNow> HandsNow() {
    std::vector<THandNow> all;
    auto add = [&](XLONG p, XLONG cards, const std::string& name) {
      const XLONG id = T::ID_VALUE + p;
      if (cards)
        all.push_back(
            {p, Hand(p, cards, name), Shown(id, name + " total"), *client->ValueText(id) != 0});
    };
    for (XLONG s = 0; s < T::SEATS; s++) {
      const CBlackJackHand& h = client->Hand(s);
      const std::string n = "seat " + std::to_string(s) + "'s ";
      if (!h.split) add(s, h.Stack(0)->GetNumCards(), n + "hand");
      for (XLONG i = 1; h.split && i <= 2; i++)
        add((i == 2 ? 11 : 6) + s, h.Stack(i)->GetNumCards(),
            n + (i == 2 ? "second" : "first") + " hand");
    }
    add(SBlackJackScene::DEALER_HAND, std::max<XLONG>(client->Hand(T::DEALER).Count(), 2),
        "dealer's hand");
    return all;
  }
  // All a total keeps clear of besides hands and totals: the stakes, the arrows over the hands
  // on the table that are still to play, the circles' rims, the tags, the table's controls and the
  // insurance boxes shown.
  TGroup Clutter(const std::vector<XLONG>& staked) {
    TGroup g = Join({Rims(), Fixed()});
    for (XLONG s = 0; s < T::SEATS; s++) {
      const std::string n = "seat " + std::to_string(s) + "'s ";
      for (XLONG id : {T::ID_ICON, T::ID_BUBBLE, T::ID_NAME, T::ID_CASH})
        g.push_back(Control(id + s, n + "tag"));
      for (XLONG slot = 0; slot < 9; slot++) {
        if (!CBlackJackClientTest::Pile(*client, s, slot)) continue;
        XLONG x = 0, y = 0;
        EXPECT_TRUE(xBlackJackProject(client->GetCardTable().camera,
                                      client->GetScene().ChipPoint(s, slot), x, y));
        g.push_back(Pile(n + "pile " + std::to_string(slot), x, y));
      }
      const CBlackJackHand& h = client->Hand(s);
      for (XLONG i = h.split ? 1 : 0; i <= (h.split ? 2 : 0); i++)
        if (h.Stack(i)->GetNumCards() && ToPlay(s, i))
          for (TShape& a : Arrow(s, i)) {
            a.name = n + "arrow " + std::to_string(i);
            g.push_back(a);
          }
    }
    for (XLONG s : staked)
      if (CPlayerDriver::Window(T::INSURANCE_DIALOG + s)) g.push_back(Insurance(s));
    return g;
  }
  // Whether the arrow may still come over the seat's hand i (0 unsplit, 1 and 2 a split's): none
  // points at a busted hand, nor at one played out (the seats play from the last to the first, a
  // split's second hand before its first).
  bool ToPlay(XLONG s, XLONG i) {
    const CBlackJackHand& h = client->Hand(s);
    const XLONG turn = client->GetTurnSeat();
    return !h.Bust(i) &&
           (turn >= T::SEATS || s < turn || (s == turn && (!h.split || i <= h.currentHand)));
  }
  static double Nearest(const TShape& t, const TGroup& g) {
    double d = std::numeric_limits<double>::max();
    for (const TShape& c : g) d = std::min(d, Gap(t, c));
    return d;
  }
  // Whether a total at `mine` px from its own cards reads as theirs beside another hand's cards
  // `theirs` px away: at most half as far from its own.
  static bool ClearlyNearer(double mine, double theirs) { return 2 * mine <= theirs; }
  // Which side of its cards a total stands on: 1 above them (towards the dealer), -1 below, 0
  // beside them (its middle between the highest and the lowest card's, a pixel either way for
  // rounding); 2 wholly above them all.
  static int Side(const TShape& total, const TGroup& cards) {
    double top = std::numeric_limits<double>::max(), bottom = -top, edge = top;
    for (const TShape& c : cards) {
      double y = 0;
      for (const auto& k : c.corners)
        y += k.second / c.corners.size(), edge = std::min(edge, k.second);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const double y = (total.corners[0].second + total.corners[2].second) / 2;
    return total.corners[2].second <= edge ? 2 : y < top - 1 ? 1 : y > bottom + 1 ? -1 : 0;
  }
  // Every hand's total shown now: within 16 px of its own cards, at most half as far from them
  // as from any other hand's, covering nothing; a seat's above its cards (on the dealer's side),
  // a split's second hand's above or beside them, its first hand's below or beside them (above
  // them lies the second hand).
  void TotalsBesideTheirCards(const std::vector<XLONG>& staked, std::vector<std::string>& found) {
    const std::vector<THandNow> hands = HandsNow();
    TGroup clutter = Clutter(staked);
    for (const THandNow& h : hands)
      if (h.shown) clutter.push_back(h.total);
    for (const THandNow& h : hands) {
      if (!h.shown) continue;
      const double mine = Nearest(h.total, h.cards);
      if (mine > 16)
        found.push_back(h.total.name + " stands " + std::to_string(int(mine)) + " px off");
      for (const THandNow& o : hands)
        if (&o != &h && !ClearlyNearer(mine, Nearest(h.total, o.cards)))
          found.push_back(
              h.total.name + " stands " + std::to_string(int(mine)) + " px from its cards and " +
              std::to_string(int(Nearest(h.total, o.cards))) + " px from " + o.cards[0].name);
      const int side = Side(h.total, h.cards);
      const bool seat = h.p < SBlackJackScene::DEALER_HAND, second = h.p >= 11,
                 first = h.p > SBlackJackScene::DEALER_HAND && !second;
      if ((seat && side <= 0) || (second && side < 0) || (first && side > 1))
        found.push_back(h.total.name + " stands " +
                        (side > 1   ? "wholly above"
                         : side > 0 ? "above"
                         : side < 0 ? "below"
                                    : "beside") +
                        " its cards");
      TGroup all = clutter;
      for (const THandNow& o : hands) all.insert(all.end(), o.cards.begin(), o.cards.end());
      Meet({h.total}, all, found);
    }
  }
  // A total that moved since the last frame of the same pose had to: at its old place its text
  // would now touch something (2 px), stand more than 8 px off its cards or not clearly nearer
  // them than another hand's, or on another side of them. `was` keeps each total's place (the pose
  // last).
  void TotalsStayPut(const std::vector<XLONG>& staked, std::vector<XLONG>& was,
                     std::vector<std::string>& found) {
    const XLONG pose = client->GetCameraSeat();
    if (was.size() != 2 * SBlackJackScene::VALUE_CONTROLS + 1 || was.back() != pose)
      was.assign(2 * SBlackJackScene::VALUE_CONTROLS + 1, -1), was.back() = pose;
    const std::vector<THandNow> hands = HandsNow();
    TGroup clutter = Clutter(staked);
    for (const THandNow& h : hands)
      if (h.shown) clutter.push_back(h.total);
    for (const THandNow& h : hands) {
      if (h.p == SBlackJackScene::DEALER_HAND) continue;
      XLONG x = -1, y = -1;
      if (h.shown) client->GetDialog()->GetCtrl(T::ID_VALUE + h.p)->GetPos(x, y);
      XLONG& ox = was[2 * h.p];
      XLONG& oy = was[2 * h.p + 1];
      if (x >= 0 && ox >= 0 && (x != ox || y != oy)) {
        TShape old = h.total;
        for (auto& [cx, cy] : old.corners) cx += ox - x, cy += oy - y;
        const double mine = Nearest(old, h.cards);
        bool free = mine >= 2 && mine <= 8;
        for (const TShape& c : clutter) free = free && (c.name == h.total.name || Gap(old, c) >= 2);
        for (const THandNow& o : hands)
          free = free && (&o == &h || ClearlyNearer(mine, Nearest(old, o.cards)));
        free = free && std::min(Side(old, h.cards), 1) == std::min(Side(h.total, h.cards), 1);
        if (free)
          found.push_back(h.total.name + " \"" + client->ValueText(T::ID_VALUE + h.p) +
                          "\" jumped from " + std::to_string(ox) + "," + std::to_string(oy) +
                          " to " + std::to_string(x) + "," + std::to_string(y) +
                          " though its place stayed free");
      }
      ox = x, oy = y;
    }
  }
  // A round on `seats` ($25 each) in `pose`, `cards` dealt first: a seat of `splitters` splits
  // its pair, and every hand hits to `handCards` cards then stands. `check` looks at every frame
  // with nothing moving.
  struct TPlay {
    std::vector<XLONG> seats;
    XLONG pose;
    std::vector<XLONG> cards, splitters;
    XLONG handCards;
  };
  void Play(const TPlay& k, const std::function<void()>& check) {
    ASSERT_NO_FATAL_FAILURE(JoinAndStake(k.seats));
    shoe.wanted.assign(k.cards.begin(), k.cards.end());
    XLONG checks = 0;
    std::string last;
    ASSERT_TRUE(LoopUntil([&] {
      if (client->GetClientState() != CClientTableBase::STATE_GAME) return checks > 0;
      if (client->IsAnimating()) return false;
      if (client->GetCameraSeat() != k.pose) {
        EXPECT_EQ(client->SetCameraPosition(k.pose), 1);
      }
      // Looked at again once anything a total keeps clear of changed.
      std::string now = std::to_string(client->GetActiveSeat());
      for (XLONG i = 0; i < SBlackJackScene::VALUE_CONTROLS; i++) {
        XLONG x = 0, y = 0;
        client->GetDialog()->GetCtrl(T::ID_VALUE + i)->GetPos(x, y);
        now += std::string(",") + client->ValueText(T::ID_VALUE + i) + "@" + std::to_string(x) +
               ":" + std::to_string(y);
      }
      for (XLONG s = 0; s <= T::SEATS; s++)
        for (XLONG i = 0; i <= 2; i++)
          if (CCardStack3D* st = client->Hand(s).Stack(i))
            now += "," + std::to_string(st->GetNumCards());
      for (XLONG s = 0; s < T::SEATS; s++)
        for (XLONG slot = 0; slot < 9; slot++)
          now += "," + std::to_string(CBlackJackClientTest::Pile(*client, s, slot));
      if (now != last) check(), checks++;
      last = now;
      const XLONG seat = client->GetActiveSeat();
      if (seat >= T::SEATS || client->GetGameState() != T::GS_DECIDE ||
          client->GetDialog()->GetCtrl(T::ID_STAND)->GetState() != CS_NORMAL)
        return false;
      const CBlackJackHand& h = client->Hand(seat);
      XLONG act = h.Count() < k.handCards ? T::ID_HIT : T::ID_STAND;
      if (!h.split && client->GetDialog()->GetCtrl(T::ID_SPLIT)->GetState() == CS_NORMAL &&
          std::count(k.splitters.begin(), k.splitters.end(), seat))
        act = T::ID_SPLIT;
      if (client->GetDialog()->GetCtrl(act)->GetState() != CS_NORMAL) act = T::ID_STAND;
      client->OnControl(T::DIALOG, act);
      return false;
    })) << LastError();
    EXPECT_GT(checks, 0);
    EndTables();
  }
  // The lines of `here` not yet in `found`, added to it.
  static void AddNew(std::vector<std::string>& found, const std::vector<std::string>& here) {
    for (const std::string& l : here)
      if (std::find(found.begin(), found.end(), l) == found.end()) found.push_back(l);
  }
  static std::string Lines(const std::vector<std::string>& found) {
    std::string all;
    for (size_t i = 0; i < found.size() && i < 12; i++) all += found[i] + "\n";
    return std::to_string(found.size()) + " faults:\n" + all;
  }

  // A round of `Play` whose every frame finds each total beside its own cards and where it stood
  // while its place stayed free.
  struct TRound {
    std::vector<XLONG> seats, splitters;
    XLONG pose, handCards;
    bool tens;  // a ten after each two and three: split hands bust
  };
  void TotalsKeepTheirPlaces(const TRound& k) {
    std::string name = "pose " + std::to_string(k.pose) + " seats";
    for (XLONG s : k.seats) name += " " + std::to_string(s);
    name +=
        ", " + std::to_string(k.handCards) + " cards a hand" + (k.tens ? " tens" : "") + " split";
    for (XLONG s : k.splitters) name += " " + std::to_string(s);
    SCOPED_TRACE(name);
    // Pairs of eights for every seat, the dealer's 2 and 3, then twos and threes (and tens): a
    // split hand and a neighbour's hand grow beside each other, widen to "BUST!" and go.
    std::vector<XLONG> cards;
    for (size_t i = 0; i < 2 * k.seats.size(); i++) cards.push_back(::Card(EIGHT, i % 4));
    for (int i = 0; i < 60; i++)
      cards.push_back(::Card(k.tens && i % 3 == 2 ? TEN : i % 3 ? THREE : TWO, i % 4));
    std::vector<std::string> found;
    std::vector<XLONG> was;
    ASSERT_NO_FATAL_FAILURE(Play({k.seats, k.pose, cards, k.splitters, k.handCards}, [&] {
      std::vector<std::string> here;
      TotalsStayPut(k.seats, was, here);
      TotalsBesideTheirCards(k.seats, here);
      // Two totals' texts apart, never close beside or over each other where they read as one.
      TGroup texts;
      for (XLONG p = 0; p < 16; p++)
        if (*client->ValueText(T::ID_VALUE + p))
          texts.push_back(Shown(T::ID_VALUE + p, "total " + std::to_string(p)));
      for (size_t i = 0; i < texts.size(); i++)
        for (size_t j = i + 1; j < texts.size(); j++)
          if (Gap(texts[i], texts[j]) < 3)
            here.push_back(texts[i].name + " and " + texts[j].name + " stand " +
                           std::to_string(int(Gap(texts[i], texts[j]))) + " px apart");
      // No arrow bobs over a busted hand, where its "BUST!" may stand.
      for (XLONG s : k.seats) {
        const CBlackJackHand& h = client->Hand(s);
        for (XLONG i = h.split ? 1 : 0; i <= (h.split ? 2 : 0); i++)
          if (h.Bust(i) && client->GetArrow().GetSeat() == T::ArrowPlace(s, i))
            here.push_back("the arrow stays over seat " + std::to_string(s) + "'s busted hand " +
                           std::to_string(i));
      }
      AddNew(found, here);
    }));
    EXPECT_TRUE(found.empty()) << Lines(found);
  }

  static constexpr const char* kLongCash = "$21474836.47";
};

TEST_F(BlackJackLayoutTest, NoHandTotalTagOrInsuranceBoxCoversAnotherInAnyPose) {
  std::vector<std::string> found;
  for (XLONG pose = 0; pose < T::SEATS; pose++) {
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    std::vector<std::string> here;
    const TGroup fixed = Fixed();
    const TGroup rims = Rims();
    const TGroup dealerHand = Hand(SBlackJackScene::DEALER_HAND, HAND_CARDS, "dealer's hand");
    const TGroup dealer = Join({dealerHand, {Total(T::ID_VALUE + 5, "dealer's total")}});
    // His total stands clear of his own cards, "Black Jack" or a bust as wide as it gets.
    Meet({Total(T::ID_VALUE + 5, "dealer's total"), Total(T::ID_VALUE + 5, "dealer's bust", true)},
         dealerHand, here);
    // Every card of every hand shows its value and suit in a corner.
    IndexesShow(dealerHand, here);
    for (XLONG a = 0; a < T::SEATS; a++) {
      const TGroup tagA = Tag(a);
      // The tag inside the window and off the felt.
      for (const TShape& t : tagA) {
        if (t.corners[0].first < 0 || t.corners[1].first > 800 || t.corners[0].second < 0 ||
            t.corners[2].second > 520)
          here.push_back(t.name + " runs past the window's edge");
        if (FeltUnder(t) > 0) here.push_back(t.name + " stands on the felt");
      }
      for (bool splitA : {false, true}) {
        const TSeat sa = Seat(a, splitA, HAND_CARDS);
        const TGroup own = Join({sa.hands, sa.totals});
        Meet(own, own, here);  // the two hands of a split and their totals
        // The cards of the seat's hand, or of either hand of a split, each show their index.
        for (const TGroup& hand : sa.each) IndexesShow(hand, here);
        // Each arrow points at its own hand's cards, clear of their indexes and of all else.
        Meet(sa.arrows, Join({sa.totals, sa.piles, Indexes(sa.hands)}), here);
        for (const TShape& arrow : sa.arrows)
          for (const TShape& c : sa.hands)
            if (HandOf(arrow) != HandOf(c) && Covers(arrow, c))
              here.push_back(arrow.name + " covers " + c.name);
        // ... and aims at the middle of that hand's first card.
        for (const TShape& arrow : sa.arrows)
          for (const TShape& c : sa.hands)
            if (HandOf(arrow) == HandOf(c) && c.name.size() > 7 &&
                c.name.compare(c.name.size() - 7, 7, " card 1") == 0 && !AimsAt(arrow, c))
              here.push_back(arrow.name + " points beside " + c.name);
        // A stake stands inside its circle, off the cards and off every total of its seat, and
        // no total or result lies on a circle's rim line.
        Meet(sa.piles, Join({own, sa.piles}), here);  // a split's two stakes stand apart
        Meet(Join({sa.totals, sa.piles}), rims, here);
        Meet(tagA, Join({own, sa.piles, sa.arrows}), here);
        Meet(Join({own, sa.piles, sa.arrows, tagA}), Join({dealer, fixed}), here);
        // Two neighbours that both split: their four hands share the seats' narrow middle, so
        // they are checked with three cards each, the common case.
        const TSeat shortA = Seat(a, splitA, SPLIT_CARDS);
        for (XLONG b = a + 1; b < T::SEATS; b++)
          for (bool splitB : {false, true}) {
            const bool both = splitA && splitB && b == a + 1;
            const TSeat& pa = both ? shortA : sa;
            const TSeat sb = Seat(b, splitB, both ? SPLIT_CARDS : HAND_CARDS);
            const TGroup ownA = Join({pa.hands, pa.totals});
            Meet(Join({ownA, pa.piles, tagA}), Join({sb.hands, sb.totals, sb.piles, Tag(b)}), here);
            // Every hand keeps felt between it and each of the other seat's hands.
            Apart(pa.hands, sb.hands, here);
            // One arrow shows at a time; it stays off the other seat's stakes too.
            Meet(pa.arrows, Join({sb.hands, sb.totals, sb.piles, Tag(b)}), here);
            Meet(Join({ownA, tagA}), sb.arrows, here);
          }
      }
      // While insurance is asked: every seat holds a pair and its stake (an insured seat's
      // insurance beside it), the dealer one card and the hidden one.
      const TGroup box{Insurance(a)};
      Meet(box, Join({Hand(SBlackJackScene::DEALER_HAND, PAIR, "dealer's hand"), fixed}), here);
      for (XLONG b = 0; b < T::SEATS; b++) {
        const TSeat pair = Seat(b, false, PAIR);
        XLONG x = 0, y = 0;
        EXPECT_TRUE(xBlackJackProject(client->GetCardTable().camera,
                                      client->GetScene().InsurancePoint(b, 0), x, y));
        const TShape insured = Pile("seat " + std::to_string(b) + "'s insurance pile", x, y);
        Meet(box, Join({pair.hands, pair.totals, pair.piles, {insured}, Tag(b)}), here);
        if (b > a) Meet(box, {Insurance(b)}, here);
      }
      // ... and stands by its own seat's circle: its middle nearer that circle's than any other's.
      const std::vector<double> circles = CircleMiddles();
      const auto& k = box[0].corners;
      const double mx = (k[0].first + k[2].first) / 2, my = (k[0].second + k[2].second) / 2;
      for (XLONG b = 0; b < T::SEATS; b++)
        if (b != a && std::hypot(mx - circles[2 * b], my - circles[2 * b + 1]) <=
                          std::hypot(mx - circles[2 * a], my - circles[2 * a + 1]))
          here.push_back(box[0].name + " stands nearer seat " + std::to_string(b) +
                         "'s circle than its own");
    }
    // One line for each pair, whichever configuration found it first.
    for (const std::string& line : here) {
      const std::string l = "pose " + std::to_string(pose) + ": " + line;
      if (std::find(found.begin(), found.end(), l) == found.end()) found.push_back(l);
    }
  }
  std::string all;
  for (const std::string& l : found) all += l + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " overlaps:\n" << all;
}

// While insurance is asked, each box by its seat's circle, the totals of the pairs dealt stand
// beside their own cards, above them as in play, and clear of every box shown, in every pose, at
// one to three seats; no total covers the dealer's cards or another's.
TEST_F(BlackJackLayoutTest, TheTotalsStandClearOfTheInsuranceBoxesWhileTheyAsk) {
  const std::vector<std::vector<XLONG>> seatings = {{2}, {1, 2, 3}, {0, 2, 4}, {3, 4}, {0, 1}};
  for (const std::vector<XLONG>& seats : seatings) {
    std::string name = "seats";
    for (XLONG s : seats) name += " " + std::to_string(s);
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(JoinAndStake(seats));
    // A ten and a nine a seat, the dealer's ace over a seven.
    shoe.wanted.clear();
    for (size_t i = 0; i < 2 * seats.size(); i++)
      shoe.wanted.push_back(::Card(i < seats.size() ? TEN : NINE, i % 4));
    shoe.wanted.push_back(::Card(ACE));
    shoe.wanted.push_back(::Card(SEVEN));
    ASSERT_TRUE(LoopUntil([&] {
      for (XLONG s : seats)
        if (!CPlayerDriver::Window(T::INSURANCE_DIALOG + s)) return false;
      return !client->IsAnimating();
    })) << LastError();
    std::vector<std::string> found;
    for (XLONG pose = 0; pose < T::SEATS; pose++) {
      ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
      std::vector<std::string> here;
      TotalsBesideTheirCards(seats, here);
      // The dealer's stands beside the path of his coming peek, off his cards as they lie.
      for (const std::string& l : here)
        if (l.rfind("dealer's hand total stands ", 0) != 0)
          AddNew(found, {"pose " + std::to_string(pose) + ": " + l});
    }
    for (XLONG s : seats) EXPECT_STREQ(client->ValueText(T::ID_VALUE + s), "19") << s;
    EXPECT_TRUE(found.empty()) << Lines(found);
    EndTables();
  }
}

// A seat's picture reads as the seat's: in every pose, as the felt pans with the camera, each
// picture stands above its own betting circle, its middle nearer that circle's middle than any
// other circle's, and the pictures keep the circles' order along the screen.
TEST_F(BlackJackLayoutTest, EachSeatsPictureStandsAboveItsOwnCircleInEveryPose) {
  std::vector<std::string> found;
  for (XLONG pose = 0; pose < T::SEATS; pose++) {
    ASSERT_EQ(client->SetCameraPosition(pose), 1) << LastError();
    const std::vector<double> middles = CircleMiddles();
    double circle[T::SEATS], picture[T::SEATS];
    for (XLONG s = 0; s < T::SEATS; s++) {
      circle[s] = middles[2 * s];
      const TShape p = Control(T::ID_ICON + s, "picture");
      picture[s] = (p.corners[0].first + p.corners[1].first) / 2;
    }
    for (XLONG s = 0; s < T::SEATS; s++) {
      const std::string n = "pose " + std::to_string(pose) + ": seat " + std::to_string(s) + "'s ";
      for (XLONG o = 0; o < T::SEATS; o++)
        if (o != s && std::abs(picture[s] - circle[o]) <= std::abs(picture[s] - circle[s]))
          found.push_back(n + "picture at x " + std::to_string(picture[s]) + " stands nearer seat " +
                          std::to_string(o) + "'s circle (x " + std::to_string(circle[o]) +
                          ") than its own (x " + std::to_string(circle[s]) + ")");
      for (XLONG o = s + 1; o < T::SEATS; o++)
        if ((picture[s] < picture[o]) != (circle[s] < circle[o]))
          found.push_back(n + "and seat " + std::to_string(o) + "'s pictures stand the other way "
                          "round from their circles");
    }
  }
  std::string all;
  for (const std::string& l : found) all += l + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " faults:\n" << all;
}

// A shadow lies with what casts it: the turn arrow's would fall on the first card of the hand it
// points at, or under the arrow where it lies on the cloth beside the hand (the arrow is drawn
// without it, so no grey patch lies on that card), at every seat and both ends of its bob; a
// card's under the card. No dark patch stands apart on the rail or the
// felt.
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
        // One lying on the cloth beside the hand casts it under itself.
        EXPECT_TRUE(arrow.Project(table.camera));
        TShape self{"the arrow", {}};
        for (int i = 1; i < 4; i++)
          self.corners.push_back({arrow.corners[i].sx / 2.0, arrow.corners[i].sy / 2.0});
        const TShape middle = Box("its middle", x - 2, y - 2, 4, 4);
        EXPECT_TRUE(Covers(middle, card) || (a[1] - sc.tableY < 0.05 && Covers(middle, self)))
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

// A split hand's total reads as its own: once shown it stands within a few pixels of its own
// hand's cards, at most half as far from them as from the seat's other hand or the dealer's
// cards, and on no card, stake, arrow of a hand still to play or other total; the middle seat's
// second hand lies right under the dealer's.
TEST_F(BlackJackLayoutTest, ASplitHandsTotalStandsBesideItsOwnCards) {
  struct TCase {
    XLONG seat, pose;
  };
  const TCase cases[] = {{2, 2}, {2, 1}, {2, 4}, {0, 0}, {4, 4}};
  for (const TCase& k : cases) {
    SCOPED_TRACE("seat " + std::to_string(k.seat) + " pose " + std::to_string(k.pose));
    StartAndJoin();
    ClickSeat(k.seat);
    ASSERT_TRUE(LoopUntil([&] { return ServerBet(k.seat) > 0.0; })) << LastError();
    // A pair of eights against a 16: the first hand draws 2 and hits a 5, the second draws 3;
    // the dealer draws a ten and busts.
    Deal({EIGHT, ::Card(EIGHT, 1), NINE, SEVEN, TWO, THREE, FIVE, TEN});
    const CBlackJackHand& h = client->Hand(k.seat);
    std::vector<std::string> found;
    XLONG checks = 0, hits = 0;
    bool split = false;
    auto check = [&] {
      if (client->GetCameraSeat() != k.pose) {
        ASSERT_EQ(client->SetCameraPosition(k.pose), 1);
      }
      const std::string n = "seat " + std::to_string(k.seat) + "'s ";
      TGroup hand[2], totals, others;
      for (XLONG i = 0; i < 2; i++) {
        const XLONG p = (i ? 11 : 6) + k.seat;
        const std::string what = n + (i ? "second hand" : "first hand");
        hand[i] = Hand(p, h.Stack(i + 1)->GetNumCards(), what);
        totals.push_back(Shown(T::ID_VALUE + p, what + " total"));
      }
      const XLONG dealerCards = std::max<XLONG>(client->Hand(T::DEALER).Count(), 2);
      const TGroup dealer = Hand(SBlackJackScene::DEALER_HAND, dealerCards, "dealer's hand");
      if (*client->ValueText(T::ID_VALUE + 5))
        others.push_back(Shown(T::ID_VALUE + 5, "dealer's total"));
      for (XLONG slot = 0; slot < 9; slot++) {
        if (!CBlackJackClientTest::Pile(*client, k.seat, slot)) continue;
        XLONG x = 0, y = 0;
        EXPECT_TRUE(xBlackJackProject(client->GetCardTable().camera,
                                      client->GetScene().ChipPoint(k.seat, slot), x, y));
        others.push_back(Pile(n + "pile " + std::to_string(slot), x, y));
      }
      for (XLONG i = 1; i <= 2; i++)
        for (TShape& a : ToPlay(k.seat, i) ? Arrow(k.seat, i) : TGroup{}) {
          a.name = n + "arrow " + std::to_string(i);
          others.push_back(a);
        }
      auto nearest = [](const TShape& t, const TGroup& g) {
        double d = std::numeric_limits<double>::max();
        for (const TShape& c : g) d = std::min(d, Gap(t, c));
        return d;
      };
      for (XLONG i = 0; i < 2; i++) {
        const TShape& t = totals[i];
        const double mine = nearest(t, hand[i]), sibling = nearest(t, hand[1 - i]),
                     theirs = nearest(t, dealer);
        if (mine > 16) found.push_back(t.name + " stands " + std::to_string(mine) + " px off");
        if (!ClearlyNearer(mine, std::min(sibling, theirs)))
          found.push_back(t.name + " is not clearly nearer its own cards than another hand's");
        Meet({t}, Join({hand[0], hand[1], dealer, others, {totals[1 - i]}}), found);
      }
      checks++;
      ASSERT_LT(checks, 100000);
    };
    ASSERT_TRUE(LoopUntil([&] {
      if (client->GetClientState() != CClientTableBase::STATE_GAME) return checks > 0;
      if (client->IsAnimating()) return false;
      // At each turn and through the dealer's play, while both totals show.
      if (split && *client->ValueText(T::ID_VALUE + 6 + k.seat) &&
          *client->ValueText(T::ID_VALUE + 11 + k.seat))
        check();
      if (client->GetActiveSeat() != k.seat || client->GetGameState() != T::GS_DECIDE ||
          client->GetDialog()->GetCtrl(T::ID_STAND)->GetState() != CS_NORMAL)
        return false;
      XLONG act = T::ID_STAND;
      if (!split && client->GetDialog()->GetCtrl(T::ID_SPLIT)->GetState() == CS_NORMAL)
        act = T::ID_SPLIT, split = true;
      else if (split && h.currentHand == 1 && hits++ == 0)
        act = T::ID_HIT;
      client->OnControl(T::DIALOG, act);
      return false;
    })) << LastError();
    ASSERT_TRUE(split);
    ASSERT_GT(checks, 0);
    std::string all;
    for (size_t i = 0; i < found.size() && i < 12; i++) all += found[i] + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " faults:\n" << all;
    EndTables();
  }
}

// Every seat's total stands right beside its own cards, whichever seats hold hands and whatever
// the pose: one seat, neighbours, three seats, five-card hands against the dealer's long hand.
TEST_F(BlackJackLayoutTest, EveryHandsTotalStandsBesideItsOwnCardsAtEverySeatAndPose) {
  const std::vector<std::vector<XLONG>> seatings = {
      {0}, {1}, {2}, {3}, {4}, {0, 1}, {2, 3}, {1, 2, 3}, {2, 3, 4}, {0, 2, 4}};
  for (XLONG pose = 0; pose < T::SEATS; pose++)
    for (const std::vector<XLONG>& seats : seatings) {
      // Twos and threes to the seats' two cards and the dealer's, three hits a seat, the dealer
      // draws to 15 and busts on his seventh card.
      std::vector<XLONG> cards;
      auto small = [&](size_t n) {
        for (size_t i = 0; i < n; i++) cards.push_back(::Card(i % 2 ? THREE : TWO, i % 4));
      };
      small(2 * seats.size() + 2);
      small(3 * seats.size());
      small(4);
      cards.push_back(::Card(TEN));
      std::string name = "pose " + std::to_string(pose) + " seats";
      for (XLONG s : seats) name += " " + std::to_string(s);
      SCOPED_TRACE(name);
      std::vector<std::string> found;
      XLONG longest[T::SEATS] = {};
      ASSERT_NO_FATAL_FAILURE(Play({seats, pose, cards, {}, 5}, [&] {
        std::vector<std::string> here;
        TotalsBesideTheirCards(seats, here);
        for (XLONG s : seats)
          if (*client->ValueText(T::ID_VALUE + s))
            longest[s] = std::max(longest[s], client->Hand(s).Count());
        AddNew(found, here);
      }));
      for (XLONG s : seats) EXPECT_EQ(longest[s], 5) << "seat " << s;
      EXPECT_TRUE(found.empty()) << Lines(found);
    }
}

// A total once placed stays where it stands while the cards round it change, as long as its place
// stays free and beside its cards: a neighbour's or its other hand's new cards, a neighbour's bust
// gathered early, the player's own hand played out.
TEST_F(BlackJackLayoutTest, ATotalStaysWhereItStandsWhileItsPlaceStaysFree) {
  const TRound rounds[] = {
      {{1, 2, 3}, {2}, 2, 4, false}, {{1, 2, 3}, {2}, 1, 4, false}, {{1, 2, 3}, {2}, 3, 4, false},
      {{0, 1}, {0}, 0, 4, false},    {{0, 1}, {1}, 1, 4, false},    {{3, 4}, {4}, 4, 4, false},
      {{2, 3}, {2, 3}, 2, 3, false}, {{1, 2}, {1}, 4, 5, false},    {{2, 3, 4}, {3}, 0, 4, false},
      {{1, 2, 3}, {2}, 2, 5, true},  {{0, 1, 2}, {1}, 1, 5, true},  {{2, 3, 4}, {3}, 3, 5, true},
      {{0, 1}, {0, 1}, 0, 5, true},  {{3, 4}, {3, 4}, 4, 5, true},
  };
  for (const TRound& k : rounds) ASSERT_NO_FATAL_FAILURE(TotalsKeepTheirPlaces(k));
}

// Three neighbours that all split, in every pose, with three, four and five cards a hand (five
// busting them; three, the middle seat's hands boxed in by both neighbours'): each of the six split
// hands' totals stands beside its own cards, the first hand's not wholly above them, and keeps its
// place while that stays free.
class BlackJackSplitLayoutTest : public BlackJackLayoutTest {
protected:
  BlackJackSplitLayoutTest() { cash = 100000; }  // rounds enough to lose many stakes
};

TEST_F(BlackJackSplitLayoutTest, EverySplitHandsTotalStandsBesideItsCardsWithNeighboursSplitToo) {
  for (XLONG pose = 0; pose < T::SEATS; pose++)
    for (XLONG n = 3; n <= 5; n++)
      for (const std::vector<XLONG>& seats :
           std::vector<std::vector<XLONG>>{{2, 3, 4}, {1, 2, 3}, {0, 1, 2}})
        if (n > 3 || seats[0] == 2) {
          ASSERT_NO_FATAL_FAILURE(TotalsKeepTheirPlaces({seats, seats, pose, n, n == 5}));
        }
}

}  // namespace
