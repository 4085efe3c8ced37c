// The game launch on a real display: an installation offering the test plug-in "nullgame" (the
// null game of the table tests, its table-window script copied from Roulette's) is registered
// through, the game's button opens its tables, a new table is chosen, the game's options are
// confirmed, its player plays a round and leaves, and the program is back at the tables, where a
// screenshot is kept for a person to look at; the Lobby button leads back and the program ends.
#include "corvex/tests/client/mainxvfb_fixture.h"

TEST_F(MainXvfbTest, TheNullGameIsPlayedAndThePlayerComesBackToTheTables) {
  const fs::path casino = fs::path(dir) / "casino";
  fs::copy_file(build / "tests" / "nullgame.so", casino / "nullgame.so");
  fs::copy_file(casino / "xrs/wheel_tables.xrs", casino / "xrs/nullgame_tables.xrs");
  WriteFile((casino / "games.txt").string(),
            "{ = Game\n    module = nullgame\n    name = \"Null game\"\n    id = 10624000\n"
            "    respath = xrs/nullgame_tables.xrs\n    order = 1\n    mode = 0\n"
            "    iconbm = xrs/game_wheel.bmp\n    iconsize = 260, 64\n}\n");
  const fs::path manifest = fs::path(dir) / "manifest.txt";
  WriteFile(manifest.string(),
            "{ = module, Casino\n Description = \"The casino\"\n Classname = Main\n"
            " MustDownload = TRUE\n}\n"
            "{ = module, \"Null game\"\n Description = \"The null game\"\n Classname = Game\n"
            " MustDownload = FALSE\n Plugin = nullgame.so\n Files = xrs/nullgame_tables.xrs\n}\n");
  std::ostringstream lists;
  lists << CORVEX_FVLISTS << " '" << casino.string() << "' '" << manifest.string() << "'";
  ASSERT_EQ(std::system(lists.str().c_str()), 0);
  const char* src = getenv("CORVEX_TEST_SRC");
  WriteFile((casino / "nullgame.cfg").string(),
            std::string("options ") + (src ? src : ".") +
                "/corvex/tests/table/nulloptions.xrs\nbet 5\nrounds 1\nresult 12.5\n");

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Register());

  // The game's button (220 at 60, 128), then table 1 (button 1110 at 16, 60), never created.
  ASSERT_NO_FATAL_FAILURE(OpenGameTables());
  ClickAt(16 + 86, 60 + 42);
  // The game's options (300 x 200, centred): its title bar, then its OK (30, 150, 100 x 28,
  // below the 16-pixel title bar).
  ASSERT_TRUE(WaitFor([&] { return TitleBarAt(400, 208); })) << "no options of the game";
  Screenshot("launch_options.png");
  ClickAt(250 + 30 + 50, 200 + 16 + 150 + 14);

  // The round is played and booked; the player leaves and the lobby shows its tables again.
  ASSERT_TRUE(WaitFor([&] { return !TitleBarAt(400, 208) && TablesShown(); }))
      << "not back at the tables";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screenshot("launch_tables_after.png");

  // The Lobby button (106 at 16, 548, 120 x 32) leads back.
  ClickAt(16 + 60, 548 + 16);
  ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby after the tables";
  ASSERT_NO_FATAL_FAILURE(Leave());
  EXPECT_NE(ReadFile((casino / "nullgame.txt").string()).find("ran 1 "), std::string::npos)
      << ReadFile((casino / "nullgame.txt").string());
}
