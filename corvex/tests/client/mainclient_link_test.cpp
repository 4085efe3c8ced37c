// The lobby's link to a user process, attached while the lobby runs: the exit's flush gives up
// on a peer that never reads, and a peer that hangs up ends the program after its box.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "corvex/tests/client/mainclient_fixture.h"
#include "corvex/tests/support/dial.h"

namespace {

// Window ids waited on below: the lobby, the quit question and the box shown after a hang-up.
constexpr XLONG kLobby = 2000;
constexpr XLONG kQuit = 135;
constexpr XLONG kBox = 16;

// A TCP listener on 127.0.0.1 that reads nothing.
struct TListener {
  int fd = -1;
  XUWORD port = 0;
  TListener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    // The address's port is still zero from value-initialisation, so bind takes a free port and
    // getsockname reads it back; a failure only records a test failure and leaves port at zero.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      ADD_FAILURE() << "no listener";
    port = ntohs(a.sin_port);
  }
  ~TListener() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

class MainClientLinkTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    // The account exists: the lobby comes by itself.
    MakeAccount(obdbUser{});
  }
  // Built with the fixture, so the listener exists before SetUp runs and before any driven step
  // dials it.
  TListener listener;
};

TEST_F(MainClientLinkTest, ExitGivesUpFlushingToAPeerThatNeverReads) {
  XULONG leaving = 0;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] {
        CCommRemoteClient* link = DialLoopback(listener.port).release();
        // Eight 1 MiB blocks are handed to the link before it is attached; nothing ever reads
        // them, so the exit's flush cannot finish and has to stop at its limit.
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 8; i++)
          ASSERT_EQ(link->SendRawData(block.data(), static_cast<XULONG>(block.size())), 1);
        mainClient->AttachLink(link);
        player.Close();
      });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 101); });
  // The clock starts when the program enters state 29, so the measured time covers the flush and
  // the rest of the exit.
  player.Then(
      "the exit", [] { return InState(29); }, [&leaving] { leaving = xGetTime(); });
  EXPECT_EQ(Run(), 1) << LastError();
  ASSERT_NE(leaving, 0u);
  const XULONG took = xGetTime() - leaving;
  // Allows 100 below and 500 above the flush limit.
  EXPECT_GE(took, MainClient::FLUSH_LIMIT - 100);
  EXPECT_LE(took, MainClient::FLUSH_LIMIT + 500);
}

TEST_F(MainClientLinkTest, PeerThatHangsUpEndsTheProgramAfterItsBox) {
  std::string title;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] {
        mainClient->AttachLink(DialLoopback(listener.port).release());
        // The test accepts the link's connection and closes it at once, so the program sees its
        // peer hang up.
        const int peer = accept(listener.fd, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        close(peer);
      });
  player.Then(
      "the box", [] { return CPlayerDriver::Window(kBox) != nullptr; },
      [this, &title] {
        title = CPlayerDriver::Text(kBox, 12);
        player.Click(kBox, 15);
      });
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(title, "You were disconnected");
}
