// What the slot table puts on the screen: the assembled background under the three machine
// windows, and the stopped reels' pictures, read back from the screen buffer.
#include <algorithm>
#include <set>
#include <vector>

#include "corvex/tests/slot/slot_client_fixture.h"
#include "corvex/tests/support/fixture.h"
#include "std/reels/sheetcell.h"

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
  const XLONG free[][2] = {{5, 5},     {5, 450}, {300, 5},  {300, 450},
                           {400, 450}, {560, 5}, {700, 450}};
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

// Every machine on the screen shows its handle beside its cabinet, the viewed one's and both
// neighbours', whichever seat is viewed: the handle's first frame, read back from the screen.
TEST_F(SlotScreenTest, EveryMachineShownHasItsHandle) {
  Start();
  ASSERT_TRUE(LoopUntil([&] { return client->IsJoined(); })) << LastError();
  for (XLONG view = 0; view < CSlMachineClientTable::SEATS; view++) {
    if (view > 0) ASSERT_EQ(client->ScrollRight(), 1) << LastError();
    ASSERT_EQ(client->GetView(), view);
    Loops(5);
    // The whole screen drawn afresh: what an earlier view left there does not count.
    CRect all(0, 0, 799, 599);
    glb->winCtrl->Validate(&all, 0);
    Loops(2);
    const TPixels px{*screen->GetActiveMode(), screen->LockScreenBuffer()};
    XLONG windows = 0;
    for (XLONG seat = 0; seat < CSlMachineClientTable::SEATS; seat++) {
      CDialog* w = client->GetWindow(seat);
      XLONG wx = 0, wy = 0;
      w->GetPos(wx, wy);
      if ((w->GetFlags() & XWIN_HIDDEN) || wx < 0 || wx >= 800) continue;
      windows++;
      SCOPED_TRACE(testing::Message() << "view " << view << ", machine " << seat << " at " << wx);
      CAnimation* handle = client->Machine(seat)->GetScene().GetAnimation(10602);
      ASSERT_NE(handle, nullptr);
      const CBitmap* sheet = handle->GetSheet();
      ASSERT_EQ(sheet->depth, 24);
      const XULONG key = TPixels::Of(sheet, 0, 0);
      XLONG inked = 0, wrong = 0;
      for (XLONG y = 0; y < handle->GetFrameHeight(); y++)
        for (XLONG x = 0; x < handle->GetFrameWidth(); x++) {
          const XULONG own = TPixels::Of(sheet, x, y);
          if (own == key) continue;
          inked++;
          wrong += px.At(wx + handle->GetHomeX() + x, wy + handle->GetHomeY() + y) != own;
        }
      EXPECT_GT(inked, 100);
      EXPECT_EQ(wrong, 0);
    }
    screen->ReleaseScreenBuffer();
    // The first and last views show a pillar in place of the missing neighbour.
    EXPECT_EQ(windows, view == 0 || view == CSlMachineClientTable::SEATS - 1 ? 2 : 3);
  }
  EXPECT_EQ(clientResult, 1) << LastError();
}

// Items collected on the reels stand clear of the credits, bet and win counters, whose every
// digit reads whole on the screen, and they leave the glass with the seat at a cash-out.
TEST_F(SlotScreenTest, CollectedItemsLeaveTheCountersWholeAndGoWithTheSeat) {
  StartAndSit(1);
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  CDialog* w = client->GetWindow(1);
  XLONG wx = 0, wy = 0;
  w->GetPos(wx, wy);
  const CBitmap* bg = client->GetBackground();
  ASSERT_NE(bg, nullptr);
  CSlotScreen& scene = Mine().GetScene();
  // Pixels in the window's rectangle (x, y, cw, ch) that differ from `picture` (the background
  // when null, read at the same place of the screen).
  auto wrongPixels = [&](XLONG x, XLONG y, XLONG cw, XLONG ch, const CBitmap* picture) {
    const TPixels px{*screen->GetActiveMode(), screen->LockScreenBuffer()};
    XLONG wrong = 0;
    for (XLONG j = 0; j < ch; j++)
      for (XLONG i = 0; i < cw; i++) {
        const XLONG sx = wx + x + i, sy = wy + y + j;
        wrong += px.At(sx, sy) != (picture ? TPixels::Of(picture, i, j) : TPixels::Of(bg, sx, sy));
      }
    screen->ReleaseScreenBuffer();
    return wrong;
  };
  // Reel 2's item, reel 1's, the claw takes reel 1's, then reel 3's: each item has stood.
  struct TSpin {
    std::vector<XULONG> draws;
    bool shown[3];
  };
  const TSpin spins[] = {{{21533330, 1, 1, 3}, {false, true, false}},
                         {{21533330, 0, 1, 3}, {true, true, false}},
                         {{27037875, 0, 1, 3}, {false, true, false}},
                         {{21533330, 2, 1, 3}, {false, true, true}}};
  XLONG spin = 0;
  for (const TSpin& s : spins) {
    SCOPED_TRACE(testing::Message() << "spin " << ++spin);
    Script(s.draws);
    Press(CClientMachine::ID_BET_ONE);
    Press(CClientMachine::ID_SPIN);
    ASSERT_TRUE(LoopUntil([&] { return Mine().IsSpinning(); })) << LastError();
    ASSERT_TRUE(LoopUntil([&] {
      for (XLONG r = 0; r < 3; r++)
        if (scene.IsBonusItemShown(r) != (s.shown[r] ? 1 : 0)) return false;
      return !Mine().IsSpinning() && !scene.IsAnimationStarted(10613);
    })) << LastError();
    Loops(5);
    for (XLONG id = CCounters::ID_CREDITS; id < CCounters::ID_WIN + 5; id++) {
      CControlBase* c = w->GetCtrl(id);
      ASSERT_NE(c, nullptr) << id;
      const bool hidden = c->GetState() == CS_HIDDEN;
      EXPECT_EQ(wrongPixels(c->x, c->y, c->width, c->height, hidden ? nullptr : c->bitmaps[0]), 0)
          << "digit control " << id << (hidden ? " (blank)" : "");
    }
  }
  Press(CClientMachine::ID_CASH_OUT);
  ASSERT_TRUE(LoopUntil([&] { return !server->Seat(mine)->IsTaken() && client->GetMySlot() < 0; }))
      << LastError();
  Loops(5);
  for (XLONG r = 0; r < 3; r++) {
    const CAnimation* item = scene.GetAnimation(10670 + r);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(wrongPixels(item->GetHomeX(), item->ControlY(), item->GetFrameWidth(),
                          item->GetFrameHeight(), nullptr),
              0)
        << "item of reel " << r + 1;
  }
  EXPECT_EQ(clientResult, 1) << LastError();
}

// The coins of a cash-out fall clear of the player's tag: the place of his name and picture
// reads the same on the screen at every frame of the fall as just before it.
TEST_F(SlotScreenTest, CashOutCoinsFallClearOfThePlayersNameAndPicture) {
  StartAndSit(1);
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  Press(CClientMachine::ID_INSERT);
  Loops(10);
  CRect all(0, 0, 799, 599);
  glb->winCtrl->Validate(&all, 0);
  Loops(2);
  CDialog* w = client->GetWindow(1);
  XLONG wx = 0, wy = 0;
  w->GetPos(wx, wy);
  std::vector<CControlBase*> tag;
  for (XLONG id : {142, 182}) {
    tag.push_back(w->GetCtrl(id));
    ASSERT_NE(tag.back(), nullptr) << id;
  }
  auto snap = [&] {
    const TPixels px{*screen->GetActiveMode(), screen->LockScreenBuffer()};
    std::vector<XULONG> pixels;
    for (CControlBase* c : tag)
      for (XLONG y = 0; y < c->height; y++)
        for (XLONG x = 0; x < c->width; x++) pixels.push_back(px.At(wx + c->x + x, wy + c->y + y));
    screen->ReleaseScreenBuffer();
    return pixels;
  };
  const std::vector<XULONG> before = snap();
  Press(CClientMachine::ID_CASH_OUT);
  CSlotScreen& scene = Mine().GetScene();
  XLONG frames = 0, changed = 0;
  ASSERT_TRUE(LoopUntil([&] {
    const bool falling = scene.IsAnimationStarted(10600) || scene.IsAnimationStarted(10601);
    if (!falling) return frames > 0;
    frames++;
    changed += snap() != before;
    return false;
  })) << LastError();
  EXPECT_GT(frames, 10);
  EXPECT_EQ(changed, 0) << "of " << frames << " frames";
  EXPECT_EQ(clientResult, 1) << LastError();
}

}  // namespace

// The reels, digits and animations show cells of their sheets in place: a cell reads the
// sheet's own pixels and refuses anything that would change or free them.
using SheetCellTest = CorvexTest;

TEST_F(SheetCellTest, ACellReadsItsSheetInPlaceAndChangesNothing) {
  CBitmap sheet;
  ASSERT_EQ(sheet.CreateRGB(13, 9, 16, 5, 5, 5, 10, 5, 0, 1), 1);
  for (XLONG y = 0; y < sheet.height; y++)
    for (XLONG x = 0; x < sheet.width; x++)
      reinterpret_cast<XUWORD*>(sheet.pixels + y * sheet.pitch)[x] =
          static_cast<XUWORD>(y * 100 + x);
  const std::vector<XUBYTE> before(sheet.pixels, sheet.pixels + sheet.pitch * sheet.height);
  {
    CSheetCell cell;
    struct Case {
      XLONG x, y, w, h;
      XLONG shown;
    } cases[] = {{3, 2, 4, 5, 1},  {0, 0, 13, 9, 1}, {12, 8, 1, 1, 1},
                 {10, 2, 4, 5, 0}, {3, 5, 4, 5, 0},  {-1, 0, 2, 2, 0},
                 {0, -1, 2, 2, 0}, {3, 2, 0, 5, 0},  {3, 2, 4, -1, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
      ASSERT_EQ(cell.Show(&sheet, c.x, c.y, c.w, c.h), c.shown);
      if (!c.shown) continue;
      EXPECT_EQ(cell.width, c.w);
      EXPECT_EQ(cell.height, c.h);
      EXPECT_TRUE(cell.clip.IsEqual(CRect(0, 0, c.w - 1, c.h - 1)));
      // Copied out as any picture would be, it is the sheet's cell.
      CBitmap copy;
      ASSERT_EQ(copy.CreateRGB(c.w, c.h, 16, 5, 5, 5, 10, 5, 0, 1), 1);
      ASSERT_EQ(copy.Blt(&cell, 0, 0, 0, 0, c.w, c.h, 0, 0, 0), 1);
      XLONG wrong = 0;
      for (XLONG y = 0; y < c.h; y++)
        for (XLONG x = 0; x < c.w; x++)
          wrong += reinterpret_cast<XUWORD*>(copy.pixels + y * copy.pitch)[x] !=
                   static_cast<XUWORD>((c.y + y) * 100 + c.x + x);
      EXPECT_EQ(wrong, 0);
    }
    ASSERT_EQ(cell.Show(&sheet, 3, 2, 4, 5), 1);
    CBitmap other;
    ASSERT_EQ(other.CreateRGB(4, 5, 16, 5, 5, 5, 10, 5, 0, 1), 1);
    EXPECT_EQ(cell.Blt(&other, 0, 0, 0, 0, 4, 5, 0, 0, 0), 0);
    EXPECT_EQ(cell.ConvertRGB(-1, -1, 24, 8, 8, 8, 16, 8, 0, 1), 0);
    EXPECT_EQ(cell.CreateRGB(4, 5, 16, 5, 5, 5, 10, 5, 0, 1), 0);
    EXPECT_EQ(cell.depth, 16);
  }
  // The cell is gone and the sheet is whole and unchanged.
  ASSERT_NE(sheet.pixels, nullptr);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), sheet.pixels));
}
