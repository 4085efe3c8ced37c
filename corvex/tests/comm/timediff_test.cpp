// The clock-offset exchange between a server and a client node of one process, on the fake clock.
#include <string>

#include "corvex/tests/comm/comm_fixture.h"

class TimeDiffTest : public CommBaseTest {
protected:
  void SetUp() override {
    CommBaseTest::SetUp();
    // Turns on the fake clock, so the times set with xTestSetClock below are the times both sides
    // read; TearDown turns it off before the base teardown.
    xTestSetFakeClock(true, 1);
  }
  void TearDown() override {
    xTestSetFakeClock(false, 0);
    CommBaseTest::TearDown();
  }

  // Gives a server or a client the same name, id 7 and object name, so a server and a client named
  // this way meet on one link; every step must return 1 or the test stops.
  template <class Side>
  static void Name(Side& side) {
    ASSERT_EQ(side.SetName("Table", ":timeDiff"), 1);
    side.SetId(7);
    ASSERT_EQ(side.SetObjName("Side", 7u), 1);
    ASSERT_EQ(side.Init(0), 1);
  }
};

TEST_F(TimeDiffTest, OffsetFromOneExchange) {
  // Each row's expected values follow serverTime = answer + (taken - sent). Sign is 1 when that is
  // ahead of `taken` and 2 when it is behind, and offset is the gap between them. Row 1:
  // 10000+40=10040, 10040-5040=5000. Row 3: 1040 is behind 5040, so sign 2 and offset 4000. The
  // last row still fits 32 bits: 4294967040-140=4294966900. For diff, row 2 gives
  // 5100+5000-10040=60.
  struct Row {
    XULONG answer, sent, taken;  // the server's clock when it answers; ours at sending and taking
    XULONG serverTime, sign, offset;
    XULONG later, diff;  // GetTimeDiff (serverTime) at our clock `later`
  } const rows[] = {
      {10000, 5000, 5040, 10040, 1, 5000, 5040, 0},
      {10000, 5000, 5040, 10040, 1, 5000, 5100, 60},
      {1000, 5000, 5040, 1040, 2, 4000, 5040, 0},
      {3000000000u, 5000, 5040, 3000000040u, 1, 2999995000u, 5040, 0},
      {4294967000u, 100, 140, 4294967040u, 1, 4294966900u, 140, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    // Each row gets a fresh pair, so no state from an earlier exchange carries over.
    CTimeDiffServer server;
    CTimeDiffClient client;
    Name(server);
    Name(client);
    xTestSetClock(r.sent);
    ASSERT_EQ(client.Handler(), 1);  // the request goes
    xTestSetClock(r.answer);
    ASSERT_EQ(server.Handler(), 1);  // answered with the server's clock
    EXPECT_EQ(server.GetState(), CTimeDiffServer::STATE_WAIT_DONE);
    xTestSetClock(r.taken);
    ASSERT_EQ(client.Handler(), 1);  // the answer taken
    EXPECT_EQ(client.GetServerTime(), r.serverTime);
    EXPECT_EQ(client.GetSign(), r.sign);
    EXPECT_EQ(client.GetOffset(), r.offset);
    // Taking the answer is not yet the end: the client's next step sends "Done", and only then is
    // it done.
    EXPECT_EQ(client.IsClientDone(), 0);
    ASSERT_EQ(client.Handler(), 1);  // "Done"
    EXPECT_EQ(client.IsClientDone(), 1);
    // The server's step takes "Done", which moves it from waiting for "Done" to finished.
    ASSERT_EQ(server.Handler(), 1);
    EXPECT_EQ(server.IsClientDone(), 1);
    EXPECT_EQ(server.GetState(), CTimeDiffServer::STATE_FINISHED);
    xTestSetClock(r.later);
    EXPECT_EQ(client.GetTimeDiff(r.serverTime), r.diff);
    // Once both are finished, further steps still succeed and leave no error behind.
    EXPECT_EQ(client.Handler(), 1);
    EXPECT_EQ(server.Handler(), 1);
    EXPECT_EQ(client.GetErrorMsg(), nullptr);
    EXPECT_EQ(server.GetErrorMsg(), nullptr);
  }
}

TEST_F(TimeDiffTest, SilentServerTimesOut) {
  CTimeDiffClient client;
  Name(client);
  ASSERT_EQ(client.Handler(), 1);
  // After the first step sends the request and no server answers, 751 more steps still succeed and
  // the 752nd reports the timeout; the sign stays unknown because no answer was ever taken.
  for (int i = 1; i <= 751; i++) ASSERT_EQ(client.Handler(), 1) << i;
  EXPECT_EQ(client.Handler(), 0);
  EXPECT_STREQ(client.GetErrorMsg(), "CTimeDiffClient::Handler:TDC_WAITREQANSWER:Timed out!");
  EXPECT_EQ(LastError(), "CTimeDiffClient::Handler:TDC_WAITREQANSWER:Timed out!");
  EXPECT_EQ(client.GetSign(), CTimeDiffClient::SIGN_UNKNOWN);
}

TEST_F(TimeDiffTest, MessagesOutOfTurnFail) {
  // "Done" before "RequestTime": the server's step fails and the packet stays held.
  CTimeDiffServer server;
  // A bare client node with the server's name and id reaches the server directly, so it can send
  // "Done" out of the protocol's order.
  CCommNode peer;
  Name(server);
  ASSERT_EQ(peer.SetName("Table", ":timeDiff"), 1);
  peer.SetId(7);
  ASSERT_EQ(peer.InitCommNode(CNODE_CLIENT), 1);
  ASSERT_EQ(peer.SendInit(), 1);
  ASSERT_EQ(peer.SendDocument().NewItem("Done", KEND), 1);
  ASSERT_EQ(peer.SendKCBLPacket(), 1);
  EXPECT_EQ(server.Handler(), 0);
  EXPECT_STREQ(server.GetErrorMsg(),
               "CTimeDiffServer::Handler:FindItem (RequestTime):Function failed");
  EXPECT_EQ(server.GetState(), CTimeDiffServer::STATE_WAIT_REQUEST);
  // The server stays waiting for the request, and a second step finds nothing new.
  EXPECT_EQ(server.Handler(), 1);  // held: nothing new to take

  // An answer without its item fails the client's step.
  CTimeDiffClient client;
  CCommNode answerer;
  // Name "Other" and id 8 keep this pair apart from the first one, which is still open.
  ASSERT_EQ(client.SetName("Other"), 1);
  client.SetId(8);
  ASSERT_EQ(client.Init(0), 1);
  ASSERT_EQ(answerer.SetName("Other"), 1);
  answerer.SetId(8);
  ASSERT_EQ(answerer.InitCommNode(CNODE_SERVER), 1);
  // The client sends its request first, and the answerer replies with a packet that lacks a
  // RequestTimeAnswer item.
  ASSERT_EQ(client.Handler(), 1);
  ASSERT_EQ(answerer.SendInit(), 1);
  ASSERT_EQ(answerer.SendDocument().NewItem("Something", KLONG, 5, KEND), 1);
  ASSERT_EQ(answerer.SendKCBLPacket(), 1);
  EXPECT_EQ(client.Handler(), 0);
  EXPECT_STREQ(client.GetErrorMsg(),
               "CTimeDiffClient::Handler:FindItem (RequestTimeAnswer):Function failed");
  answerer.ExitCommNode();
  peer.ExitCommNode();
}

TEST_F(TimeDiffTest, InitNeedsNameAndId) {
  CTimeDiffServer server;
  EXPECT_EQ(server.Handler(), 0);
  EXPECT_STREQ(server.GetErrorMsg(),
               "CTimeDiffServer::Handler:The timediffserver is not initialized");
  EXPECT_EQ(server.Init(0), 0);
  EXPECT_STREQ(server.GetErrorMsg(), "CTimeDiffServer::Init:name has not been initialized");
  // Parts 1, 0 and 2 yield the name "T_1_2", as checked below: the zero part does not appear.
  ASSERT_EQ(server.SetName("T", 1, 0, 2), 1);
  EXPECT_EQ(server.Init(0), 0);
  EXPECT_STREQ(server.GetErrorMsg(), "CTimeDiffServer::Init: id has not been initialized");
  server.SetId(3);
  EXPECT_EQ(server.Init(0), 1);
  EXPECT_STREQ(server.GetName(), "T_1_2");

  CTimeDiffClient client;
  EXPECT_EQ(client.Init(0), 0);
  EXPECT_STREQ(client.GetErrorMsg(), "CTimeDiffClient::Init:name has not been initialized");
  client.SetId(3);
  ASSERT_EQ(client.SetName("T", "x", 1, 0, 2), 1);
  EXPECT_EQ(client.Init(0), 1);
  // Exit clears the flags: the next step refuses.
  client.Exit();
  EXPECT_EQ(client.Handler(), 0);
  EXPECT_STREQ(client.GetErrorMsg(),
               "CTimeDiffClient::Handler:The timediffserver is not initialized");
}
