// The slot game's entry as the client launches it offline: reels.so behind the loader reaches its
// frame loop with the machines shown and no error text, and returns 1 once the player closes the
// table; the same entry in-process, its server table forced to the mega jackpot at four coins,
// shows the display until the player closes it and books 5000 less the stake plus the jackpot.
#include "corvex/tests/support/plugin_module.h"
#include "corvex/tests/table/offline_fixture.h"
#include "std/reels/slotentry.h"
#include "std/reels/slottables.h"
#include "std/table/tablepanel.h"

namespace {

constexpr XLONG kMachine = 166;  // the window of seat 0
constexpr XLONG kMain = 110, kClose = 13;
constexpr XLONG kDisplay = 362;  // the mega-jackpot display's control
constexpr XLONG kSeat = 122, kInsert = 157, kBetMax = 152, kCashOut = 159, kCloseJackpot = 165;

// A shown window `id` that holds control `control` (the options dialog and the table's main
// window share id 110).
CDialog* ShownWith(XLONG id, XLONG control) {
  CWinCtrl* windows = glb ? glb->winCtrl : nullptr;
  if (!windows) return nullptr;
  for (windows->WinFirst(); windows->WinExists(); windows->WinNext()) {
    CWindowBase* w = windows->GetWindow();
    auto* d = dynamic_cast<CDialog*>(w);
    if (d && w->GetID() == id && !(w->GetFlags() & XWIN_HIDDEN) && d->GetCtrl(control)) return d;
  }
  return nullptr;
}

XLONG StateIn(XLONG window, XLONG control) {
  CControlBase* c = CPlayerDriver::Control(window, control);
  return c ? c->GetState() : -1;
}

bool Enabled(XLONG window, XLONG control) {
  const XLONG s = StateIn(window, control);
  return s != -1 && s != CS_DISABLED && s != CS_HIDDEN;
}

class SlotEntryTest : public OfflineTest {
protected:
  void ClickIn(CDialog* d, XLONG control) {
    ASSERT_NE(d, nullptr);
    player.ClickOn(d, d->GetCtrl(control));
  }
  // The options taken as they stand ($0.25), then the table shows its machines.
  void AcceptOptions() {
    player.Then(
        "the options", [] { return ShownWith(CClientCreateTable::DIALOG_ID, 119) != nullptr; },
        [this] {
          ClickIn(ShownWith(CClientCreateTable::DIALOG_ID, 119), CClientCreateTable::BUTTON_OK);
        });
  }
  void CloseTable() {
    player.Then(
        "the close", [] { return Enabled(kMachine, kSeat) && ShownWith(kMain, kClose); },
        [this] { ClickIn(ShownWith(kMain, kClose), kClose); });
  }
  TGameArgs Args() { return {user, 3, nullptr, nullptr, "ann", nullptr, &message, XGAME_CREATOR}; }

  TServerMessage message{};
};

class SlotModuleTest : public SlotEntryTest, protected TPluginModule {
protected:
  void SetUp() override {
    SlotEntryTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Load("reels"));
  }
  void TearDown() override {
    Free();
    SlotEntryTest::TearDown();
  }
};

TEST_F(SlotModuleTest, TheCreatorsXMainReachesItsLoopWithoutAnErrorAndEndsWithOne) {
  std::string errorAtLoop = "(the loop was never reached)";
  long framesAtLoop = 0;
  AcceptOptions();
  player.Then(
      "the machines",
      [] { return StateIn(kMachine, kSeat) == CS_NORMAL && ShownWith(kMain, kClose); },
      [&] {
        errorAtLoop = LastError();
        framesAtLoop = player.frames;
      });
  // A few more turns of the loop before the player leaves.
  player.Then(
      "more turns", [&] { return player.frames > framesAtLoop + 20; }, [] {});
  CloseTable();
  const TGameArgs a = Args();
  EXPECT_EQ(
      entry(a.userId, a.tableId, a.chat, a.hostLink, a.userName, a.sound, a.serverMessage, a.flags),
      1)
      << LastError();
  EXPECT_TRUE(player.steps.empty()) << player.steps.front().what;
  EXPECT_EQ(errorAtLoop, "No error");
  EXPECT_EQ(LastError(), "No error");
  // The windows went with the table; the screen flips again for the host.
  EXPECT_EQ(CPlayerDriver::Window(kMachine), nullptr);
  EXPECT_EQ(screen->flipEnabled, 1);
}

TEST_F(SlotEntryTest, AForcedJackpotThroughTheEntrysLoopIsShownClosedAndBooked) {
  // The draw at the foot of the jackpot band of $0.25 x 4 coins, the server's only draw.
  TSlotTables tables;
  tables.Build();
  CScriptedRandom draws;
  draws.Set({static_cast<XULONG>(tables.thresholds[TSlotTables::JACKPOT_ROW][SlotColumn(0, 4)])});
  bool displayWaited = false;
  AcceptOptions();
  player.Then(
      "the seat", [] { return Enabled(kMachine, kSeat); },
      [this] { player.Click(kMachine, kSeat); });
  player.Then(
      "the $5 bill", [] { return Enabled(CTablePanel::DLG_CHIPS, CTablePanel::ID_CHIP1 + 2); },
      [this] { player.Click(CTablePanel::DLG_CHIPS, CTablePanel::ID_CHIP1 + 2); });
  player.Then(
      "the insert", [] { return Enabled(kMachine, kInsert); },
      [this] { player.Click(kMachine, kInsert); });
  player.Then(
      "bet max", [] { return Enabled(kMachine, kBetMax); },
      [this] { player.Click(kMachine, kBetMax); });
  // The display waits for the player once it has shown the amount, name and date.
  player.Then(
      "the display's close", [] { return StateIn(kMachine, kCloseJackpot) == CS_NORMAL; },
      [&] {
        displayWaited = StateIn(kMachine, kDisplay) == CS_NORMAL;
        player.Click(kMachine, kCloseJackpot);
      });
  player.Then(
      "the display gone", [] { return StateIn(kMachine, kDisplay) == CS_HIDDEN; }, [] {});
  player.Then(
      "cash out", [] { return Enabled(kMachine, kCashOut); },
      [this] { player.Click(kMachine, kCashOut); });
  CloseTable();
  EXPECT_EQ(xRunSlotEntry(Args(), &draws), 1) << LastError();
  EXPECT_TRUE(player.steps.empty()) << player.steps.front().what;
  EXPECT_TRUE(displayWaited);
  EXPECT_TRUE(draws.Used());
  EXPECT_EQ(LastError(), "No error");
  XDOUBLE cash = 0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserCash(user, cash, result), 1);
  EXPECT_EQ(cash, 5000.0 - 1.0 + 5000.0);
}

}  // namespace
