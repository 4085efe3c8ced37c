// The cashier on a real display, offline: from the lobby's Cashier button the deposit window
// shows with its texts filled from the offline answers (kept as cashier_deposit.png); a deposit of
// 100.00 brings the success message (kept as cashier_deposit_done.png), whose button goes back to
// the lobby.
#include "corvex/tests/client/mainxvfb_fixture.h"

TEST_F(MainXvfbTest, DepositWindowAndSuccessMessage) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Register());
  // The lobby's Cashier button.
  ClickAt(560 + 100, 204 + 22);
  // The deposit window (550 x 520 at 230, 36 of the cashier's main window at the corner).
  ASSERT_TRUE(WaitFor([&] { return TitleBarAt(500, 42); })) << "no deposit window";
  // The texts follow the window: the balance and the offline notice.
  ASSERT_TRUE(WaitFor([&] { return TextIn(21, 99, 130, 14) && TextIn(247, 84, 220, 14); }))
      << "no balance or notice";
  Screenshot("cashier_deposit.png");
  // Controls stand below the window's title bar, 17 pixels down.
  ClickAt(230 + 140 + 70, 36 + 17 + 300 + 11);
  ASSERT_EQ(std::system("xdotool type --delay 100 100.00"), 0);
  ClickAt(230 + 400 + 67, 36 + 17 + 476 + 15);
  // The message (420 x 216) over the right-hand pane, clear of the left column.
  ASSERT_TRUE(WaitFor([&] { return TitleBarAt(505, 206); })) << "no message";
  ASSERT_TRUE(WaitFor([&] { return TextIn(312, 245, 340, 14); })) << "no message text";
  Screenshot("cashier_deposit_done.png");
  // Only the success message's button ends the cashier.
  ClickAt(295 + 130 + 80, 200 + 17 + 156 + 15);
  ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby after the message";
  ASSERT_NO_FATAL_FAILURE(Leave());
}
