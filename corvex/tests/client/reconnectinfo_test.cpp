// The reconnect dialog against a stand-in user process: the stored game's text, returning,
// giving up, refusals, answers that never come and the ways out. The player's part is played
// frame by frame by the lobby tests' driver.
#include <limits>

#include "corvex/gui/dialog.h"
#include "corvex/tests/client/lobbyparts_fixture.h"
#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/gameslist.h"
#include "std/main/reconnectinfo.h"

namespace {

// Two games in the list text games.Load reads; each id is the first of its game's table ids, so
// the stored tables 10240003 and 10624005 answered below come back from GameId() as 10240000 and
// 10624000.
const char kGames[] =
    "{ = Game\n module = twentyone\n name = Blackjack\n id = 10240000\n"
    " respath = xrs/twentyone_tables.xrs\n order = 1\n mode = 0\n"
    " iconbm = xrs/game_twentyone.bmp\n iconsize = 260, 64\n}\n"
    "{ = Game\n module = wheel\n name = Roulette\n id = 10624000\n"
    " respath = xrs/wheel_tables.xrs\n order = 2\n mode = 0\n"
    " iconbm = xrs/game_wheel.bmp\n iconsize = 260, 64\n}\n";
// The dialog's window id, by which the driver finds the dialog on screen and clicks its buttons.
constexpr XLONG kDialog = CReconnectInfo::WINDOW;
// The box text when an answer brings no usable Success and no Message of its own.
const char kRefusedText[] = "The casino did not accept the login. Please try again.";

}  // namespace

// Adds two things to the lobby-parts fixture. InfoNode, on the lobby node, records each text the
// dialog sends and replies with a built document. The player driver's queued steps each wait for a
// condition and then act during the dialog's frames.
class ReconnectInfoTest : public LobbyPartsTest {
protected:
  void SetUp() override {
    LobbyPartsTest::SetUp();
    infoNode = new CStandIn("InfoNode", kLobbyNode);
    WriteFile("games.txt", kGames);
    // Roulette is listed but not installed.
    installed.InsertLast(const_cast<char*>("Blackjack"));
    // Load is given the installed list, so a game missing from it, Roulette here, stays in the
    // list but is named Uninstalled with its return disabled.
    ASSERT_EQ(games.Load("games.txt", &installed), 1) << LastError();
    context.res = &program;
    context.node = &lobby;
    ASSERT_EQ(RegisterMsg(&player, 2, 1), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&player);
    delete infoNode;
    while (installed.First()) installed.Delete();
    LobbyPartsTest::TearDown();
  }
  // Every text InfoNode has received, oldest first; the steps count them to tell which request has
  // come.
  std::vector<std::string>& Got() { return infoNode->Received(); }
  // The first request arrives and is answered with the stored game.
  void AnswerTheQuestion(double amount, XLONG game) {
    // Then's step waits until its condition holds and then acts once; this one replies to the
    // first request with the amount left on the table and the stored table id.
    player.Then(
        "the question", [this] { return Got().size() == 1; },
        [this, amount, game] {
          EXPECT_NE(Got()[0].find("GetReconnectInfo"), std::string::npos);
          infoNode->Send([=](CKCBL& d) {
            d.NewItem("ReconnectAnswer", KEND);
            d.NewItem("Success", KDOUBLE, amount, KLONG, game, KEND);
          });
        });
  }
  // The message box stands: its title and text are kept, then its button closes it.
  void CloseTheBox() {
    player.Then(
        "the box", [] { return CPlayerDriver::Window(CClientDialogs::MESSAGE_BOX) != nullptr; },
        [this] {
          boxTitle = MessageBoxText(CClientDialogs::MESSAGE_TITLE);
          boxText = MessageBoxText(CClientDialogs::MESSAGE_TEXT);
          player.Click(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_CLOSE);
        });
  }
  // info.Run keeps turning frames until the dialog ends, and the driver plays its steps inside
  // them, so every step must be queued before this call; a step still queued afterwards had a
  // condition that never held.
  XLONG Run() {
    player.Started();
    const XLONG result = info.Run(context, &games);
    // gtest builds the streamed text only when the check fails, so front() is read only while
    // steps remain.
    EXPECT_TRUE(player.steps.empty()) << "left: " << player.steps.front().what;
    // Clears leftovers so a failed case in a loop carries no steps into the next Run.
    player.steps.clear();
    return result;
  }

  CStandIn* infoNode = nullptr;
  CPlayerDriver player;
  CLList installed;
  CGamesList games;
  TLobbyContext context;
  CReconnectInfo info;
  std::string boxTitle, boxText;
};

TEST_F(ReconnectInfoTest, AReturnShowsTheGameAndEndsWithTheNewTable) {
  std::string text;
  AnswerTheQuestion(12.5, 10240003);
  player.Then(
      "the dialog", [] { return CPlayerDriver::Window(kDialog) != nullptr; },
      [&] {
        text = CPlayerDriver::Text(kDialog, CReconnectInfo::TEXT);
        player.Click(kDialog, CReconnectInfo::RESTORE);
      });
  player.Then(
      "the return", [this] { return Got().size() == 2; },
      [this] {
        EXPECT_EQ(LongOf(Got()[1], "RestoreReconnect"), 1);
        infoNode->Send([](CKCBL& d) {
          d.NewItem("ReconnectCreated", KEND);
          d.NewItem("Success", KLONG, 10240017, KEND);
        });
      });
  EXPECT_EQ(Run(), 1) << LastError();
  // The amount prints with two decimals after a dollar sign, 12.5 as $12.50, and the game is named
  // from the games list.
  EXPECT_EQ(text,
            "You left a game of Blackjack before it ended. Still on the table: $12.50. Return to "
            "the table, or give the game up?");
  EXPECT_EQ(info.Restored(), 1);
  // The stored table 10240003 maps to its game, Blackjack at 10240000; the new table comes from
  // the ReconnectCreated answer.
  EXPECT_EQ(info.GameId(), 10240000);
  EXPECT_EQ(info.NewTableId(), 10240017);
  EXPECT_EQ(CPlayerDriver::Window(kDialog), nullptr);
}

TEST_F(ReconnectInfoTest, AnUninstalledGameCanOnlyBeGivenUp) {
  std::string text;
  XLONG restoreState = -1;
  AnswerTheQuestion(2.5, 10624005);
  player.Then(
      "the dialog", [] { return CPlayerDriver::Window(kDialog) != nullptr; },
      [&] {
        text = CPlayerDriver::Text(kDialog, CReconnectInfo::TEXT);
        restoreState = CPlayerDriver::Control(kDialog, CReconnectInfo::RESTORE)->GetState();
        player.Click(kDialog, CReconnectInfo::RESTORE);
      });
  // Do queues a step with no condition to wait for; after the click on the disabled return,
  // nothing beyond the first request may have been sent.
  player.Do("give up", [this] {
    EXPECT_EQ(Got().size(), 1u) << "the disabled return sent something";
    player.Click(kDialog, CReconnectInfo::GIVE_UP);
  });
  player.Then(
      "the giving up", [this] { return Got().size() == 2; },
      [this] {
        EXPECT_NE(Got()[1].find("DeleteReconnect"), std::string::npos);
        infoNode->Send([](CKCBL& d) { d.NewItem("DeleteReconnect", KEND); });
      });
  EXPECT_EQ(Run(), 1);
  // 2.5 prints as "$ 2.50": the amount is padded to the width that 12.50 fills.
  EXPECT_EQ(text,
            "You left a game of Uninstalled before it ended. Still on the table: $ 2.50. Return "
            "to the table, or give the game up?");
  EXPECT_EQ(restoreState, CS_DISABLED);
  EXPECT_EQ(info.Restored(), 0);
  EXPECT_EQ(info.GameId(), 10624000);
}

TEST_F(ReconnectInfoTest, RefusalsShowTheirTextAndEndWithNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    std::function<void(CKCBL&)> answer;
    std::string text;
  };
  auto success = [](double amount, XLONG game) {
    return [=](CKCBL& d) {
      d.NewItem("ReconnectAnswer", KEND);
      d.NewItem("Success", KDOUBLE, amount, KLONG, game, KEND);
    };
  };
  const TCase cases[] = {
      {[](CKCBL& d) {
         d.NewItem("ReconnectAnswer", KEND);
         d.NewItem("Message", KSTRING, "No stored game", KEND);
       },
       "No stored game"},
      {[](CKCBL& d) { d.NewItem("ReconnectAnswer", KEND); }, kRefusedText},
      // Values no stored game can have count as no "Success".
      {success(-0.01, 10240000), kRefusedText},
      {success(nan, 10240000), kRefusedText},
      {success(inf, 10240000), kRefusedText},
      {success(3.0, -10240000), kRefusedText},
  };
  // The cases share one fixture, so each clears what InfoNode received and the box texts before
  // its own run; the question step then waits for any request.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    infoNode->received.clear();
    boxTitle = boxText = "";
    player.Then(
        "the question", [this] { return !Got().empty(); }, [&] { infoNode->Send(c.answer); });
    CloseTheBox();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(boxTitle, "Unfinished game");
    EXPECT_EQ(boxText, c.text);
    EXPECT_EQ(CPlayerDriver::Window(kDialog), nullptr);
  }
}

TEST_F(ReconnectInfoTest, ARefusedReturnShowsTheMessageCutTo99Characters) {
  AnswerTheQuestion(1, 10240000);
  player.Then(
      "the dialog", [] { return CPlayerDriver::Window(kDialog) != nullptr; },
      [this] { player.Click(kDialog, CReconnectInfo::RESTORE); });
  player.Then(
      "the return", [this] { return Got().size() == 2; },
      [this] {
        infoNode->Send([](CKCBL& d) {
          d.NewItem("ReconnectCreated", KEND);
          // A 150-character message must show as its first 99.
          d.NewItem("Message", KSTRING, std::string(150, 'm').c_str(), KEND);
        });
      });
  CloseTheBox();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(boxText, std::string(99, 'm'));
  EXPECT_EQ(info.Restored(), 0);
}

TEST_F(ReconnectInfoTest, NoAnswerFor2000TurnsOffersTheDialogAgainAndClosingSendsNothing) {
  long chosenAt = 0;
  AnswerTheQuestion(5, 10240000);
  player.Then(
      "the dialog", [] { return CPlayerDriver::Window(kDialog) != nullptr; },
      [this] { player.Click(kDialog, CReconnectInfo::GIVE_UP); });
  player.Then(
      "the giving up", [this] { return Got().size() == 2; },
      [&] {
        chosenAt = player.frames;
        // The program cannot be closed meanwhile.
        xSetUserWantToQuit(1);
      });
  player.Then(
      "the box", [] { return IsMessageBoxOpen() != 0; },
      [&] {
        // The 2000th turn after the choice (the driver saw the request a few frames late).
        EXPECT_GE(player.frames - chosenAt, 1990);
        EXPECT_LE(player.frames - chosenAt, 2000);
        EXPECT_EQ(xDoUserWantToQuit(), 0);
      });
  CloseTheBox();
  player.Then(
      "offered again", [] { return IsMessageBoxOpen() == 0; },
      [&] {
        // Cleared so that anything the Leave button sends would show up in the final check.
        infoNode->received.clear();
        player.Click(kDialog, CReconnectInfo::LEAVE);
      });
  // Leaving after the wait ran out ends with 0 and sends no further request.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(boxTitle, "Unfinished game");
  EXPECT_EQ(boxText, "The casino did not answer. Please try again.");
  EXPECT_TRUE(Got().empty());
}
