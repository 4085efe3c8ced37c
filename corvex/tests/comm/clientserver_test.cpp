// Client and server comm objects of one process over loopback, driven by xHandler: accepts
// handed to remote clients, raw data both ways, TLS records per link, peers that close or stay
// silent, reconnects and the loopback listener.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "corvex/tests/comm/comm_objects_support.h"
#include "corvex/tests/support/fixture.h"

namespace {

// The fixture starts the comm layer for each test and builds a remote listener whose callback adds
// every accepted socket to `accepted` as a new remote client. Each test moves data by pumping the
// listener, any pending connects and xHandler through Turn or Until until a condition holds.
// Connect and Exchange are the shared building blocks, and each new link's server end is the last
// entry of accepted.clients. This static initializer points OPENSSL_CONF at /dev/null before any
// test runs, so no system OpenSSL config is loaded; SetUp asserts that setenv succeeded.
const int kEmptyConfig = setenv("OPENSSL_CONF", "/dev/null", 1);

class ClientServerTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(kEmptyConfig, 0);
    ASSERT_EQ(CommBaseStartup(), 1);
  }
  void TearDown() override {
    // Teardown runs in the reverse order of creation: accepted clients first, then the listener,
    // then the comm layer.
    accepted.clients.clear();
    server.reset();
    CommBaseExit();
    // Turns off the fake clock that the deadline test switches on, so later tests run on real
    // time.
    xTestSetFakeClock(false, 0);
    CorvexTest::TearDown();
  }
  // Replacing `server` drops any earlier listener. The peer-close test relies on this when it
  // listens again on each pass.
  void Listen(const char* key = nullptr, const char* cert = nullptr) {
    server = std::make_unique<CCommRemoteServer>();
    StartServer(*server, accepted, key, cert);
  }
  // The listener asked for port 0, so the port the system chose is read back from the bound
  // address.
  XUWORD Port() const { return server->GetLocalAddress().port; }
  // Dials the listener and turns until the link is up on both ends.
  void Connect(CCommRemoteClient& client, const char* ca = nullptr) {
    // The count from before the dial makes the loop wait for a client beyond those already
    // accepted, so a second Connect waits for its own accept.
    const size_t before = accepted.clients.size();
    Dial(client, Port(), ca);
    // Passing the client as connecting makes Turn run its connect handler. A failed handler also
    // ends the loop, and the client's own error text is then printed.
    ASSERT_TRUE(Turn(server.get(), {&client}, [&] {
      return client.IsConnected() && accepted.clients.size() > before;
    })) << client.GetErrorMessage();
    ASSERT_EQ(accepted.clients.back()->IsConnected(), 1) << LastError();
  }
  // Both ends of a link exchange one raw text each way.
  void Exchange(CCommRemoteClient& client, CCommRemoteClient& peer, const std::string& text) {
    ASSERT_EQ(client.SendRawData(text.data(), static_cast<XULONG>(text.size())), 1);
    std::string got;
    // Each turn reads what the peer holds, and the loop stops at the first non-empty text, which
    // must be the whole message.
    ASSERT_TRUE(Turn(server.get(), {}, [&] { return !(got = RawText(peer)).empty(); }));
    EXPECT_EQ(got, text);
    // The reply is the text plus three bytes for "re:", so "hello" goes back as 8 bytes. The
    // temporary string lives until the call returns.
    ASSERT_EQ(peer.SendRawData(("re:" + text).data(), static_cast<XULONG>(text.size() + 3)), 1);
    ASSERT_TRUE(Turn(server.get(), {}, [&] { return !(got = RawText(client)).empty(); }));
    EXPECT_EQ(got, "re:" + text);
  }

  Accepted accepted;
  std::unique_ptr<CCommRemoteServer> server;
};

TEST_F(ClientServerTest, AcceptedLinkExchangesRawDataBothWays) {
  Listen();
  CCommRemoteClient client;
  Connect(client);
  EXPECT_TRUE(InRemoteList(&client));
  EXPECT_TRUE(InRemoteList(accepted.clients[0].get()));
  Exchange(client, *accepted.clients[0], "hello");
  // A 3,000,000-byte message must reach the peer as one text, reassembled across many socket
  // reads.
  Exchange(client, *accepted.clients[0], std::string(3000000, 'm'));
  // Once the exchange is done, nothing waits in the client's send queue.
  EXPECT_EQ(client.IsFlushed(), 1);
}

TEST_F(ClientServerTest, ReconnectStartsClean) {
  Listen();
  CCommRemoteClient client;
  Connect(client);
  // "stale" is queued on the link just before it is dropped.
  ASSERT_EQ(client.SendRawData("stale", 5), 1);
  ASSERT_EQ(client.Disconnect(), 1);
  EXPECT_FALSE(InRemoteList(&client));
  // After Disconnect the queued packet is still held, and the new Connect empties the queue.
  EXPECT_EQ(client.NumSendQuePackets(), 1);
  ASSERT_EQ(client.Connect(), 1);
  EXPECT_EQ(client.NumSendQuePackets(), 0);
  ASSERT_TRUE(Turn(server.get(), {&client},
                   [&] { return client.IsConnected() && accepted.clients.size() == 2; }));
  Exchange(client, *accepted.clients[1], "fresh");
  // The first accepted end received nothing, so the stale packet never went out.
  EXPECT_EQ(RawText(*accepted.clients[0]), "");
}

TEST_F(ClientServerTest, TlsLinksHoldTheirOwnRecords) {
  ASSERT_EQ(MakeCertificates(), 0) << ReadFile("certs.log");
  Listen("srv.key", "srv.pem");
  CCommRemoteClient a, b;
  Connect(a, "ca.pem");
  Connect(b, "ca.pem");
  ASSERT_EQ(accepted.clients.size(), 2u);
  SCryptData* ra = accepted.clients[0]->GetEncryptData();
  SCryptData* rb = accepted.clients[1]->GetEncryptData();
  // Each accepted TLS link holds its own crypt record and its own SSL connection.
  EXPECT_NE(ra, rb);
  EXPECT_NE(ra->sslConnection, rb->sslConnection);
  EXPECT_EQ(accepted.clients[0]->GetEncryption(), 1);
  Exchange(a, *accepted.clients[0], "over tls");
  Exchange(b, *accepted.clients[1], std::string(1500000, 't'));
}

// The listener is plain, but the client asks for TLS without a CA file. Connect then fails at once
// with the encryption setup text, before any dial.
TEST_F(ClientServerTest, TlsClientWithoutCaIsRefused) {
  Listen();
  CCommRemoteClient client;
  ASSERT_EQ(client.Startup(), 1);
  client.SetRemoteLocation("127.0.0.1", Port());
  client.SetEncryption(1);
  EXPECT_EQ(client.Connect(), 0);
  EXPECT_EQ(LastError(),
            "CCommRemoteClient::Connect: xSetClientEncryption returned FALSE (classname: "
            "CCommRemoteClient objectname: default comm object)");
}

// A loopback or remote end, its blocked or non-blocked handler, and the text its failure records.
struct THandlerCase {
  bool remote;
  bool blocked;
  // The complete text LastError must equal after the failing handler turn.
  std::string text;
};

// The owner of a dial the socket layer gave up on reads the handler's own text, and why as the
// link's error.
TEST_F(ClientServerTest, RefusedDialKeepsTheSocketReason) {
  // The port outlives the scoped listener, whose socket closes at the end of the block, so a dial
  // to it is refused.
  XUWORD port = 0;
  {
    Listener gone;  // a port that nobody listens on any more
    port = gone.addr.port;
  }
  // Only the remote client's texts carry the class and object suffix.
  const std::string named = " (classname: CCommRemoteClient objectname: default comm object)";
  const THandlerCase cases[] = {
      {false, false,
       "CCommLocalClient::NonBlockedConenctHandler: xNonBlockedConnectHandler returned FALSE"},
      {false, true,
       "CCommLocalClient::BlockedConenctHandler: xBlockedConnectHandler returned FALSE"},
      {true, false,
       "CCommRemoteClient::NonBlockedConnectHandler: xNonBlockedConnectHandler returned FALSE" +
           named},
      {true, true,
       "CCommRemoteClient::BlockedConnectHandler: xBlockedConnectHandler returned FALSE" + named},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CCommLocalClient local;
    CCommRemoteClient remote;
    // A base reference lets both kinds be queried the same way for connection state and link
    // error.
    CCommBase& client = c.remote ? static_cast<CCommBase&>(remote) : local;
    ASSERT_EQ(c.remote ? remote.Startup() : local.Startup(), 1);
    local.SetPort(port);
    remote.SetRemoteLocation("127.0.0.1", port);
    // Connect still succeeds: the refusal only shows up in a later handler turn.
    ASSERT_EQ(c.remote ? remote.Connect() : local.Connect(), 1);
    const auto step = [&] {
      if (c.remote)
        return c.blocked ? remote.BlockedConnectHandler(1000) : remote.NonBlockedConnectHandler();
      return c.blocked ? local.BlockedConnectHandler(1000) : local.NonBlockedConnectHandler();
    };
    XLONG r = 1;
    // `r` keeps the last handler result, and the loop stops at the first failure.
    Until([&] { return !(r = step()) || client.IsConnected(); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(LastError(), c.text);
    // The link error keeps the socket layer's reason under its WSA name.
    EXPECT_EQ(std::string(client.GetLinkError()), "WSAECONNREFUSED: Connection refused");
  }
}

// A listener whose socket fails gives its handler's own text and keeps the socket layer's as
// its link error.
TEST_F(ClientServerTest, FailedListenTurnKeepsTheSocketReason) {
  // These subclasses only expose the protected listening socket so the test can shut it down.
  struct Local : CCommLocalServer {
    XSOCKET Sock() const { return listen.sock; }
  };
  struct Remote : CCommRemoteServer {
    XSOCKET Sock() const { return listen.sock; }
  };
  const std::string named = " (classname: CCommRemoteServer objectname: default commserver object)";
  const THandlerCase cases[] = {
      {false, false,
       "CCommLocalServer::NonBlockedHandler: xNonBlockedListenHandler returned FALSE (classname: "
       "CCommLocalServer objectname: default commserver object)"},
      {false, true,
       "CCommLocalServer::BlockedHandler: xBlockedListenHandler returned FALSE (classname: "
       "CCommLocalServer objectname: default commserver object)"},
      {true, false,
       "CCommRemoteServer::NonBlockedHandler: xNonBlockedListenHandler returned FALSE" + named},
      {true, true,
       "CCommRemoteServer::BlockedHandler: xBlockedListenHandler returned FALSE" + named},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Local local;
    Remote remote;
    if (c.remote) {
      ASSERT_EQ(remote.Startup(), 1);
      remote.SetPort(0);
      ASSERT_EQ(remote.StartListen(), 1) << LastError();
      // The listen handler is started on a sound socket before that socket is broken.
      ASSERT_EQ(remote.NonBlockedStartListenHandler(), 1);
    } else {
      ASSERT_EQ(local.Startup(), 1);
      local.SetPort(0);
      ASSERT_EQ(local.StartListen(), 1) << LastError();
      ASSERT_EQ(local.NonBlockedStartListenHandler(), 1);
    }
    // A listening socket shut down under the listener reports a hang-up at its next poll.
    ASSERT_EQ(shutdown(c.remote ? remote.Sock() : local.Sock(), SHUT_RDWR), 0);
    CCommBaseServer& server = c.remote ? static_cast<CCommBaseServer&>(remote) : local;
    // The link error is empty before the failing turn, so the text below comes from that turn.
    EXPECT_EQ(server.GetLinkError(), std::string());
    const XLONG r = c.remote ? (c.blocked ? remote.BlockedHandler(0) : remote.NonBlockedHandler())
                             : (c.blocked ? local.BlockedHandler(0) : local.NonBlockedHandler());
    EXPECT_EQ(r, 0);
    EXPECT_EQ(LastError(), c.text);
    // The link error names the socket-level handler, which differs between the blocked and
    // non-blocked paths.
    EXPECT_EQ(std::string(server.GetLinkError()),
              c.blocked ? "xBlockedListenHandler:Listening socket failure"
                        : "xNonBlockedListenHandler:Listening socket failure");
  }
}

TEST_F(ClientServerTest, PeerCloseIsSeenWithinOneTurn) {
  ASSERT_EQ(MakeCertificates(), 0) << ReadFile("certs.log");
  // The three ways a peer can go: close sends FIN, a zero-linger close sends RST, and Disconnect
  // on a TLS client sends close_notify.
  for (const std::string how : {"fin", "rst", "close_notify"}) {
    SCOPED_TRACE(how);
    // `accepted` outlives each pass's listener, so it is cleared to keep the new link at index 0.
    accepted.clients.clear();
    CCommRemoteClient client;
    int fd = -1;
    if (how == "close_notify") {
      Listen("srv.key", "srv.pem");
      Connect(client, "ca.pem");
      Exchange(client, *accepted.clients[0], "up");
      ASSERT_EQ(client.Disconnect(), 1);
    } else {
      Listen();
      fd = RawPeer(Port());
      ASSERT_TRUE(Turn(server.get(), {}, [&] { return accepted.clients.size() == 1; }));
      how == "rst" ? CloseWithReset(fd) : static_cast<void>(close(fd));
    }
    CCommRemoteClient& ours = *accepted.clients[0];
    // After loopback settles, a single xHandler must notice the close.
    Settle();
    xHandler();
    EXPECT_EQ(ours.IsConnected(), 0);
    EXPECT_FALSE(InRemoteList(&ours));
    EXPECT_NE(std::string(ours.GetLinkError()), "");
  }
}

TEST_F(ClientServerTest, OtherLinksMoveTheirDataInTheTurnOneCloses) {
  Listen();
  int fds[3];
  for (int& fd : fds) fd = RawPeer(Port());
  ASSERT_TRUE(Turn(server.get(), {}, [&] { return accepted.clients.size() == 3; }));
  // Frame wraps a text the way the link expects a raw frame on the wire.
  const std::string a = Frame("first"), c = Frame("third");
  ASSERT_EQ(send(fds[0], a.data(), a.size(), 0), static_cast<ssize_t>(a.size()));
  CloseWithReset(fds[1]);
  ASSERT_EQ(send(fds[2], c.data(), c.size(), 0), static_cast<ssize_t>(c.size()));
  Settle();
  xHandler();
  // The two other links still hand over their data in the same turn that drops the reset one.
  EXPECT_EQ(RawText(*accepted.clients[0]), "first");
  EXPECT_EQ(accepted.clients[1]->IsConnected(), 0);
  EXPECT_EQ(RawText(*accepted.clients[2]), "third");
  close(fds[0]);
  close(fds[2]);
}

TEST_F(ClientServerTest, SilentClientOnTlsListenerIsClosedAtItsDeadline) {
  ASSERT_EQ(MakeCertificates(), 0) << ReadFile("certs.log");
  // Fake time starts at 5000. The raw peer never starts a TLS handshake, so its link stays silent.
  xTestSetFakeClock(true, 5000);
  Listen("srv.key", "srv.pem");
  const int silent = RawPeer(Port());
  ASSERT_TRUE(Turn(server.get(), {}, [&] { return accepted.clients.size() == 1; }));
  CCommRemoteClient client;
  Connect(client, "ca.pem");
  // The silent peer took index 0, so the TLS client's server end is index 1.
  Exchange(client, *accepted.clients[1], "meanwhile");
  EXPECT_EQ(accepted.clients[0]->IsConnected(), 1);
  // Advancing by exactly the default timeout and running one turn must close the silent link.
  xTestAdvanceClock(XSOCKET_DEFAULT_TIMEOUT);
  xHandler();
  EXPECT_EQ(accepted.clients[0]->IsConnected(), 0);
  EXPECT_EQ(std::string(accepted.clients[0]->GetLinkError()), "WSAETIMEDOUT: Connection timed out");
  // The other link keeps working after its neighbour times out.
  Exchange(client, *accepted.clients[1], "still");
  close(silent);
}

TEST_F(ClientServerTest, LoopbackListenerBindsLoopbackAndServesTheLocalClient) {
  CCommLocalServer local;
  ASSERT_EQ(local.Startup(), 1);
  local.SetPort(0);
  ASSERT_EQ(local.StartListen(), 1) << LastError();
  // The local listener binds loopback only and gets a nonzero port from the system.
  EXPECT_EQ(local.GetLocalAddress().address, kLoopback);
  EXPECT_NE(local.GetLocalAddress().port, 0);
  // A remote listener serves the local client's link here, since only remote clients take over
  // accepted sockets.
  Listen();
  CCommLocalClient client;
  ASSERT_EQ(client.Startup(), 1);
  client.SetPacketTypes(1, 1);
  client.SetPort(Port());
  ASSERT_EQ(client.Connect(), 1) << LastError();
  // This loop is written by hand because Turn drives connects only for remote clients.
  ASSERT_TRUE(Until([&] {
    client.NonBlockedConnectHandler();
    server->NonBlockedHandler();
    return client.IsConnected() && accepted.clients.size() == 1;
  }));
  // The local client is registered in the local client list while connected and removed on
  // Disconnect.
  EXPECT_TRUE(glb->localClientRegList->IsItemInList(&client));
  ASSERT_EQ(client.SendRawData("local", 5), 1);
  std::string got;
  ASSERT_TRUE(
      Turn(server.get(), {}, [&] { return !(got = RawText(*accepted.clients[0])).empty(); }));
  EXPECT_EQ(got, "local");
  ASSERT_EQ(client.Disconnect(), 1);
  EXPECT_FALSE(glb->localClientRegList->IsItemInList(&client));
}

TEST_F(ClientServerTest, DefaultCallbackRejectsEveryClient) {
  // No callback is set, so the default one handles the accept.
  server = std::make_unique<CCommRemoteServer>();
  ASSERT_EQ(server->Startup(), 1);
  server->SetPort(0);
  ASSERT_EQ(server->StartListen(), 1);
  ASSERT_EQ(server->NonBlockedStartListenHandler(), 1);
  const int fd = RawPeer(Port());
  Settle();
  EXPECT_EQ(server->NonBlockedHandler(), 1);
  char byte;
  // The peer reads end-of-stream, meaning the accepted socket was closed, while the handler still
  // returned 1.
  EXPECT_TRUE(Until([&] { return recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }));
  close(fd);
  // A port beyond the 16-bit range makes StartListen fail with the text shown.
  server->SetPort(65536);
  EXPECT_EQ(server->StartListen(), 0);
  EXPECT_EQ(LastError(),
            "CCommRemoteServer::StartListen: port is invalid (>65525) (classname: "
            "CCommRemoteServer objectname: default commserver object)");
}

}  // namespace
