/*
 * Checks the socket layer over the loopback: how system error codes map to numbered codes and
 * texts, how startups are counted, how names and ports are checked, and how a link acts when it is
 * refused, closed in order, reset, or written to after the peer closed. The fixture's listener
 * already holds a port when each test starts. Tests that need a live link call Pair() first and
 * then drive both ends by hand.
 */
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "corvex/tests/comm/link_support.h"
#include "corvex/tests/support/fixture.h"

// The fixture's listener and the two ends exist only for the length of one test.
class SocketTest : public CorvexTest {
protected:
  // A plain link over the loopback: `client` dialled `listener`, `server` its accepted end.
  void Pair() {
    ASSERT_EQ(Dial(client, listener.addr.port), 1);
    ASSERT_EQ(client.connected, 1);
    // The accepted socket goes into `server` and its flag is raised by hand, so both ends can then
    // be stepped in the same way.
    server.sock = listener.Accept();
    ASSERT_NE(server.sock, INVALID_SOCKET);
    server.connected = 1;
  }
  Listener listener;
  End client, server;
};

TEST_F(SocketTest, CodeMap) {
  struct Row {
    int system;  // errno or getaddrinfo result; 0: the code is looked up directly
    XLONG code;
    const char* text;
  };
  const Row rows[] = {
      {ECONNREFUSED, 10061, "WSAECONNREFUSED: Connection refused"},
      {ECONNRESET, 10054, "WSAECONNRESET: Connection reset by peer"},
      {EAGAIN, 10035, "WSAEWOULDBLOCK: Operation would block"},
      {EINPROGRESS, 10036, "WSAEINPROGRESS: Operation now in progress"},
      {ETIMEDOUT, 10060, "WSAETIMEDOUT: Connection timed out"},
      {EADDRINUSE, 10048, "WSAEADDRINUSE: Address already in use"},
      {EHOSTUNREACH, 10065, "WSAEHOSTUNREACH: No Route to Host"},
      {EPIPE, 10058, "WSAESHUTDOWN: Can't send after socket shutdown"},
      {EACCES, 10013, "WSACCESS: Permission denied"},
      {EAI_NONAME, 11001, "WSAHOST_NOT_FOUND: Host not found"},
      {EAI_AGAIN, 11002, "WSATRY_AGAIN: Non-Authoritative Host not found"},
      {EAI_FAIL, 11003, "WSANO_RECOVERY: Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
      {EAI_NODATA, 11004, "WSANO_DATA: Valid name, no data record of requested type"},
      {0, 10000, "[0] No Error"},
      {0, 10093, "WSANOTINITIALISED: Successful WSASTARTUP not yet performed"},
      {0, 10010, "Unknown winsocket error"},
      {0, 0, "Unknown winsocket error"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // Rows with system 0 have no system code, so only the text lookup is checked. For example,
    // 10010 and 0 both fall to the generic unknown text.
    if (r.system) {
      EXPECT_EQ(xMapSocketErrorCode(r.system), r.code);
    }
    EXPECT_STREQ(xGetWinsockErrorText(r.code), r.text);
    // Only 10035 (from EAGAIN) and 10036 (from EINPROGRESS) count as would-block; every other code
    // counts as a real failure.
    EXPECT_EQ(xIsWouldBlockError(r.code), r.code == 10035 || r.code == 10036);
  }
  // Setting a code records its table text as the last error and returns 0, as a failed call would.
  EXPECT_EQ(xSetSocketErrorCode(10054), 0);
  EXPECT_EQ(LastError(), "WSAECONNRESET: Connection reset by peer");
}

TEST_F(SocketTest, StartupCountsAndRecords) {
  XULONG first = 0, second = 0;
  SCryptData *plain = nullptr, *crypt = nullptr;
  // The count comes back from one shared counter, so the second call gets 2 even though it passes
  // a fresh variable. A plain startup hands out no crypt data.
  ASSERT_EQ(xStartupSockets(first, 0, plain), 1);
  ASSERT_EQ(xStartupSockets(second, 1, crypt), 1);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(plain, nullptr);
  ASSERT_NE(crypt, nullptr);
  EXPECT_EQ(crypt->encryption, 0);
  // Closedown zeroes the caller's count, but the shared counter stays at 2 until xExit.
  EXPECT_EQ(xClosedownSockets(second, crypt), 1);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(sglb->socketStartups, 2u);  // stays started until the framework stops
  xExit();
  EXPECT_EQ(sglb->socketStartups, 0u);
}

TEST_F(SocketTest, NamesAndAddresses) {
  // All-ones parses to 0xFFFFFFFF, so it cannot be confused with the 0 that a null name gives.
  EXPECT_EQ(xSocketGetAddr("255.255.255.255", nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(xSocketGetAddr("127.0.0.1", nullptr), kLoopback);
  EXPECT_EQ(xSocketGetAddr(nullptr, nullptr), 0u);
  XSOCKET s = INVALID_SOCKET;
  TSockAddr addr{};
  // Port 0 and a null name are both refused before any socket is made, so `s` stays invalid.
  EXPECT_EQ(xConnectSocket("127.0.0.1", 0, s, addr, nullptr), 0);
  EXPECT_EQ(LastError(), "ConnectSocket: Invalid name or port");
  EXPECT_EQ(xConnectSocket(nullptr, 80, s, addr, nullptr), 0);
  EXPECT_EQ(LastError(), "ConnectSocket: Invalid name or port");
  EXPECT_EQ(s, INVALID_SOCKET);
}

TEST_F(SocketTest, ConnectToClosedPortIsRefused) {
  // A bound socket that does not listen holds the port, so nobody else can take it meanwhile.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = kLoopback;
  socklen_t len = sizeof(sa);
  // Binding to port 0 lets the kernel choose a port, and getsockname reads that choice back.
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
  ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&sa), &len), 0);
  End e;
  EXPECT_EQ(Dial(e, ntohs(sa.sin_port)), 0);
  EXPECT_EQ(LastError(), "WSAECONNREFUSED: Connection refused");
  EXPECT_EQ(e.connected, 0);
  EXPECT_EQ(e.sock, INVALID_SOCKET);
  close(holder);
}

TEST_F(SocketTest, BytesBothWaysThenOrderlyClose) {
  Pair();

  const std::string frame = Frame("hello");
  ASSERT_EQ(client.Step(frame), 1);
  // TCP may split the frame, so the test steps until every byte has arrived.
  ASSERT_TRUE(Until([&] { return server.Step() && server.in.size() == frame.size(); }));
  EXPECT_EQ(server.in, frame);
  ASSERT_EQ(server.Step("back"), 1);
  ASSERT_TRUE(Until([&] { return client.Step() && client.in == "back"; }));

  // Nothing to send and a full buffer: nothing happens.
  XUBYTE buf[4];
  // The receive count already equals the capacity and the sent count equals the length, so the
  // handler has nothing to read or write.
  XULONG received = 4, sent = 3;
  EXPECT_EQ(xSocketHandler(client.sock, client.connected, buf, received, 4,
                           reinterpret_cast<const XUBYTE*>("abc"), sent, 3, nullptr),
            1);
  EXPECT_EQ(client.connected, 1);

  ASSERT_EQ(xDisconnectSocket(server.sock, server.connected, nullptr), 1);
  // An orderly close from the peer ends with 1, while a reset ends with 0 and an error text.
  EXPECT_EQ(client.StepUntilDown(), 1);
  EXPECT_EQ(client.connected, 0);
  EXPECT_EQ(client.sock, INVALID_SOCKET);
}

TEST_F(SocketTest, ResetByPeer) {
  Pair();
  linger hard{1, 0};  // closing with a zero linger sends a reset
  setsockopt(server.sock, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
  xCloseSocket(server.sock, nullptr);
  EXPECT_EQ(client.StepUntilDown(), 0);
  EXPECT_EQ(LastError(), "WSAECONNRESET: Connection reset by peer");
  EXPECT_EQ(client.connected, 0);
  EXPECT_EQ(client.sock, INVALID_SOCKET);
}

TEST_F(SocketTest, WritesToClosedPeerFailWithoutSignal) {
  Pair();
  xCloseSocket(server.sock, nullptr);
  EXPECT_EQ(client.Flood(), 0);  // still alive: the broken pipe came back as an error
  // Which text appears depends on whether the peer's reset arrived before the failing write.
  EXPECT_TRUE(LastError() == "WSAECONNRESET: Connection reset by peer" ||
              LastError() == "WSAESHUTDOWN: Can't send after socket shutdown")
      << LastError();
  EXPECT_EQ(client.sock, INVALID_SOCKET);
}

TEST_F(SocketTest, ListenerFailures) {
  Listener& l = listener;
  // The port is taken: a second listener fails with the table text and holds no socket.
  XSOCKET s = INVALID_SOCKET;
  TSockAddr addr{};
  // A second listener on the same loopback port collides with the fixture's listener.
  EXPECT_EQ(xStartListenSocket(l.addr.port, s, addr, nullptr, kLoopback), 0);
  EXPECT_EQ(LastError(), "WSAEADDRINUSE: Address already in use");
  EXPECT_EQ(s, INVALID_SOCKET);
  // Nobody waiting: 1 with no accepted socket.
  XSOCKET accepted = 123;
  XLONG listening = 1, flag = 1;
  EXPECT_EQ(xNonBlockedListenHandler(l.sock, accepted, addr, listening, flag, nullptr), 1);
  EXPECT_EQ(accepted, INVALID_SOCKET);
  EXPECT_EQ(flag, 0);
}
