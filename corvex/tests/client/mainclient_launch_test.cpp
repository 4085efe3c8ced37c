// The game launch in the program, offline: the lobby hands the player to the test plug-in from
// the table selection window, the plug-in runs both tables of the null game until its player
// leaves, and the lobby takes him back to the tables with his balance asked anew. Also the
// launch's failures.
#include "corvex/tests/client/launch_fixture.h"
#include "corvex/gfx/palette.h"
#include "corvex/platform/testing/recording_presenter.h"
#include "corvex/sound/sound.h"
#include "corvex/tests/gfx/bmp_peers.h"

class MainClientLaunchTest : public LaunchTest {
protected:
  void SetUp() override {
    LaunchTest::SetUp();
    ASSERT_EQ(RegisterMsg(&log, 2, 2), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&log);
    LaunchTest::TearDown();
  }
  CStateLog log;
};

TEST_F(MainClientLaunchTest, ANewTableIsPlayedInThePluginAndThePlayerComesBackToTheTables) {
  XULONG user = 0;
  ChooseNewTable();
  // The game's table asks for its options: the lobby is in its launch, the waiting window made
  // and hidden again by the game.
  player.Then(
      "the options",
      [] { return CPlayerDriver::Window(CClientCreateTable::DIALOG_ID) != nullptr && InState(16); },
      [&] {
        EXPECT_EQ(mainClient->LaunchCreator(), 1);
        EXPECT_EQ(mainClient->LaunchTableId(), 10624003u);
        EXPECT_EQ(log.seen.count(20), 0u);
        CWindowBase* wait = glb->winCtrl->FindWindow(3000);
        ASSERT_NE(wait, nullptr);
        EXPECT_NE(wait->GetFlags() & XWIN_HIDDEN, 0);
        EXPECT_TRUE(Mapped("/nullgame.so"));
        // The game may leave the channels as it likes; the lobby sets them back.
        if (CSound* sound = mainClient->GetSound())
          for (int c = 0; c < 20; c++) sound->SetVBF(c, 10, 20, 30);
        user = static_cast<XULONG>(mainClient->GetLogin()->userId);
        log.seen.clear();
        player.Click(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK);
      });
  // Two rounds of a 12.50 win each, then the player leaves the table.
  player.Then(
      "the tables again",
      [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [&] {
        EXPECT_EQ(log.seen.count(18), 1u);
        // The tables are shown, not only made.
        EXPECT_EQ(glb->activeScreen->flipEnabled, 1);
        EXPECT_EQ(log.seen.count(20), 0u);
        EXPECT_FALSE(Mapped("/nullgame.so"));
        EXPECT_EQ(glb->winCtrl->FindWindow(3000), nullptr);
        EXPECT_EQ(DatabaseCash(user), 5025.0);
        if (CSound* sound = mainClient->GetSound())
          for (int c = 0; c < 20; c++) {
            TSampleInfo info{};
            sound->GetChannelInfo(static_cast<XUWORD>(c), &info);
            EXPECT_EQ(info.volume, 255) << c;
            EXPECT_EQ(info.balance, 0) << c;
          }
      });
  // The balance was asked when the game ended: the tables show the database's answer.
  player.Then(
      "the balance",
      [] { return CPlayerDriver::Text(CTableWindow::WINDOW, CTableWindow::BALANCE) == "$5025.00"; },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE); });
  player.Then(
      "the lobby's balance", [] { return InState(10) && mainClient->GetLogin()->balance == 5025.0; },
      [] {});
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_TRUE(mainClient == nullptr);
  // The game was given the table the player opened, which its panel names.
  EXPECT_NE(ReadFile("nullgame.txt").find("args " + std::to_string(user) + " 10624003 "),
            std::string::npos)
      << ReadFile("nullgame.txt");
}

// A table played in the second room brings the player back to that room, where the status line
// counts him among the game's players from the first frame.
TEST_F(MainClientLaunchTest, ThePlayerComesBackToTheRoomOfHisTableAndIsCounted) {
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] { player.Click(kLobby, kGameButton); });
  player.Then(
      "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] {
        EXPECT_EQ(CPlayerDriver::Text(CTableWindow::WINDOW, CTableWindow::STATUS),
                  "Room 1 Users 1");
        player.Click(CTableWindow::WINDOW, CTableWindow::ROOM_NEXT);
      });
  player.Then(
      "the second room", [] { return mainClient->GetTableWindow()->Room() == 2; },
      [this] { player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2); });
  player.Then(
      "the options",
      [] { return CPlayerDriver::Window(CClientCreateTable::DIALOG_ID) != nullptr && InState(16); },
      [this] {
        EXPECT_EQ(mainClient->LaunchTableId(), 10624013u);
        player.Click(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK);
      });
  player.Then(
      "the tables again", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] {
        EXPECT_EQ(mainClient->GetTableWindow()->Room(), 2);
        EXPECT_EQ(CPlayerDriver::Text(CTableWindow::WINDOW, CTableWindow::STATUS),
                  "Room 2 Users 1");
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  // From the lobby the game's tables open in the first room again.
  player.Then(
      "the lobby again", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] { player.Click(kLobby, kGameButton); });
  player.Then(
      "the first room", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] {
        EXPECT_EQ(mainClient->GetTableWindow()->Room(), 1);
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
}

#ifdef CORVEX_HAS_MIDI
// The song that is open and whether it plays: "-" when none.
std::string Song() {
  CSound* sound = mainClient ? mainClient->GetSound() : nullptr;
  const char* name = sound ? sound->MIDI_GetName() : nullptr;
  if (!name) return "-";
  return std::string(name) + (sound->MIDI_IsPlaying() ? " playing" : " halted");
}

// The lobby's song plays in the lobby and on at the tables, stops for the game, and the tables
// open it again after the game (whose own tune replaced it); back in the lobby it plays on.
TEST_F(MainClientLaunchTest, TheLobbysSongStopsForTheGameAndPlaysAgainAtTheTables) {
  std::vector<std::string> heard;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [&] {
        ASSERT_NE(mainClient->GetSound(), nullptr);
        heard.push_back("lobby " + Song());
        player.Click(kLobby, kGameButton);
      });
  player.Then(
      "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [&] {
        heard.push_back("tables " + Song());
        player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2);
      });
  player.Then(
      "the game", [] { return CPlayerDriver::Window(CClientCreateTable::DIALOG_ID) && InState(16); },
      [&] {
        heard.push_back("game " + Song());
        // A game's own tune replaces the lobby's song, as the real games' do.
        CSound* sound = mainClient->GetSound();
        ASSERT_EQ(sound->MIDI_Open("xrs/wheel_music.mid"), 1) << LastError();
        sound->MIDI_Play();
        player.Click(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK);
      });
  player.Then(
      "the tables again",
      [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [&] {
        heard.push_back("tables " + Song());
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  player.Then(
      "the lobby again", [] { return InState(10); }, [&] { heard.push_back("lobby " + Song()); });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "lobby xrs/lobby.mid playing", "tables xrs/lobby.mid playing",
                       "game xrs/lobby.mid halted", "tables xrs/lobby.mid playing",
                       "lobby xrs/lobby.mid playing"}));
}
#endif

namespace {

// The screen's desktop as the windowed driver sees it: 8 bits, so the client opens an indexed
// screen whose palette the scripts change; all else goes to the SDL window.
class CIndexedDesktop : public CRecordingPresenter {
public:
  CIndexedDesktop() : CRecordingPresenter(xSdlPresenter()) { xSetPresenter(this); }
  ~CIndexedDesktop() override { xSetPresenter(nullptr); }
  XLONG DesktopMode(XLONG* width, XLONG* height, XLONG* bitsPerPixel) override {
    if (bitsPerPixel) *bitsPerPixel = 8;
    return CRecordingPresenter::DesktopMode(width, height, nullptr);
  }
};

TRGBA LobbyColour(int i) { return TRGBA(i, 255 - i, (i * 7) & 0xFF, 0); }
TRGBA TablesColour(int i) { return TRGBA(255 - i, (i * 3) & 0xFF, i / 2 + 100, 0); }

// Where two palette records differ, "" when they hold the same.
std::string Differ(const CPalette& a, const CPalette& b) {
  for (int i = 0; i < 256; i++)
    if (memcmp(&a.entries[i], &b.entries[i], sizeof a.entries[i]))
      return "entry " + std::to_string(i);
  if (strcmp(a.name, b.name)) return std::string("name ") + a.name + " / " + b.name;
  if (a.first != b.first || a.last != b.last) return "range";
  return "";
}

// Whether the palette's colours are those of `colour`, and its name `name`.
bool Holds(const CPalette& p, TRGBA (*colour)(int), const char* name) {
  for (int i = 0; i < 256; i++) {
    const TRGBA c = colour(i);
    if (p.entries[i].red != c.red || p.entries[i].green != c.green || p.entries[i].blue != c.blue)
      return false;
  }
  return strcmp(p.name, name) == 0;
}

// The screen's palette as the first frame of the game's launch shows it (the waiting window up).
class CLaunchPalette : public CMsgSys {
public:
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message == 2 && !taken && glb->winCtrl && glb->winCtrl->FindWindow(3000) &&
        glb->activeScreen) {
      palette.Clone(glb->activeScreen->GetPalette());
      taken = true;
    }
    return 1;
  }
  CPalette palette;
  bool taken = false;
};

}  // namespace

// On an indexed screen the lobby's script sets the lobby's palette and the tables' script their
// own: the lobby keeps what the screen had when it started, puts exactly that back for the game
// and again when the player comes back from the tables, and never changes its copy.
TEST_F(MainClientLaunchTest, TheLobbysPaletteIsCopiedAtStartAndPutBackForTheGameAndTheLobby) {
  const auto addPalette = [](const std::string& script, const std::string& picture) {
    WriteFile(script, ReadFile(script) + "{ = Palette\n    colours = " + picture + "\n}\n");
  };
  // 4 x 4 pictures of 256 colours each.
  WriteFile("xrs/lobbypal.bmp", bmptest::Make8(4, 4, 0, 0, std::string(16, '\0'), LobbyColour));
  WriteFile("xrs/tablespal.bmp", bmptest::Make8(4, 4, 0, 0, std::string(16, '\0'), TablesColour));
  addPalette("xrs/mc_main.xrs", "xrs/lobbypal.bmp");
  addPalette("xrs/nullgame_tables.xrs", "xrs/tablespal.bmp");
  ASSERT_NO_FATAL_FAILURE(WriteInstallLists(dir));
  CIndexedDesktop desktop;
  CLaunchPalette atLaunch;
  ASSERT_EQ(RegisterMsg(&atLaunch, 2, 3), 1);
  CPalette atStart;
  const auto screenPalette = []() -> const CPalette& { return *glb->activeScreen->GetPalette(); };
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [&] {
        ASSERT_EQ(glb->activeScreen->GetDepth(), 8);
        const CPalette& screen = screenPalette();
        EXPECT_TRUE(Holds(screen, LobbyColour, "lobbypal"));
        ASSERT_NE(mainClient->LobbyPalette(), nullptr);
        EXPECT_EQ(Differ(*mainClient->LobbyPalette(), screen), "");
        atStart.Clone(&screen);
        player.Click(kLobby, kGameButton);
      });
  player.Then(
      "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [&] {
        EXPECT_TRUE(Holds(screenPalette(), TablesColour, "tablespal"));
        player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2);
      });
  player.Then(
      "the options",
      [] { return CPlayerDriver::Window(CClientCreateTable::DIALOG_ID) != nullptr && InState(16); },
      [&] {
        ASSERT_TRUE(atLaunch.taken);
        EXPECT_EQ(Differ(atLaunch.palette, atStart), "");
        player.Click(CClientCreateTable::DIALOG_ID, CClientCreateTable::BUTTON_OK);
      });
  player.Then(
      "the tables again",
      [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [&] {
        EXPECT_TRUE(Holds(screenPalette(), TablesColour, "tablespal"));
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  player.Then(
      "the lobby again", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [&] {
        EXPECT_EQ(Differ(screenPalette(), atStart), "");
        EXPECT_EQ(Differ(*mainClient->LobbyPalette(), atStart), "");
      });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
  UnRegisterMsgAll(&atLaunch);
}

TEST_F(MainClientLaunchTest, AModuleWithoutXMainIsReportedAndThePlayerStaysAtTheTables) {
  // The list offers a module that loads but has no game in it.
  WriteFile("games.txt", ReadFile("games.txt").replace(ReadFile("games.txt").find("nullgame"), 8,
                                                       "plug_nomain"));
  glb->debugByte = 1;
  ChooseNewTable();
  CloseBox("GetLibraryFunction: Unable to receive pointer to function");
  player.Then(
      "the tables again",
      [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] {
        EXPECT_FALSE(Mapped("/plug_nomain.so"));
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
  glb->debugByte = 0;
}

TEST_F(MainClientLaunchTest, AGameThatFailsEndsTheProgramAfterItsBox) {
  Script("fail 1\n");
  ChooseNewTable();
  player.Then(
      "the box", [] { return CPlayerDriver::Window(CClientDialogs::MESSAGE_BOX) != nullptr; },
      [this] {
        EXPECT_EQ(CPlayerDriver::Text(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_TITLE),
                  "Error");
        EXPECT_EQ(CPlayerDriver::Text(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_TEXT),
                  "Game returned error! For security reason the casino will be shutdown. Please "
                  "restart to continue playing!");
        log.seen.clear();
        player.Click(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_CLOSE);
      });
  EXPECT_EQ(Run(), 1) << LastError();
  // Straight to the end: no table window, no lobby.
  EXPECT_EQ(log.seen.count(29), 1u);
  EXPECT_EQ(log.seen.count(18), 0u);
  EXPECT_EQ(log.seen.count(10), 0u);
  EXPECT_FALSE(Mapped("/nullgame.so"));
}
