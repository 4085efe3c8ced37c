// The slot table's screen after every frame equals a fresh drawing of its windows: a machine
// played for many spins at $0.25 with bet one, bet max and the handle, inserts, wins, bonus items
// and their losses to the claw, the bonus game, the parrot's walk, fireworks and cash-outs; and
// the persistent layer beneath, against a fresh build of the table's background, as the view
// moves between the cash-outs and the next seat. A turning reel never shows a stop's picture.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "corvex/tests/slot/slot_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"
#include "std/main/dialogtext.h"
#include "std/reels/slottables.h"

namespace {

class SlotRedrawTest : public RedrawTest<SlotClientTest> {
protected:
  // Every turn is also held to the scene's own rules (SceneFault).
  bool Until(const std::function<bool()>& done) {
    return check->Until([&] {
      if (sceneFault.empty()) sceneFault = SceneFault();
      return !sceneFault.empty() || done();
    }) && sceneFault.empty();
  }
  bool Turns(int n) {
    int left = n;
    return Until([&] { return --left <= 0; });
  }
  // Sprites drawn from a sheet show the sheet's key colour nowhere: it is see-through. And a
  // sprite whose animation has ended and left the scene's shows leaves the screen; only the
  // handles and the items won on the reels stand still on purpose.
  std::string SceneFault() const {
    CScreenBase* screen = glb ? glb->activeScreen : nullptr;
    if (!screen || !screen->persistent) return "";
    const SVmode* mode = screen->GetActiveMode();
    const XUBYTE* buffer = screen->LockScreenBuffer();
    const auto shownAt = [&](XLONG x, XLONG y) {
      // As the bitmaps keep them: the channel at shift s in byte (bytes per pixel - 1) - s / 8.
      const XUBYTE* q = buffer + y * mode->pitch + x * mode->bytesPerPixel;
      const auto channel = [&](XLONG shift) { return q[mode->bytesPerPixel - 1 - shift / 8]; };
      return TRGBA(channel(mode->redShift), channel(mode->greenShift), channel(mode->blueShift));
    };
    const auto same = [](const TRGBA& a, const TRGBA& b) {
      return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    for (XLONG seat = 0; seat < CSlMachineClientTable::SEATS; seat++) {
      CClientMachine* m = client->Machine(seat);
      CDialog* window = client->GetWindow(seat);
      if (!m || !window || (window->GetFlags() & XWIN_HIDDEN)) continue;
      XLONG wx = 0, wy = 0;
      window->GetPos(wx, wy);
      const std::string seeThrough = SeeThroughFault(window, screen, shownAt, same);
      if (!seeThrough.empty()) return "machine " + std::to_string(seat) + ": " + seeThrough;
      const std::string turning = TurningReelFault(seat, *m, window, mode, shownAt);
      if (!turning.empty()) return "machine " + std::to_string(seat) + ": " + turning;
      const std::string placed = ControlPlaceFault(window);
      if (!placed.empty()) return "machine " + std::to_string(seat) + ": " + placed;
      const std::vector<CControlBase*> shown = ShownControls(window);
      for (XLONG id : AnimationIds()) {
        CAnimation* a = m->GetScene().GetAnimation(id);
        CControlBase* c = a ? a->GetControl() : nullptr;
        if (!c || c->GetState() == CS_HIDDEN || !a->GetSheet()) continue;
        const std::string astray = PlaceFault(id, *c);
        if (!astray.empty()) return "machine " + std::to_string(seat) + ": " + astray;
        const bool staysOnPurpose = id == 10602 || id == 10621 || (id >= 10670 && id <= 10672);
        // The chest waits, stopped, for the prize to fly: it is still one of the scene's shows.
        if (!a->IsRunning() && !staysOnPurpose && !m->GetScene().IsAnimationStarted(id))
          return "machine " + std::to_string(seat) + ": animation " + std::to_string(id) +
                 " stays on the screen after its end";
        TRGBA key;
        a->GetSheet()->GetPixel(0, 0, &key);
        for (XLONG y = 0; y < c->height; y++)
          for (XLONG x = 0; x < c->width; x++) {
            const XLONG sx = wx + c->x + x, sy = wy + c->y + y;
            if (sx < 0 || sy < 0 || sx >= mode->width || sy >= mode->height) continue;
            TRGBA under;
            screen->persistent->GetPixel(sx, sy, &under);
            // Where another control lies beneath, the colour may be that control's own.
            if (same(shownAt(sx, sy), key) && !same(under, key) &&
                !CoveredByAnother(shown, c, wx, wy, sx, sy))
              return "machine " + std::to_string(seat) + ": animation " + std::to_string(id) +
                     " shows its sheet's key colour at " + std::to_string(sx) + "," +
                     std::to_string(sy);
          }
      }
    }
    return "";
  }
  // A sprite stays where it belongs on the machine's picture, whose cabinet ends at row 254,
  // its counters begin at row 276 and its floor at row 440: the parrot and its sabre beside the
  // cabinet above the floor, the collected items between the cabinet and the counters, the bonus
  // game's dig and chest on the floor; none across the cabinet's rim or the floor's edge.
  static std::string PlaceFault(XLONG id, const CControlBase& c) {
    struct TPlace {
      XLONG first, last;
      XLONG left, top, right, bottom;
      const char* where;
    };
    static const TPlace kPlaces[] = {
        {10605, 10609, 0, 254, 266, 440, "beside the cabinet above the floor"},
        {10614, 10614, 0, 254, 266, 440, "beside the cabinet above the floor"},
        {10617, 10618, 0, 254, 266, 440, "beside the cabinet above the floor"},
        // The claw drags a lost item off to the left.
        {10670, 10672, -1000, 254, 246, 276, "between the cabinet and the counters"},
        {10673, 10674, 0, 440, 266, 512, "on the floor"},
    };
    for (const TPlace& p : kPlaces)
      if (id >= p.first && id <= p.last &&
          (c.x < p.left || c.y < p.top || c.x + c.width > p.right || c.y + c.height > p.bottom))
        return "animation " + std::to_string(id) + " at " + std::to_string(c.x) + "," +
               std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
               std::to_string(c.height) + " leaves its place " + p.where;
    return "";
  }
  // The coin lamps stand beside the cabinet (x 20 to 246, rows 34 to 254), never across its rim;
  // the flying prize keeps to the floor beside the chest, clear of the tag, the counters and the
  // buttons.
  static std::string ControlPlaceFault(CDialog* window) {
    const auto across = [](const CControlBase& c, XLONG left, XLONG top, XLONG right,
                           XLONG bottom) {
      const bool outside =
          c.x + c.width <= left || c.x >= right || c.y + c.height <= top || c.y >= bottom;
      const bool inside =
          c.x >= left && c.x + c.width <= right && c.y >= top && c.y + c.height <= bottom;
      return !outside && !inside;
    };
    const auto where = [](const CControlBase& c) {
      return " at " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
             std::to_string(c.width) + "x" + std::to_string(c.height);
    };
    for (XLONG id = 313; id <= 316; id++) {
      CControlBase* lamp = window->GetCtrl(id);
      if (lamp && lamp->GetState() != CS_HIDDEN && across(*lamp, 20, 34, 246, 254))
        return "coin lamp " + std::to_string(id) + where(*lamp) +
               " stands across the cabinet's rim";
    }
    CControlBase* prize = window->GetCtrl(368);
    if (prize && prize->GetState() != CS_HIDDEN &&
        (prize->x < 0 || prize->y < 424 || prize->x + prize->width > 266 ||
         prize->y + prize->height > 512))
      return "the flying prize" + where(*prize) + " leaves the floor";
    return "";
  }
  // A reel that turns reads as turning: what it shows is never a stop's picture, which a player
  // would take for a result. Sampled every third pixel each way against every stop (nine in ten
  // alike), on a frame drawn since the last look while the reel turned at both looks (a press or a
  // packet sets it turning after the turn's frame).
  template <class TShownAt>
  std::string TurningReelFault(XLONG seat, CClientMachine& m, CDialog* window, const SVmode* mode,
                               const TShownAt& shownAt) const {
    if (!stops) {
      stops = std::make_unique<CBitmap>();
      if (!stops->Load("xrs/slot_stops.bmp", 0)) return "the stops' picture does not load";
    }
    CReels& reels = m.GetScene().GetReels();
    const bool newFrame = check->Frames() != framesSeen[seat];
    framesSeen[seat] = check->Frames();
    XLONG wx = 0, wy = 0;
    window->GetPos(wx, wy);
    constexpr XLONG kSide = 60, kPerRow = 11, kStep = 3;
    for (XLONG r = 0; r < CReels::REELS; r++) {
      CControlBase* c = window->GetCtrl(CReels::ID_REEL1 + r);
      const bool turnedBefore = turning[seat][r];
      turning[seat][r] = !reels.IsStopped(r);
      if (!newFrame || !turnedBefore || reels.IsStopped(r) || !c || c->GetState() == CS_HIDDEN)
        continue;
      constexpr XLONG kSamples = (kSide / kStep) * (kSide / kStep);
      for (XLONG stop = 0; stop < CReels::STOPS; stop++) {
        // Counted until more than a tenth differ.
        XLONG differ = 0;
        for (XLONG y = 0; y < kSide && differ * 10 <= kSamples; y += kStep)
          for (XLONG x = 0; x < kSide && differ * 10 <= kSamples; x += kStep) {
            const XLONG sx = wx + c->x + x, sy = wy + c->y + y;
            TRGBA own;
            stops->GetPixel((stop % kPerRow) * kSide + x, (stop / kPerRow) * kSide + y, &own);
            const TRGBA shown = sx < mode->width && sy < mode->height ? shownAt(sx, sy) : own;
            differ += std::abs(shown.red - own.red) + std::abs(shown.green - own.green) +
                          std::abs(shown.blue - own.blue) >=
                      24;
          }
        if (differ * 10 <= kSamples)
          return "reel " + std::to_string(r + 1) + " turns showing the picture of stop " +
                 std::to_string(stop) + " (strip frame " + std::to_string(reels.GetMovingFrame(r)) +
                 ")";
      }
    }
    return "";
  }
  static std::string Rgb(const TRGBA& c) {
    return std::to_string(c.red) + "/" + std::to_string(c.green) + "/" + std::to_string(c.blue);
  }
  static std::vector<CControlBase*> ShownControls(CDialog* window) {
    std::vector<CControlBase*> shown;
    window->controls.Push();
    for (window->controls.First(); window->controls.Exists(); window->controls.Next())
      if (CControlBase* c = window->CWindowBase::GetCntrl(); c && c->GetState() != CS_HIDDEN)
        shown.push_back(c);
    window->controls.Pop();
    return shown;
  }
  // Whether a shown control of the window other than `c` lies on the screen's (sx, sy), or a
  // step beside it: the timers may have moved it (the roller, a sprite) since the frame was drawn.
  static bool CoveredByAnother(const std::vector<CControlBase*>& shown, const CControlBase* c,
                               XLONG wx, XLONG wy, XLONG sx, XLONG sy) {
    constexpr XLONG kStep = 8;
    return std::any_of(shown.begin(), shown.end(), [&](const CControlBase* o) {
      return o != c && sx >= wx + o->x - kStep && sx < wx + o->x + o->width + kStep &&
             sy >= wy + o->y - kStep && sy < wy + o->y + o->height + kStep;
    });
  }
  // A picture drawn with its key colour clear (sprites, lamps, the flying prize) shows, where
  // its key colour lies, what is beneath it, never its control's own face colour: a control that
  // fills its box first shows a box around its figure. Places where another control of the window
  // lies are left out.
  template <class TShownAt, class TSame>
  static std::string SeeThroughFault(CDialog* window, CScreenBase* screen, const TShownAt& shownAt,
                                     const TSame& same) {
    const SVmode* mode = screen->GetActiveMode();
    XLONG wx = 0, wy = 0;
    window->GetPos(wx, wy);
    const std::vector<CControlBase*> shown = ShownControls(window);
    for (CControlBase* c : shown) {
      CBitmap* picture = c->bitmaps[0];
      if (!(c->flags & CF_BITMAP) || !(c->flags & CF_TRANSPARENT) || !picture) continue;
      TRGBA key;
      picture->GetPixel(0, 0, &key);
      const TCntrlColor* colours = c->colors[0];
      if (!colours) continue;
      const TRGBA face = colours->color[2];
      const XLONG w = std::min(c->width, picture->width), h = std::min(c->height, picture->height);
      for (XLONG y = 0; y < h; y++)
        for (XLONG x = 0; x < w; x++) {
          const XLONG sx = wx + c->x + x, sy = wy + c->y + y;
          if (sx < 0 || sy < 0 || sx >= mode->width || sy >= mode->height) continue;
          TRGBA own, under;
          picture->GetPixel(x, y, &own);
          if (!same(own, key)) continue;
          screen->persistent->GetPixel(sx, sy, &under);
          if (!same(shownAt(sx, sy), face) || same(under, face)) continue;
          if (!CoveredByAnother(shown, c, wx, wy, sx, sy))
            return "control " + std::to_string(c->id) + " (" + typeid(*c).name() + " at " +
                   std::to_string(c->x) + "," + std::to_string(c->y) + " " +
                   std::to_string(c->width) + "x" + std::to_string(c->height) +
                   ") hides what is beneath its clear colour at " + std::to_string(sx) + "," +
                   std::to_string(sy) + ": " + Rgb(shownAt(sx, sy)) + " over " + Rgb(under);
        }
    }
    return "";
  }
  static std::vector<XLONG> AnimationIds() {
    std::vector<XLONG> ids;
    for (XLONG id = 10600; id <= 10622; id++) ids.push_back(id);
    for (XLONG id = 10670; id <= 10674; id++) ids.push_back(id);
    return ids;
  }
  std::string Failure() const { return sceneFault.empty() ? check->Report() : sceneFault; }
  // The persistent layer holds the background of the current view and coin value.
  bool PersistentIsFresh(const std::string& when) {
    std::unique_ptr<CBitmap> fresh(NewBitmapLike(client->GetBackground(), 800, 600));
    return fresh && client->ComposeBackground(fresh.get()) == 1 &&
           check->PersistentIs(*fresh, when);
  }

  std::string sceneFault;
  mutable std::unique_ptr<CBitmap> stops;
  mutable bool turning[CSlMachineClientTable::SEATS][CReels::REELS] = {};
  mutable int framesSeen[CSlMachineClientTable::SEATS] = {};
};

TEST_F(SlotRedrawTest, EveryFrameOfAPlayedMachineEqualsAFreshDrawing) {
  StartAndSit(1, 0);
  ASSERT_TRUE(Turns(20)) << Failure();
  // Outcome rows in turn: no win, a single, an item, two singles, pairs, three items, a loss,
  // three Bs, two losses, three As.
  const XLONG rows[] = {13, 0, 7, 1, 3, 9, 10, 4, 11, 5};
  int spins = 0;
  for (int round = 0; round < 10; round++) {
    SCOPED_TRACE(testing::Message() << "spin " << round);
    const XLONG row = rows[round];
    if (Mine().GetCredits() < 4) {
      client->SetInsertChoice(round % 2 ? CSlMachineClientTable::INSERT_QUARTER
                                        : CSlMachineClientTable::INSERT_FIVE);
      Press(CClientMachine::ID_INSERT);
      ASSERT_TRUE(Turns(3)) << Failure();
    }
    const XLONG coins = round % 5 == 4 ? 4 : 1 + round % 4;
    ScriptRow(row, coins);
    if (coins == 4) {
      Press(CClientMachine::ID_BET_MAX);
    } else {
      for (XLONG c = 0; c < coins; c++) {
        Press(CClientMachine::ID_BET_ONE);
        ASSERT_TRUE(Turns(1)) << Failure();
      }
      Press(round % 3 ? CClientMachine::ID_SPIN : CClientMachine::ID_HANDLE);
    }
    ASSERT_TRUE(Until([&] { return Mine().IsSpinning() != 0; })) << Failure();
    ASSERT_TRUE(Until([&] { return !Mine().IsSpinning(); })) << Failure();
    spins++;
    CSlotScreen& scene = Mine().GetScene();
    switch (round) {
      case 1:
        scene.ParrotWalksOff();
        ASSERT_TRUE(Turns(60)) << Failure();
        scene.ParrotWalksBack();
        break;
      case 3:
        // A bonus item shown, then taken by the claw.
        ASSERT_EQ(scene.ShowBonusItem(10671), 1);
        ASSERT_TRUE(Turns(40)) << Failure();
        ASSERT_EQ(scene.HideBonusItem(1), 1);
        break;
      case 5:
        // The third item brought the bonus game: once it is over the items leave the glass.
        ASSERT_TRUE(Until([&] {
          return !scene.IsAnimationStarted(10674) && !scene.GetFlyingItem().IsFlying();
        })) << Failure();
        for (XLONG r = 0; r < 3; r++) EXPECT_FALSE(scene.IsBonusItemShown(r)) << "item " << r;
        ASSERT_EQ(scene.ShowBonusGame(2), 1);
        break;
      case 7:
        ASSERT_EQ(scene.ShowFireWorks(), 1);
        break;
      default:
        break;
    }
    ASSERT_TRUE(Turns(60)) << Failure();
    if (round == 4 || round == 9) {
      // Cashed out: the coins fall, the seat is left, and the player sits down again.
      Press(CClientMachine::ID_CASH_OUT);
      ASSERT_TRUE(Until([&] { return Mine().IsCashOutDone() == 1; })) << Failure();
      ASSERT_TRUE(Until([&] { return !server->Seat(mine)->IsTaken(); })) << Failure();
      ASSERT_TRUE(Turns(20)) << Failure();
      ASSERT_TRUE(PersistentIsFresh("after the cash-out")) << Failure();
      // Unseated, the player looks at the machines to the left and comes back.
      for (XLONG by : {-1, 1}) {
        ASSERT_EQ(by < 0 ? client->ScrollLeft() : client->ScrollRight(), 1) << LastError();
        ASSERT_TRUE(Turns(20)) << Failure();
        ASSERT_TRUE(PersistentIsFresh("at view " + std::to_string(client->GetView()))) << Failure();
      }
      ASSERT_EQ(client->GetView(), mine);
      ASSERT_EQ(client->SetWantToAllocSlot(mine + 1), 1);
      ASSERT_TRUE(Until([&] { return Mine().IsActive() && client->GetMoneyLeft(mine) >= 0.0; }))
          << Failure();
    }
  }
  EXPECT_TRUE(PersistentIsFresh("at the end")) << Failure();
  EXPECT_EQ(spins, 10);
  EXPECT_GT(check->Frames(), 1000);
  EXPECT_EQ(clientResult, 1) << LastError();
}

}  // namespace
