// The online start: the casino server's "UserProcess" answer, then the program against a Python
// stand-in casino server and the openssl program as the user process, over TLS verified against
// a CA made at test time.
#include <memory>

#include "corvex/core/frameloop.h"
#include "corvex/core/timer.h"
#include "corvex/tests/client/online_fixture.h"
#include "std/main/connect.h"

// Each payload goes through ReadUserProcessAnswer. A case with a host must be taken (1) with that
// host and port; a case with an empty host must be refused (0), and then the address is not read.
// The cases bracket the limits: port 65535 is taken while 0 and 65536 are refused, a 255-byte host
// is taken while a 256-byte one is refused, and "userprocess" in lower case does not match.
TEST(UserProcessAnswer, ReadsAddressAndPortOrIgnoresTheAnswer) {
  // These two lengths sit on either side of the longest host an answer may name.
  const std::string host255(255, 'h');
  const std::string host256(256, 'h');
  struct Case {
    std::string payload;
    std::string host;  // empty: ignored
    // Compared only when the host is non-empty.
    XLONG port;
  } cases[] = {
      {Payload("UserProcess=127.0.0.1:7001"), "127.0.0.1", 7001},
      {Payload("UserProcess=a=localhost:7001"), "localhost", 7001},
      {Payload("UserProcess=127.0.0.1"), "", 0},
      {Payload("UserProcess=127.0.0.1:0"), "", 0},
      {Payload("UserProcess=127.0.0.1:65536"), "", 0},
      {Payload("UserProcess=127.0.0.1:65535"), "127.0.0.1", 65535},
      {Payload("UserProcess=127.0.0.1:x"), "", 0},
      {Payload("UserProcess=127.0.0.1:70x1"), "", 0},
      {Payload("UserProcess=127.0.0.1:"), "", 0},
      {Payload(("UserProcess=" + host255 + ":80").c_str()), host255, 80},
      {Payload(("UserProcess=" + host256 + ":80").c_str()), "", 0},
      {Payload("userprocess=127.0.0.1:7001"), "", 0},
      {Payload("UserProcess:7001=127.0.0.1"), "", 0},
      {Payload("UserProcess=:7001"), "", 0},
      {Payload("UserProcess=bad host:7001"), "", 0},
      {Payload("UserProcess=bad\thost:7001"), "", 0},
      {Payload("UserProcess"), "", 0},
      // The text ends at its first NUL, or with the payload.
      {"UserProcess=127.0.0.1:7001", "127.0.0.1", 7001},
      {std::string("UserProcess=127.0.0.1:70\0" "01", 27), "127.0.0.1", 70},
      {std::string("UserProcess=10.0.0.1:5\0=x:9", 28), "10.0.0.1", 5},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    // The payload is handed to CorvexFuzzSeed under "userprocess" before it is parsed.
    CorvexFuzzSeed("userprocess", c.payload);
    TUserProcessAddress a{};
    const XLONG taken =
        ReadUserProcessAnswer(reinterpret_cast<const XUBYTE*>(c.payload.data()),
                              static_cast<XULONG>(c.payload.size()), &a);
    EXPECT_EQ(taken, c.host.empty() ? 0 : 1) << Hex(c.payload);
    // A refused answer promises nothing about the address, so it is not compared.
    if (!taken) continue;
    EXPECT_EQ(std::string(a.host), c.host) << Hex(c.payload);
    EXPECT_EQ(a.port, c.port) << Hex(c.payload);
  }
}

class ConnectTest : public OnlineTest {};

TEST_F(ConnectTest, OpensslUserProcessGetsThePingThenTheNodeRequestAndTheLobbyNode) {
  // openssl s_server takes one connection on a port the kernel picks and writes all it receives to
  // server-out.bin. The casino names that port, the server echoes a ping, and the test cancels at
  // the login window after capturing what the server received.
  Peer server({"s_server", "-accept", "127.0.0.1:0", "-cert", "srv.pem", "-key", "srv.key",
               "-quiet", "-naccept", "1"},
              "server-out.bin");
  const XUWORD port = server.ListeningPort();
  StartCasino("answer", {Payload(("UserProcess=127.0.0.1:" + std::to_string(port)).c_str())});
  const std::string ping = RawFrame(Payload("PingPong"));
  bool echoed = false;
  pacer.each = [&] {
    // The ping is written back once, as soon as the server has received at least a ping's length
    // of bytes.
    if (!echoed && ReadFile("server-out.bin").size() >= ping.size()) {
      echoed = true;
      server.Write(ping);
    }
  };
  std::string out;
  player.Then(
      "the login window", [] { return CPlayerDriver::Window(kLogin) != nullptr; },
      [&] {
        // The capture happens before Cancel, so it holds exactly what was sent before the login
        // window appeared.
        out = ReadFile("server-out.bin");
        player.Click(kLogin, kLoginCancel);
      });
  EXPECT_EQ(RunOnline(), 1) << LastError();
  // The casino saw one request and then the close.
  EXPECT_EQ(CasinoLog(2), "request ok\nclosed\n");
  // The echo, the node request, then the lobby node's registration (type 3, id = port, client).
  ASSERT_GE(out.size(), 2 * ping.size()) << Hex(out);
  // The two frame headers differ only in their last byte, 0x15 against 0x18. That is a difference
  // of 3, the same as between the lengths of "PingPong" (8) and "RequestNode" (11).
  EXPECT_EQ(Hex(out.substr(0, ping.size())),
            "50434b540100000000000015" + Hex(Payload("PingPong")));
  const std::string request = RawFrame(Payload("RequestNode"));
  EXPECT_EQ(Hex(out.substr(ping.size(), request.size())),
            "50434b540100000000000018" + Hex(Payload("RequestNode")));
  const std::string reg = out.substr(ping.size() + request.size());
  // A 12-byte header, 16 bytes of fields, then the 9 bytes of "InfoNode" with its NUL.
  ASSERT_GE(reg.size(), 12u + 16u + 9u) << Hex(out);
  EXPECT_EQ(reg.substr(0, 5), std::string("PCKT\3"));
  // The fields are big-endian words at offsets 12, 20 and 24. The one at 24 is 8, the length of
  // "InfoNode" without its NUL.
  EXPECT_EQ(BigEndian(reg, 12), port);
  EXPECT_EQ(BigEndian(reg, 20), XULONG(CNODE_CLIENT));
  EXPECT_EQ(BigEndian(reg, 24), 8u);
  EXPECT_EQ(reg.substr(28, 9), std::string("InfoNode\0", 9));
  // No failure box was shown.
  EXPECT_EQ(boxTitle, "");
}

TEST_F(ConnectTest, AnswersThatNameNoUserProcessAreIgnoredUntilAGoodOne) {
  Peer server({"s_server", "-accept", "127.0.0.1:0", "-cert", "srv.pem", "-key", "srv.key",
               "-quiet", "-naccept", "1"},
              "server-out.bin");
  const XUWORD port = server.ListeningPort();
  // The first two answers are refused by the parser, one with no port and one with the key in
  // lower case, so only the third leads to the server.
  StartCasino("answer", {Payload("UserProcess=127.0.0.1"), Payload("userprocess=127.0.0.1:1"),
                         Payload(("UserProcess=127.0.0.1:" + std::to_string(port)).c_str())});
  bool echoed = false;
  pacer.each = [&] {
    // Here any byte received is enough to send the ping; `echoed` then proves the link reached the
    // server.
    if (!echoed && !ReadFile("server-out.bin").empty()) {
      echoed = true;
      server.Write(RawFrame(Payload("PingPong")));
    }
  };
  player.Then(
      "the login window", [] { return CPlayerDriver::Window(kLogin) != nullptr; },
      [&] { player.Click(kLogin, kLoginCancel); });
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_TRUE(echoed);
}

TEST_F(ConnectTest, CasinoThatNamesNothingEndsInTheBoxAfterItsWait) {
  // An answer with no port names no user process.
  StartCasino("answer", {Payload("UserProcess=127.0.0.1")});
  // The box is expected before the run, so RunOnline can return once it closes.
  ExpectFailureBox();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_EQ(boxTitle, "No connection");
  EXPECT_NE(boxText.find("The casino server named no user process."), std::string::npos)
      << boxText;
  EXPECT_EQ(CasinoLog(2), "request ok\nclosed\n");
}

TEST_F(ConnectTest, CasinoThatHangsUpEndsInTheBoxAtOnce) {
  StartCasino("close");
  ExpectFailureBox();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  EXPECT_NE(boxText.find("The casino server closed the link"), std::string::npos) << boxText;
}

TEST_F(ConnectTest, NoCasinoServerEndsInTheBox) {
  // A port nobody listens on: bound, never listening.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), n), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n), 0);
  casinoPort = ntohs(a.sin_port);
  ExpectFailureBox();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  // Closed only after the run, so the port stays reserved and no other socket takes it meanwhile.
  close(fd);
  EXPECT_EQ(boxTitle, "No connection");
  EXPECT_NE(boxText.find("The connection was refused"), std::string::npos) << boxText;
}

// A user process that cannot prove itself: refused before any data, the box with the cause, and
// the program ends cleanly without sending "Login".
struct RefusalCase {
  // Used as the test's name by the lambda that ends INSTANTIATE_TEST_SUITE_P.
  const char* name;
  const char* cert;  // null: a listener that never answers the handshake
  const char* host;  // as the casino names it
  // When false, casino-ca.pem is deleted before the run.
  bool withCA;
  // A piece of text that must appear in the box.
  const char* cause;
};

class ConnectRefusalTest : public ConnectTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConnectRefusalTest, RefusedBeforeAnyData) {
  const RefusalCase& c = GetParam();
  // Without the CA file, connecting fails with the "No CA file" cause.
  if (!c.withCA) std::filesystem::remove(dir + "/casino-ca.pem");
  std::optional<Peer> server;
  int silent = -1;
  XUWORD port = 0;
  if (c.cert) {
    server.emplace(std::vector<std::string>{"s_server", "-accept", "127.0.0.1:0", "-cert", c.cert,
                                            "-key", "srv.key", "-quiet", "-naccept", "1"},
                   "server-out.bin");
    port = server->ListeningPort();
  } else {
    // This socket listens but never accepts or answers. The TCP connection completes in the
    // backlog while the TLS handshake waits until its deadline.
    silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), n), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&a), &n), 0);
    port = ntohs(a.sin_port);
  }
  StartCasino("answer",
              {Payload(("UserProcess=" + std::string(c.host) + ":" + std::to_string(port)).c_str())});
  ExpectFailureBox();
  const XULONG started = xGetTime();
  EXPECT_EQ(RunOnline(), 1) << LastError();
  // Only the silent listener is timed, because only it makes the client wait.
  if (silent >= 0) {
    // The framework's handshake deadline, on the fake clock.
    EXPECT_GE(xGetTime() - started, XSOCKET_DEFAULT_TIMEOUT);
    close(silent);
  }
  EXPECT_EQ(boxTitle, "No connection");
  EXPECT_NE(boxText.find("The casino could not be reached."), std::string::npos) << boxText;
  EXPECT_NE(boxText.find(c.cause), std::string::npos) << boxText;
  if (server) {
    // An empty output file shows the client sent no data before the refusal.
    server->Finish();
    EXPECT_EQ(ReadFile("server-out.bin"), "");
  }
}

// One failure case each: a certificate from another CA, a certificate for another name reached as
// localhost, no CA file at all, and a listener that never handshakes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectRefusalTest,
    ::testing::Values(
        RefusalCase{"ForeignCA", "foreign.pem", "127.0.0.1", true, "certificate verify failed"},
        RefusalCase{"OtherName", "other.pem", "localhost", true, "certificate verify failed"},
        RefusalCase{"NoCAFile", "srv.pem", "127.0.0.1", false, "No CA file \"casino-ca.pem\""},
        RefusalCase{"NeverHandshakes", nullptr, "127.0.0.1", true, "The connection was refused"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Frames without a screen: each frame sleeps its minimum on the fake clock, and this timer gives
// the peers a real millisecond a frame to answer.
class CRealPace : public CTimer {
public:
  void TimerHandler(XULONG) override {
    // 1000 * 1000 ns is one real millisecond.
    const timespec tick = {0, 1000 * 1000};
    nanosleep(&tick, nullptr);
  }
};

// A user process that stops reading: the connection's end waits for what is queued no longer
// than its limit on the framework clock, then closes the link.
TEST_F(ConnectTest, AStoppedUserProcessHoldsTheEndNoLongerThanTheFlushLimit) {
  // The user process is stopped so it reads nothing, 32 MiB are queued on the link, and then the
  // time spent destroying the connection is measured on xGetTime.
  StartUserProcess("serve");
  // A 10 ms minimum frame paired with a 10 ms timer gives one real millisecond of sleep per frame.
  SetMinimumFrameTime(10);
  CRealPace pace;
  ASSERT_EQ(pace.AddTimer(10), 1);
  auto connect = std::make_unique<CConnect>();
  connect->SetCAFile((dir + "/casino-ca.pem").c_str());
  ASSERT_EQ(connect->Start("127.0.0.1", casinoPort, 0), 1) << connect->GetFailure();
  // SIGSTOP freezes the process, so the queued data cannot drain.
  ASSERT_EQ(kill(userProcessPid, SIGSTOP), 0);
  // Woken again whatever happens, so that it can end.
  const std::shared_ptr<void> wake(nullptr, [this](void*) { kill(userProcessPid, SIGCONT); });
  const std::string chunk(64 * 1024, 'x');
  // 512 chunks of 65536 bytes make 33,554,432 bytes. Each send must be accepted into the queue.
  for (int i = 0; i < 512; i++)
    ASSERT_EQ(connect->GetLink()->SendRawData(chunk.data(), static_cast<XULONG>(chunk.size())), 1)
        << i << LastError();
  const XULONG before = xGetTime();
  // Destroying the connection is where it waits for the queued data, so `waited` covers exactly
  // that end.
  connect.reset();
  const XULONG waited = xGetTime() - before;
  // Removed and reset so that later tests run at full speed.
  pace.RemoveAllTimers();
  SetMinimumFrameTime(0);
  // The wait must reach the flush limit, but not run a second or more past it.
  EXPECT_GE(waited, CConnect::FLUSH_LIMIT);
  EXPECT_LT(waited, CConnect::FLUSH_LIMIT + 1000);
}
