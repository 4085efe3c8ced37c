// The video-poker table's screen after every frame equals a fresh drawing of its windows, and its
// persistent layer a fresh composition of the background and the cards lying still: rounds with
// bet one, bet max and Repeat, holds, draws that win and lose with their flying coins, the view
// scrolled, a neighbour's hands beside hers, the table left and shown again, inserts and
// cash-outs with their falling coins.
#include "corvex/tests/support/redraw_check.h"
#include "corvex/tests/table/senders_beside.h"
#include "corvex/tests/videopoker/vp_client_fixture.h"
#include "std/table/cardstack3d.h"
#include "std/table/object3d.h"

namespace vp {
namespace {

using T = CDrawpokerClientTable;
using M = CDrawpokerClientMachine;

constexpr XLONG C(XLONG rank, XLONG suit) { return suit * 13 + rank; }
constexpr XLONG kHeld1 = 162;  // the middle machine's HELD mark of card 1; 163-166 cards 2-5

class VpRedrawTest : public RedrawTest<VpClientTest> {
protected:
  // One frame (the neighbour's messages taken too), then the persistent layer against the
  // table composed afresh while it shows (a hidden table greys the layer).
  void Turn() override {
    Loop();
    if (neighbour) neighbour->Poll();
    CDialog* w = client ? client->GetMainWindow() : nullptr;
    if (w && !(w->GetFlags() & XWIN_HIDDEN) && client->GetBackground())
      check->LayerIs([this](CBitmap& into) { return client->ComposeInto(into); });
    CheckHeld();
  }
  // From now until `EndHeld`, every frame must show the player's held cards and their HELD marks
  // as they look now: a draw replaces only the others.
  void WatchHeld();
  // What a frame showed otherwise (empty when nothing), and the watch ends.
  std::string EndHeld() {
    held.clear();
    return std::exchange(heldFault, "");
  }
  void CheckHeld();
  bool Taken(XLONG s) { return client->Seat(s) && client->Seat(s)->IsTaken(); }
  // No card of any machine turns and no answer waits.
  bool Settled() {
    for (XLONG s = 0; s < T::SEATS; s++)
      if (client->Machine(s)->GetScreen()->GetCards().IsTurning()) return false;
    return !client->GetTableNode()->IsDataAvailable();
  }
  CScriptedClient* neighbour = nullptr;
  struct SHeld {
    XLONG card;
    CRect face;
    std::vector<XUBYTE> pixels, mark;
  };
  std::vector<SHeld> held;
  std::string heldFault;
};

// The screen's pixels inside `r`, as the last frame left them.
std::vector<XUBYTE> ShownIn(const CRect& r) {
  CScreenBase* s = glb ? glb->activeScreen : nullptr;
  const SVmode* mode = s ? s->GetActiveMode() : nullptr;
  XUBYTE* buffer = s ? s->LockScreenBuffer() : nullptr;
  std::vector<XUBYTE> out;
  if (!mode || !buffer) return out;
  const XLONG bpp = mode->bytesPerPixel;
  for (XLONG row = r.top; row < r.bottom; row++) {
    const XUBYTE* at =
        buffer + static_cast<size_t>(row) * mode->pitch + static_cast<size_t>(r.left) * bpp;
    out.insert(out.end(), at, at + static_cast<size_t>(r.right - r.left) * bpp);
  }
  return out;
}

// Where a main-window control lies on the screen (empty when it does not exist).
CRect ControlRect(CDrawpokerClientTable& t, XLONG id) {
  CDialog* w = t.GetMainWindow();
  CControlBase* c = w ? w->GetCtrl(id) : nullptr;
  if (!c) return CRect();
  XLONG wx = 0, wy = 0, x = 0, y = 0, cw = 0, ch = 0;
  w->GetPos(wx, wy);
  c->GetPos(x, y);
  c->GetSize(cw, ch);
  return CRect(wx + x, wy + y, wx + x + cw, wy + y + ch);
}

std::vector<XUBYTE> Shown(CDrawpokerClientTable& t, XLONG id) {
  return ShownIn(ControlRect(t, id));
}

// The lower half of a HELD mark, where its word stands: a neighbouring card turning towards the
// viewer may reach over its upper edge.
CRect MarkText(CDrawpokerClientTable& t, XLONG card) {
  CRect r = ControlRect(t, kHeld1 + card);
  r.top += (r.bottom - r.top) / 2;
  return r;
}

void VpRedrawTest::WatchHeld() {
  held.clear();
  heldFault.clear();
  CDrawpokerCards& cards = Mine().GetScreen()->GetCards();
  for (XLONG c = 0; c < 5; c++) {
    if (!(Mine().GetHoldFlags() & (16 >> c))) continue;
    CCardStack3D* stack = cards.GetTable().GetStack(c);
    CObject3D* card = stack ? stack->GetCard(1) : nullptr;
    ASSERT_TRUE(card && card->HasRect()) << "held card " << c + 1 << " lies nowhere";
    // Inside the card's picture, clear of the edges a neighbouring card's turn repaints.
    const CRect& r = card->GetRect();
    const CRect face(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
    held.push_back({c, face, ShownIn(face), ShownIn(MarkText(*client, c))});
    ASSERT_FALSE(held.back().pixels.empty());
  }
  ASSERT_FALSE(held.empty()) << "no card held";
}

void VpRedrawTest::CheckHeld() {
  if (!heldFault.empty() || held.empty()) return;
  // The draw is over once the drawn hand lies: its holds end there.
  if (Mine().GetState() == M::STATE_BETTING && !Mine().GetScreen()->GetCards().IsTurning()) {
    held.clear();
    return;
  }
  for (const SHeld& h : held) {
    std::string what;
    if (ShownIn(h.face) != h.pixels)
      what = "is no longer its face as held";
    else if (ShownIn(MarkText(*client, h.card)) != h.mark)
      what = "lost its HELD mark";
    if (what.empty()) continue;
    heldFault = "frame " + std::to_string(check->Frames()) + ": held card " +
                std::to_string(h.card + 1) + " " + what;
    return;
  }
}

TEST_F(VpRedrawTest, EveryFrameOfPlayedRoundsEqualsAFreshDrawing) {
  StartAndJoin(0);  // $0.25 a coin
  Sit();
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Turns(20)) << c.Report();
  // Dealt and drawn hands in turn: kings kept and a third drawn, nothing, a flush drawn to.
  const std::vector<XLONG> hands[] = {
      {C(12, 0), C(12, 1), C(2, 2), C(5, 3), C(8, 0), C(12, 2), C(3, 1), C(4, 1)},
      {C(1, 0), C(3, 1), C(5, 2), C(7, 3), C(9, 0), C(11, 1), C(2, 3), C(4, 0)},
      {C(0, 2), C(4, 2), C(6, 2), C(9, 2), C(1, 1), C(11, 2), C(3, 0), C(5, 0)},
  };
  for (int round = 0; round < 12; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    if (Mine().GetCredits() < 5) {
      Chip(round % 2 ? 3 : 4);
      client->OnControl(T::ID_INSERT);
      ASSERT_TRUE(c.Until([&] { return Settled(); })) << c.Report();
    }
    Script(hands[round % 3]);
    if (round % 2) {
      client->OnControl(T::ID_BET_MAX);
    } else {
      for (int b = 0; b <= round % 4; b++) {
        client->OnControl(T::ID_BET_ONE);
        ASSERT_TRUE(c.Turns(2)) << c.Report();
      }
      client->OnControl(T::ID_DEAL);
    }
    ASSERT_TRUE(c.Until([&] { return Mine().GetState() == M::STATE_DEALT && Settled(); }))
        << c.Report();
    client->OnControl(T::ID_HOLD_A + round % 5);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
    client->OnControl(T::ID_HOLD_B + (round + 2) % 5);
    ASSERT_TRUE(c.Until([&] { return Settled(); })) << c.Report();
    ASSERT_TRUE(c.Turns(3)) << c.Report();
    WatchHeld();
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(c.Until([&] { return Mine().GetState() == M::STATE_BETTING && Settled(); }))
        << c.Report();
    EXPECT_EQ(EndHeld(), "");
    ASSERT_TRUE(c.Turns(40)) << c.Report();
    if (round % 4 == 1) {
      client->OnControl(round % 8 == 1 ? T::ID_SCROLL_LEFT : T::ID_SCROLL_RIGHT);
      ASSERT_TRUE(c.Turns(60)) << c.Report();
    }
    if (round % 5 == 4) {
      // Cashed out: the coins fall and the seat is left; then taken again.
      client->OnControl(T::ID_CASHOUT);
      ASSERT_TRUE(c.Until([&] { return client->GetMySlot() < 0; }, 20000)) << c.Report();
      ASSERT_TRUE(c.Turns(20)) << c.Report();
      Sit();
    }
  }
  EXPECT_GT(c.Frames(), 500);
}

TEST_F(VpRedrawTest,
       EveryFrameOfRepeatANeighboursHandsLeavingTheTableAndCashOutsEqualsAFreshDrawing) {
  StartAndJoin(0);
  Sit();
  CTestSendersBeside senders(user);
  server->SetSenderMap(&senders);
  const XULONG bobId = TestAddUser(db, "bob", 1000.0);
  ASSERT_NE(bobId, 0u);
  CScriptedClient bob(server->GetGameCode(), TABLE_ID, bobId, &senders);
  neighbour = &bob;
  CRedrawCheck& c = *check;
  // The neighbour on the machine beside hers, in one of her side windows.
  const XLONG his = seat + 1 < T::SEATS ? seat + 1 : seat - 1;
  ASSERT_EQ(bob.AllocateSlot(his), 1);
  ASSERT_TRUE(c.Until([&] { return Taken(his); }, 2000)) << c.Report();
  auto request = [&](const char* packet, std::vector<std::pair<const char*, XLONG>> items) {
    ASSERT_EQ(bob.SendText(CScriptedClient::TABLE,
                           RequestText(packet, static_cast<XLONG>(bobId), his, items)),
              1);
    ASSERT_TRUE(c.Turns(5)) << c.Report();
  };
  request("drawpokerprv_moneyinsert",
          {{"drawpokerdata_mi_credits", 40}, {"drawpokerdata_mi_isbill", 0}});
  // Her hand with Bet Max, then Repeat for the next, the neighbour dealing and drawing between.
  Chip(4);
  client->OnControl(T::ID_INSERT);
  ASSERT_TRUE(c.Until([&] { return Settled(); })) << c.Report();
  const std::vector<XLONG> kings = {C(12, 0), C(12, 1), C(2, 2), C(5, 3),
                                    C(8, 0),  C(12, 2), C(3, 1), C(4, 1)};
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Script(kings);
    if (round) {
      // Repeat sets the last bet; the deal is the player's own click.
      client->OnControl(T::ID_REPEAT);
      ASSERT_TRUE(c.Turns(3)) << c.Report();
      ASSERT_EQ(Mine().GetBet(), 5);
      client->OnControl(T::ID_DEAL);
    } else {
      client->OnControl(T::ID_BET_MAX);
    }
    ASSERT_TRUE(c.Until([&] { return Mine().GetState() == M::STATE_DEALT && Settled(); }))
        << c.Report();
    request("drawpokerprv_deal",
            {{"drawpokerdata_deal_bet", 5}, {"drawpokerdata_deal_credits", 35 - 5 * round}});
    ASSERT_TRUE(c.Until([&] { return Settled(); })) << c.Report();
    client->OnControl(T::ID_HOLD_A);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
    client->OnControl(T::ID_HOLD_A + 1);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
    request("drawpokerprv_hold",
            {{"drawpokerdata_hold_flags", 3}, {"drawpokerdata_deal_cards", 1}});
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(c.Until([&] { return Mine().GetState() == M::STATE_BETTING && Settled(); }))
        << c.Report();
    ASSERT_TRUE(c.Turns(60)) << c.Report();  // the win's coins fly
    if (round == 1) {
      // Away to the lobby and back: the table shows its machines and cards again.
      ASSERT_EQ(client->SetActive(0), 1);
      ASSERT_TRUE(c.Turns(5)) << c.Report();
      ASSERT_EQ(client->SetActive(1), 1);
      ASSERT_TRUE(c.Turns(10)) << c.Report();
    }
  }
  // The neighbour cashes out and leaves; then she cashes out.
  request("drawpokerprv_cashout", {{"drawpokerdata_co_credits", 25}});
  ASSERT_TRUE(c.Turns(100)) << c.Report();
  ASSERT_EQ(bob.DeAllocateSlot(his), 1);
  ASSERT_TRUE(c.Until([&] { return !Taken(his); }, 2000)) << c.Report();
  client->OnControl(T::ID_CASHOUT);
  ASSERT_TRUE(c.Until([&] { return client->GetMySlot() < 0; }, 20000)) << c.Report();
  ASSERT_TRUE(c.Turns(60)) << c.Report();
  neighbour = nullptr;
  EXPECT_GT(c.Frames(), 500);
}

// Hide takes the machine's buttons away; the HELD marks of the held cards stay on the screen
// until the draw, and the panel's tab brings the buttons back.
TEST_F(VpRedrawTest, HiddenButtonsLeaveTheHeldMarksShowing) {
  StartAndJoin(0);
  Sit();
  CRedrawCheck& c = *check;
  Chip(4);
  client->OnControl(T::ID_INSERT);
  ASSERT_TRUE(c.Until([&] { return Settled(); })) << c.Report();
  const std::vector<XUBYTE> empty = Shown(*client, kHeld1);
  Script({C(12, 0), C(12, 1), C(2, 2), C(5, 3), C(8, 0), C(12, 2), C(3, 1), C(4, 1)});
  client->OnControl(T::ID_BET_MAX);
  ASSERT_TRUE(c.Until([&] { return Mine().GetState() == M::STATE_DEALT && Settled(); }))
      << c.Report();
  client->OnControl(T::ID_HOLD_A);
  client->OnControl(T::ID_HOLD_A + 1);
  ASSERT_TRUE(c.Turns(5)) << c.Report();
  const std::vector<XLONG> marks = {kHeld1, kHeld1 + 1};
  std::vector<std::vector<XUBYTE>> held;
  for (XLONG id : marks) held.push_back(Shown(*client, id));
  ASSERT_FALSE(held[0].empty());
  ASSERT_NE(held[0], empty) << "no HELD mark drawn";
  client->OnControl(T::ID_HIDE);
  ASSERT_TRUE(c.Turns(10)) << c.Report();
  XLONG bx = 0, by = 0;
  client->GetButtonsWindow()->GetPos(bx, by);
  EXPECT_EQ(by, 600) << "the buttons stay in view";
  for (size_t m = 0; m < marks.size(); m++)
    EXPECT_EQ(Shown(*client, marks[m]), held[m]) << "HELD mark " << m + 1 << " went with Hide";
  // The tab brings the buttons back; the draw ends the holds and their marks.
  client->GetPanel()->SwitchPanels(CTablePanel::PAGE_BETS);
  ASSERT_TRUE(c.Turns(5)) << c.Report();
  ASSERT_TRUE(client->IsControlEnabled(T::ID_DEAL));
  client->OnControl(T::ID_DEAL);
  ASSERT_TRUE(c.Until([&] { return Mine().GetState() == M::STATE_BETTING && Settled(); }))
      << c.Report();
  ASSERT_TRUE(c.Turns(5)) << c.Report();
  EXPECT_EQ(Shown(*client, kHeld1), empty);
}

// Every lamp of the machines shows only its shape: where its picture is clear the machine beneath
// shows through (the win arrow, the logo lamps and the rest once blinked in black squares).
TEST_F(VpRedrawTest, EveryLampShowsItsShapeOverTheMachineBeneath) {
  StartAndJoin(0);
  CRedrawCheck& c = *check;
  ASSERT_TRUE(c.Turns(20)) << c.Report();
  CScreenBase* screen = glb->activeScreen;
  const SVmode* mode = screen->GetActiveMode();
  // What lies beneath: the table's background with the cards lying on it (the frames' own check
  // holds the layer to a fresh composition of them).
  const CBitmap* under = screen->persistent;
  ASSERT_TRUE(mode && under);
  ASSERT_EQ(under->bytesPerPixel, mode->bytesPerPixel);
  const XLONG bpp = mode->bytesPerPixel;
  // The middle window's win row, bet column, logo, HELD mark, credit and idle lamps, the view
  // arrows, and the side windows' column, row, logo, HELD mark and credit lamps.
  const XLONG lamps[] = {311, 301, 341, 162, 351, 187, 160, 161, 321, 331, 343, 167, 352};
  for (XLONG id : lamps) {
    SCOPED_TRACE(testing::Message() << "lamp " << id);
    // The logo lamps also follow their own timer: lit again until a drawn frame shows them lit.
    for (int tries = 0; tries < 5; tries++) {
      ASSERT_EQ(client->SetControlAppearance(id, 1), 1);
      ASSERT_TRUE(c.Turns(3)) << c.Report();
      if (client->IsControlShown(id)) break;
    }
    ASSERT_TRUE(client->IsControlShown(id));
    const CRect r = ControlRect(*client, id);
    const std::vector<XUBYTE> shown = ShownIn(r);
    const XLONG w = r.right - r.left;
    auto beneath = [&](XLONG x, XLONG y) {
      const XUBYTE* at = under->pixels + static_cast<size_t>(r.top + y) * under->pitch +
                         static_cast<size_t>(r.left + x) * bpp;
      return std::vector<XUBYTE>(at, at + bpp);
    };
    auto on = [&](XLONG x, XLONG y) {
      const auto at = shown.begin() + (static_cast<long>(y) * w + x) * bpp;
      return std::vector<XUBYTE>(at, at + bpp);
    };
    EXPECT_EQ(on(0, 0), beneath(0, 0)) << "the top-left corner hides the machine";
    EXPECT_EQ(on(w - 1, 0), beneath(w - 1, 0)) << "the top-right corner hides the machine";
    bool lit = false;
    for (XLONG y = 0; y < r.bottom - r.top && !lit; y++)
      for (XLONG x = 0; x < w && !lit; x++) lit = on(x, y) != beneath(x, y);
    EXPECT_TRUE(lit) << "the lamp shows nothing";
    ASSERT_EQ(client->SetControlAppearance(id, 0), 1);
    ASSERT_TRUE(c.Turns(3)) << c.Report();
  }
}

}  // namespace
}  // namespace vp
