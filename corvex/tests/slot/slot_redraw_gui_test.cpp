// The slot table's screen after every frame equals a fresh drawing of its windows: a machine
// played for many spins at $0.25 with bet one, bet max and the handle, inserts, wins, bonus items
// and their losses to the claw, the bonus game, the parrot's walk, fireworks and cash-outs; and
// the persistent layer beneath, against a fresh build of the table's background, as the view
// moves between the cash-outs and the next seat.
#include <memory>

#include "corvex/tests/slot/slot_client_fixture.h"
#include "corvex/tests/support/redraw_check.h"
#include "std/main/dialogtext.h"
#include "std/reels/slottables.h"

namespace {

class SlotRedrawTest : public RedrawTest<SlotClientTest> {
protected:
  bool Until(const std::function<bool()>& done) { return check->Until(done); }
  bool Turns(int n) { return check->Turns(n); }
  // The outcome draw at the foot of `row`'s band for `coins`, then a bonus draw and fill stops.
  void ScriptRow(XLONG row, XLONG coins) {
    const XLONG column = SlotColumn(0, coins);
    Script({static_cast<XULONG>(tables.thresholds[row][column]),
            static_cast<XULONG>(tables.bonusThresholds[row % TSlotTables::BONUS_ROWS][column]), 1,
            3, 5, 7});
  }
  std::string Failure() const { return check->Report(); }
  // The persistent layer holds the background of the current view and coin value.
  bool PersistentIsFresh(const std::string& when) {
    std::unique_ptr<CBitmap> fresh(NewBitmapLike(client->GetBackground(), 800, 600));
    return fresh && client->ComposeBackground(fresh.get()) == 1 &&
           check->PersistentIs(*fresh, when);
  }

  TSlotTables tables;
};

TEST_F(SlotRedrawTest, EveryFrameOfAPlayedMachineEqualsAFreshDrawing) {
  tables.Build();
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
        ASSERT_TRUE(PersistentIsFresh("at view " + std::to_string(client->GetView())))
            << Failure();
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
