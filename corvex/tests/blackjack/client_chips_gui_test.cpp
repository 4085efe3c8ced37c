// The panel's chips at a blackjack table as the player sees them on the screen: a chip on a free
// circle takes the seat, so before he sits the chips are lit within the table's limits, a new
// table with the smallest chosen and shown chosen, and the chip a click places is the one shown.
#include <cstdlib>
#include <string>

#include "corvex/tests/blackjack/bj_client_fixture.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/main/resvalues.h"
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

}  // namespace
