// Our listener against peers in other processes, every loop on the frame loop: our own small
// program (comm_peer), and a Python peer (stdlib socket and ssl, the independent frame codec)
// that speaks the wire by hand, well and badly.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "corvex/tests/comm/comm_objects_support.h"
#include "corvex/tests/support/fixture.h"

namespace {

const int kEmptyConfig = setenv("OPENSSL_CONF", "/dev/null", 1);

// A program running beside the test; its stderr goes to peer-err.txt.
struct Process {
  pid_t pid = -1;
  int status = -1;
  explicit Process(const std::vector<std::string>& args) {
    pid = fork();
    if (pid == 0) {
      const int err = open("peer-err.txt", O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(err, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  bool Exited() {
    if (status == -1 && waitpid(pid, &status, WNOHANG) != pid) status = -1;
    return status != -1;
  }
  ~Process() {
    if (!Exited()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

class PeerTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(kEmptyConfig, 0);
    ASSERT_EQ(CommBaseStartup(), 1);
    node.SetId(7);
    node.SetName("Table");
    ASSERT_EQ(node.InitCommNode(CNODE_SERVER), 1);
  }
  void TearDown() override {
    accepted.clients.clear();
    server.reset();
    node.ExitCommNode();
    CommBaseExit();
    CorvexTest::TearDown();
  }
  void Listen(bool tls) {
    if (tls) {
      ASSERT_EQ(MakeCertificates(), 0) << ReadFile("certs.log");
    }
    server = std::make_unique<CCommRemoteServer>();
    StartServer(*server, accepted, tls ? "srv.key" : nullptr, tls ? "srv.pem" : nullptr);
  }
  std::string Port() const { return std::to_string(server->GetLocalAddress().port); }
  // Turns our loop (the frame loop and the listener only) until `done` holds.
  bool Serve(const std::function<bool()>& done, int ms = 20000) {
    return Until(
        [&] {
          server->NonBlockedHandler();
          xHandler();
          return done();
        },
        ms);
  }
  CCommRemoteClient* Link() {
    return accepted.clients.empty() ? nullptr : accepted.clients[0].get();
  }

  CCommNode node;
  Accepted accepted;
  std::unique_ptr<CCommRemoteServer> server;
};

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
  Listen(s.tls);
  const std::string script =
      std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/comm/wire_peer.py";
  std::vector<std::string> args{"/usr/bin/python3", script, s.name, Port()};
  if (s.tls) args.push_back("ca.pem");
  Process peer(args);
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
                 "CommBase::RecvPacketFromRemote: The receive queue is full (cap 1024 frames"}),
    [](const ::testing::TestParamInfo<Scenario>& i) {
      return std::string(i.param.name) + (i.param.tls ? "_tls" : "_plain");
    });

}  // namespace
