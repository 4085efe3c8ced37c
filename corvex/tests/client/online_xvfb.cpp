// The program online on a real display: while the casino server keeps it waiting for a user
// process, the connection's status window shows; logged in, the player's details show. Screenshots
// of both are kept.
#include <cstdio>

#include "corvex/tests/client/mainxvfb_fixture.h"
#include "corvex/tests/client/online_fixture.h"

TEST_F(MainXvfbTest, TheStatusWindowShowsWhileTheCasinoKeepsItWaiting) {
  // A casino server that takes the request and names nobody.
  const std::string command = std::string("/usr/bin/python3 -u ") + std::getenv("CORVEX_TEST_SRC") +
                              "/corvex/tests/client/casino_server.py " + dir + "/casino.log answer";
  FILE* casino = popen(command.c_str(), "r");
  ASSERT_NE(casino, nullptr);
  int port = 0, casinoPid = -1;
  ASSERT_EQ(fscanf(casino, "%d %d", &port, &casinoPid), 2);
  ASSERT_NO_FATAL_FAILURE(Start({"127.0.0.1", std::to_string(port), "127.0.0.1", "1"}));
  // Window 130 (320 x 60, centred, no title bar): its slate face, bluer than the green behind.
  const bool shown = WaitFor([&] {
    const TColour c = Pixel(250, 280);
    return c.b > c.g + 10 && c.r < 90;
  });
  Screenshot("online_status.png");
  // The window shows while connecting, before the request may have reached the casino.
  WaitFor([&] { return ReadFile(dir + "/casino.log").rfind("request ok", 0) == 0; });
  kill(casinoPid, SIGKILL);
  pclose(casino);
  ASSERT_TRUE(shown) << "no status window";
  EXPECT_EQ(ReadFile(dir + "/casino.log").rfind("request ok", 0), 0u);
}

// Logged in over the verified link to the stand-in user process, the player opens the infodesk
// and his details: the form, filled from the casino's record, is kept as online_details.png.
TEST_F(MainXvfbTest, TheDetailsShowTheCasinosRecord) {
  for (const char* f : {"srv.pem", "srv.key"}) fs::copy_file(online::CertDir() + "/" + f, dir + "/" + f);
  fs::copy_file(online::CertDir() + "/ca.pem", dir + "/casino/casino-ca.pem");
  fs::copy_file(online::CertDir() + "/ca.pem", dir + "/casino-ca.pem");
  fs::create_directory(dir + "/up");
  const std::string src = std::getenv("CORVEX_TEST_SRC");
  FILE* up = popen(("exec " + std::string(USER_PROCESS) + " " + dir + "/up " + dir + "/srv.pem " +
                    dir + "/srv.key serve 2>" + dir + "/up/err.txt")
                       .c_str(),
                   "r");
  ASSERT_NE(up, nullptr);
  int upPort = 0, upPid = -1;
  ASSERT_EQ(fscanf(up, "%d %d", &upPort, &upPid), 2);
  const std::string answer =
      online::Hex(online::Payload(("UserProcess=127.0.0.1:" + std::to_string(upPort)).c_str()));
  FILE* casino = popen(("/usr/bin/python3 -u " + src + "/corvex/tests/client/casino_server.py " +
                        dir + "/casino.log answer " + answer)
                           .c_str(),
                       "r");
  ASSERT_NE(casino, nullptr);
  int casinoPort = 0, casinoPid = -1;
  ASSERT_EQ(fscanf(casino, "%d %d", &casinoPort, &casinoPid), 2);
  FILE* chat = popen(("/usr/bin/python3 -u " + src + "/corvex/tests/client/chat_server.py " + dir +
                      "/connects.txt")
                         .c_str(),
                     "r");
  ASSERT_NE(chat, nullptr);
  int chatPort = 0, chatPid = -1;
  ASSERT_EQ(fscanf(chat, "%d %d", &chatPort, &chatPid), 2);
  bool shown = false;
  [&] {
    ASSERT_NO_FATAL_FAILURE(Start({"127.0.0.1", std::to_string(casinoPort), "127.0.0.1",
                                   std::to_string(chatPort)}));
    // The login window (340 x 196, centred): name, password, Log in.
    ASSERT_TRUE(WaitFor([&] { return TitleBarAt(400, 208); })) << "no login window";
    ClickAt(450, 263);
    ASSERT_EQ(std::system("xdotool type --delay 100 lou"), 0);
    ClickAt(450, 295);
    ASSERT_EQ(std::system("xdotool type --delay 100 lucky7"), 0);
    ClickAt(294, 384);
    ASSERT_TRUE(WaitFor([&] { return LobbyShown(); })) << "no lobby";
    ClickAt(580, 150);
    // The infodesk (720 x 520, centred), then its "My details".
    ASSERT_TRUE(WaitFor([&] { return TitleBarAt(400, 46); })) << "no infodesk";
    ClickAt(495, 546);
    shown = WaitFor([&] { return TitleBarAt(300, 76); });
  }();
  if (!shown) Screenshot("online_details_missing.png");
  if (shown) {
    // One more frame for the record's texts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Screenshot("online_details.png");
  }
  for (int p : {chatPid, casinoPid, upPid}) kill(p, SIGKILL);
  for (FILE* f : {chat, casino, up}) pclose(f);
  EXPECT_TRUE(shown) << "no details";
}
