// Video poker on a real display: the installation offers video poker alone, the player registers,
// opens its tables, creates one at $1.00 a coin, takes the middle machine, buys credits with the
// $20 chip, plays a Bet Max hand holding the first two cards, and a screenshot of the three
// machine windows with their cards and counters is kept for a person to look at; then he cashes
// out, takes the machine again, plays a second hand (a second screenshot), cashes out, leaves the
// table and the program.
#include <fstream>

#include "corvex/tests/client/mainxvfb_fixture.h"

TEST_F(MainXvfbTest, AHandOfVideoPokerIsPlayedOnTheMiddleMachine) {
  const fs::path casino = fs::path(dir) / "casino";
  std::ofstream(casino / "games.txt")
      << "{ = Game\n    module = drawpoker\n    name = \"Video Poker\"\n    id = 10368000\n"
         "    respath = xrs/drawpoker_tables.xrs\n    order = 1\n    mode = 0\n"
         "    iconbm = xrs/game_drawpoker.bmp\n    iconsize = 260, 64\n}\n";
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Register());

  // The game's button, then table 1 of its window, never created.
  ASSERT_NO_FATAL_FAILURE(OpenGameTables());
  ClickAt(16 + 86, 60 + 42);
  // The options (320 x 216, centred at 240, 192): $1.00 is the third radio button of the group
  // at (10, 50), then OK at (40, 168), below the 16-pixel title bar.
  ASSERT_TRUE(WaitFor([&] { return TitleBarAt(400, 199); })) << "no options of the game";
  ClickAt(240 + 10 + 6 + 6, 192 + 16 + 50 + 48 + 9);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Screenshot("videopoker_options.png");
  ClickAt(240 + 40 + 50, 192 + 16 + 168 + 14);

  // The machines' window: "Play this machine" (318, 444, 124 x 26) once the options are gone.
  ASSERT_TRUE(WaitFor([&] { return !TitleBarAt(400, 199); })) << "the options stay";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // The seat, then the $20 chip (the panel's fourth, 40 x 40 at 120, 24 of its strip at 0, 522),
  // then Insert Money (212, 444, 100 x 26). The chips answer only once the seat's money is known,
  // which may come after the first click on a slow machine: the chip is clicked until the light
  // marker lies under it.
  auto sitAndBuy = [&] {
    ClickAt(318 + 62, 444 + 13);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const bool chosen = WaitFor(
        [&] {
          ClickAt(120 + 20, 522 + 24 + 20);
          const TColour marker = Pixel(120 + 20, 593);
          return marker.r > 200 && marker.g > 180;
        });
    ClickAt(212 + 50, 444 + 13);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return chosen;
  };
  ASSERT_TRUE(sitAndBuy()) << "the $20 chip is never chosen";
  // The middle machine shows faces: the middle card (364-436, 200-300) is light beside its
  // middle.
  auto faceShown = [&] {
    const TColour face = Pixel(372, 280);
    return face.r + face.g + face.b > 450;
  };
  // Bet Max (288, 412) deals; the first two cards' Hold buttons (under cards at 244 and 322),
  // then Deal/Draw (440, 412).
  ClickAt(288 + 35, 412 + 13);
  ASSERT_TRUE(WaitFor(faceShown)) << "Bet Max dealt no cards";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ClickAt(244, 384 + 11);
  ClickAt(322, 384 + 11);
  ClickAt(440 + 35, 412 + 13);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(WaitFor(faceShown)) << "the draw left backs";
  Screenshot("videopoker_machines.png");

  // Cash Out (516, 412), its coins dropping: the seat is given up. "Play this machine" takes it
  // again at once, the $20 chip buys credits and Bet Max deals a second hand, kept in
  // videopoker_again.png.
  ClickAt(516 + 38, 412 + 13);
  std::this_thread::sleep_for(std::chrono::seconds(6));
  ASSERT_TRUE(sitAndBuy()) << "no seat again after the cash-out";
  ClickAt(288 + 35, 412 + 13);
  ASSERT_TRUE(WaitFor(faceShown)) << "Bet Max dealt no cards after the cash-out";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ClickAt(440 + 35, 412 + 13);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  Screenshot("videopoker_again.png");

  // Cash Out again, then Leave (514, 444): back at the tables.
  ClickAt(516 + 38, 412 + 13);
  std::this_thread::sleep_for(std::chrono::seconds(6));
  ClickAt(514 + 39, 444 + 13);
  ASSERT_TRUE(WaitFor([&] { return TablesShown(); })) << "not back at the tables";
  ClickAt(16 + 60, 548 + 16);
  ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby after the tables";
  ASSERT_NO_FATAL_FAILURE(Leave());
}
