// A comm object's acknowledgement modes on an accepted link whose peer is a bare socket: in
// in-ack mode the owner is handed one raw or node frame at a time and the rest wait, in order and
// with the link up, until it acknowledges; in out-ack mode each raw send waits for AckOutData.
#include "corvex/tests/comm/comm_objects_support.h"
#include "corvex/tests/support/fixture.h"

namespace {

std::string Bytes(SXPacket* p) {
  XULONG size = 0;
  p->GetPacketSize(size);
  std::string s(reinterpret_cast<char*>(p), size);
  xDeletePacket(p);
  return s;
}

std::string NodeFrame(XUBYTE type, const std::string& data = "") {
  return Bytes(BuildPacket(type, 4, "Lobby", CNODE_CLIENT, 0, data.data(),
                           static_cast<XULONG>(data.size())));
}

class AckTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
    server = std::make_unique<CCommRemoteServer>();
    StartServer(*server, accepted);
    ASSERT_EQ(Dial(peer, server->GetLocalAddress().port), 1);
    ASSERT_TRUE(Turn(server.get(), {}, [&] { return accepted.clients.size() == 1; }));
    link = accepted.clients[0].get();
    ASSERT_EQ(link->IsConnected(), 1);
  }
  void TearDown() override {
    accepted.clients.clear();
    server.reset();
    CommBaseExit();
    CorvexTest::TearDown();
  }
  // Turns until `done` holds, reading what reaches the peer meanwhile.
  bool TurnUntil(const std::function<bool()>& done) {
    return Until([&] {
      xHandler();
      peer.Step();
      return done();
    });
  }
  // A few turns, for what would arrive if it were let through.
  void Idle() {
    for (int i = 0; i < 20; i++) {
      xHandler();
      Until([] { return false; }, 1);
    }
  }
  std::string Named(const std::string& text) {
    return text + " (classname: CCommRemoteClient objectname: accepted0)";
  }

  Accepted accepted;
  std::unique_ptr<CCommRemoteServer> server;
  End peer;
  CCommRemoteClient* link = nullptr;
};

TEST_F(AckTest, InAckModeHandsOverOneFrameAtATime) {
  CCommNode lobby;
  lobby.SetId(4);
  lobby.SetName("Lobby");
  ASSERT_EQ(lobby.InitCommNode(CNODE_SERVER), 1) << LastError();
  link->SetInAckMode(1);
  ASSERT_EQ(peer.Step(NodeFrame(PACKET_TYPE_CNODEREG) + Frame("one") + Frame("two") +
                      NodeFrame(PACKET_TYPE_CNODE, "Say = three\n") + Frame("four")),
            1);
  // The announcement and the first raw frame are taken; the other three wait undispatched.
  ASSERT_TRUE(TurnUntil([&] { return link->NumIncomingPackets() == 3; })) << link->GetLinkError();
  Idle();
  EXPECT_EQ(link->IsConnected(), 1) << link->GetLinkError();
  EXPECT_EQ(link->NumRecvQuePackets(), 1);
  // A frame handed over directly is refused until the owner acknowledges.
  EXPECT_EQ(link->RecvPacketFromRemote(BuildPacket(PACKET_TYPE_RAW, 0, "", 0, 0, "x", 1)), 0);
  EXPECT_EQ(LastError(), Named("CommBase::RecvPacketFromRemote: Old data not acknoledged"));
  EXPECT_EQ(RawText(*link), "one");
  Idle();
  EXPECT_EQ(RawText(*link), "");  // reading is no acknowledgement

  link->AckInData();
  xHandler();
  EXPECT_EQ(RawText(*link), "two");
  Idle();
  EXPECT_EQ(Said(lobby), "");
  link->AckInData();
  xHandler();
  EXPECT_EQ(Said(lobby), "three");  // node data waits its turn too
  EXPECT_EQ(RawText(*link), "");
  link->AckInData();
  xHandler();
  EXPECT_EQ(RawText(*link), "four");
  EXPECT_EQ(link->NumIncomingPackets(), 0);

  // Leaving the mode lets everything that waits through at once.
  ASSERT_EQ(peer.Step(Frame("five") + Frame("six")), 1);
  ASSERT_TRUE(TurnUntil([&] { return link->NumIncomingPackets() == 2; }));
  link->SetInAckMode(0);
  xHandler();
  EXPECT_EQ(RawText(*link), "five");
  EXPECT_EQ(RawText(*link), "six");
  EXPECT_EQ(link->IsConnected(), 1) << link->GetLinkError();
}

TEST_F(AckTest, OutAckModeSendsOneRawFrameUntilAcknowledged) {
  link->SetOutAckMode(1);
  ASSERT_EQ(link->SendRawData("a", 1), 1);
  EXPECT_EQ(link->SendRawData("b", 1), 0);
  EXPECT_EQ(LastError(),
            Named("CCommBase::SendRawData: outAckFlag is TRUE but outDataAcked is FALSE"));
  link->AckOutData();
  ASSERT_EQ(link->SendRawData("c", 1), 1);
  EXPECT_EQ(link->SendRawData("d", 1), 0);
  link->SetOutAckMode(0);
  ASSERT_EQ(link->SendRawData("e", 1), 1);
  ASSERT_EQ(link->SendRawData("f", 1), 1);
  const std::string sent = Frame("a") + Frame("c") + Frame("e") + Frame("f");
  ASSERT_TRUE(TurnUntil([&] { return peer.in.size() >= sent.size(); }));
  EXPECT_EQ(peer.in, sent);
}

}  // namespace
