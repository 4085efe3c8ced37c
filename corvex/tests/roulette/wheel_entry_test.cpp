// The roulette plug-in's own entry online, loaded through the loader as the client launches it:
// a host link that closes under the table shows the disconnection box, and closing it ends the
// game with 0.
#include "corvex/tests/roulette/wheel_client_fixture.h"
#include "corvex/tests/support/dial.h"
#include "corvex/tests/support/player_driver.h"
#include "corvex/tests/support/plugin_module.h"
#include "corvex/tests/table/manager_standin.h"

class WheelEntryTest : public WheelClientTest, protected TPluginModule {
protected:
  void SetUp() override {
    WheelClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Load("wheel"));
    ASSERT_EQ(RegisterMsg(&player, 2, 1), 1);
    player.Started();
  }
  void TearDown() override {
    UnRegisterMsgAll(&player);
    Free();
    WheelClientTest::TearDown();
  }

  TServerMessage message{};
  CPlayerDriver player;
};

TEST_F(WheelEntryTest, ALostHostLinkShowsTheDisconnectionBoxAndEndsWithZero) {
  TStandIn standIn("close");
  ASSERT_NE(standIn.port, 0);
  std::unique_ptr<CCommRemoteClient> link = DialLoopback(standIn.port);
  std::string title, text;
  player.Then(
      "the fatal box", [] { return CPlayerDriver::Window(10) != nullptr; },
      [&] {
        // The box's one-line title is control 12, its text area 14.
        title = CPlayerDriver::Text(10, 12);
        text = CPlayerDriver::Text(10, 14);
        player.Click(10, 13);
      });

  EXPECT_EQ(entry(user, TABLE_ID, nullptr, link.get(), "ann", nullptr, &message, XGAME_ONLINE), 0)
      << LastError();
  EXPECT_TRUE(player.steps.empty());
  EXPECT_EQ(title, "Fatal Error!");
  EXPECT_EQ(text,
            "You were disconnected. Please restart the casino and replay the game from the "
            "crashed location!");
  // The click closed it; the table left no window behind.
  EXPECT_EQ(CPlayerDriver::Window(10), nullptr);
  link->Disconnect();
}
