// Our listener against peers in other processes, every loop on the frame loop: our own small
// program (comm_peer), a Python peer (stdlib socket and ssl, the independent frame codec) that
// speaks the wire by hand, well and badly, and clients that fail before they say a frame, each
// followed by a good one (openssl s_client on TLS).
#include "corvex/tests/comm/openssl_peer.h"
#include "corvex/tests/comm/peer_support.h"

namespace {

class OwnPeerTest : public PeerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OwnPeerTest, RawTextsAndNodeMessagesBothWays) {
  const bool tls = GetParam();
  Listen(tls);
  std::vector<std::string> args{COMM_PEER, Port()};
  if (tls) args.push_back("ca.pem");
  Process peer(args);
  std::string text;
  ASSERT_TRUE(Serve([&] { return Link() && !(text = RawText(*Link())).empty(); }))
      << ReadFile("peer-err.txt") << LastError();
  EXPECT_EQ(text, "raw from peer");
  // The peer's registration frame announced its client node.
  EXPECT_EQ(Link()->HasOtherSideNode("Table", 5, 7, CNODE_SERVER), 1);
  ASSERT_EQ(Link()->SendRawData("raw from test", 13), 1);
  ASSERT_TRUE(Serve([&] { return !(text = Said(node)).empty(); })) << ReadFile("peer-err.txt");
  EXPECT_EQ(text, "node from peer");
  ASSERT_TRUE(Say(node, "node from test"));
  ASSERT_TRUE(Serve([&] { return Link()->IsFlushed() == 1; }));
  ASSERT_EQ(Link()->Disconnect(), 1);
  ASSERT_TRUE(Until([&] { return peer.Exited(); }, 20000));
  EXPECT_TRUE(WIFEXITED(peer.status) && WEXITSTATUS(peer.status) == 0)
      << peer.status << ReadFile("peer-err.txt");
  if (tls) {
    EXPECT_EQ(Link()->GetEncryption(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, OwnPeerTest, ::testing::Bool());

// The Python peer plays one scenario; what our end of the link ends with.
struct Scenario {
  const char* name;
  bool tls;
  std::string linkError;  // empty: the link stays up until we close it
};

class WirePeerTest : public PeerTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(WirePeerTest, SpeaksTheWire) {
  const Scenario& s = GetParam();
  // A full queue closes the link once the owner has taken nothing for this long.
  accepted.stall = 200;
  Listen(s.tls);
  Process peer(WirePeerArgs(s.name, Port(), s.tls));
  ASSERT_TRUE(Serve([&] {
    return Link() && Link()->HasOtherSideNode("Table", 5, 7, CNODE_SERVER);
  })) << ReadFile("peer-err.txt")
      << LastError();
  const XLONG memoryBefore = glb->memory->GetBytesAlloc();
  const std::string name = s.name;
  if (name == "exchange") {
    std::string text;
    ASSERT_TRUE(Serve([&] { return !(text = Said(node)).empty(); })) << ReadFile("peer-err.txt");
    EXPECT_EQ(text, "from python");
    ASSERT_TRUE(Say(node, "from test"));
    ASSERT_EQ(Link()->SendRawData("one", 3), 1);
    const std::string two(300000, '2');
    ASSERT_EQ(Link()->SendRawData(two.data(), static_cast<XULONG>(two.size())), 1);
    ASSERT_TRUE(Serve([&] { return !(text = RawText(*Link())).empty(); }))
        << ReadFile("peer-err.txt");
    std::string big;
    for (int i = 0; i < 666667; i++) big += "big";
    EXPECT_TRUE(text == big) << text.size();
  } else if (name == "slowread") {
    // A burst much larger than what the peer's socket takes at once: each frame the socket took
    // only in part goes on as soon as the peer has read some of it.
    for (int i = 0; i < 40; i++) {
      char line[16];
      snprintf(line, sizeof(line), "%07d\n", i);
      std::string data;
      for (int k = 0; k < 50000 / 8; k++) data += line;
      ASSERT_EQ(Link()->SendRawData(data.data(), static_cast<XULONG>(data.size())), 1);
    }
    ASSERT_TRUE(Serve([&] { return Link()->IsFlushed() == 1; }, 60000)) << ReadFile("peer-err.txt");
  } else if (name == "protocol") {
    std::string text;
    ASSERT_TRUE(Serve([&] { return !(text = RawText(*Link())).empty(); }))
        << ReadFile("peer-err.txt");
    EXPECT_EQ(text, "after");
    EXPECT_EQ(Link()->NumIncomingPackets(), 0);
    EXPECT_EQ(Link()->IsConnected(), 1);
  }
  if (s.linkError.empty()) {
    ASSERT_EQ(Link()->Disconnect(), 1);
  } else {
    ASSERT_TRUE(Serve([&] { return !Link()->IsConnected(); })) << ReadFile("peer-err.txt");
    EXPECT_EQ(std::string(Link()->GetLinkError()).substr(0, s.linkError.size()), s.linkError);
    EXPECT_FALSE(InRemoteList(Link()));
    // Nothing the peer announced was allocated for.
    EXPECT_LT(glb->memory->GetBytesAlloc() - memoryBefore, 1 << 20);
  }
  ASSERT_TRUE(Until([&] { return peer.Exited(); }, 20000));
  EXPECT_TRUE(WIFEXITED(peer.status) && WEXITSTATUS(peer.status) == 0) << ReadFile("peer-err.txt");
}

const char kInvalidHeader[] =
    "PacketTransferHandler:(ValidateHeader()):Function failed. This is not a valid packet, "
    "discarding it.";

INSTANTIATE_TEST_SUITE_P(
    Scenarios, WirePeerTest,
    ::testing::Values(
        Scenario{"exchange", false, ""}, Scenario{"exchange", true, ""},
        Scenario{"slowread", false, ""}, Scenario{"slowread", true, ""},
        Scenario{"protocol", false, ""}, Scenario{"badmagic", false, kInvalidHeader},
        Scenario{"badmagic", true, kInvalidHeader},
        Scenario{"hugesize", false,
                 "PacketTransferHandler: The frame of 4294967295 bytes is larger than the "
                 "maximum frame size of 16777216 bytes"},
        Scenario{"ghost", false,
                 "CommBase::RecvPacketFromRemote: Remote node not found (classname: "
                 "CCommRemoteClient objectname: accepted0) Node(Name:Ghost Id:9)"},
        Scenario{"regflood", false,
                 "CommBase::RecvPacketFromRemote: The other-side node list is full (cap 1024 "
                 "nodes)"},
        Scenario{"rawflood", false,
                 "CCommBase::RecvHandler: The receive queue is full (cap 1024 frames or 33554432 "
                 "bytes), and the owner took nothing for 200 ms"}),
    [](const ::testing::TestParamInfo<Scenario>& i) {
      return std::string(i.param.name) + (i.param.tls ? "_tls" : "_plain");
    });

// A client that fails our listener before it says a frame: gone at once, plain text, a reset,
// or TLS 1.1 (below our minimum). Each is done before the listener looks at it, so an encrypted
// listener meets it in the handshake step it runs at the accept.
class BadClientTest : public PeerTest, public ::testing::WithParamInterface<bool> {
protected:
  // Plays the bad client `how`; an encrypted listener gives `reason` for refusing it.
  void BadClient(const std::string& how, const char* reason) {
    std::unique_ptr<Peer> old;
    if (how == "tls1.1") {
      old = std::make_unique<Peer>(
          std::vector<std::string>{"s_client", "-connect", "127.0.0.1:" + Port(), "-tls1_1",
                                   "-cipher", "DEFAULT@SECLEVEL=0"},
          "old-out.txt");
      // Its hello waits in the kernel for our accept.
      ASSERT_TRUE(Until([&] { return WaitingBytes() > 0; })) << ReadFile("peer-err.txt");
    } else {
      const int fd = RawPeer(server->GetLocalAddress().port);
      const std::string text = "GET / HTTP/1.0\r\n\r\n";
      if (how == "plain text") {
        ASSERT_EQ(send(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
      }
      how == "reset" ? CloseWithReset(fd) : static_cast<void>(close(fd));
      Settle();
    }
    // One turn takes the client: an encrypted listener refuses it at the accept and tells its
    // owner why; a plain one hands it to a link, which closes on its own.
    const XLONG turn = server->NonBlockedHandler();
    if (GetParam()) {
      EXPECT_EQ(turn, 0);
      EXPECT_EQ(LastError(),
                "CCommRemoteServer::NonBlockedHandler: xNonBlockedListenHandler returned FALSE "
                "(classname: CCommRemoteServer objectname: default commserver object)");
      const std::string cause = server->GetLinkError();
      EXPECT_NE(cause.find(std::string("xAcceptIncomingConnection: SSL_accept failed. (") + reason),
                npos)
          << cause;
    } else {
      EXPECT_EQ(turn, 1) << LastError();
    }
    if (old) {
      ASSERT_TRUE(Serve([&] { return old->Exited(); }, 10000)) << "TLS 1.1 was not refused";
      EXPECT_TRUE(WIFEXITED(old->status) && WEXITSTATUS(old->status) != 0) << old->status;
    }
  }
  // A good client: announces its "Table" node, says `text` and reads our node's answer. On TLS
  // it is openssl s_client checking our certificate against the CA, else a plain socket.
  void GoodClientExchanges(const std::string& text) {
    const std::string hello = Frame("", PACKET_TYPE_CNODEREG, "Table", 7) +
                              Frame("Say = \"" + text + "\"\n", PACKET_TYPE_CNODE, "Table", 7);
    std::unique_ptr<Peer> tls;
    struct Socket {
      int fd = -1;
      std::string in;
      ~Socket() {
        if (fd >= 0) close(fd);
      }
    } plain;
    if (GetParam()) {
      tls = std::make_unique<Peer>(
          std::vector<std::string>{"s_client", "-connect", "127.0.0.1:" + Port(), "-CAfile",
                                   "ca.pem", "-verify_return_error", "-quiet", "-no_ign_eof"},
          "good-out.bin");
      ASSERT_TRUE(tls->Write(hello));
    } else {
      plain.fd = RawPeer(server->GetLocalAddress().port);
      ASSERT_EQ(send(plain.fd, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
    }
    const auto received = [&] {
      if (tls) return ReadFile("good-out.bin");
      char buf[4096];
      ssize_t n;
      while ((n = recv(plain.fd, buf, sizeof(buf), MSG_DONTWAIT)) > 0) plain.in.append(buf, n);
      return plain.in;
    };
    std::string said;
    ASSERT_TRUE(Serve([&] { return !(said = Said(node)).empty(); }, 10000))
        << ReadFile("peer-err.txt") << LastError();
    EXPECT_EQ(said, text);
    ASSERT_TRUE(Say(node, ("re: " + text).c_str()));
    ASSERT_TRUE(Serve([&] {
      for (const std::string& d : FrameData(received(), PACKET_TYPE_CNODE))
        if (d.find("re: " + text) != npos) return true;
      return false;
    })) << ReadFile("peer-err.txt");
    if (tls) tls->Finish();
  }
  // Bytes that arrived on links to our listener that nobody has read yet (the kernel's socket
  // table: local address, remote address, state, transmit:receive queue).
  size_t WaitingBytes() {
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    size_t bytes = 0;
    while (std::getline(tcp, line)) {
      unsigned port = 0, state = 0;
      unsigned long rx = 0;
      if (sscanf(line.c_str(), "%*d: %*x:%x %*x:%*x %x %*x:%lx", &port, &state, &rx) == 3 &&
          port == server->GetLocalAddress().port && state == 1)
        bytes += rx;
    }
    return bytes;
  }
  bool AllLinksDown() {
    for (const auto& c : accepted.clients)
      if (c->IsConnected()) return false;
    return true;
  }

  static constexpr size_t npos = std::string::npos;
};

TEST_P(BadClientTest, ListenerServesTheNextClient) {
  Listen(GetParam());
  const struct {
    const char* how;
    const char* reason;
  } cases[] = {
      {"connect-close", "error:0A000126:SSL routines::unexpected eof while reading)"},
      {"plain text", "error:0A00009C:SSL routines::http request)"},
      {"reset", "WSAECONNRESET: Connection reset by peer)"},
      {"tls1.1", "error:0A000102:SSL routines::unsupported protocol)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    BadClient(c.how, c.reason);
    GoodClientExchanges(std::string("after ") + c.how);
    // Every link closes, the bad client's (if it got one) with the good one's.
    EXPECT_TRUE(Serve([&] { return AllLinksDown(); }, 10000));
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, BadClientTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Tls" : "Plain";
                         });

}  // namespace
