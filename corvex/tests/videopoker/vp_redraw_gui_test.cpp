// The video-poker table's screen after every frame equals a fresh drawing of its windows: rounds
// with bet one and bet max, holds, draws that win and lose, the view scrolled, inserts and
// cash-outs with their falling coins.
#include "corvex/tests/support/redraw_check.h"
#include "corvex/tests/videopoker/vp_client_fixture.h"

namespace vp {
namespace {

using T = CDrawpokerClientTable;
using M = CDrawpokerClientMachine;

constexpr XLONG C(XLONG rank, XLONG suit) { return suit * 13 + rank; }

class VpRedrawTest : public RedrawTest<VpClientTest> {
protected:
  // No card of any machine turns and no answer waits.
  bool Settled() {
    for (XLONG s = 0; s < T::SEATS; s++)
      if (client->Machine(s)->GetScreen()->GetCards().IsTurning()) return false;
    return !client->GetTableNode()->IsDataAvailable();
  }
};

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
    client->OnControl(T::ID_DEAL);
    ASSERT_TRUE(c.Until([&] { return Mine().GetState() == M::STATE_BETTING && Settled(); }))
        << c.Report();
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

}  // namespace
}  // namespace vp
