// The table selection window on a real display: an installation offering Blackjack (its module
// made of the table-window kit alone, listed by the list tool from a manifest that names no
// plug-in) is registered through, the game's button opens the window, and a screenshot of it is
// kept for a person to look at; the Lobby button leads back and the program ends.
#include "corvex/tests/client/mainxvfb_fixture.h"

TEST_F(MainXvfbTest, TheBlackjackButtonOpensItsTables) {
  const fs::path manifest = fs::path(dir) / "manifest.txt";
  WriteFile(manifest.string(),
            "{ = module, Casino\n Description = \"The casino\"\n Classname = Main\n"
            " MustDownload = TRUE\n}\n"
            "{ = module, Blackjack\n Description = \"Blackjack\"\n Classname = Game\n"
            " MustDownload = FALSE\n Files = xrs/twentyone_tables.xrs, xrs/tables.bmp\n}\n");
  std::ostringstream lists;
  lists << CORVEX_FVLISTS << " '" << (fs::path(dir) / "casino").string() << "' '"
        << manifest.string() << "'";
  ASSERT_EQ(std::system(lists.str().c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Register());

  // The first game button: Blackjack; its table window shows.
  ASSERT_NO_FATAL_FAILURE(OpenGameTables());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screenshot("tables_blackjack.png");

  // The Lobby button (106 at 16, 548, 120 x 32) leads back.
  ClickAt(16 + 60, 548 + 16);
  ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby after the tables";
  ASSERT_NO_FATAL_FAILURE(Leave());
}
