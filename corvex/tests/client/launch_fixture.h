#pragma once
// The client program in-process over a copy of the staged installation that offers one more
// game: the test plug-in "nullgame" (the null game of the table tests behind the plug-in entry),
// its games.txt entry alone, its table-window script copied from Roulette's (whose game code the
// null game speaks), its module in the update lists written from a test manifest, and its script
// "nullgame.cfg" (the creation's options, and a player who bets and leaves by himself).
#include <fstream>
#include <sstream>

#include "corvex/tests/client/mainclient_fixture.h"
#include "corvex/tests/support/output.h"
#include "std/main/clientdialogs.h"
#include "std/main/login.h"
#include "std/main/tablewindow.h"
#include "std/table/clientcreatetable.h"

// Writes the update lists of the installation in `dir` from its files and its manifest.txt, as
// they stand now.
inline void WriteInstallLists(const std::string& dir) {
  std::ostringstream lists;
  lists << CORVEX_FVLISTS << " '" << dir << "' '" << dir << "/manifest.txt'";
  ASSERT_EQ(std::system(lists.str().c_str()), 0);
}

// Offers the test module `module` (built beside the tests) in the installation in `dir` as its
// only game, with the table type `id` and a copy of Roulette's table-window script: its games.txt
// entry and its module in the update lists.
inline void OfferTestGame(const std::string& dir, const std::string& module, const std::string& id) {
  namespace fs = std::filesystem;
  const fs::path tests = fs::read_symlink("/proc/self/exe").parent_path();
  const std::string script = "xrs/" + module + "_tables.xrs";
  fs::copy_file(tests / (module + ".so"), fs::path(dir) / (module + ".so"));
  fs::copy_file(fs::path(dir) / "xrs/wheel_tables.xrs", fs::path(dir) / script);
  std::ofstream(dir + "/games.txt")
      << "{ = Game\n    module = " << module << "\n    name = \"Null game\"\n    id = " << id
      << "\n    respath = " << script << "\n    order = 1\n    mode = 0\n"
      << "    iconbm = xrs/game_wheel.bmp\n    iconsize = 260, 64\n}\n";
  std::ofstream(dir + "/manifest.txt")
      << "{ = module, Casino\n Description = \"The casino\"\n Classname = Main\n"
      << " MustDownload = TRUE\n}\n"
      << "{ = module, \"Null game\"\n Description = \"The null game\"\n Classname = Game\n"
      << " MustDownload = FALSE\n Plugin = " << module << ".so\n Files = " << script << "\n}\n";
  WriteInstallLists(dir);
}

class LaunchTest : public MainClientTest {
protected:
  static constexpr XLONG kLobby = 2000;
  static constexpr XLONG kGameButton = 220;

  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(obdbUser{});
    ASSERT_NO_FATAL_FAILURE(OfferTestGame(dir, "nullgame", "10624000"));
    const char* src = getenv("CORVEX_TEST_SRC");
    Script(std::string("options ") + (src ? src : ".") +
           "/corvex/tests/table/nulloptions.xrs\nbet 5\nrounds 2\nresult 12.5\n");
  }
  static void Script(const std::string& lines) { WriteFile("nullgame.cfg", lines); }

  // The lobby's game button, then the third table of its window, never created.
  void ChooseNewTable() {
    player.Then(
        "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
        [this] { player.Click(kLobby, kGameButton); });
    player.Then(
        "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
        [this] { player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2); });
  }
  // The lobby's message box with `text`, closed.
  void CloseBox(const std::string& text) {
    player.Then(
        "the box " + text,
        [] { return CPlayerDriver::Window(CClientDialogs::MESSAGE_BOX) != nullptr; },
        [this, text] {
          EXPECT_EQ(CPlayerDriver::Text(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_TEXT),
                    text);
          EXPECT_EQ(CPlayerDriver::Text(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_TITLE),
                    "Error");
          player.Click(CClientDialogs::MESSAGE_BOX, CClientDialogs::MESSAGE_CLOSE);
        });
  }
  // Whether the module is mapped into the process.
  static bool Mapped(const char* name) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(name) != std::string::npos;
  }
};
