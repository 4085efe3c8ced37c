#pragma once
// The slot client table beside the real slot server table in one process, as the plug-in runs
// them offline: an 800 x 600 screen (the dummy driver), the staged kit, the file database with
// the player, a scripted source for the server's draws, and the plug-in's frame on the fake clock.
#include <filesystem>
#include <functional>
#include <memory>

#include "corvex/tests/table/table_fixture.h"
#include "std/reels/slmachineclienttable.h"
#include "std/reels/slmachineservertable.h"
#include "std/table/tablesources.h"

class SlotClientTest : public TableClockTest {
protected:
  static constexpr XULONG TABLE_ID = 3;

  void SetUp() override {
    TableClockTest::SetUp();
    screen = StartWindowedScreen("Slot table", 800, 600, 24);
    ASSERT_NE(screen, nullptr) << LastError();
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                              "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    xSeedRandomizer(17);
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
    client = std::make_unique<CSlMachineClientTable>();
    client->SetUserId(user);
    client->SetUserName("ann");
    return client->InitTable(TABLE_ID, 0, 0, 0);
  }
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
  bool Loop() {
    xTestAdvanceClock(20);
    xHandler();
    serverResult = server ? server->ServerHandler() : 1;
    clientResult = client->ClientHandler();
    return serverResult && clientResult && !client->IsDone();
  }
  bool LoopUntil(const std::function<bool()>& done, int turns = 20000) {
    for (int i = 0; i < turns; i++) {
      if (done()) return true;
      if (!Loop()) return done();
    }
    return done();
  }
  void Loops(int n) {
    for (int i = 0; i < n; i++) Loop();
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
  // The server's outcome draw and bonus draw for the next spin (see the server's draw order).
  void Script(std::vector<XULONG> values) { draws.Set(std::move(values)); }

  CDibScreen* screen = nullptr;
  CResData defaults;
  CLocalSenderMap local{0};
  CScriptedRandom draws;
  std::unique_ptr<CSlMachineServerTable> server;
  std::unique_ptr<CSlMachineClientTable> client;
  bool serverStarted = false;
  XULONG user = 0;
  XDOUBLE cash = 5000.0;
  XLONG mine = 1;
  XLONG serverResult = 1, clientResult = 1;
};
