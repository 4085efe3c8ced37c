#pragma once
// A null client table with the panel of the staged xrs/panel.xrs, over the tables' dialog
// fixture: its script (table.xrs in the test folder) names the panel's and holds one window of
// the game's own (200) for the panel's optional dialogs.
#include <cstdio>
#include <memory>

#include "corvex/tests/table/tabledialog_fixture.h"
#include "std/table/tablepanel.h"
#include "std/table/testing/client_harness.h"

// The null game with the money of its seats set by the test, counting the panel's calls.
class CPanelGame : public CNullClientGame {
public:
  using CNullClientGame::CNullClientGame;
  void SetMoney(XLONG seat, XDOUBLE amount) { money[seat] = amount; }
  XLONG PanelSwitched() override { return ++switches; }
  XLONG UpdateMusic() override {
    musicUpdates++;
    return CNullClientGame::UpdateMusic();
  }
  XLONG switches = 0, musicUpdates = 0;
};

class PanelTest : public TableDialogTest {
protected:
  static constexpr XULONG kUser = 41;

  void SetUp() override {
    TableDialogTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
    FILE* f = std::fopen("table.xrs", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("; script\n"
               "{ = Strings\n    IDS_PANEL = 11000, \"xrs/panel.xrs\"\n}\n"
               "{ = Defines\n    IDD_GAME = 200\n}\n"
               "{ = Window, IDD_GAME\n    Create = \"\", 300, 200, 200, 80, XWIN_FRAME\n}\n",
               f);
    std::fclose(f);
  }
  void TearDown() override {
    if (game) game->ExitTable();
    game.reset();
    CommBaseExit();
    TableDialogTest::TearDown();
  }
  // A table of 5 seats with the panel; 0 when it did not start.
  XLONG Start(XULONG tableId = 1007) {
    game = std::make_unique<CPanelGame>("MWHEEL", 5);
    game->SetUserId(kUser);
    game->SetUserName("ann");
    game->tableScript = "table.xrs";
    return game->InitTable(tableId, 0, 0, 0);
  }
  // The user takes seat `seat` with `cash`.
  void Sit(XLONG seat, XDOUBLE cash) {
    game->Seat(seat)->userId = kUser;
    game->SetMoney(seat, cash);
  }
  CTablePanel* Panel() { return game->GetPanel(); }
  CControlBase* Control(XLONG dialog, XLONG id) {
    CDialog* d = Panel()->GetDialog(dialog);
    return d ? d->GetCtrl(id) : nullptr;
  }
  const char* Text(XLONG dialog, XLONG id) {
    CControlBase* c = Control(dialog, id);
    return c && c->GetTextBuffer(0) ? c->GetTextBuffer(0) : "";
  }
  // `n` 20 ms turns of the object timers (the first update only starts timers just added).
  static void Tick(int n = 1) {
    xUpdateObjTimers();
    for (int i = 0; i < n; i++) {
      xTestAdvanceClock(20);
      xUpdateObjTimers();
    }
  }
  static std::pair<XLONG, XLONG> Pos(CWindowBase* w) {
    XLONG x = 0, y = 0;
    w->GetPos(x, y);
    return {x, y};
  }

  std::unique_ptr<CPanelGame> game;
};
