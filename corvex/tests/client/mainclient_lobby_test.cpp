// The lobby of the client program, in-process over a copy of the staged installation with the
// account of play for fun already made: the options panel, the infodesk with the player's
// details, the quit question and the games column.
#include <cstring>

#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/gameslist.h"
#include "std/main/login.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kBar = 2002;
constexpr XLONG kOptions = 2001;
constexpr XLONG kQuit = 135;

}  // namespace

class MainClientLobbyTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    // The account as the first run leaves it, with details of its own.
    MakeAccount(QuillDetails());
  }
  void InLobby(const std::string& what, std::function<void()> act) {
    player.Then(
        what, [] { return InState(10) && CPlayerDriver::Window(kLobby); }, std::move(act));
  }
  void Leave() {
    InLobby("the lobby to leave", [this] { player.Click(kBar, 1002); });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, 101); });
  }
};

TEST_F(MainClientLobbyTest, OptionsPanelStoresTheMusicSwitch) {
  InLobby("the lobby", [this] {
    EXPECT_EQ(CPlayerDriver::Text(kLobby, MainClient::NAME), "Quill");
    EXPECT_EQ(CPlayerDriver::Control(kBar, 235)->GetState(), CS_HIDDEN);
    player.Click(kBar, 207);
  });
  player.Then(
      "the open panel",
      [] {
        CWindowBase* panel = CPlayerDriver::Window(kOptions);
        return panel && panel->y < 600;
      },
      [this] {
        EXPECT_EQ(CPlayerDriver::Control(kBar, 207)->GetState(), CS_HIDDEN);
        EXPECT_EQ(CPlayerDriver::Control(kOptions, 420010)->GetState(), CS_SELECTED);
        player.Click(kOptions, 420010, 7);
        player.Click(kBar, 235);
      });
  player.Then(
      "the closed panel", [] { return CPlayerDriver::Window(kOptions)->y >= 600; },
      [] {
        EXPECT_NE(ReadFile("options.cfg").find("OPT_MUSIC = FALSE"), std::string::npos)
            << ReadFile("options.cfg");
        EXPECT_EQ(CPlayerDriver::Control(kBar, 235)->GetState(), CS_HIDDEN);
      });
  Leave();
  EXPECT_EQ(Run(), 1) << LastError();
}

TEST_F(MainClientLobbyTest, QuitQuestionLetsThePlayerStay) {
  InLobby("the lobby", [this] { player.Close(); });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Window(kLobby), nullptr);
        player.Click(kQuit, 106);
      });
  Leave();
  EXPECT_EQ(Run(), 1) << LastError();
}
