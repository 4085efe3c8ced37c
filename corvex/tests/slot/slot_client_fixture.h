#pragma once
// The slot client table beside the real slot server table in one process, as the plug-in runs
// them offline: an 800 x 600 screen (the dummy driver), the staged kit, the file database with
// the player, a scripted source for the server's draws, and the plug-in's frame on the fake clock.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/table/game_client_fixture.h"
#include "std/reels/slmachineclienttable.h"
#include "std/reels/slmachineservertable.h"
#include "std/reels/slottables.h"
#include "std/table/tablesources.h"

class SlotClientTest
    : public GameClientTest<CSlMachineClientTable, CSlMachineServerTable, 3> {
protected:
  SlotClientTest() : GameClientTest("Slot table", 17, 5000.0) {}

  // Both tables, as the plug-in's entry makes them offline; coin value index `coin`.
  void Start(XLONG coin = 0) {
    server = std::make_unique<CSlMachineServerTable>();
    server->SetSenderMap(&local);
    server->SetLocalPlay(1);
    server->SetRandom(&draws);
    server->SetMaxIdle(2);
    ASSERT_EQ(server->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    server->SetCoinValueIndex(coin);
    serverStarted = true;
    ASSERT_EQ(InitClient(), 1) << LastError();
  }
  // Joined and seated at `seat` with its machine active.
  void StartAndSit(XLONG seat = 1, XLONG coin = 0) {
    Start(coin);
    ASSERT_TRUE(LoopUntil([&] { return client->IsJoined() && client->GetSeatButtonState() == 2; }))
        << LastError();
    ASSERT_EQ(client->SetWantToAllocSlot(seat + 1), 1);
    ASSERT_TRUE(LoopUntil([&] {
      return client->Machine(seat)->IsActive() && client->GetMoneyLeft(seat) >= 0.0 &&
             client->GetCoinValueIndex() == coin;
    })) << LastError();
    mine = seat;
  }
  CClientMachine& Mine() { return *client->Machine(mine); }
  // A press in the own window.
  void Press(XLONG control) {
    client->OnControl(CSlMachineClientTable::FIRST_WINDOW + mine, control);
  }
  XLONG StateOf(XLONG seat, XLONG control) {
    CControlBase* c = client->GetWindow(seat)->GetCtrl(control);
    return c ? c->GetState() : -1;
  }
  // The server's outcome draw and bonus draw for the next spin (see the server's draw order).
  void Script(std::vector<XULONG> values) { draws.Set(std::move(values)); }
  // The outcome draw at the foot of `row`'s band for `coins` at the first coin value, then a
  // bonus draw (row mod the bonus rows) and fill stops.
  void ScriptRow(XLONG row, XLONG coins) {
    static const TSlotTables tables = [] {
      TSlotTables t;
      t.Build();
      return t;
    }();
    const XLONG column = SlotColumn(0, coins);
    Script({static_cast<XULONG>(tables.thresholds[row][column]),
            static_cast<XULONG>(tables.bonusThresholds[row % TSlotTables::BONUS_ROWS][column]), 1,
            3, 5, 7});
  }

  // Whether the rows of the panel's chat window (oldest first; a long line takes two) show
  // `text`.
  bool ChatRowsShow(const std::string& text) {
    CDialog* chat = client->GetPanel()->GetDialog(CTablePanel::DLG_CHAT);
    std::string rows;
    for (XLONG id = 406; chat && id >= 404; id--) {
      CControlBase* row = chat->GetCtrl(id);
      const char* shown = row ? row->GetTextBuffer(0) : nullptr;
      rows += shown ? shown : "";
    }
    return rows.find(text) != std::string::npos;
  }

  CScriptedRandom draws;
  XLONG mine = 1;
};
