// The lobby's screen after every frame equals a fresh drawing of its windows: the client program
// run as the player runs it, the options panel slid open and shut, the games column, the quit
// question asked and put away, then the program left.
#include <optional>

#include "corvex/tests/client/mainclient_fixture.h"
#include "corvex/tests/support/redraw_check.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kBar = 2002;
constexpr XLONG kOptions = 2001;
constexpr XLONG kQuit = 135;

class LobbyRedrawTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    if (HasFatalFailure()) return;
    MakeAccount(QuillDetails());
    // The program runs its own frames.
    check.emplace("lobby_redraw", oldDir, [] {});
  }
  void TearDown() override {
    check.reset();
    MainClientTest::TearDown();
  }
  // The lobby shown, and `frames` more compared since the step before.
  void InLobbyAfter(const std::string& what, int frames, std::function<void()> act) {
    player.Then(
        what,
        [this, frames] {
          if (!InState(10) || !CPlayerDriver::Window(kLobby)) return false;
          if (since < 0) since = check->Frames();
          if (check->Frames() - since < frames) return false;
          since = -1;
          return true;
        },
        std::move(act));
  }
  bool Panel(bool open) {
    CWindowBase* panel = CPlayerDriver::Window(kOptions);
    return panel && (panel->y < 600) == open;
  }
  std::optional<CRedrawCheck> check;
  int since = -1;
};

TEST_F(LobbyRedrawTest, EveryFrameOfTheLobbyEqualsAFreshDrawing) {
  for (int round = 0; round < 2; round++) {
    InLobbyAfter("the lobby", 40, [this] { player.Click(kBar, 207); });
    player.Then("the open panel", [this] { return Panel(true); }, [] {});
    InLobbyAfter("the panel shown a while", 40, [this] { player.Click(kBar, 235); });
    player.Then("the closed panel", [this] { return Panel(false); }, [] {});
  }
  InLobbyAfter("the lobby again", 60, [this] { player.Close(); });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 106); });
  InLobbyAfter("the lobby to leave", 60, [this] { player.Click(kBar, 1002); });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 101); });
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_TRUE(check->Difference().empty()) << check->Report();
  EXPECT_GT(check->Frames(), 300);
}

}  // namespace
