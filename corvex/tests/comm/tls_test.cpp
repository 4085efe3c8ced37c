// TLS links against the openssl program and against ourselves. Keys and certificates are made
// here at test time: a CA, a server certificate (RSA 2048) for 127.0.0.1 and localhost, one from
// a foreign CA, one from our CA naming another host only, and one from our CA that has expired.
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "corvex/tests/comm/comm_objects_support.h"
#include "corvex/tests/comm/openssl_peer.h"
#include "corvex/tests/support/fixture.h"

namespace {

// Our TLS must not lean on the system's OpenSSL configuration (Debian's raises the minimum
// itself), so the whole program, the openssl peers included, runs with an empty one.
const int kEmptyConfig = setenv("OPENSSL_CONF", "/dev/null", 1);

class TlsTest : public CorvexTest {
protected:
  // The keys and certificates are made once for each suite (an RSA key takes a while) and copied
  // into each test's folder.
  static void SetUpTestSuite() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvex-certs-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    certDir = tmpl;
    // The expired one is signed for minus one day: it ends before it begins, so it is
    // valid nowhere and reads "expired" to a client (no clock faking needed).
    const std::string script =
        "set -e; cd '" + certDir + "'; exec 2>certs.log;"
        "req() { openssl req -newkey rsa:2048 -nodes -subj \"/CN=$1\" \"${@:2}\"; };"
        "sign() { printf 'subjectAltName=%s\\n' \"$4\" > $1.ext;"
        "  openssl x509 -req -in srv.csr -CA $2.pem -CAkey $2.key -CAcreateserial -days $3"
        "  -out $1.pem -extfile $1.ext; };"
        "ca() { openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
        "  -days 2 -subj \"/CN=$1\" -keyout $2.key -out $2.pem; };"
        "ca TestCA ca;"
        "ca ForeignCA foreign-ca;"
        "req localhost -keyout srv.key -out srv.csr;"
        "sign srv ca 2 IP:127.0.0.1,DNS:localhost;"
        "sign foreign foreign-ca 2 IP:127.0.0.1,DNS:localhost;"
        "sign other ca 2 DNS:other.test;"
        "sign expired ca -1 IP:127.0.0.1,DNS:localhost;"
        "touch made";
    if (std::system(("/bin/bash -c '" + Escape(script) + "'").c_str()) != 0)
      certLog = ReadFile(certDir + "/certs.log");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!certDir.empty()) std::filesystem::remove_all(certDir, ec);
    certDir.clear();
    certLog.clear();
  }
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(kEmptyConfig, 0);
    ASSERT_TRUE(std::filesystem::exists(certDir + "/made")) << certLog;
    for (const auto& entry : std::filesystem::directory_iterator(certDir))
      std::filesystem::copy_file(entry.path(), entry.path().filename());
    ASSERT_EQ(xStartupSockets(started, 1, client.crypt), 1);
  }
  void TearDown() override {
    Release(client, started);
    xTestSetFakeClock(false, 0);
    CorvexTest::TearDown();
  }
  // Closes an end and frees its record.
  static void Release(End& e, XULONG& startup) {
    xDisconnectSocket(e.sock, e.connected, e.crypt);
    xClosedownSockets(startup, e.crypt);
    e.crypt = nullptr;
  }
  static std::string Escape(const std::string& s) {
    std::string out;
    for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out;
  }
  // A client record verifying against `ca`.
  void Client(const char* ca = "ca.pem") {
    ASSERT_EQ(xSetEncryptionCAFile(client.crypt, ca), 1);
    ASSERT_EQ(xSetClientEncryption(client.crypt), 1);
  }
  Peer Server(const char* cert) {
    return Peer({"s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", "srv.key", "-quiet",
                 "-naccept", "1"},
                "server-out.bin");
  }

  static inline std::string certDir, certLog;
  XULONG started = 0;
  End client;
};

TEST_F(TlsTest, ClientSendsFrameToOpensslServer) {
  Client();
  Peer server = Server("srv.pem");
  ASSERT_EQ(Dial(client, server.ListeningPort()), 1) << LastError();
  ASSERT_EQ(client.connected, 1);
  ASSERT_EQ(client.Step(Frame("hello")), 1);
  EXPECT_EQ(xDisconnectSocket(client.sock, client.connected, client.crypt), 1);
  // Its stdin stays open until it has written what it received: at EOF it stops at once.
  const std::string want("\x50\x43\x4B\x54\x01\x00\x00\x00\x00\x00\x00\x11hello", 17);
  Until([&] { return ReadFile("server-out.bin").size() >= want.size(); });
  EXPECT_EQ(server.Finish(), 0) << ReadFile("peer-err.txt");
  EXPECT_EQ(ReadFile("server-out.bin"), want) << ReadFile("peer-err.txt");
}

TEST_F(TlsTest, UntrustedOrMisnamedServerIsRefused) {
  for (const char* cert : {"foreign.pem", "other.pem"}) {
    SCOPED_TRACE(cert);
    Client();
    Peer server = Server(cert);
    EXPECT_EQ(Dial(client, server.ListeningPort()), 0);
    EXPECT_NE(LastError().find("xBlockedConnectHandler: SSL_connect failed. ("), std::string::npos)
        << LastError();
    EXPECT_NE(LastError().find("certificate verify failed"), std::string::npos) << LastError();
    EXPECT_EQ(client.connected, 0);
    EXPECT_EQ(client.sock, INVALID_SOCKET);
    server.Finish();
    EXPECT_EQ(ReadFile("server-out.bin"), "");  // no data reached it
  }
}

TEST_F(TlsTest, LocalhostIsCheckedByName) {
  if (ReadFile("/etc/hosts").find("localhost") == std::string::npos)
    GTEST_SKIP() << "localhost would need a DNS query";
  Client();
  Peer good = Server("srv.pem");
  EXPECT_EQ(Dial(client, good.ListeningPort(), "localhost"), 1) << LastError();
  xDisconnectSocket(client.sock, client.connected, client.crypt);
  good.Finish();
  Client();
  Peer other = Server("other.pem");
  EXPECT_EQ(Dial(client, other.ListeningPort(), "localhost"), 0);
  EXPECT_NE(LastError().find("certificate verify failed"), std::string::npos) << LastError();
}

TEST_F(TlsTest, SetupRefusals) {
  struct Case {
    const char* key;
    const char* cert;
    const char* ca;
    XLONG server;
    std::string text;  // the start of the recorded text
  };
  const Case cases[] = {
      {nullptr, "srv.pem", "ca.pem", 0,
       "xSetEncryption: This is a client but there is a certificate passed to it anyway."},
      {"srv.key", nullptr, "ca.pem", 0,
       "xSetEncryption: This is a client but there is a private key passed to it anyway."},
      {nullptr, nullptr, nullptr, 0,
       "xSetEncryption: This is a client but there is no CA file to verify the server with."},
      {nullptr, nullptr, "missing.pem", 0,
       "xSetEncryption: Unable to load the CA file, SSL_CTX_load_verify_locations failed. ("},
      {nullptr, "srv.pem", nullptr, 1,
       "xSetEncryption: This is a server but there is no private key passed to it."},
      {"srv.key", nullptr, nullptr, 1,
       "xSetEncryption: This is a server but there is no certificate passed to it."},
      {"srv.key", "missing.pem", nullptr, 1,
       "xSetEncryption: Unable to set certificate to use, SSL_CTX_use_certificate_file failed. "
       "("},
      {"srv.pem", "srv.pem", nullptr, 1,
       "xSetEncryption: Unable to set private key to use, SSL_CTX_use_PrivateKey_file failed. "
       "("},
      {"ca.key", "srv.pem", nullptr, 1,
       "xSetEncryption: Private key check failed, SSL_CTX_check_private_key failed. ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCryptData* crypt = nullptr;
    XULONG s = 0;
    ASSERT_EQ(xStartupSockets(s, 1, crypt), 1);
    xSetEncryptionCAFile(crypt, c.ca);
    EXPECT_EQ(xSetEncryption(crypt, c.key, c.cert, c.server), 0);
    EXPECT_EQ(LastError().substr(0, c.text.size()), c.text);
    EXPECT_EQ(crypt->encryption, 1);
    if (c.server == 0 && c.ca == nullptr) {
      EXPECT_EQ(crypt->sslContext, nullptr);
    }
    xClosedownSockets(s, crypt);
  }
  EXPECT_EQ(xSetEncryption(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(LastError(), "xSetEncryption: cryptData is not valid.");
}

TEST_F(TlsTest, MinimumIsTls12) {
  Client();
  EXPECT_EQ(SSL_CTX_get_min_proto_version(client.crypt->sslContext), TLS1_2_VERSION);
  SCryptData* server = nullptr;
  XULONG s = 0;
  xStartupSockets(s, 1, server);
  ASSERT_EQ(xSetServerEncryption(server, "srv.key", "srv.pem"), 1) << LastError();
  EXPECT_EQ(SSL_CTX_get_min_proto_version(server->sslContext), TLS1_2_VERSION);
  xClosedownSockets(s, server);
}

TEST_F(TlsTest, OpensslClientFrameReachesOurListener) {
  SCryptData* crypt = nullptr;
  XULONG s = 0;
  xStartupSockets(s, 1, crypt);
  ASSERT_EQ(xSetServerEncryption(crypt, "srv.key", "srv.pem"), 1) << LastError();
  Listener l(crypt);
  WriteFile("frame.bin", Frame("hello"));
  Peer peer({"s_client", "-connect", "127.0.0.1:" + std::to_string(l.addr.port), "-CAfile",
             "ca.pem", "-verify_return_error", "-quiet"},
            "client-out.bin", "frame.bin");
  End link;
  link.crypt = crypt;
  link.sock = l.Accept(crypt);
  ASSERT_NE(link.sock, INVALID_SOCKET) << LastError();
  link.connected = 1;
  ASSERT_TRUE(Until([&] { return !link.Step() || link.in.size() >= 17; })) << LastError();
  ASSERT_EQ(link.in.size(), 17u) << LastError();
  XUBYTE type;
  XULONG id, nodeType, session, size;
  char* name;
  XUBYTE* data;
  ASSERT_EQ(ExtractPacket(reinterpret_cast<SXPacket*>(link.in.data()), type, id, name, nodeType,
                          session, data, size),
            1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "hello");
  delete[] data;
  Release(link, s);
  peer.Finish();
}

// A comm object whose dial is refused tells its owner why, each reason in its own words.
class TlsDialTest : public TlsTest {
protected:
  void SetUp() override {
    TlsTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
  }
  void TearDown() override {
    CommBaseExit();
    TlsTest::TearDown();
  }
};

TEST_F(TlsDialTest, RefusedDialKeepsTheVerifyReason) {
  const struct {
    const char* cert;
    const char* reason;
  } cases[] = {
      {"expired.pem", "certificate has expired"},
      {"other.pem", "IP address mismatch"},
      {"foreign.pem", "unable to get local issuer certificate"},
  };
  for (const auto& c : cases) {
    for (const bool blocked : {false, true}) {
      SCOPED_TRACE(std::string(c.cert) + (blocked ? " blocked" : " non-blocked"));
      Peer server = Server(c.cert);
      CCommRemoteClient dialer;
      ASSERT_EQ(dialer.Startup(), 1);
      dialer.SetRemoteLocation("127.0.0.1", server.ListeningPort());
      dialer.SetEncryption(1);
      dialer.SetEncryptionCAFile("ca.pem");
      ASSERT_EQ(dialer.Connect(), 1) << LastError();
      XLONG r = 1;
      if (blocked) {
        r = dialer.BlockedConnectHandler(5000);
      } else {
        Until([&] { return !(r = dialer.NonBlockedConnectHandler()) || dialer.IsConnected(); });
      }
      EXPECT_EQ(r, 0);
      const std::string handler = blocked ? "BlockedConnectHandler" : "NonBlockedConnectHandler";
      const std::string text = LastError(), link = dialer.GetLinkError();
      EXPECT_EQ(
          text.rfind("CCommRemoteClient::" + handler + ": x" + handler + " returned FALSE", 0), 0u)
          << text;
      // The text is the handler's own; the reason is the link's error.
      EXPECT_EQ(text.find(c.reason), std::string::npos) << text;
      EXPECT_NE(link.find("SSL_connect failed."), std::string::npos) << link;
      for (const auto& other : cases) {
        EXPECT_EQ(link.find(other.reason) != std::string::npos, &other == &c) << link;
      }
      EXPECT_EQ(dialer.IsConnected(), 0);
      server.Finish();
    }
  }
}

// Drives both of our own ends until the client is up and the server has finished its handshake.
class OwnPairTest : public TlsTest {
protected:
  void SetUp() override {
    TlsTest::SetUp();
    xStartupSockets(s, 1, listenCrypt);
    ASSERT_EQ(xSetServerEncryption(listenCrypt, "srv.key", "srv.pem"), 1);
    listener = new Listener(listenCrypt);
  }
  void TearDown() override {
    delete listener;
    Release(server, s);
    xClosedownSockets(s, listenCrypt);
    TlsTest::TearDown();
  }
  // Accepts the next client into `server`, which takes over the listener's record; the
  // listener goes on with a fresh clone.
  bool AcceptInto(End& e) {
    XLONG flag = 0;
    TSockAddr peer{};
    if (!xNonBlockedListenHandler(listener->sock, e.sock, peer, listener->listening, flag,
                                  listenCrypt) ||
        !flag)
      return false;
    e.connected = 1;
    e.crypt = listenCrypt;
    SCryptData* fresh = nullptr;
    EXPECT_EQ(xCloneEncryption(listenCrypt, fresh), 1);
    listenCrypt = fresh;
    return true;
  }
  void Connect() {
    Client();
    TSockAddr addr{};
    ASSERT_EQ(xConnectSocket("127.0.0.1", listener->addr.port, client.sock, addr, client.crypt), 1);
    ASSERT_TRUE(Until([&] {
      if (!client.connected) {
        EXPECT_EQ(xNonBlockedConnectHandler(client.sock, client.connected, client.crypt), 1)
            << LastError();
      }
      if (server.sock == INVALID_SOCKET) {
        AcceptInto(server);
      } else {
        EXPECT_EQ(server.Step(), 1) << LastError();
      }
      return client.connected && server.sock != INVALID_SOCKET && server.in.empty() &&
             client.Step("ping") &&
             Until([&] { return server.Step() && server.in == "ping"; }, 1000);
    }));
    server.in.clear();
  }

  // A plain TCP client connected to the listener, outside the socket layer; -1 when it fails.
  int PlainClient() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = kLoopback;
    sa.sin_port = htons(listener->addr.port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
  }

  XULONG s = 0;
  SCryptData* listenCrypt = nullptr;
  Listener* listener = nullptr;
  End server;
};

TEST_F(OwnPairTest, DisconnectReachesAcceptSideAsOrderlyClose) {
  Connect();
  ASSERT_EQ(client.Step(Frame("bye")), 1);
  ASSERT_TRUE(Until([&] { return server.Step() && server.in.size() == 15; }));
  ASSERT_EQ(xDisconnectSocket(client.sock, client.connected, client.crypt), 1);
  xGetErrorObject()->Clear();
  EXPECT_EQ(server.StepUntilDown(), 1);
  EXPECT_EQ(server.connected, 0);
  EXPECT_EQ(server.sock, INVALID_SOCKET);
  EXPECT_EQ(LastCode(), 0) << LastError();
}

TEST_F(OwnPairTest, WritesToVanishedPeerFailWithoutSignal) {
  Connect();
  // The server goes away without a TLS goodbye.
  xCloseSocket(server.sock, nullptr);
  EXPECT_EQ(client.Flood(), 0);
  EXPECT_NE(LastError().find("xSocketHandler: SSL_write failed. ("), std::string::npos)
      << LastError();
  EXPECT_EQ(client.sock, INVALID_SOCKET);
}

TEST_F(OwnPairTest, SilentClientNeverStallsListener) {
  xTestSetFakeClock(true, 5000);
  // A TCP client that never says a word.
  const int silent = PlainClient();
  ASSERT_GE(silent, 0);
  End quiet;
  ASSERT_TRUE(Until([&] { return AcceptInto(quiet); }));
  EXPECT_EQ(quiet.Step(), 1);
  EXPECT_EQ(quiet.connected, 1);
  // The loop goes on serving: a real client comes up meanwhile.
  Connect();
  ASSERT_EQ(client.Step("data"), 1);
  ASSERT_TRUE(Until([&] { return server.Step() && server.in == "data"; }));
  EXPECT_EQ(quiet.Step(), 1);
  // Past its handshake deadline the silent link is closed.
  xTestAdvanceClock(XSOCKET_DEFAULT_TIMEOUT);
  EXPECT_EQ(quiet.Step(), 0);
  EXPECT_EQ(LastError(), "WSAETIMEDOUT: Connection timed out");
  EXPECT_EQ(quiet.sock, INVALID_SOCKET);
  Release(quiet, s);
  close(silent);
}

// A client whose first bytes are no TLS fails its accept. The listener that waits for clients
// stops listening with it; the one polled each turn goes on listening for the next.
TEST_F(OwnPairTest, AFailedAcceptEndsTheWaitingListenerOnly) {
  using THandler = XLONG (*)(XSOCKET&, XSOCKET&, TSockAddr&, XLONG&, XLONG&, SCryptData*);
  const struct {
    const char* name;
    THandler handler;
    XLONG listening;
  } cases[] = {{"blocked", xBlockedListenHandler, 0}, {"non-blocked", xNonBlockedListenHandler, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int plain = PlainClient();
    ASSERT_GE(plain, 0);
    const char junk[] = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(send(plain, junk, sizeof junk - 1, 0), static_cast<ssize_t>(sizeof junk - 1));
    XSOCKET accepted = 123;
    TSockAddr peer{};
    XLONG listening = 1, flag = 1;
    EXPECT_EQ(c.handler(listener->sock, accepted, peer, listening, flag, listenCrypt), 0);
    EXPECT_EQ(LastError().rfind("xAcceptIncomingConnection: SSL_accept failed.", 0), 0u)
        << LastError();
    EXPECT_EQ(listening, c.listening);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(accepted, INVALID_SOCKET);
    close(plain);
  }
}

struct CountingTimer : CTimer {
  int fired = 0;
  void TimerHandler(XULONG) override { fired++; }
};

TEST_F(TlsTest, SilentServerFailsConnectAtDeadlineWhileFramesTurn) {
  xTestSetFakeClock(true, 5000);
  SetMinimumFrameTime(20);
  CountingTimer timer;
  ASSERT_EQ(timer.AddTimer(100), 1);
  Listener mute;  // accepts TCP in its backlog, never speaks TLS
  Client();
  TSockAddr addr{};
  ASSERT_EQ(xConnectSocket("127.0.0.1", mute.addr.port, client.sock, addr, client.crypt), 1);
  const XULONG before = xGetTime();
  EXPECT_EQ(xBlockedConnectHandler(client.sock, client.connected, 1000, client.crypt), 0);
  EXPECT_EQ(LastError(), "WSAETIMEDOUT: Connection timed out");
  EXPECT_EQ(client.connected, 0);
  EXPECT_EQ(client.sock, INVALID_SOCKET);
  EXPECT_GE(xGetTime() - before, 1000u);
  EXPECT_LE(xGetTime() - before, 1100u);
  EXPECT_GE(timer.fired, 9);
}

}  // namespace
