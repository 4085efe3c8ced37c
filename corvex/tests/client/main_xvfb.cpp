// The client program on a real display as a person plays it the first time: the registration
// form shows, OK saves it, the lobby shows, its Quit button asks the question and Leave ends the
// program with status 0. Screenshots of the form and the lobby are kept.
#include "corvex/tests/client/mainxvfb_fixture.h"

TEST_F(MainXvfbTest, FirstRunRegistersShowsTheLobbyAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The registration form (window 160, 600 x 460, centred): its title bar, then OK.
  ASSERT_TRUE(WaitFor([&] { return TitleBarAt(300, 76); })) << "no registration form";
  Screenshot("main_registration.png");
  ClickAt(100 + 330 + 60, 70 + 16 + 414 + 15);
  ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby";
  // One more frame for the header's name and balance.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Screenshot("main_lobby.png");
  EXPECT_NE(ReadFile(dir + "/casino/obuser.db").find("quillon"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(Leave());
}
