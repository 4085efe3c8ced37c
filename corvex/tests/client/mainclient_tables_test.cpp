// The lobby's table selection window in the program, offline: each game's button opens its
// window, a click on a table nobody created asks the offline user process for it, and the lobby
// takes that table with the creator flag into its launch state (where the game, not installed
// here, cannot be loaded).
#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/clientdialogs.h"
#include "std/main/tablewindow.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kBar = 2002;
constexpr XLONG kQuit = 135;

}  // namespace

class MainClientTablesTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(obdbUser{});
    // Every game of the staged list is offered: the installation check is skipped.
    glb->debugByte = 1;
    // Before the player, who looks at what it saw.
    ASSERT_EQ(RegisterMsg(&log, 2, 2), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&log);
    glb->debugByte = 0;
    MainClientTest::TearDown();
  }
  CStateLog log;
};

TEST_F(MainClientTablesTest, EachGamesButtonOpensItsTablesAndANewTableIsCreatedOffline) {
  const struct {
    XLONG button;
    XULONG base;
    const char* firstRoom;
  } games[] = {{220, 10240000, "VIP-Room"},
               {221, 10368000, "VIP Poker Hall"},
               {222, 10496000, "VIP Slot Hall"},
               {223, 10624000, "VIP-Room"}};
  for (const auto& g : games) {
    const std::string what = std::to_string(g.base);
    player.Then(
        "the lobby for " + what, [] { return InState(10) && CPlayerDriver::Window(kLobby); },
        [this, g] {
          xGetErrorObject()->Clear();
          player.Click(kLobby, g.button);
        });
    player.Then(
        "the tables of " + what,
        [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
        [this, g] {
          EXPECT_EQ(LastCode(), XERR_NONE) << LastError();
          CTableWindow* w = mainClient->GetTableWindow();
          ASSERT_NE(w, nullptr);
          EXPECT_EQ(w->List().BaseTableId(), g.base);
          EXPECT_EQ(CPlayerDriver::Text(CTableWindow::WINDOW, CTableWindow::ROOM_TITLE),
                    g.firstRoom);
          EXPECT_EQ(CPlayerDriver::Text(CTableWindow::WINDOW, CTableWindow::BALANCE), "$5000.00");
          log.seen.clear();
          player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2);
        });
    player.Then(
        "the table of " + what, [g] { return mainClient->LaunchTableId() == g.base + 3; },
        [this] {
          EXPECT_EQ(mainClient->LaunchCreator(), 1);
          EXPECT_EQ(log.seen.count(16), 1u);
          EXPECT_EQ(log.seen.count(20), 0u) << "left the tables before the table was made";
        });
    // No game's plug-in lies beside the test program: the launch reports the failed load and
    // the free that follows it, and the player is back at the tables.
    for (const char* text : {"LoadDynamicLibrary: Unable to load dynamic library",
                             "FreeDynamicLibrary: Unable to find specified library (handle)"})
      player.Then(
          std::string("the box ") + text,
          [] { return CPlayerDriver::Window(CClientDialogs::MESSAGE_BOX) != nullptr; },
          [this, text] {
            EXPECT_EQ(
                CPlayerDriver::Text(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_TEXT),
                text);
            EXPECT_EQ(
                CPlayerDriver::Text(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_TITLE),
                "Error");
            player.Click(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_CLOSE);
          });
    player.Then(
        "the tables of " + what + " again",
        [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
        [this] { player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE); });
  }
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] {
        EXPECT_EQ(mainClient->GetTableWindow(), nullptr);
        player.Click(kBar, 1002);
      });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 101); });
  EXPECT_EQ(Run(), 1) << LastError();
}

TEST_F(MainClientTablesTest, TheLobbyButtonLeavesTheTablesForTheLobby) {
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] { player.Click(kLobby, 220); });
  player.Then(
      "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] {
        // While the window runs the lobby node is its own.
        log.seen.clear();
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  player.Then(
      "the lobby again", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] {
        EXPECT_EQ(mainClient->GetTableWindow(), nullptr);
        EXPECT_EQ(mainClient->LaunchTableId(), 0u);
        EXPECT_EQ(log.seen.count(16), 0u);
        EXPECT_EQ(CPlayerDriver::Window(CTableWindow::WINDOW), nullptr);
        player.Click(kBar, 1002);
      });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 101); });
  EXPECT_EQ(Run(), 1) << LastError();
  // The table window's panel kept its options beside the lobby's.
  EXPECT_NE(ReadFile("options.cfg").find("JoinTable"), std::string::npos);
}
