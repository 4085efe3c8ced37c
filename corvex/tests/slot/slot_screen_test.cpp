// What the slot table puts on the screen: the assembled background under the three machine
// windows, and the stopped reels' pictures, read back from the screen buffer.
#include <set>

#include "corvex/tests/slot/slot_client_fixture.h"

namespace {

using SlotScreenTest = SlotClientTest;

// The screen's pixel at (x, y) against the same place of a 24-bit bitmap at (bx, by).
struct TPixels {
  const SVmode& mode;
  const XUBYTE* screen;
  XULONG At(XLONG x, XLONG y) const {
    const XUBYTE* p = screen + y * mode.pitch + x * 3;
    return (XULONG(p[0]) << 16) | (XULONG(p[1]) << 8) | p[2];
  }
  static XULONG Of(const CBitmap* b, XLONG x, XLONG y) {
    const XUBYTE* p = b->pixels + y * b->pitch + x * 3;
    return (XULONG(p[0]) << 16) | (XULONG(p[1]) << 8) | p[2];
  }
};

TEST_F(SlotScreenTest, TheBackgroundShowsUnderTheWindowsAndStoppedReelsShowTheirPictures) {
  StartAndSit(1);
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  // No win, yet every reel on a symbol: A, the jackpot, B.
  Script({99999999, 2, 4, 6});
  Press(CClientMachine::ID_BET_MAX);
  ASSERT_TRUE(LoopUntil([&] { return Mine().IsSpinning(); })) << LastError();
  CReels& reels = Mine().GetScene().GetReels();
  ASSERT_TRUE(LoopUntil([&] { return !reels.IsBusy(); })) << LastError();
  Loops(5);
  ASSERT_EQ(reels.GetShownStop(1), 4);
  const CBitmap* bg = client->GetBackground();
  ASSERT_NE(bg, nullptr);
  ASSERT_EQ(bg->depth, 24);
  const TPixels px{*screen->GetActiveMode(), screen->LockScreenBuffer()};
  // Places where no control of the left, middle or right window stands.
  const XLONG free[][2] = {{5, 5}, {5, 450}, {300, 5}, {300, 450}, {400, 450}, {560, 5},
                           {700, 450}};
  for (const auto& p : free) {
    SCOPED_TRACE(testing::Message() << "at " << p[0] << ", " << p[1]);
    EXPECT_EQ(px.At(p[0], p[1]), TPixels::Of(bg, p[0], p[1]));
  }
  // The background is a picture, not one colour.
  std::set<XULONG> colours;
  for (const auto& p : free) colours.insert(px.At(p[0], p[1]));
  EXPECT_GT(colours.size(), 2u);
  // The middle window's reels show their stop pictures, each of more than the blank's colours.
  CDialog* w = client->GetWindow(1);
  XLONG wx = 0, wy = 0;
  w->GetPos(wx, wy);
  for (XLONG r = 0; r < CReels::REELS; r++) {
    SCOPED_TRACE(testing::Message() << "reel " << r + 1);
    CControlBase* c = w->GetCtrl(CReels::ID_REEL1 + r);
    XLONG cx = 0, cy = 0, cw = 0, ch = 0;
    c->GetPos(cx, cy);
    c->GetSize(cw, ch);
    const CBitmap* picture = c->bitmaps[0];
    ASSERT_NE(picture, nullptr);
    std::set<XULONG> seen;
    XLONG wrong = 0;
    for (XLONG y = 0; y < ch; y++)
      for (XLONG x = 0; x < cw; x++) {
        const XULONG v = px.At(wx + cx + x, wy + cy + y);
        seen.insert(v);
        wrong += v != TPixels::Of(picture, x, y);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(seen.size(), 2u);
  }
  screen->ReleaseScreenBuffer();
  EXPECT_EQ(clientResult, 1) << LastError();
}

}  // namespace
