// Chips on the roulette layout as the player reads them: every chip shows its value in its
// colour and names it, lies on the middle of its bet's place apart from every other bet's, and
// the stacks on a number's lines and a chip on its cell leave the number (and the words of the
// outside boxes) in sight.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/wheel/wheellayout.h"
#include "tools/wheelgeometry.h"

namespace {

using namespace wheelgeo;

double Luminance(const TRGBA& c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
}

double Contrast(const TRGBA& a, const TRGBA& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

using WheelStacksTest = WheelClientTest;

// As at a real table a chip's value shows in its colour: every seat's chip of one value has the
// same body, the five values five bodies far apart in colour, and the value's digits stand out
// from the body.
TEST_F(WheelStacksTest, EveryChipShowsItsValueInItsColourAndNamesItInInkThatStandsOut) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  const XLONG cw = CRouletteClientTest::ChipWidth(*client);
  const XLONG ch = CRouletteClientTest::ChipHeight(*client);
  ASSERT_GT(cw, 0);
  auto distance = [](const TRGBA& a, const TRGBA& b) {
    return std::hypot(double(a.red) - b.red, double(a.green) - b.green, double(a.blue) - b.blue);
  };
  std::vector<TRGBA> bodies;  // seat 0's, by value
  for (XLONG seat = 0; seat < 5; seat++) {
    CBitmap* strip = CRouletteClientTest::Chips(*client, seat);
    ASSERT_NE(strip, nullptr);
    for (XLONG v = 0; v < 5; v++) {
      SCOPED_TRACE(testing::Message() << "seat " << seat << ", chip " << v);
      // The middle of the chip's top: the body's colour is the commonest there, the digits the
      // pixels that stand out from it.
      std::vector<TRGBA> box;
      for (XLONG y = ch / 2 - 3; y <= ch / 2 + 1; y++)
        for (XLONG x = cw / 2 - 6; x <= cw / 2 + 6; x++) {
          TRGBA c(0, 0, 0);
          strip->GetPixel(v * (cw + 1) + x, y, &c);
          box.push_back(c);
        }
      TRGBA body = box[0];
      size_t most = 0;
      for (const TRGBA& c : box) {
        const size_t n = std::count_if(box.begin(), box.end(), [&](const TRGBA& o) {
          return o.red == c.red && o.green == c.green && o.blue == c.blue;
        });
        if (n > most) most = n, body = c;
      }
      const auto ink = std::count_if(box.begin(), box.end(),
                                     [&](const TRGBA& c) { return Contrast(c, body) >= 4.5; });
      EXPECT_GE(ink, 6);
      if (seat == 0)
        bodies.push_back(body);
      else
        EXPECT_LT(distance(body, bodies[size_t(v)]), 10.0);
    }
  }
  for (size_t a = 0; a < bodies.size(); a++)
    for (size_t b = a + 1; b < bodies.size(); b++)
      EXPECT_GT(distance(bodies[a], bodies[b]), 80.0) << "chips " << a << " and " << b;
}

// A chip says which bet it stands for by where it lies: on the middle of the place a click takes
// that bet from (the spot map the clicks read), clear of every label, and apart from every other
// bet's chip. A number's chip lay 11 px low on its cell, into the split below it, and a split
// across a line as low on its line, onto the corner beneath (split 0/2 and trio 0/1/2 showed as
// one stack); the zero's lay at its field's foot, and the even chances' against their words.
TEST_F(WheelStacksTest, EveryBetsChipLiesOnTheMiddleOfItsPlaceAndApartFromEveryOtherBets) {
  ASSERT_EQ(InitClient(), 1) << LastError();
  CBitmap* map = client->GetSpotMap();
  CBitmap* table = client->GetTablePicture();
  ASSERT_TRUE(map && table);
  // Each spot's place: the table pixels the map gives it, their middle and their bounds.
  struct TPlace {
    double sx = 0, sy = 0, n = 0;
    int left = 9999, top = 9999, right = -1, bottom = -1;
  };
  std::vector<TPlace> places(WHEEL_NUM_SPOTS);
  for (int my = 0; my < map->height; my++)
    for (int mx = 0; mx < map->width; mx++) {
      TPlace& p = places[map->pixels[my * map->pitch + mx]];
      p.sx += 2 * mx + 0.5, p.sy += 2 * my + 0.5, p.n++;
      p.left = std::min(p.left, 2 * mx), p.right = std::max(p.right, 2 * mx + 1);
      p.top = std::min(p.top, 2 * my), p.bottom = std::max(p.bottom, 2 * my + 1);
    }
  CBitmap out;
  ASSERT_TRUE(out.CreateRGB(table->width, table->height, table->depth, table->redBits,
                            table->greenBits, table->blueBits, table->redShift, table->greenShift,
                            table->blueShift, 0));
  struct TChip {
    XLONG spot;
    int left, top, right, bottom;
  };
  std::vector<TChip> chips;
  SWheelSeat& seat = client->SeatRecord(0);
  for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; spot++) {
    if (!WheelSpotPlaceable(spot)) continue;
    SCOPED_TRACE(testing::Message() << "spot " << spot);
    const TPlace& p = places[size_t(spot)];
    ASSERT_GT(p.n, 0);
    const double cx = p.sx / p.n, cy = p.sy / p.n;
    // One $1 chip on the spot alone; what it changed near its place is the chip.
    seat.Clear();
    seat.bets[spot] = 1;
    ASSERT_EQ(client->ComposeLayoutInto(out), 1) << LastError();
    TChip c{spot, 9999, 9999, -1, -1};
    for (int y = p.top - 20; y <= p.bottom + 20; y++)
      for (int x = p.left - 20; x <= p.right + 20; x++)
        if (PicturePixel(&out, x, y) != PicturePixel(table, x, y))
          c.left = std::min(c.left, x), c.right = std::max(c.right, x),
          c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
    ASSERT_GE(c.right, c.left) << "no chip within 20 px of the place";
    const double chipX = (c.left + c.right) / 2.0, chipY = (c.top + c.bottom) / 2.0;
    // The cells of the top row and of the last column take clicks up to the grid's edge, and a
    // box gives the band along its grid line to the line's bets: their places' middles lie up to
    // 5 px off the drawn cells' and boxes' middles, where the chips lie.
    EXPECT_NEAR(chipX, cx, 6);
    EXPECT_NEAR(chipY, cy, 6);
    if (spot >= WHEEL_FIRST_COLUMN && spot <= WHEEL_FIRST_ZERO) {
      // A box of its own (a column, dozen, even chance, the zero) holds its chip whole.
      EXPECT_TRUE(c.left >= p.left && c.right <= p.right && c.top >= p.top &&
                  c.bottom <= p.bottom)
          << "chip " << c.left << "," << c.top << "-" << c.right << "," << c.bottom
          << " beyond its box " << p.left << "," << p.top << "-" << p.right << "," << p.bottom;
    }
    const XLONG onRow = (spot - WHEEL_FIRST_SPOT) % 12;
    if ((spot >= WHEEL_FIRST_COLUMN && spot <= WHEEL_FIRST_ZERO) ||
        (spot < WHEEL_FIRST_COLUMN && onRow < 5 && onRow % 2 == 0)) {
      // A chip off the lines touches no label: no light pixel of the words or number lies on it
      // or next to it.
      int touched = 0;
      for (int y = c.top - 1; y <= c.bottom + 1; y++)
        for (int x = c.left - 1; x <= c.right + 1; x++) {
          TRGBA t(0, 0, 0);
          table->GetPixel(x, y, &t);
          touched += t.red >= 200 && t.green >= 200;
        }
      EXPECT_EQ(touched, 0) << "label pixels on or beside the chip " << c.left << "," << c.top
                            << "-" << c.right << "," << c.bottom;
    }
    chips.push_back(c);
  }
  seat.Clear();
  // Two bets' chips never overlap, and one above the other they lie at least half a chip apart,
  // so they never read as one stack.
  const int ch = int(CRouletteClientTest::ChipHeight(*client));
  for (size_t a = 0; a < chips.size(); a++)
    for (size_t b = a + 1; b < chips.size(); b++) {
      const TChip &u = chips[a], &v = chips[b];
      const bool columns = u.left <= v.right && v.left <= u.right;
      const bool rows = u.top <= v.bottom && v.top <= u.bottom;
      EXPECT_FALSE(columns && rows) << "the chips of spots " << u.spot << " and " << v.spot
                                    << " overlap";
      if (columns && !rows) {
        EXPECT_GE(std::max(v.top - u.bottom, u.top - v.bottom) - 1, ch / 2)
            << "rows between the chips of spots " << u.spot << " and " << v.spot;
      }
    }
}

TEST_F(WheelStacksTest, StacksOfFourChipsOnEveryLineAndBoxAndAChipOnEveryNumberLeaveEveryLabelSeen) {
  StartAndSit(0);
  // Four chips ($100, $25, $5, $1) on every spot at once but the numbers: each cell carries the
  // stacks of its lines and corners, the zero and the outside boxes theirs. A number's own chip
  // lies on the middle of its cell, under its number: one chip leaves the number seen; a taller
  // stack of its own covers it.
  SWheelSeat& own = client->SeatRecord(0);
  for (XLONG spot = WHEEL_FIRST_SPOT; spot < WHEEL_NUM_SPOTS; spot++) {
    const XLONG onRow = (spot - WHEEL_FIRST_SPOT) % 12;
    const bool number = spot < WHEEL_FIRST_COLUMN && onRow < 5 && onRow % 2 == 0;
    if (client->SpotX()[spot] || client->SpotY()[spot]) own.bets[spot] = number ? 1 : 131;
  }
  CRouletteClientTest::RedrawNeeded(*client) = 1;
  client->RedrawSpots(-1, 0);
  Loops(2);

  // Each box of the layout, drawn with its frame: the words or number inside it must be seen.
  struct TBox {
    std::string name;
    int left, top, right, bottom;
  };
  std::vector<TBox> boxes;
  for (int k = 0; k < kColumns; k++)
    for (int r = 0; r < kRows; r++) {
      const int x = kGridLeft + k * kCellW, y = kGridTop + (2 - r) * kCellH;
      boxes.push_back({"number " + std::to_string(3 * k + r + 1), x, y, x + kCellW, y + kCellH});
    }
  boxes.push_back({"the zero", kZeroLeft, kGridTop, kGridLeft, kGridBottom});
  for (int r = 0; r < kRows; r++) {
    const int y = kGridTop + (2 - r) * kCellH;
    boxes.push_back(
        {"column " + std::to_string(r + 1), kGridRight, y, kColumnBetRight, y + kCellH});
  }
  for (int d = 0; d < 3; d++)
    boxes.push_back({"dozen " + std::to_string(d + 1), kGridLeft + d * 4 * kCellW, kGridBottom,
                     kGridLeft + (d + 1) * 4 * kCellW, kDozenBottom});
  for (int e = 0; e < 6; e++)
    boxes.push_back({"even-money box " + std::to_string(e + 1), kGridLeft + e * 2 * kCellW,
                     kDozenBottom, kGridLeft + (e + 1) * 2 * kCellW, kEvenBottom});

  CBitmap* table = client->GetTablePicture();
  ASSERT_NE(table, nullptr);
  for (const TBox& b : boxes) {
    SCOPED_TRACE(b.name);
    // The label's ink: the light pixels inside the frame (the frame's lines carry line spots).
    int ink = 0, covered = 0;
    for (int y = b.top + 4; y < b.bottom - 3; y++)
      for (int x = b.left + 4; x < b.right - 3; x++) {
        TRGBA c(0, 0, 0);
        table->GetPixel(x, y, &c);
        if (c.red < 200 || c.green < 200) continue;
        ink++;
        if (PersistentPixel(x, y) != PicturePixel(table, x, y)) covered++;
      }
    if (b.name.rfind("even-money", 0) == 0 && (b.name.back() == '3' || b.name.back() == '4'))
      continue;  // red and black are the diamonds' colours, not words
    EXPECT_GT(ink, 20);
    EXPECT_EQ(covered, 0) << "of " << ink << " pixels of the label";
  }
}

// A chip of one's own on a number lies on its cell's middle, yet the number stays seen: read back
// from the screen, one chip covers no pixel of the number's oval, two none of its digits.
TEST_F(WheelStacksTest, OneOrTwoChipsOnANumberLeaveItsOvalOrItsDigitsSeen) {
  CShownFrame shown;
  shown.Watch();
  StartAndSit(0);
  CBitmap* table = client->GetTablePicture();
  ASSERT_NE(table, nullptr);
  SWheelSeat& own = client->SeatRecord(0);
  auto picture = [&](int x, int y) {
    TRGBA c(0, 0, 0);
    table->GetPixel(x, y, &c);
    return c;
  };
  for (XLONG chips : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << chips << " chips on every number");
    own.Clear();
    for (XLONG n = 1; n <= 36; n++) own.bets[CRouletteClientTable::StraightSpot(n)] = chips;
    CRouletteClientTest::RedrawNeeded(*client) = 1;
    client->RedrawSpots(-1, 0);
    Loops(2);
    for (int k = 0; k < kColumns; k++)
      for (int r = 0; r < kRows; r++) {
        SCOPED_TRACE(testing::Message() << "number " << 3 * k + r + 1);
        const int left = kGridLeft + k * kCellW, top = kGridTop + (2 - r) * kCellH;
        // Inside the cell's lines, the felt is one colour: the rest is the label (its light part
        // the digits).
        const TRGBA felt = picture(left + 4, top + kCellH - 4);
        int label = 0, covered = 0;
        for (int y = top + 2; y < top + kCellH - 1; y++)
          for (int x = left + 2; x < left + kCellW - 1; x++) {
            const TRGBA t = picture(x, y);
            const bool digit = t.red >= 200 && t.green >= 200;
            if (t == felt || (chips == 2 && !digit)) continue;
            label++;
            if (!(shown.Pixel(x, y) == t)) covered++;
          }
        EXPECT_GT(label, 20);
        EXPECT_EQ(covered, 0) << "of " << label << " pixels";
      }
  }
}

// A seat's win chips land by its tag in sight: from the frames they land to the next round no
// control of the table (its seat's button among them) is drawn over the pile, for the first seat
// and the last.
TEST_F(WheelStacksTest, WinChipsLandInSightBesideTheSeatsTag) {
  for (XLONG seat : {0, 3}) {
    SCOPED_TRACE(testing::Message() << "seat " << seat);
    chance.Set({17});
    ASSERT_NO_FATAL_FAILURE(StartAndSit(seat));
    CShownFrame shown;
    shown.Watch();
    Chip(5);
    Click(kSeventeen);
    ASSERT_EQ(client->BetTimeOut(), 1) << LastError();
    ASSERT_TRUE(LoopUntil([&] { return client->GetAnimation() != 0; })) << LastError();
    XLONG hx = 0, hy = 0;
    CRouletteClientTest::Handout(*client, seat, hx, hy);
    const XLONG cw = CRouletteClientTest::ChipWidth(*client);
    const XLONG ch = CRouletteClientTest::ChipHeight(*client);
    CBitmap* table = client->GetTablePicture();
    // The pile's lowest chip: on the layer once it landed, and on the screen as the layer has it.
    int landedFrames = 0;
    std::string covered;
    int seen = shown.Frames();
    ASSERT_TRUE(LoopUntil([&] {
      if (shown.Frames() == seen) return false;
      seen = shown.Frames();
      int pile = 0, hidden = 0;
      for (XLONG y = hy - ch / 2 + 2; y < hy + ch / 2 - 2; y++)
        for (XLONG x = hx - cw / 2 + 3; x < hx + cw / 2 - 3; x++) {
          const XULONG layer = PersistentPixel(x, y);
          if (layer == PicturePixel(table, x, y)) continue;
          pile++;
          const TRGBA s = shown.Pixel(screen->windowOffsetX + x, screen->windowOffsetY + y);
          if ((XULONG(s.red) << 16 | XULONG(s.green) << 8 | s.blue) != layer) hidden++;
        }
      // The layer takes the pile as the flight's last step goes; the screen shows it within two
      // frames.
      if (pile > 20 && ++landedFrames > 2 && hidden && covered.empty())
        covered = std::to_string(hidden) + " of " + std::to_string(pile) + " pixels in frame " +
                  std::to_string(landedFrames);
      return Betting();
    }, 60000)) << LastError();
    EXPECT_GT(landedFrames, 10);
    EXPECT_EQ(covered, "");
    EndTables();
  }
}

}  // namespace
