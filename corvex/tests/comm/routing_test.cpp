// The receive side of comm objects over test links: what becomes of each frame type, the list of
// the peer's nodes, the routing between links with its flags, and the caps a peer runs into.
#include <string>
#include <vector>

#include "corvex/tests/comm/comm_fixture.h"
#include "corvex/tests/comm/comm_text.h"

namespace {

// A remote client whose link is a flag; frames "arrive" straight into its incoming list.
class Link : public CCommRemoteClientBase {
public:
  explicit Link(const char* name = nullptr) {
    if (name) SetObjName(name);
  }
  XLONG BlockedHandler(XLONG) override { return 1; }
  XLONG NonBlockedHandler() override { return 1; }
  XLONG Disconnect() override { return 1; }
  const char* GetClassName() override { return "Link"; }
  void Up(bool keepSent = false) {
    connected = 1;
    SetPacketTypes(1, 1);
    EXPECT_EQ(RegisterRemoteClient(), 1) << GetErrorMessage();
    if (!keepSent) EmptySendQueue();
  }
  void Arrive(SXPacket* p) { incomingList.InsertLast(p); }
  // The link goes down as the transfer takes it down: the flag alone.
  void Down() { connected = 0; }
  XLONG NumIncoming() { return incomingList.GetNumNodes(); }
  // The frames queued for the peer as "type:name" words, and the queue emptied.
  std::string Sent() {
    std::string s;
    for (SendQueFirst(); SendQueExists(); SendQueNext()) {
      SXPacketCNode* p = static_cast<SXPacketCNode*>(SendQueGetPacket());
      s += std::to_string(p->packetType);
      if (p->packetType != PACKET_TYPE_RAW) s += std::string(":") + p->GetNodeName();
      s += " ";
    }
    EmptySendQueue();
    return s;
  }
  void EmptySendQueue() {
    while (SendQueFirst()) SendQueDelete();
  }
  // The peer's nodes as "name/type/count" words.
  std::string OtherSide() {
    std::string s;
    for (OtherSideNodes_First(); OtherSideNodes_Exists(); OtherSideNodes_Next()) {
      const SOtherSideNode* n = OtherSideNodes_Get();
      s += std::string(n->name) + "/" + std::to_string(n->type) + "/" + std::to_string(n->count) +
           " ";
    }
    return s;
  }
};

SXPacket* Reg(const char* name, XULONG type, XULONG id = 5) {
  return BuildPacket(PACKET_TYPE_CNODEREG, id, name, type, 0, nullptr, 0);
}
SXPacket* Unreg(const char* name, XULONG type, XULONG id = 5) {
  return BuildPacket(PACKET_TYPE_CNODEUNREG, id, name, type, 0, nullptr, 0);
}
SXPacket* Data(const char* name, XULONG type, const char* data = "x", XULONG id = 5) {
  return BuildPacket(PACKET_TYPE_CNODE, id, name, type, 0, data, static_cast<XULONG>(strlen(data)));
}
SXPacket* Raw(const std::string& data) {
  return BuildPacket(PACKET_TYPE_RAW, 0, "", 0, 0, data.data(), static_cast<XULONG>(data.size()));
}

class RoutingTest : public CommBaseTest {
protected:
  void TearDown() override {
    CommBaseTest::TearDown();
    xTestSetFakeClock(false, 0);
  }
};

TEST_F(RoutingTest, RegistrationsCountIgnoringCaseAndUnregisterExactly) {
  Link a;
  a.Up();
  EXPECT_EQ(a.RecvPacketFromRemote(Reg("Table", CNODE_SERVER)), 1);
  EXPECT_EQ(a.RecvPacketFromRemote(Reg("TABLE", CNODE_SERVER)), 1);
  EXPECT_EQ(a.OtherSide(), "Table/2/2 ");
  EXPECT_EQ(a.RecvPacketFromRemote(Unreg("TABLE", CNODE_SERVER)), 1);
  EXPECT_EQ(a.OtherSide(), "Table/2/2 ");
  EXPECT_EQ(a.RecvPacketFromRemote(Reg("Table", CNODE_CLIENT)), 1);
  EXPECT_EQ(a.RecvPacketFromRemote(Unreg("Table", CNODE_SERVER)), 1);
  EXPECT_EQ(a.RecvPacketFromRemote(Unreg("Table", CNODE_SERVER)), 1);
  EXPECT_EQ(a.OtherSide(), "Table/3/1 ");
}

TEST_F(RoutingTest, FramesByTypeAndTheirRefusals) {
  Link a;
  a.Up();
  const std::string end = " (classname: Link objectname: default comm object)";
  EXPECT_EQ(a.RecvPacketFromRemote(Data("Ghost", CNODE_CLIENT, "x", 9)), 0);
  EXPECT_EQ(LastError(), "CommBase::RecvPacketFromRemote: Remote node not found" + end +
                             " Node(Name:Ghost Id:9)");
  SXPacket* protocol = Raw("p");
  protocol->packetType = PACKET_TYPE_PROTOCOL;
  EXPECT_EQ(a.RecvPacketFromRemote(protocol), 0);
  EXPECT_EQ(LastError(), "CommBase::RecvPacketFromRemote: Not a valid type of packed" + end);
  a.SetPacketTypes(0, 1);
  EXPECT_EQ(a.RecvPacketFromRemote(Raw("r")), 0);
  EXPECT_EQ(LastError(),
            "CommBase::RecvPacketFromRemote: Rawdata not accepted (acceptRaw is FALSE)" + end);
  a.SetPacketTypes(1, 0);
  EXPECT_EQ(a.RecvPacketFromRemote(Reg("Table", CNODE_SERVER)), 0);
  EXPECT_EQ(LastError(),
            "CommBase::RecvPacketFromRemote: Nodedata not accepted (acceptNode == FALSE)" + end);
  EXPECT_EQ(a.RecvPacketFromRemote(Raw("one")), 1);
  EXPECT_EQ(a.RecvPacketFromRemote(Raw("")), 1);
  XUBYTE* data = nullptr;
  XULONG size = 0;
  ASSERT_EQ(a.RecvRawData(data, size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "one");
  delete[] data;
  ASSERT_EQ(a.RecvRawData(data, size), 1);
  EXPECT_EQ(size, 0u);
  delete[] data;
  EXPECT_EQ(a.RecvRawData(data, size), 0);
}

TEST_F(RoutingTest, ProtocolFramesAreFreedAndTheWalkGoesOn) {
  Link a;
  a.Up();
  SXPacket* protocol = Raw("p");
  protocol->packetType = PACKET_TYPE_PROTOCOL;
  a.Arrive(protocol);
  a.Arrive(Raw("after"));
  // A freed frame records nothing: the text before the turn is still the last one.
  xErrorTxt("before the turn");
  EXPECT_EQ(a.RecvHandler(), 1);
  EXPECT_EQ(LastError(), "before the turn");
  EXPECT_EQ(std::string(a.GetLinkError()), "");
  EXPECT_EQ(a.NumIncoming(), 0);
  EXPECT_EQ(a.NumRecvQuePackets(), 1);
}

TEST_F(RoutingTest, NodeDataReachesMatchingNodesOfThisSide) {
  Link a;
  a.Up();
  CCommNode server, other;
  server.SetId(5);
  server.SetName("Table");
  ASSERT_EQ(server.InitCommNode(CNODE_SERVER), 1);
  other.SetId(6);
  other.SetName("Table");
  ASSERT_EQ(other.InitCommNode(CNODE_SERVER), 1);
  a.SetLog(1);
  ASSERT_EQ(a.RecvPacketFromRemote(Reg("Table", CNODE_CLIENT)), 1);
  ASSERT_EQ(a.RecvPacketFromRemote(Data("Table", CNODE_CLIENT, "hello")), 1);
  EXPECT_EQ(server.NumRecvQuePackets(), 1);
  EXPECT_EQ(other.NumRecvQuePackets(), 0);
  const std::string log = ReadFile("comm.log");
  EXPECT_NE(log.find(">RECV:Node data\t- ACCEPT -<"), std::string::npos);
  EXPECT_NE(log.find(">RECV:Node data\t- DENY -<"), std::string::npos);
  // Data for an announced node that no node here listens to: the line says so.
  ASSERT_EQ(a.RecvPacketFromRemote(Reg("Chair", CNODE_CLIENT)), 1);
  ASSERT_EQ(a.RecvPacketFromRemote(Data("Chair", CNODE_CLIENT)), 1);
  EXPECT_NE(ReadFile("comm.log").find("- NOT SENT TO ANY NODE -<"), std::string::npos);
}

TEST_F(RoutingTest, RegistrationsAndDataAcrossThreeLinks) {
  struct Case {
    const char* what;
    XULONG type;
    std::function<void(Link&, Link&, Link&)> flags;
    std::string b, c;  // what reaches the peers of b and c
  };
  const std::vector<Case> cases = {
      {"no flags", CNODE_CLIENT, [](Link&, Link&, Link&) {}, "3:Table ", "3:Table "},
      {"from client on the source", CNODE_CLIENT,
       [](Link& a, Link&, Link&) { a.SetNeverRouteNode_From_Client(1); }, "", ""},
      {"from server on the source, client node", CNODE_CLIENT,
       [](Link& a, Link&, Link&) { a.SetNeverRouteNode_From_Server(1); }, "3:Table ", "3:Table "},
      {"to client on b", CNODE_CLIENT,
       [](Link&, Link& b, Link&) { b.SetNeverRouteNode_To_Client(1); }, "", "3:Table "},
      {"to server on c, server node", CNODE_SERVER,
       [](Link&, Link&, Link& c) { c.SetNeverRouteNode_To_Server(1); }, "3:Table ", ""},
      {"every flag, any node", CNODE_ANY,
       [](Link& a, Link& b, Link& c) {
         for (Link* l : {&a, &b, &c}) {
           l->SetNeverRouteNode_From_Client(1);
           l->SetNeverRouteNode_From_Server(1);
           l->SetNeverRouteNode_To_Client(1);
           l->SetNeverRouteNode_To_Server(1);
         }
       },
       "3:Table ", "3:Table "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Link a("a"), b("b"), c("c");
    for (Link* l : {&a, &b, &c}) l->Up();
    k.flags(a, b, c);
    EXPECT_EQ(a.RecvPacketFromRemote(Reg("Table", k.type)), 1);
    EXPECT_EQ(b.Sent(), k.b);
    EXPECT_EQ(c.Sent(), k.c);
  }
}

TEST_F(RoutingTest, NodeDataGoesOnlyWhereAFittingNodeWasAnnounced) {
  Link a("a"), b("b"), c("c");
  for (Link* l : {&a, &b, &c}) l->Up();
  ASSERT_EQ(a.RecvPacketFromRemote(Reg("Table", CNODE_CLIENT)), 1);
  ASSERT_EQ(b.RecvPacketFromRemote(Reg("Table", CNODE_SERVER)), 1);
  ASSERT_EQ(c.RecvPacketFromRemote(Reg("Table", CNODE_CLIENT)), 1);
  for (Link* l : {&a, &b, &c}) l->Sent();
  // The client's data from a goes to b (a server there), not to c (another client).
  EXPECT_EQ(a.RecvPacketFromRemote(Data("Table", CNODE_CLIENT)), 1);
  EXPECT_EQ(b.Sent(), "2:Table ");
  EXPECT_EQ(c.Sent(), "");
  // Kept on a by its From flag: not copied, and still no "not found" for a node never announced.
  a.SetNeverRouteNode_From_Client(1);
  EXPECT_EQ(a.RecvPacketFromRemote(Data("Other", CNODE_CLIENT)), 1);
  EXPECT_EQ(b.Sent(), "");
  // A new link hears of every node the others' peers announced.
  Link d("d");
  d.Up(true);
  EXPECT_EQ(d.Sent(), "3:Table 3:Table 3:Table ");
}

TEST_F(RoutingTest, PeerFloodsCloseAtTheCaps) {
  const std::string end = " (classname: Link objectname: default comm object)";
  Link a;
  a.Up();
  a.SetLinkLimits(3, 100);
  for (const char* name : {"n1", "n2", "n3"}) EXPECT_EQ(a.RecvPacketFromRemote(Reg(name, 1)), 1);
  // Registrations of a known node only count.
  EXPECT_EQ(a.RecvPacketFromRemote(Reg("N1", 1)), 1);
  EXPECT_EQ(a.RecvPacketFromRemote(Reg("n4", 1)), 0);
  EXPECT_EQ(LastError(),
            "CommBase::RecvPacketFromRemote: The other-side node list is full (cap 3 nodes)" + end);
  for (int i = 0; i < 3; i++) EXPECT_EQ(a.RecvPacketFromRemote(Raw("r")), 1);
  EXPECT_EQ(a.RecvPacketFromRemote(Raw("r")), 0);
  const std::string full =
      "CommBase::RecvPacketFromRemote: The receive queue is full (cap 3 frames or 100 bytes)" + end;
  EXPECT_EQ(LastError(), full);
  Link b;
  b.Up();
  b.SetLinkLimits(10, 100);
  EXPECT_EQ(b.RecvPacketFromRemote(Raw(std::string(60, 'x'))), 1);
  EXPECT_EQ(b.RecvPacketFromRemote(Raw(std::string(20, 'x'))), 0);
  EXPECT_EQ(LastError().substr(0, 60), full.substr(0, 60));
  EXPECT_EQ(b.NumRecvQuePackets(), 1);
}

TEST_F(RoutingTest, FullQueuesHoldFramesUntilTheOwnerTakesSome) {
  xTestSetFakeClock(true, 1000);
  const std::string end =
      ", and the owner took nothing for 30000 ms (classname: Link objectname: "
      "default comm object)";
  CCommNode node;
  node.SetId(5);
  node.SetName("Table");
  ASSERT_EQ(node.InitCommNode(CNODE_CLIENT), 1);
  node.SetRecvQueueLimits(2, 0);
  struct Case {
    const char* what;
    std::function<SXPacket*(int)> frame;
    std::function<XLONG(Link&)> queued;
    std::function<void(Link&)> take;
    std::string full;
  };
  const Case cases[] = {
      {"raw frames", [](int i) { return Raw(std::to_string(i)); },
       [](Link& a) { return a.NumRecvQuePackets(); }, [](Link& a) { RawText(a); },
       "CCommBase::RecvHandler: The receive queue is full (cap 2 frames or 33554432 bytes)"},
      {"node data", [](int i) { return Data("Table", CNODE_SERVER, std::to_string(i).c_str()); },
       [&](Link&) { return node.NumRecvQuePackets(); },
       [&](Link&) {
         XUBYTE* data = nullptr;
         XULONG size = 0;
         node.RecvPacket(data, size);
         delete[] data;
         node.RecvFree();
       },
       "CCommBase::RecvHandler: The receive queue of node Table (id 5) is full (cap 2 packets or "
       "33554432 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Link a;
    a.Up();
    a.SetLinkLimits(2, 0);
    ASSERT_EQ(a.RecvPacketFromRemote(Reg("Table", CNODE_SERVER)), 1);
    for (int i = 0; i < 5; i++) a.Arrive(c.frame(i));
    EXPECT_EQ(a.RecvHandler(), 1);
    EXPECT_EQ(c.queued(a), 2);
    EXPECT_EQ(a.NumIncoming(), 3);
    c.take(a);
    EXPECT_EQ(a.RecvHandler(), 1);
    EXPECT_EQ(c.queued(a), 2);
    EXPECT_EQ(a.NumIncoming(), 2);
    // The owner takes nothing more: the link stands at the cap until the stall time-out.
    xTestAdvanceClock(CCommBase::DEFAULT_STALL_TIMEOUT - 1);
    EXPECT_EQ(a.RecvHandler(), 1);
    xTestAdvanceClock(1);
    EXPECT_EQ(a.RecvHandler(), 0);
    EXPECT_EQ(LastError(), c.full + end);
    EXPECT_EQ(std::string(a.GetLinkError()), c.full + end);
    // A link that went down hands over what it still held, caps notwithstanding.
    a.Down();
    EXPECT_EQ(a.RecvHandler(), 1);
    EXPECT_EQ(c.queued(a), 4);
    EXPECT_EQ(a.NumIncoming(), 0);
    while (c.queued(a)) c.take(a);
  }
}

TEST_F(RoutingTest, NodeDataThatCannotBeQueuedClosesTheLink) {
  const std::string end = " (classname: Link objectname: default comm object)";
  CCommNode node;
  node.SetId(5);
  node.SetName("Table");
  ASSERT_EQ(node.InitCommNode(CNODE_CLIENT), 1);
  node.SetRecvQueueLimits(1, 20);
  Link a;
  a.Up();
  ASSERT_EQ(a.RecvPacketFromRemote(Reg("Table", CNODE_SERVER)), 1);
  // Larger than the queue ever takes: no waiting for the owner.
  a.Arrive(Data("Table", CNODE_SERVER, "0123456789abcdefghijk"));
  EXPECT_EQ(a.RecvHandler(), 0);
  EXPECT_EQ(LastError(),
            "CCommBase::RecvHandler: A packet of 21 bytes is larger than the receive queue of node "
            "Table (id 5) takes (cap 20 bytes)" +
                end);
  // Handed over past the wait (straight from the transfer), a frame for a full queue is refused
  // with the cap's text rather than dropped.
  Link b;
  b.Up();
  ASSERT_EQ(b.RecvPacketFromRemote(Reg("Table", CNODE_SERVER)), 1);
  EXPECT_EQ(b.RecvPacketFromRemote(Data("Table", CNODE_SERVER, "one")), 1);
  EXPECT_EQ(b.RecvPacketFromRemote(Data("Table", CNODE_SERVER, "two")), 0);
  EXPECT_EQ(LastError(),
            "CommBase::RecvPacketFromRemote: The receive queue of node Table (id 5) is full (cap 1 "
            "packets or 20 bytes)" +
                end);
  EXPECT_EQ(node.NumRecvQuePackets(), 1);
}

}  // namespace

// A server table asks who sent each request: the link it came through, or the node of this
// process that sent it. Interleaved packets keep their own source, taken and snooped alike.
TEST_F(RoutingTest, EachQueuedPacketKeepsItsSource) {
  Link a("a"), b("b");
  a.Up();
  b.Up();
  CCommNode server, local;
  server.SetId(5);
  server.SetName("Table");
  ASSERT_EQ(server.InitCommNode(CNODE_SERVER), 1);
  server.SnoopSetSnooping(1);
  local.SetId(5);
  local.SetName("Table");
  ASSERT_EQ(local.InitCommNode(CNODE_CLIENT), 1);
  EXPECT_EQ(server.GetPacketSource().from, nullptr);
  for (Link* l : {&a, &b}) ASSERT_EQ(l->RecvPacketFromRemote(Reg("Table", CNODE_CLIENT)), 1);

  ASSERT_EQ(a.RecvPacketFromRemote(Data("Table", CNODE_CLIENT, "A1")), 1);
  ASSERT_EQ(local.SendInit(), 1);
  ASSERT_EQ(local.SendPacket("L1", 2), 1);
  ASSERT_EQ(b.RecvPacketFromRemote(Data("Table", CNODE_CLIENT, "B1")), 1);
  ASSERT_EQ(a.RecvPacketFromRemote(Data("Table", CNODE_CLIENT, "A2")), 1);
  ASSERT_EQ(server.NumRecvQuePackets(), 4);

  struct Want {
    const char* data;
    const void* from;
    XLONG inProcess;
  };
  const Want want[] = {{"A1", &a, 0}, {"L1", &local, 1}, {"B1", &b, 0}, {"A2", &a, 0}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.data);
    // Looked at first: the snooper sees the source; a stale one from before does not linger.
    XUBYTE* data = nullptr;
    XULONG size = 0;
    ASSERT_EQ(server.SnoopRecvPacket(data, size), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), w.data);
    EXPECT_EQ(server.GetPacketSource().from, w.from);
    EXPECT_EQ(server.GetPacketSource().inProcess, w.inProcess);
    ASSERT_EQ(server.SnoopFree(), 1);
    // Then taken by the owner: the same source.
    ASSERT_EQ(server.RecvPacket(data, size), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), w.data);
    delete[] data;
    server.RecvFree();
    EXPECT_EQ(server.GetPacketSource().from, w.from);
    EXPECT_EQ(server.GetPacketSource().inProcess, w.inProcess);
  }

  // The KCBL readers report it too.
  ASSERT_EQ(b.RecvPacketFromRemote(Data("Table", CNODE_CLIENT, "k = 1\n")), 1);
  ASSERT_EQ(server.SnoopRecvKCBLPacket(), 1);
  EXPECT_EQ(server.GetPacketSource().from, &b);
  ASSERT_EQ(server.SnoopFreeKCBL(), 1);
  ASSERT_EQ(local.SendInit(), 1);
  ASSERT_EQ(local.SendPacket("k = 2\n", 6), 1);
  ASSERT_EQ(server.RecvKCBLPacket(), 1);
  EXPECT_EQ(server.GetPacketSource().from, &b);
  server.RecvKCBLFree();
  ASSERT_EQ(server.RecvKCBLPacket(), 1);
  EXPECT_EQ(server.GetPacketSource().from, &local);
  EXPECT_EQ(server.GetPacketSource().inProcess, 1);
  server.RecvKCBLFree();
}
