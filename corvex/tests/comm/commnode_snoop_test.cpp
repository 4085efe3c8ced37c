// A node's raw snoop: the first waiting packet looked at in place, its bytes exactly as sent, and
// the refusals of each state it can be asked in.
#include "corvex/tests/comm/comm_fixture.h"

namespace {

std::string Ending() { return " (id:6 name:Pit type:3 objectname:default commnode object name"; }

class SnoopTest : public CommBaseTest {
protected:
  void SetUp() override {
    CommBaseTest::SetUp();
    for (CCommNode* n : {&server, &client}) {
      n->SetId(6);
      n->SetName("Pit");
    }
    ASSERT_EQ(server.InitCommNode(CNODE_SERVER), 1) << LastError();
    ASSERT_EQ(client.InitCommNode(CNODE_CLIENT), 1) << LastError();
  }
  // Sends `bytes` as they are from the server node; the client node queues them at once.
  void Send(const std::string& bytes) {
    ASSERT_EQ(server.SendInit(), 1);
    ASSERT_EQ(server.SendPacket(bytes.data(), static_cast<XULONG>(bytes.size())), 1) << LastError();
  }

  CCommNode server, client;
};

TEST_F(SnoopTest, LooksAtTheFirstPacketInPlace) {
  client.SnoopSetSnooping(1);
  const std::string first("bin\0\xff\x01 ary", 10), second = "next";
  Send(first);
  Send(second);
  XUBYTE* data = nullptr;
  XULONG size = 0;
  ASSERT_EQ(client.SnoopRecvPacket(data, size), 1) << LastError();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), first);
  // Held: nothing else may be looked at or taken until it is freed.
  EXPECT_EQ(client.SnoopIsDataAvailable(), 0);
  EXPECT_EQ(client.IsDataAvailable(), 0);
  XUBYTE* other = nullptr;
  EXPECT_EQ(client.SnoopRecvPacket(other, size), 0);
  EXPECT_EQ(LastError(),
            "CCommNode::SnoopRecvPacket:RecvPacketInternal function failed" + Ending());
  ASSERT_EQ(client.SnoopFree(), 1);
  // Seen, so the owner may take it: the very block the snoop showed, still in the queue.
  EXPECT_EQ(client.SnoopIsDataAvailable(), 0);
  ASSERT_EQ(client.IsDataAvailable(), 1);
  XUBYTE* taken = nullptr;
  XULONG takenSize = 0;
  ASSERT_EQ(client.RecvPacket(taken, takenSize), 1);
  EXPECT_EQ(taken, data);
  EXPECT_EQ(takenSize, 10u);
  delete[] taken;
  client.RecvFree();
  // The next one is new to the snoop; a delete after the look drops it unseen by the owner.
  EXPECT_EQ(client.SnoopIsDataAvailable(), 1);
  ASSERT_EQ(client.SnoopRecvPacket(data, size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), second);
  ASSERT_EQ(client.SnoopFree(), 1);
  ASSERT_EQ(client.SnoopDeletePacket(), 1);
  EXPECT_EQ(client.IsDataAvailable(), 0);

  EXPECT_EQ(client.SnoopRecvPacket(data, size), 0);
  EXPECT_EQ(LastError(),
            "CCommNode::SnoopRecvPacket:RecvPacketInternal function failed" + Ending());
}

TEST_F(SnoopTest, RefusedOutsideSnoopingAndBeforeInit) {
  Send("x");
  XUBYTE* data = nullptr;
  XULONG size = 0;
  EXPECT_EQ(client.SnoopRecvPacket(data, size), 0);
  EXPECT_EQ(LastError(),
            "CCommNode::SnoopRecvPacket:snooping is not enabled for this object" + Ending());
  EXPECT_EQ(client.IsDataAvailable(), 1);  // the refusal left the packet waiting
  CCommNode idle;
  idle.SnoopSetSnooping(1);
  EXPECT_EQ(idle.SnoopRecvPacket(data, size), 0);
  EXPECT_EQ(LastError().rfind("CCommNode::SnoopRecvPacket:RecvPacketInternal function failed", 0),
            0u);
}

}  // namespace
