// The program online on a real display: while the casino server keeps it waiting for a user
// process, the connection's status window shows; a screenshot of it is kept.
#include <cstdio>

#include "corvex/tests/client/mainxvfb_fixture.h"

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
  kill(casinoPid, SIGKILL);
  pclose(casino);
  ASSERT_TRUE(shown) << "no status window";
  EXPECT_EQ(ReadFile(dir + "/casino.log").rfind("request ok", 0), 0u);
}
