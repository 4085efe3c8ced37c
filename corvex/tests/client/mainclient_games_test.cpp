// The lobby's games column in-process: the offered games on their buttons, the paging buttons
// only when there are more, and a games list the program cannot use ending it at start-up.
#include <cstring>

#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/gameslist.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kBar = 2002;
constexpr XLONG kQuit = 135;

// Builds one record of the games list from its index: for i = 2 it gives module game2, name G2, id
// 3000 ((2 + 1) * 1000) and order 2, with mode 0 unless another is given.
std::string Game(int i, int mode = 0) {
  return "{ = Game\n module = game" + std::to_string(i) + "\n name = G" + std::to_string(i) +
         "\n id = " + std::to_string((i + 1) * 1000) +
         "\n respath = xrs/x.xrs\n order = " + std::to_string(i) +
         "\n mode = " + std::to_string(mode) +
         "\n iconbm = xrs/game_wheel.bmp\n iconsize = 260, 64\n}\n";
}

}  // namespace

class MainClientGamesTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(obdbUser{});
    // Every game of the list is offered: the installation check is skipped.
    glb->debugByte = 1;
  }
  // Puts back the debugByte value that SetUp changed before the base fixture tears down.
  void TearDown() override {
    glb->debugByte = 0;
    MainClientTest::TearDown();
  }
  // Queues the way out of the lobby: the bar's button 1002, then, once the quit question (135) is
  // up, its button 101. Call it after a test's own steps and before Run.
  void Leave() {
    player.Do("leave", [this] { player.Click(kBar, 1002); });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, 101); });
  }
};

TEST_F(MainClientGamesTest, FiveGamesOnFiveButtonsWithoutPaging) {
  std::string list;
  for (int i = 0; i < 5; i++) list += Game(i);
  WriteFile("games.txt", list);
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [] {
        // With five games, all five buttons 220 to 224 must show and carry an icon bitmap.
        for (XLONG id = 220; id <= 224; id++) {
          CControlBase* b = CPlayerDriver::Control(kLobby, id);
          EXPECT_NE(b->GetState(), CS_HIDDEN) << id;
          EXPECT_NE(b->bitmaps[0], nullptr) << id;
        }
        // Buttons 240 (back) and 241 (forward) stay hidden when every game fits on the buttons.
        EXPECT_EQ(CPlayerDriver::Control(kLobby, 240)->GetState(), CS_HIDDEN);
        EXPECT_EQ(CPlayerDriver::Control(kLobby, 241)->GetState(), CS_HIDDEN);
      });
  Leave();
  EXPECT_EQ(Run(), 1) << LastError();
}

TEST_F(MainClientGamesTest, SixGamesPageForwardAndBack) {
  std::string list;
  for (int i = 0; i < 6; i++) list += Game(i);
  WriteFile("games.txt", list);
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] {
        EXPECT_EQ(CPlayerDriver::Control(kLobby, 240)->GetState(), CS_HIDDEN);
        EXPECT_NE(CPlayerDriver::Control(kLobby, 241)->GetState(), CS_HIDDEN);
        player.Click(kLobby, 241);
      });
  // One forward click moves the first visible game from 1 to 2, so the sixth game shows; 241 then
  // hides and 240 appears.
  player.Then(
      "the page turned",
      [] { return InState(10) && mainClient->GetGamesList()->FirstVisible() == 2; },
      [this] {
        EXPECT_NE(CPlayerDriver::Control(kLobby, 240)->GetState(), CS_HIDDEN);
        EXPECT_EQ(CPlayerDriver::Control(kLobby, 241)->GetState(), CS_HIDDEN);
        player.Click(kLobby, 240);
      });
  player.Then(
      "back", [] { return InState(10) && mainClient->GetGamesList()->FirstVisible() == 1; }, [] {});
  Leave();
  EXPECT_EQ(Run(), 1) << LastError();
}

TEST_F(MainClientGamesTest, AnOfferedGameOfAnotherModeEndsTheProgramInItsFirstState) {
  // The second game has mode 1, unlike the first's 0.
  WriteFile("games.txt", Game(0) + Game(1, 1));
  player.Started();
  // The program is run through xMain directly; it still returns 1 when it ends in its first state.
  EXPECT_EQ(xMain(0, nullptr), 1);
  // State 4 would have written the player's options before the login.
  EXPECT_FALSE(std::filesystem::exists("options.cfg"));
  EXPECT_EQ(ReadFile("games.txt"), Game(0) + Game(1, 1));
}
