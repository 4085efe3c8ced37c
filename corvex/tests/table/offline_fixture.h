#pragma once
// A null game's client and server tables side by side in one process, as the plug-in's entry
// runs them offline: the framework's window and an 800 x 600 screen (the dummy driver, or X under
// Xvfb), the host's default script, the test's options script, a player who pushes SDL events at
// the dialogs, and the lobby's join-table node.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "corvex/tests/support/player_driver.h"
#include "corvex/tests/table/table_fixture.h"
#include "std/table/clientcreatetable.h"
#include "std/table/testing/client_harness.h"

class OfflineTest : public TableTest {
protected:
  void SetUp() override {
    TableTest::SetUp();
    screen = StartWindowedScreen("Null table", 800, 600, 24);
    ASSERT_NE(screen, nullptr) << LastError();
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                              "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    const char* src = getenv("CORVEX_TEST_SRC");
    options = std::string(src ? src : ".") + "/corvex/tests/table/nulloptions.xrs";
    xSeedRandomizer(31);
    user = TestAddUser(db, "ann", 5000.0);
    ASSERT_NE(user, 0u);
    local = CLocalSenderMap(user);
    ASSERT_EQ(RegisterMsg(&player, 2, 1), 1);
    player.Started();
  }
  void TearDown() override {
    UnRegisterMsgAll(&player);
    if (client) client->ExitTable();
    client.reset();
    EndTable();
    lobby.reset();
    glb->winCtrl->RemoveAll();
    defaults.Free();
    StopWindowedScreen(screen);
    TableTest::TearDown();
  }
  // Both tables of the creator, as the plug-in's entry makes them offline, and the lobby's node
  // that hears the table's trigger.
  void Start() {
    MakeTable();
    table->SetSenderMap(&local);
    table->SetCreatorId(user);
    table->SetMaxIdle(5);
    table->SetBetTime(15);
    client = std::make_unique<CNullClientGame>("MWHEEL", 5);
    client->SetUserId(user);
    client->SetUserName("ann");
    client->optionsFile = options;
    ASSERT_EQ(client->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    client->SetCreateTable(1);
    lobby = std::make_unique<CCommNode>();
    lobby->SetId(0);
    lobby->SetName("MWHEEL", ":joinTableNode", TABLE_ID, 0, 0);
    lobby->SetObjName("MWHEEL", "Client");
    ASSERT_EQ(lobby->InitCommNode(CNODE_CLIENT), 1) << LastError();
    ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    started = true;
  }
  // One turn of the plug-in's loop: the frame, the server table, the client table.
  bool Loop() {
    xTestAdvanceClock(20);
    xHandler();
    serverResult = table->ServerHandler();
    clientResult = client->ClientHandler();
    HearLobby();
    return serverResult && clientResult && !client->IsDone();
  }
  bool LoopUntil(const std::function<bool()>& done, int turns = 5000) {
    return TurnUntil(done, turns, [this] { return Loop(); });
  }
  // The player's clicks on the options dialog once it shows: each control of `ids` in turn, a
  // radio or check box on its box (the script's boxes are 14 pixels at the left).
  void ClickOptions(std::vector<XLONG> ids) {
    player.Then(
        "the options dialog",
        [] { return CPlayerDriver::Window(CClientCreateTable::DIALOG_ID) != nullptr; },
        [this, ids] {
          for (XLONG id : ids) {
            const bool button =
                id == CClientCreateTable::BUTTON_OK || id == CClientCreateTable::BUTTON_CANCEL;
            player.Click(CClientCreateTable::DIALOG_ID, id, button ? -1 : 7);
          }
        });
  }
  // The first items of what reached the lobby's node.
  void HearLobby() {
    while (lobby && lobby->IsDataAvailable() && lobby->RecvKCBLPacket()) {
      CKCBL& doc = lobby->RecvDocument();
      doc.MainChunk();
      if (doc.FirstItem() && doc.GetKeyword()) heard.push_back(doc.GetKeyword());
      lobby->RecvKCBLFree();
    }
  }

  CDibScreen* screen = nullptr;
  CResData defaults;
  CPlayerDriver player;
  CLocalSenderMap local{0};
  std::unique_ptr<CNullClientGame> client;
  std::unique_ptr<CCommNode> lobby;
  std::vector<std::string> heard;
  size_t Heard(const char* keyword) const { return std::count(heard.begin(), heard.end(), keyword); }
  std::string options;
  XULONG user = 0;
  XLONG serverResult = 1, clientResult = 1;
};
