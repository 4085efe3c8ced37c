// Comm nodes inside one process: delivery between fitting nodes, re-entrant callbacks, the
// session rules, taking and snooping packets, the queue cap and the log.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/comm/comm_fixture.h"

namespace {

// Builds the suffix that node errors end with. Type is printed as a number, and the expected texts
// compared here end right after the object name, with no closing parenthesis.
std::string Ending(XULONG id, const char* name, XULONG type, const char* obj) {
  return " (id:" + std::to_string(id) + " name:" + name + " type:" + std::to_string(type) +
         " objectname:" + obj;
}

// Rewinds to the main chunk first, so the lookup does not depend on where earlier reads left the
// document; it returns null when there is no "Say" item.
const char* Said(CKCBL& doc) {
  doc.MainChunk();
  return doc.FindItem("Say") ? doc.GetString(0) : nullptr;
}

class NodeTest : public CommBaseTest {
protected:
  // The nodes are destroyed before the base fixture tears down.
  void TearDown() override {
    nodes.clear();
    CommBaseTest::TearDown();
  }
  // The vector owns each node. EXPECT is used rather than ASSERT, so a node is returned even if it
  // failed to initialise.
  CCommNode* Make(const char* name, XULONG id, XULONG type) {
    nodes.push_back(std::make_unique<CCommNode>());
    CCommNode* n = nodes.back().get();
    n->SetId(id);
    n->SetName(name);
    EXPECT_EQ(n->InitCommNode(type), 1) << LastError();
    return n;
  }
  // Sends one item "Say <text>" from `node`.
  static XLONG Say(CCommNode* node, const char* text) {
    if (!node->SendInit()) return 0;
    node->SendDocument().NewItem("Say", KSTRING, text, KEND);
    return node->SendKCBLPacket();
  }
  // The texts of every packet waiting at `node`, taken in order.
  static std::string Heard(CCommNode* node) {
    std::string s;
    while (node->IsDataAvailable()) {
      if (!node->RecvKCBLPacket()) return s + "<fail>";
      const char* said = Said(node->RecvDocument());
      s += std::string(said ? said : "?") + ";";
      node->RecvKCBLFree();
    }
    return s;
  }
  // A node frame as a peer of `type` sends it.
  static SXPacket* Frame(const char* name, XULONG id, XULONG type, XULONG session) {
    // The 8 data bytes are `Say "x"` followed by a line end. Callers delete the frame after
    // RecvIncomingFromComm, so the node does not take it over.
    return BuildPacket(PACKET_TYPE_CNODE, id, name, type, session, "Say \"x\"\n", 8);
  }

  std::vector<std::unique_ptr<CCommNode>> nodes;
};

TEST_F(NodeTest, OfflineRoadDeliversBetweenFittingNodesOnly) {
  // All six share id 7 and the name "Table" except otherId (id 8) and otherName, whose name
  // differs only in case.
  CCommNode* server = Make("Table", 7, CNODE_SERVER);
  CCommNode* client = Make("Table", 7, CNODE_CLIENT);
  CCommNode* client2 = Make("Table", 7, CNODE_CLIENT);
  CCommNode* otherId = Make("Table", 8, CNODE_SERVER);
  CCommNode* otherName = Make("table", 7, CNODE_SERVER);
  CCommNode* typeless = Make("Table", 7, 0);

  ASSERT_EQ(Say(client, "bet"), 1) << LastError();
  EXPECT_EQ(client2->NumRecvQuePackets(), 0);  // clients never hear each other
  EXPECT_EQ(Heard(server), "bet;");
  ASSERT_EQ(Say(server, "card"), 1);
  EXPECT_EQ(Heard(client), "card;");
  EXPECT_EQ(Heard(client2), "card;");
  EXPECT_EQ(Heard(typeless), "bet;card;");  // typed senders reach it
  // A send from the type-0 node still returns 1, even though no other node queues it.
  ASSERT_EQ(Say(typeless, "nothing"), 1);   // but a node of type 0 reaches nobody
  // otherId and otherName never receive anything: both the id and the name have to match, and
  // names are compared case by case.
  for (CCommNode* n : {server, client, client2, otherId, otherName, typeless})
    EXPECT_EQ(n->NumRecvQuePackets(), 0) << n->GetName() << n->GetId();
  // The document is emptied by the send: the next send starts afresh.
  EXPECT_EQ(server->SendDocument().FirstItem(), 0);

  // An ANY node reaches every typed node; a private one only private ones.
  CCommNode* any = Make("Table", 7, CNODE_ANY);
  client->SetPrivate(0);
  ASSERT_EQ(Say(any, "all"), 1);
  EXPECT_EQ(Heard(server), "all;");
  EXPECT_EQ(Heard(client), "");
  EXPECT_EQ(Heard(client2), "all;");
  // Unlike the typed senders above, the ANY sender does not reach the type-0 node.
  EXPECT_EQ(Heard(typeless), "");
}

// Shows the taking step beneath the receive operations.
class OpenNode : public CCommNode {
public:
  using CCommNode::RecvPacketInternal;
};

TEST_F(NodeTest, SendAndReceiveOrderRefusals) {
  // The node is made here rather than through Make because its type has to be OpenNode, so the
  // internal receive step can be called.
  OpenNode server_;
  OpenNode* server = &server_;
  server->SetId(1);
  server->SetName("Room");
  ASSERT_EQ(server->InitCommNode(CNODE_SERVER), 1);
  CCommNode* client = Make("Room", 1, CNODE_CLIENT);
  const std::string end = Ending(1, "Room", CNODE_CLIENT, "default commnode object name");

  // Sending before SendInit is refused. This text ends in a line end and carries no node suffix.
  EXPECT_EQ(client->SendKCBLPacket(), 0);
  EXPECT_EQ(LastError(), "CCommNode::SendKCBLPacket: sendAllocated is FALSE.\n");
  ASSERT_EQ(client->SendInit(), 1);
  EXPECT_EQ(client->SendInit(), 0);
  EXPECT_EQ(LastError(),
            "CCommNode::SendInit:sendAllocated is TRUE, there is a initialized packet that has "
            "not been sent" +
                end);
  client->SendDocument().NewItem("Say", KSTRING, "a", KEND);
  ASSERT_EQ(client->SendKCBLPacket(), 1);
  // A completed send frees the slot, so a fresh SendInit succeeds.
  ASSERT_EQ(Say(client, "b"), 1);

  ASSERT_EQ(server->RecvKCBLPacket(), 1);
  // While a received packet is held, the node reports no data and refuses another receive, even
  // though "b" is still waiting.
  EXPECT_EQ(server->IsDataAvailable(), 0);  // held until freed
  EXPECT_EQ(server->RecvKCBLPacket(), 0);
  XUBYTE* data = nullptr;
  XULONG size = 0;
  EXPECT_EQ(server->RecvPacketInternal(data, size, 1), 0);
  EXPECT_EQ(LastError(),
            "CCommNode::RecvPacketInternal:Trying to receive new packet before the old packet is "
            "freed" +
                Ending(1, "Room", CNODE_SERVER, "default commnode object name"));
  server->RecvKCBLFree();
  // RecvPacket hands over the raw bytes of the next packet. The test frees them with delete[] and
  // then calls RecvFree, so the next receive can run.
  ASSERT_EQ(server->RecvPacket(data, size), 1);
  EXPECT_NE(std::string(reinterpret_cast<char*>(data), size).find("Say"), std::string::npos);
  EXPECT_NE(std::string(reinterpret_cast<char*>(data), size).find('b'), std::string::npos);
  delete[] data;
  server->RecvFree();
  EXPECT_EQ(server->RecvPacket(data, size), 0);
  EXPECT_EQ(LastError(), "CCommNode::RecvPacket:RecvPacketInternal function failed" +
                             Ending(1, "Room", CNODE_SERVER, "default commnode object name"));

  CCommNode unnamed;
  unnamed.SetId(3);
  // Init fails without a name, and the suffix then shows type 0 because no type was set.
  EXPECT_EQ(unnamed.InitCommNode(CNODE_CLIENT), 0);
  EXPECT_EQ(LastError(), "CommNode::InitCommNode:SetName not called before this function" +
                             Ending(3, "", 0, "default commnode object name"));
  // With these arguments the name comes out as "Room_3".
  unnamed.SetName("Room", 0, 3, 0);
  EXPECT_STREQ(unnamed.GetName(), "Room_3");
}

TEST_F(NodeTest, SessionRules) {
  struct Case {
    const char* what;
    XULONG receiverType;
    XULONG receiverIndex;
    XULONG senderType;
    XULONG carried;
    XLONG queued;
    XULONG indexAfter;
  };
  const Case cases[] = {
      {"server 5 drops a client's 4", CNODE_SERVER, 5, CNODE_CLIENT, 4, 0, 5},
      {"server 5 takes a client's 5", CNODE_SERVER, 5, CNODE_CLIENT, 5, 1, 5},
      {"server 0 takes a client's 4", CNODE_SERVER, 0, CNODE_CLIENT, 4, 1, 0},
      {"server 0 takes a client's 5", CNODE_SERVER, 0, CNODE_CLIENT, 5, 1, 0},
      {"client 0 adopts a server's 7", CNODE_CLIENT, 0, CNODE_SERVER, 7, 1, 7},
      {"server's 0 leaves the client's 3", CNODE_CLIENT, 3, CNODE_SERVER, 0, 1, 3},
      {"any pair ignores sessions", CNODE_ANY, 2, CNODE_CLIENT, 9, 1, 2},
  };
  for (const Case& c : cases) {
    CCommNode node;
    node.SetId(4);
    node.SetName("Wheel");
    // Sessions are on only for a nonzero index. The loop calls NewSessionIndex index − 1 times, so
    // index 5 takes four calls, which means a fresh session index starts at 1.
    node.SetUseSessionIndex(c.receiverIndex != 0);
    for (XULONG i = 1; i < c.receiverIndex; i++) node.NewSessionIndex();
    ASSERT_EQ(node.InitCommNode(c.receiverType), 1);
    SXPacket* frame = Frame("Wheel", 4, c.senderType, c.carried);
    // Delivery returns 1 whether the frame is queued or dropped; only the queue count tells them
    // apart.
    EXPECT_EQ(node.RecvIncomingFromComm(frame), 1) << c.what;
    xDeletePacket(frame);
    EXPECT_EQ(node.NumRecvQuePackets(), c.queued) << c.what;
    EXPECT_EQ(node.GetSessionIndex(), c.indexAfter) << c.what;
  }

  CCommNode node;
  node.SetId(4);
  node.SetName("Wheel");
  node.NewSessionIndex();
  EXPECT_EQ(node.GetSessionIndex(), 0u);  // sessions off stay off
  ASSERT_EQ(node.InitCommNode(CNODE_CLIENT), 1);
  // Even with its own sessions off, a client adopts the largest 32-bit session a server sends, and
  // the next NewSessionIndex after that gives 1 rather than 0.
  SXPacket* frame = Frame("Wheel", 4, CNODE_SERVER, 4294967295u);
  ASSERT_EQ(node.RecvIncomingFromComm(frame), 1);
  xDeletePacket(frame);
  EXPECT_EQ(node.GetSessionIndex(), 4294967295u);
  node.NewSessionIndex();
  EXPECT_EQ(node.GetSessionIndex(), 1u);
}

std::string traced;
// Collects everything the program's debug output writes, in order, so it can be compared whole.
void Trace(const char* text) { traced += text; }

// A table's node traces its sessions only while the program's debug output is on, each trace a
// line of its own.
TEST_F(NodeTest, SessionTracesOnlyWithDebugOutputOn) {
  xSetDbgStdOut(Trace);
  for (XLONG debug : {0, 1}) {
    SCOPED_TRACE(debug);
    traced.clear();
    xStartStdDebug(debug);
    CCommNode server;
    server.SetId(6);
    server.SetName("Shoe");
    server.SetUseSessionIndex(1);
    // With sessions on, the server starts at 1. That is the "current 1" in the expected trace, and
    // the server drops the client's 9 even though 9 is higher than its own.
    server.SetDebugSessionIndex(1);
    ASSERT_EQ(server.InitCommNode(CNODE_SERVER), 1);
    CCommNode* client = Make("Shoe", 6, CNODE_CLIENT);
    client->SetDebugSessionIndex(1);
    SXPacket* frame = Frame("Shoe", 6, CNODE_SERVER, 3);
    ASSERT_EQ(client->RecvIncomingFromComm(frame), 1);
    xDeletePacket(frame);
    frame = Frame("Shoe", 6, CNODE_CLIENT, 9);
    ASSERT_EQ(server.RecvIncomingFromComm(frame), 1);
    xDeletePacket(frame);
    if (!debug) {
      EXPECT_EQ(traced, "");
      continue;
    }
    EXPECT_EQ(traced,
              "SessionIndexDebug: Client takes the server's session index 3 (was 0)\n"
              "SessionIndexDebug: Server drops a packet of session 9 (current 1)\n");
  }
  // Debug output is switched off and the default writer restored, so later tests print nothing
  // into traced.
  xStartStdDebug(0);
  xSetDbgStdOut(xDefaultDbgStdOut);
}

TEST_F(NodeTest, SnoopingRound) {
  CCommNode* server = Make("Lobby", 2, CNODE_SERVER);
  CCommNode* client = Make("Lobby", 2, CNODE_CLIENT);
  // With snooping on, a packet must be looked at by the snoop before its owner can take it, so
  // nothing counts as available yet.
  client->SnoopSetSnooping(1);
  ASSERT_EQ(Say(server, "unwanted"), 1);
  ASSERT_EQ(Say(server, "wanted"), 1);

  EXPECT_EQ(client->IsDataAvailable(), 0);  // not seen yet
  auto snoop = [&] {
    EXPECT_EQ(client->SnoopIsDataAvailable(), 1);
    EXPECT_EQ(client->SnoopRecvKCBLPacket(), 1) << LastError();
    const char* said = Said(client->RecvDocument());
    std::string s = said ? said : "";
    EXPECT_EQ(client->SnoopFreeKCBL(), 1);
    return s;
  };
  EXPECT_EQ(snoop(), "unwanted");
  // Once looked at, the same packet is no longer new to the snoop.
  EXPECT_EQ(client->SnoopIsDataAvailable(), 0);
  // Deleting drops "unwanted" before the owner ever sees it.
  ASSERT_EQ(client->SnoopDeletePacket(), 1);
  EXPECT_EQ(snoop(), "wanted");
  EXPECT_EQ(client->IsDataAvailable(), 1);  // seen: it may be taken now
  EXPECT_EQ(Heard(client), "wanted;");
  // With the queue empty there is nothing left to delete, and the refusal comes from the packet
  // extraction step.
  EXPECT_EQ(client->SnoopDeletePacket(), 0);
  EXPECT_EQ(LastError().rfind("CCommNode::ExtractNodePacket:GetNextPacket function failed", 0), 0u);

  client->SnoopSetSnooping(0);
  // Freeing a snoop is refused once snooping has been turned off.
  EXPECT_EQ(client->SnoopFree(), 0);
  EXPECT_EQ(LastError().rfind("CCommNode::SnoopFree:snooping is not enabled for this object", 0),
            0u);
}

// ---- Re-entrant receive callbacks ----

CCommNode* answerer = nullptr;
// Points at the vector slot rather than the node, so the callback can destroy the node through its
// owner.
std::unique_ptr<CCommNode>* doomed = nullptr;

// Sends a reply from inside a receive callback while the server's send is still being delivered.
// answerer is cleared first, so the callback replies only once.
XLONG AnswerFromInside(CCommNode* node, void*&, XULONG&, XLONG&) {
  if (node == answerer) {
    answerer = nullptr;  // once
    node->SendInit();
    node->SendDocument().NewItem("Say", KSTRING, "answer", KEND);
    return node->SendKCBLPacket();
  }
  return 1;
}

// Destroys another node in the middle of a delivery; the send must still succeed and still reach
// the nodes after it.
XLONG DestroyThird(CCommNode*, void*&, XULONG&, XLONG&) {
  if (doomed) doomed->reset();
  doomed = nullptr;
  return 1;
}

XLONG SwallowAll(CCommNode*, void*&, XULONG&, XLONG& keep) {
  keep = 0;
  return 1;
}

// Indexes in nodes: 0 server, 1 replying, 2 destroying, 3 the unnamed client, 4 last.
TEST_F(NodeTest, CallbacksThatSendOrDestroyDuringDelivery) {
  CCommNode* server = Make("Table", 1, CNODE_SERVER);
  CCommNode* replying = Make("Table", 1, CNODE_CLIENT);
  CCommNode* destroying = Make("Table", 1, CNODE_CLIENT);
  Make("Table", 1, CNODE_CLIENT);
  CCommNode* last = Make("Table", 1, CNODE_CLIENT);
  replying->SetPacketCallbackRecv(AnswerFromInside);
  destroying->SetPacketCallbackRecv(DestroyThird);
  answerer = replying;
  doomed = &nodes[3];

  ASSERT_EQ(Say(server, "deal"), 1) << LastError();
  EXPECT_EQ(nodes[3], nullptr);
  // The reply sent from inside the callback reaches the server.
  EXPECT_EQ(Heard(server), "answer;");
  EXPECT_EQ(Heard(replying), "deal;");
  EXPECT_EQ(Heard(destroying), "deal;");
  EXPECT_EQ(Heard(last), "deal;");

  // A callback that swallows leaves the queue empty, and the send succeeds.
  last->SetPacketCallbackRecv(SwallowAll);
  // The swallowing callback leaves last's queue empty, while the send still returns 1 and the
  // other clients still get the packet.
  ASSERT_EQ(Say(server, "gone"), 1);
  EXPECT_EQ(last->NumRecvQuePackets(), 0);
  EXPECT_EQ(Heard(replying), "gone;");
}

TEST_F(NodeTest, FullQueueRefusesAndLogsDeny) {
  CCommNode* server = Make("Table", 1, CNODE_SERVER);
  CCommNode* client = Make("Table", 1, CNODE_CLIENT);
  client->SetLog(1);
  // Allows at most two queued packets; with 0 as the second value, no byte cap is applied here.
  client->SetRecvQueueLimits(2, 0);
  // The third send still reports success; the refusal shows only in the client's queue count.
  for (int i = 0; i < 3; i++) ASSERT_EQ(Say(server, "x"), 1);  // the send itself succeeds
  EXPECT_EQ(client->NumRecvQuePackets(), 2);
  // Delivering straight to the full queue returns 0, with the insert failure as the error.
  SXPacket* frame = Frame("Table", 1, CNODE_SERVER, 0);
  EXPECT_EQ(client->RecvIncomingFromComm(frame), 0);
  xDeletePacket(frame);
  EXPECT_EQ(
      LastError().rfind("CCommNode::RecvIncomingFromComm:InsertNodePacket function failed", 0), 0u);
  client->SetRecvQueueLimits(100, 40);  // bytes: a 45-byte packet does not fit
  EXPECT_EQ(Heard(client), "x;x;");
  ASSERT_EQ(Say(server, "0123456789abcdefghij0123456789abcdefghij"), 1);
  EXPECT_EQ(client->NumRecvQuePackets(), 0);

  // The refusal is logged as a DENY record, and each taken packet as a READ record with this
  // heading layout.
  const std::string log = ReadFile("commnode.log");
  EXPECT_NE(log.find("\n>DENY< "), std::string::npos);
  EXPECT_NE(log.find("\n>READ<   | Object name: default commnode object name  | Node name: "
                     "Table  | Node id: 1  | Node type: CLIENT\n\nTimestamp: "),
            std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat("commnode.log", &st), 0);
  // The node log, like the comm log, is created readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NodeTest, LogMasksSecrets) {
  CCommNode* server = Make("Login", 1, CNODE_SERVER);
  CCommNode* client = Make("Login", 1, CNODE_CLIENT);
  client->SetLog(1);
  // The name and number are joined, giving "lobby2" in each record.
  client->SetObjName("lobby", 2);
  ASSERT_EQ(client->SendInit(), 1);
  client->SendDocument().NewItem("Password", KSTRING, "hunter2", KEND);
  ASSERT_EQ(client->SendKCBLPacket(), 1);
  EXPECT_EQ(server->NumRecvQuePackets(), 1);
  // Leaving the node writes an EXIT record after the WRITE record of the send.
  client->ExitCommNode();
  const std::string log = ReadFile("commnode.log");
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
  EXPECT_NE(log.find("xxxxx"), std::string::npos);
  for (const char* tag : {"\n>WRITE< ", "\n>EXIT< "})
    EXPECT_NE(log.find(tag), std::string::npos) << tag;
  EXPECT_NE(log.find("Object name: lobby2"), std::string::npos);
}

}  // namespace
