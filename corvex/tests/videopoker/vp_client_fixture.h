#pragma once
// The video-poker client table beside the real server table in one process, as the plug-in runs
// them offline: an 800 x 600 screen on the dummy driver, the staged kit, the file database with
// the player, decks that deal what a test asks for, and the plug-in's loop on the fake clock.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/videopoker/vp_table_fixture.h"
#include "std/drawpoker/drawpokerclienttable.h"
#include "std/drawpoker/drawpokerwire.h"
#include "std/table/tablepanel.h"
#include "std/table/tablesources.h"

namespace vp {

class VpClientTest : public TableClockTest {
protected:
  static constexpr XULONG TABLE_ID = 2037;

  void SetUp() override {
    TableClockTest::SetUp();
    screen = StartWindowedScreen("Video poker table", 800, 600, 24);
    ASSERT_NE(screen, nullptr) << LastError();
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                              "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    xSeedRandomizer(37);
    user = TestAddUser(db, "ann", cash);
    ASSERT_NE(user, 0u);
    local = CLocalSenderMap(user);
  }
  void TearDown() override {
    EndTables();
    glb->winCtrl->RemoveAll();
    defaults.Free();
    StopWindowedScreen(screen);
    TableClockTest::TearDown();
  }

  XLONG InitClient() {
    client = std::make_unique<CDrawpokerClientTable>();
    client->SetUserId(user);
    client->SetUserName("ann");
    return client->InitTable(TABLE_ID, 0, 0, 0);
  }
  // Both tables, as the plug-in's entry makes them offline, at coin choice `coins`.
  void Start(XLONG coins = 2) {
    server = std::make_unique<CDrawpokerServerTable>();
    server->SetSenderMap(&local);
    server->SetRandom(&chance);
    server->SetMaxIdle(2);
    ASSERT_EQ(server->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    server->SetCoinValue(coins);
    serverStarted = true;
    ASSERT_EQ(InitClient(), 1) << LastError();
  }
  bool Loop() {
    xTestAdvanceClock(20);
    xHandler();
    serverResult = server ? server->ServerHandler() : 1;
    clientResult = client->ClientHandler();
    return serverResult && clientResult && !client->IsDone();
  }
  bool LoopUntil(const std::function<bool()>& done, int turns = 5000) {
    for (int i = 0; i < turns; i++) {
      if (done()) return true;
      if (!Loop()) return done();
    }
    return done();
  }
  void Loops(int n) {
    for (int i = 0; i < n; i++) Loop();
  }
  // Joined and in play, the table's "GameSpec" read.
  void StartAndJoin(XLONG coins = 2) {
    Start(coins);
    ASSERT_TRUE(LoopUntil([&] {
      return client->IsJoined() && client->GetClientState() == CClientTableBase::STATE_GAME &&
             client->GetCoinChoice() == coins;
    })) << LastError();
  }
  // Seated on the middle machine (the view's), its money known.
  void Sit() {
    client->OnControl(CDrawpokerClientTable::ID_SEAT);
    ASSERT_TRUE(LoopUntil([&] {
      return client->GetMySlot() >= 0 && client->GetVirtualMoney(client->GetMySlot()) > 0;
    })) << LastError() << " slot " << client->GetMySlot() << " money "
        << (client->GetMySlot() >= 0 ? client->SeatMoney(client->GetMySlot()) : -9);
    seat = client->GetMySlot();
  }
  CDrawpokerClientMachine& Mine() { return *client->Machine(seat); }
  // Waits until no card of any machine turns and the machine's buttons are set again.
  bool Settle() {
    return LoopUntil([&] {
      for (XLONG s = 0; s < CDrawpokerClientTable::SEATS; s++)
        if (client->Machine(s)->GetScreen()->GetCards().IsTurning()) return false;
      return !client->GetTableNode()->IsDataAvailable();
    });
  }
  void Chip(XLONG chip) { client->GetPanel()->SelectChip(chip); }
  void EndTables() {
    if (client) client->ExitTable();
    client.reset();
    if (server && serverStarted) server->ExitTable();
    server.reset();
    serverStarted = false;
  }
  XDOUBLE Cash() {
    XDOUBLE c = 0;
    XLONG result = 0;
    EXPECT_EQ(db.GetUserCash(user, c, result), 1);
    return c;
  }
  // The next deal and draw give these cards (fresh deck per deal, as the server machine draws).
  void Script(const std::vector<XLONG>& cards) {
    chance.Set(DeckScript(cards));
  }

  CDibScreen* screen = nullptr;
  CResData defaults;
  CLocalSenderMap local{0};
  CScriptedRandom chance;
  std::unique_ptr<CDrawpokerServerTable> server;
  std::unique_ptr<CDrawpokerClientTable> client;
  bool serverStarted = false;
  XULONG user = 0;
  XDOUBLE cash = 1000.0;
  XLONG seat = -1;
  XLONG serverResult = 1, clientResult = 1;
};

}  // namespace vp
