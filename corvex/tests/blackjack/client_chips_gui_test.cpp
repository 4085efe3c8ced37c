// The panel's chips at a blackjack table as the player sees them on the screen: a chip on a free
// circle takes the seat, so before he sits the chips are lit within the table's limits, a new
// table with the smallest chosen and shown chosen, and the chip a click places is the one shown.
// On the felt a stake's pile reads chip by chip and every chip stands out from the cloth.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/blackjack/blackjackscene.h"
#include "std/main/resvalues.h"
#include "std/table/chipstack.h"
#include "std/table/tablepanel.h"

namespace {

using P = CTablePanel;

class BlackJackChipsTest : public BlackJackClientTest {
protected:
  // The table shown to a player who holds no seat yet, none of its chips chosen by him.
  void OpenWithoutChip() {
    Start(20, 0);
    frame.Watch();
    ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
        << LastError();
    Loops(3);
  }
  CDialog* Chips() { return client->GetPanel()->GetDialog(P::DLG_CHIPS); }
  // How many of the w x h pixels of `bitmap` from (bx, by) differ from the shown frame at
  // (sx, sy); a level or two of a channel is the pixel formats' rounding.
  XLONG Misses(CBitmap* bitmap, XLONG bx, XLONG by, XLONG sx, XLONG sy, XLONG w, XLONG h) {
    XLONG misses = 0;
    for (XLONG y = 0; y < h; y++)
      for (XLONG x = 0; x < w; x++) {
        TRGBA want(0, 0, 0);
        bitmap->GetPixel(bx + x, by + y, &want);
        const TRGBA got = frame.Pixel(sx + x, sy + y);
        if (std::abs(got.red - want.red) > 8 || std::abs(got.green - want.green) > 8 ||
            std::abs(got.blue - want.blue) > 8)
          misses++;
      }
    return misses;
  }
  // Of chip `chip`'s button on the screen, the pixels its face `state` does not explain.
  XLONG FaceMisses(XLONG chip, XLONG state) {
    CControlBase* c = Chips()->GetCtrl(P::ID_CHIP1 + chip - 1);
    CBitmap* face = c->bitmaps[CControlBase::StateSlot(state)];
    if (!face) return -1;
    XLONG x = 0, y = 0;
    c->GetPos(x, y);
    return Misses(face, 0, 0, Chips()->x + x, Chips()->y + y, face->width, face->height);
  }
  // The chip's button shows a face the player can click, not the greyed one.
  bool Awake(XLONG chip) { return FaceMisses(chip, CS_NORMAL) < FaceMisses(chip, CS_DISABLED); }
  // The strip under the chips shows the light under `chip` and under no other.
  bool LitAlone(XLONG lit) {
    CResData* res = client->GetPanel()->GetResData();
    CBitmap* light = res->GetBm("panelLeftLow_LightBm");
    CBitmap* clean = res->GetBm("panelLeftLow_CopyBm");
    CControlBase* back = Chips()->GetCtrl(P::ID_CHIP_BACK);
    XLONG lights[4 * P::CHIPS] = {};
    if (!light || !clean || !back || !res->EnterDataChunk()) return false;
    const bool read = ReadDataLongs(res, "CHIPLIGHTPOS", lights, 4 * P::CHIPS);
    res->ExitDataChunk();
    if (!read) return false;
    XLONG x = 0, y = 0;
    back->GetPos(x, y);
    x += Chips()->x;
    y += Chips()->y;
    for (XLONG chip = 1; chip <= P::CHIPS; chip++) {
      const XLONG* r = &lights[4 * (chip - 1)];
      const XLONG misses = chip == lit ? Misses(light, 0, 0, x + r[0], y + r[1], r[2], r[3])
                                       : Misses(clean, r[0], r[1], x + r[0], y + r[1], r[2], r[3]);
      if (misses) return false;
    }
    return true;
  }
  // A click on the panel's chip as the player makes it: pointer, press and release.
  void ClickChip(XLONG chip) {
    CControlBase* c = Chips()->GetCtrl(P::ID_CHIP1 + chip - 1);
    XLONG cx = 0, cy = 0, cw = 0, ch = 0;
    c->GetPos(cx, cy);
    c->GetSize(cw, ch);
    auto* dib = static_cast<CDibScreen*>(glb->activeScreen);
    const int x = dib->windowOffsetX + Chips()->x + cx + cw / 2;
    const int y = dib->windowOffsetY + Chips()->y + cy + ch / 2;
    PushMouse(SDL_MOUSEMOTION, x, y);
    Loops(2);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    Loops(2);
    // The pointer leaves the chip, which shows its plain face again.
    PushMouse(SDL_MOUSEMOTION, 400, 100);
    Loops(2);
  }

  // The seat's stake made of the panel's chips `chips` (1 to 5), smallest first, so that the
  // order of the clicks is not the pile's; where its pile stands on the screen.
  void Stake(XLONG seat, const std::vector<XLONG>& chips, XLONG& x, XLONG& y) {
    XDOUBLE sum = 0;
    for (XLONG chip : chips) {
      ClickChip(chip);
      ClickSeat(seat);
      sum += client->GetPanel()->GetChipValue(chip);
      ASSERT_TRUE(LoopUntil([&] { return ServerBet(seat) == sum; })) << LastError();
    }
    Loops(3);
    ASSERT_TRUE(xBlackJackProject(client->GetCardTable().camera,
                                  client->GetScene().ChipPoint(seat, 4), x, y));
  }
  static double Distance(TRGBA a, TRGBA b) {
    return std::hypot(a.red - b.red, a.green - b.green, a.blue - b.blue);
  }
  // The mean colour of the w x h pixels from (x, y) on the screen.
  TRGBA Mean(XLONG x, XLONG y, XLONG w, XLONG h) {
    long r = 0, g = 0, b = 0;
    for (XLONG j = 0; j < h; j++)
      for (XLONG i = 0; i < w; i++) {
        const TRGBA p = frame.Pixel(x + i, y + j);
        r += p.red, g += p.green, b += p.blue;
      }
    const long n = w * h;
    return TRGBA(static_cast<XUBYTE>(r / n), static_cast<XUBYTE>(g / n),
                 static_cast<XUBYTE>(b / n));
  }

  static constexpr XLONG CHIP_W = 36, CHIP_H = 14;  // one chip of a pile on the screen
  // The chips' colours as players know them: $1, $5, $25, $100 and $500.
  const TRGBA known[P::CHIPS] = {TRGBA(236, 236, 230), TRGBA(190, 30, 36), TRGBA(44, 176, 74),
                                 TRGBA(30, 30, 34), TRGBA(120, 50, 150)};
  CShownFrame frame;
};

TEST_F(BlackJackChipsTest, ANewTableShowsItsSmallestChipChosenBeforeTheSeat) {
  OpenWithoutChip();
  // The $5 to $500 table: every chip can take a seat; the $5, the smallest that meets the
  // minimum on its own, is chosen and lit.
  for (XLONG chip = 1; chip <= P::CHIPS; chip++) EXPECT_TRUE(Awake(chip)) << chip;
  EXPECT_TRUE(LitAlone(2));
  EXPECT_EQ(client->GetChipValue(), 5);
  EXPECT_STREQ(client->lastChatLine,
               "<Dealer> Choose a chip below, then click a lit betting circle to sit there");
  // The first click places what is shown.
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 5.0; })) << LastError();
}

TEST_F(BlackJackChipsTest, TheChipChosenBeforeTheSeatIsTheOnePlaced) {
  OpenWithoutChip();
  ClickChip(4);
  EXPECT_TRUE(LitAlone(4));
  // What the dealer said of the first step still holds: it names no other chip.
  EXPECT_EQ(std::string(client->lastChatLine).find('$'), std::string::npos) << client->lastChatLine;
  ClickSeat(2);
  ASSERT_TRUE(LoopUntil([&] { return ServerBet(2) == 100.0; })) << LastError();
  // Seated, the chips follow his money and keep his choice.
  Loops(5);
  EXPECT_TRUE(LitAlone(4));
  EXPECT_EQ(client->GetChipValue(), 100);
}

// A mixed pile shows every chip's edge in its own colour, the largest at the bottom as a casino
// stacks it: a $30 stake is a green chip under a red one, not a $5 pile.
TEST_F(BlackJackChipsTest, AMixedPileShowsEachChipsEdgeInItsOwnColour) {
  struct Case {
    XLONG seat;
    std::vector<XLONG> clicks;  // panel chips, smallest first
    std::vector<XLONG> pile;    // the chips from the bottom up
  };
  const Case cases[] = {
      {2, {2, 3}, {3, 2}},  // $30: $25, $5
      {1, {2, 4}, {4, 2}},  // $105: $100, $5
      {3, {1, 2}, {2, 1}},  // $6: $5, $1
  };
  OpenWithoutChip();
  for (const Case& c : cases) {
    XLONG x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(Stake(c.seat, c.clicks, x, y));
    const TRGBA felt = frame.Pixel(x - CHIP_W / 2 - 8, y);
    for (size_t k = 0; k < c.pile.size(); k++) {
      // The two rows of the chip's edge that the chip above leaves, over the pile's middle.
      const XLONG row = y + CHIP_H / 2 - 3 - static_cast<XLONG>(k) * CChipStack::CHIP_SPACING;
      const TRGBA edge = Mean(x - 4, row, 9, 2);
      const TRGBA want = known[c.pile[k] - 1];
      const std::string what = "seat " + std::to_string(c.seat) + " chip " + std::to_string(k) +
                               " shows (" + std::to_string(edge.red) + ", " +
                               std::to_string(edge.green) + ", " + std::to_string(edge.blue) + ")";
      EXPECT_LT(Distance(edge, want), 50) << what;
      for (XLONG other = 0; other < P::CHIPS; other++) {
        if (other != c.pile[k] - 1) {
          EXPECT_LT(Distance(edge, want), Distance(edge, known[other])) << what;
        }
      }
      EXPECT_GT(Distance(edge, felt), 40) << what;
    }
  }
}

// A chip's outline stands off the felt, the $25's green one too: its top, bottom and sides.
TEST_F(BlackJackChipsTest, AChipsOutlineStandsOffTheFelt) {
  OpenWithoutChip();
  const XLONG chips[] = {3, 1, 5};  // $25, $1, $500 (a player holds three seats at most)
  for (XLONG seat = 1; seat <= 3; seat++) {
    const XLONG chip = chips[seat - 1];
    XLONG x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(Stake(seat, {chip}, x, y));
    const TRGBA felt = frame.Pixel(x - CHIP_W / 2 - 8, y);
    const XLONG left = x - CHIP_W / 2, top = y - CHIP_H / 2;
    const struct {
      const char* where;
      XLONG x, y;
    } rim[] = {{"top", x, top},
               {"bottom", x, top + CHIP_H - 1},
               {"left", left, top + CHIP_H / 2 - 1},
               {"right", left + CHIP_W - 1, top + CHIP_H / 2 - 1}};
    for (const auto& r : rim) {
      const TRGBA p = frame.Pixel(r.x, r.y);
      EXPECT_GT(Distance(p, felt), 60)
          << "the $" << client->GetPanel()->GetChipValue(chip) << " chip's " << r.where << " edge ("
          << int(p.red) << ", " << int(p.green) << ", " << int(p.blue) << ")";
    }
  }
}

}  // namespace
