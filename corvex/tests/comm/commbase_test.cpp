// Comm objects through test links: the shared sending, registration, polling and logging.
#include <malloc.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "corvex/tests/comm/comm_fixture.h"

namespace {

// Each polled object appends "<tag>:<step>" here as it is driven; SetUp empties it, so one test's
// record never carries into the next.
std::vector<std::string> calls;  // what the polled objects were asked to do, in order

// A remote client whose link is a flag.
class TestComm : public CCommRemoteClientBase {
public:
  // The tag starts every record this object makes, so with the default empty tag a turn is
  // recorded as ":turn".
  explicit TestComm(const char* tag = "") : tag(tag) {}
  XLONG BlockedHandler(XLONG) override { return 1; }
  // Records the turn and returns turnResult. The poll test sets 0 on one object and expects its
  // Disconnect right after its turn, so a zero result makes the loop disconnect the object.
  XLONG NonBlockedHandler() override {
    calls.push_back(tag + ":turn");
    return turnResult;
  }
  // Clearing connected is what keeps the poll loop from giving this object a turn in later passes;
  // the expected record shows "failing" only in the first pass.
  XLONG Disconnect() override {
    calls.push_back(tag + ":disconnect");
    connected = 0;
    return 1;
  }
  // This name appears in every error suffix built by Named and in each log heading checked below.
  const char* GetClassName() override { return "TestComm"; }
  // Marks the link as up and picks which frame kinds it carries. Up() carries both, Up(0, 1) node
  // frames only, Up(1, 0) raw only, and Up(0, 0) neither.
  void Up(XLONG raw = 1, XLONG node = 1) {
    connected = 1;
    SetPacketTypes(raw, node);
  }
  // The type of each queued frame, in order.
  std::string Queued() {
    // Turns the send queue into one digit per frame, front first. In these tests raw data shows as
    // "1", node data as "2", a node registration as "3" and an unregistration as "4", so "32" is a
    // registration followed by node data.
    std::string s;
    // The walk moves the queue's shared cursor, so any later walker has to start again with
    // SendQueFirst.
    for (SendQueFirst(); SendQueExists(); SendQueNext())
      s += static_cast<char>('0' + SendQueGetPacket()->packetType);
    return s;
  }
  std::string tag;
  // The default of 1 keeps the object connected through every pass of the poll loop.
  XLONG turnResult = 1;
};

// A local client that records its turns as "local:turn"; its Disconnect records nothing, and Up
// only sets connected.
class TestLocal : public CCommLocalClientBase {
public:
  XLONG BlockedHandler(XLONG) override { return 1; }
  XLONG NonBlockedHandler() override {
    calls.push_back("local:turn");
    return 1;
  }
  XLONG Disconnect() override { return 1; }
  void Up() { connected = 1; }
};

// Appends the suffix the error object adds for a TestComm that still has its default object name,
// so expected texts can be compared whole.
std::string Named(const std::string& text) {
  return text + " (classname: TestComm objectname: default comm object)";
}

// A send hook that accepts the frame but clears keep. SendPacket then reports success, queues
// nothing and keeps the frame, so the case that uses it frees nothing itself.
XLONG Swallow(SXPacket*, SXPacketCNode*, XLONG& keep) {
  keep = 0;
  return 1;
}
// A refusing hook makes SendPacket fail with "Callback returned FALSE", and the frame is still the
// caller's to delete.
XLONG Refuse(SXPacket*, SXPacketCNode*, XLONG&) { return 0; }
// Overwrites the first magic byte after the frame was built. The following "GetPacketSize failed"
// shows that the size is measured after the hook has run.
XLONG Spoil(SXPacket* p, SXPacketCNode*, XLONG&) {
  p->magic[0] = 'X';
  return 1;
}

class CommTest : public CommBaseTest {
protected:
  // The record is cleared before the base setup runs, so it also drops anything left over from an
  // earlier test.
  void SetUp() override {
    calls.clear();
    CommBaseTest::SetUp();
  }
  // An initialised node of this process.
  static void MakeNode(CCommNode& node, const char* name, XULONG id, XULONG type) {
    node.SetId(id);
    node.SetName(name);
    ASSERT_EQ(node.InitCommNode(type), 1) << LastError();
  }
};

TEST_F(CommTest, SendRefusalsAndHooks) {
  // Each case gets a fresh object and node. want is the expected result of act, text is the exact
  // error to expect, and queued is the send queue left afterwards, which is checked even when it
  // is empty.
  struct Case {
    const char* what;
    std::function<XLONG(TestComm&, CCommNode&)> act;
    XLONG want;
    std::string text;  // empty: none looked at
    std::string queued;
  };
  // A frame handed to SendPacket that comes back refused stays the caller's.
  auto send = [](TestComm& c, SXPacket* p) {
    const XLONG r = c.SendPacket(p);
    if (!r) xDeletePacket(p);
    return r;
  };
  auto raw = [] { return BuildPacket(PACKET_TYPE_RAW, 0, "", 0, 0, "abc", 3); };
  auto nodeFrame = [] {
    return BuildPacket(PACKET_TYPE_CNODE, 5, "Table", CNODE_CLIENT, 0, "x", 1);
  };
  const std::vector<Case> cases = {
      {"raw send while down", [](TestComm& c, CCommNode&) { return c.SendRawData("abc", 3); }, 0,
       Named("CCommBase::SendRawData: connected is FALSE, this object is not connected"), ""},
      {"frame while down", [&](TestComm& c, CCommNode&) { return send(c, raw()); }, 0,
       Named("CCommBase::SendPacket: connected is FALSE, this object is not connected"), ""},
      {"node data while down",
       [](TestComm& c, CCommNode&) { return c.SendCommNodeData("Table", 5, 3, 0, "x", 1); }, 0,
       Named("CCommBase::SendCommNodeData: connected is FALSE, this object is not connected"), ""},
      {"queue add while down",
       [&](TestComm& c, CCommNode&) {
         // SendQueAdd refuses while the object is down, so the frame is still the test's to
         // delete.
         SXPacket* p = raw();
         const XLONG r = c.SendQueAdd(p);
         xDeletePacket(p);
         return r;
       },
       0, Named("CCommBase::SendQueAdd: connected is FALSE, this object is not connected"), ""},
      {"second raw send before the ack",
       [](TestComm& c, CCommNode&) {
         // With ack mode on, the first send queues a "1" frame. The second is refused because no
         // ack has arrived, so the sum is 1 + 0 = 1.
         c.Up();
         c.SetOutAckMode(1);
         return c.SendRawData("a", 1) + c.SendRawData("b", 1);
       },
       1, Named("CCommBase::SendRawData: outAckFlag is TRUE but outDataAcked is FALSE"), "1"},
      {"raw send on a node-only link",
       [](TestComm& c, CCommNode&) {
         c.Up(0, 1);
         return c.SendRawData("abc", 3);
       },
       0, Named("CommBase::SendRawData: This object doesn't accept raw data"), ""},
      {"node frame on a raw-only link is queued all the same",
       [&](TestComm& c, CCommNode&) {
         // SendPacket refuses only when both kinds are off (see the Up(0, 0) case), so a node
         // frame still gets into a raw-only queue.
         c.Up(1, 0);
         return send(c, nodeFrame());
       },
       1, "", "2"},
      {"frame on a link that carries nothing",
       [&](TestComm& c, CCommNode&) {
         c.Up(0, 0);
         return send(c, raw());
       },
       0,
       Named("CommBase::SendPacket: Data not accepted (acceptRaw == FALSE and acceptNode == "
             "FALSE)"),
       ""},
      {"hook swallows the frame",
       [](TestComm& c, CCommNode&) {
         // The frame goes straight in with no cleanup, because a swallowed frame is taken by
         // SendPacket.
         c.Up();
         c.SetPacketCallbackSend(Swallow);
         return c.SendPacket(BuildPacket(PACKET_TYPE_RAW, 0, "", 0, 0, "abc", 3));
       },
       1, "", ""},
      {"hook refuses",
       [&](TestComm& c, CCommNode&) {
         c.Up();
         c.SetPacketCallbackSend(Refuse);
         return send(c, raw());
       },
       0, Named("CommBase::SendPacket: Callback returned FALSE"), ""},
      {"hook spoils the magic",
       [](TestComm& c, CCommNode&) {
         c.Up();
         c.SetPacketCallbackSend(Spoil);
         return c.SendRawData("abc", 3);
       },
       0, Named("CommBase::SendPacket: GetPacketSize failed"), ""},
      {"frame over the maximum",
       [](TestComm& c, CCommNode&) {
         // The 3 raw bytes of earlier cases and these 100 bytes both get framing added: 100 data
         // bytes give a 112-byte frame, and 112 > 64 is refused before anything is queued.
         c.Up();
         c.SetMaxFrameSize(64);
         return c.SendRawData(std::string(100, 'z').data(), 100);
       },
       0, Named("CommBase::SendPacket: Packet is larger than the maximum frame size (112 > 64)"),
       ""},
      {"node data on a raw-only link sends nothing",
       [](TestComm& c, CCommNode&) {
         // SendCommNodeData, unlike SendPacket with a node frame, reports success on a raw-only
         // link but queues nothing.
         c.Up(1, 0);
         return c.SendCommNodeData("Table", 5, 3, 0, "x", 1);
       },
       1, "", ""},
      {"node name differing in case",
       [](TestComm& c, CCommNode& n) {
         // Node names are matched case by case: "TABLE" finds no node. The registration frame "3"
         // queued beforehand stays.
         c.Up();
         c.RegisterCommNode(&n);
         return c.SendCommNodeData("TABLE", 5, 3, 0, "x", 1);
       },
       0, Named("CommBase::SendCommNodeData: Sending node does not exists"), "3"},
      {"node data of a registered node",
       [](TestComm& c, CCommNode& n) {
         c.Up();
         c.RegisterCommNode(&n);
         return c.SendCommNodeData("Table", 5, 3, 7, "x", 1);
       },
       1, "", "32"},
  };
  // Clearing the error object before each act means LastError can only come from that case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestComm comm;
    CCommNode node;
    MakeNode(node, "Table", 5, CNODE_CLIENT);
    xGetErrorObject()->Clear();
    EXPECT_EQ(c.act(comm, node), c.want);
    if (!c.text.empty()) {
      EXPECT_EQ(LastError(), c.text);
    }
    EXPECT_EQ(comm.Queued(), c.queued);
  }
}

TEST_F(CommTest, NodeDataFrameCarriesTheNode) {
  TestComm comm;
  CCommNode node;
  MakeNode(node, "Table", 5, CNODE_CLIENT);
  comm.Up();
  ASSERT_EQ(comm.RegisterCommNode(&node), 1);
  ASSERT_EQ(comm.SendCommNodeData("Table", 5, CNODE_CLIENT, 7, "data", 4), 1);
  // The registration frame sits at the head, so one step forward reaches the node data frame.
  comm.SendQueFirst();
  comm.SendQueNext();
  // ExtractPacket splits the frame into its header fields and a new copy of the data, which the
  // test frees with delete[].
  XUBYTE type;
  XULONG id, nodeType, session, size;
  char* name;
  XUBYTE* data;
  ASSERT_EQ(ExtractPacket(comm.SendQueGetPacket(), type, id, name, nodeType, session, data, size),
            1);
  EXPECT_EQ(type, PACKET_TYPE_CNODE);
  EXPECT_EQ(id, 5u);
  EXPECT_STREQ(name, "Table");
  EXPECT_EQ(session, 7u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "data");
  delete[] data;
  // The delete walker takes the entry with its frame.
  comm.SendQueFirst();
  EXPECT_EQ(comm.SendQueDelete(), 1);
  EXPECT_EQ(comm.NumSendQuePackets(), 1);
}

TEST_F(CommTest, RegisteringTwiceSendsOneFrameAndLeaksNothing) {
  // Builds and tears down a whole object and node. The second registration returns 1 but adds no
  // second "3" frame.
  auto round = [] {
    TestComm comm;
    CCommNode node;
    MakeNode(node, "Table", 5, CNODE_SERVER);
    comm.Up();
    EXPECT_EQ(comm.RegisterCommNode(&node), 1);
    EXPECT_EQ(comm.RegisterCommNode(&node), 1);
    EXPECT_EQ(comm.Queued(), "3");
    comm.ThisSideNodes_First();
    EXPECT_EQ(comm.ThisSideNodes_Get(), &node);
    EXPECT_EQ(comm.UnregisterCommNode(&node), 1);
    EXPECT_EQ(comm.Queued(), "34");
    comm.ThisSideNodes_First();
    EXPECT_FALSE(comm.ThisSideNodes_Exists());
  };
  // Only the second round is measured. Any block that round leaves behind changes glibc's in-use
  // byte count from mallinfo2, which must match exactly.
  round();  // the first round makes the process's node list
  const size_t before = mallinfo2().uordblks;
  round();
  EXPECT_EQ(mallinfo2().uordblks, before);

  // With node frames off, unregistering says no and records nothing.
  TestComm comm;
  CCommNode node;
  MakeNode(node, "Table", 5, CNODE_SERVER);
  comm.Up(1, 0);
  xGetErrorObject()->Clear();
  EXPECT_EQ(comm.UnregisterCommNode(&node), 0);
  EXPECT_EQ(LastCode(), 0);
  EXPECT_EQ(comm.RegisterCommNode(&node), 0);
  EXPECT_EQ(LastError(),
            Named("CCommRemoteClient:: RegisterCommNode: Unable to register commnode"));
}

TEST_F(CommTest, NodesAndObjectsMayGoInEitherOrder) {
  for (bool nodeFirst : {true, false}) {
    // Both are on the heap so that each loop iteration can choose which one is destroyed first.
    auto* comm = new TestComm;
    auto* node = new CCommNode;
    MakeNode(*node, "Table", 5, CNODE_CLIENT);
    comm->Up();
    ASSERT_EQ(comm->RegisterCommNode(node), 1);
    if (nodeFirst) {
      // Destroying the node first takes it off the object's list of this side's nodes.
      delete node;
      comm->ThisSideNodes_First();
      EXPECT_FALSE(comm->ThisSideNodes_Exists());
      delete comm;
    } else {
      delete comm;
      delete node;  // does not reach the object that is gone
    }
  }
}

TEST_F(CommTest, RegisteredClientsAndNodesMeet) {
  // This node exists before any client registers, so it is announced when a client registers
  // rather than when it is made.
  CCommNode early;
  MakeNode(early, "Lobby", 1, CNODE_CLIENT);
  TestComm nodes("nodes"), rawOnly("raw");
  nodes.Up();
  rawOnly.Up(1, 0);
  // A client coming up announces every node of the process, if it carries nodes.
  ASSERT_EQ(nodes.RegisterRemoteClient(), 1) << LastError();
  ASSERT_EQ(rawOnly.RegisterRemoteClient(), 1) << LastError();
  EXPECT_EQ(nodes.Queued(), "3");
  // The raw-only client registers but is sent no announcement.
  EXPECT_EQ(rawOnly.Queued(), "");
  // A node made later is announced to every registered client that carries nodes.
  CCommNode late;
  // Initialising a node queues an announcement at each registered node-carrying client.
  MakeNode(late, "Table", 2, CNODE_SERVER);
  EXPECT_EQ(nodes.Queued(), "33");
  late.ExitCommNode();
  EXPECT_EQ(nodes.Queued(), "334");
  // Unregistering the client queues one more "4" frame. At this point late has already left and
  // only early is still alive.
  EXPECT_EQ(nodes.UnRegisterRemoteClient(), 1);
  EXPECT_EQ(nodes.Queued(), "3344");
  // The raw-only client is still on the remote client list.
  EXPECT_EQ(glb->remoteClientRegList->GetNumNodes(), 1);
}

TEST_F(CommTest, FrameLoopPollsConnectedClientsOnly) {
  // idle never comes up, so it is never polled and never appears in the record.
  TestComm failing("failing"), idle("idle"), fine("fine");
  TestLocal local;
  failing.Up();
  failing.turnResult = 0;
  fine.Up();
  local.Up();
  for (CCommBase* c : {static_cast<CCommBase*>(&failing), static_cast<CCommBase*>(&idle),
                       static_cast<CCommBase*>(&fine)})
    ASSERT_EQ(RemoteClientList_Add(c), 1);
  ASSERT_EQ(LocalClientList_Add(&local), 1);
  // Adding fine a second time still returns 1, but the record shows it polled once per pass.
  ASSERT_EQ(RemoteClientList_Add(&fine), 1);  // listed once
  // The expected record shows three passes. In each pass the local clients are polled before the
  // remote ones, and failing is disconnected in the first pass, so it is gone from the later ones.
  xHandler();
  const std::vector<std::string> want = {
      "local:turn", "failing:turn", "failing:disconnect", "fine:turn",  // first pass
      "local:turn", "fine:turn",    "local:turn",         "fine:turn"};
  EXPECT_EQ(calls, want);
  // The stack-held local client is taken off the process list before it goes out of scope.
  LocalClientList_Remove(&local);
}

TEST_F(CommTest, ListsAndTheirTexts) {
  CLList* old = glb->localClientRegList;
  // Startup replaces the lists with four new empty ones, so the local list pointer no longer
  // matches the fixture's.
  ASSERT_EQ(CommBaseStartup(), 1);
  for (CLList* l : {glb->localClientRegList, glb->localServerRegList, glb->remoteClientRegList,
                    glb->remoteServerRegList}) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetNumNodes(), 0);
  }
  EXPECT_NE(glb->localClientRegList, old);
  // After exit every call below meets a missing list and fails with that list's text.
  CommBaseExit();
  TestComm comm;
  struct Case {
    std::function<XLONG()> call;
    const char* text;
  };
  // The texts are compared exactly, including whether a space follows the colon after the function
  // name.
  const Case cases[] = {
      {[&] { return LocalClientList_Add(&comm); },
       "LocalClientList_Add:glb->localClientRegList is NULL"},
      {[&] { return LocalClientList_Remove(&comm); },
       "LocalClientList_Remove:glb->localClientRegList is NULL"},
      {[&] { return RemoteClientList_Add(&comm); },
       "RemoteClientList_Add: glb->remoteClientRegList is NULL"},
      {[&] { return RemoteServerList_Remove(nullptr); },
       "RemoteServerList_Remove: glb->remoteServerRegList is NULL"},
      {[&] { return comm.RegisterRemoteClient(); },
       "CCommRemoteClientBase::RegisterRemoteClient: Unable to add object to list (classname: "
       "TestComm objectname: default comm object)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(LastError(), c.text);
  }
  CCommNode node;
  node.SetId(1);
  node.SetName("n");
  // Adding a node to the comm objects looks at the local client list and fails with that list's
  // text.
  EXPECT_EQ(AddCommNodeToComm(&node), 0);
  EXPECT_EQ(LastError(), "AddCommNodeToComm: glb->localClientRegList is NULL");
}

TEST_F(CommTest, ObjectNames) {
  TestComm comm;
  EXPECT_STREQ(comm.GetObjName(), "default comm object");
  struct Case {
    std::function<XLONG()> set;
    const char* name;
  };
  // A name followed by a number is joined without a separator ("Lobby12"). A null name restores
  // the default, two parts are joined as they are, and the largest 32-bit value is printed in
  // full.
  const Case cases[] = {
      {[&] { return comm.SetObjName("Lobby", 12); }, "Lobby12"},
      {[&] { return comm.SetObjName(nullptr); }, "default comm object"},
      {[&] { return comm.SetObjName("User", "Link"); }, "UserLink"},
      {[&] { return comm.SetObjName("User", "Link", 4294967295u); }, "UserLink4294967295"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(), 1);
    EXPECT_STREQ(comm.GetObjName(), c.name);
  }
}

TEST_F(CommTest, LogRecordsAndMasking) {
  // The fake clock fixes the timestamp at 123456 so the heading text can be compared whole.
  xTestSetFakeClock(true, 123456);
  TestComm comm;
  CCommNode node;
  MakeNode(node, "InfoNode", 1111, CNODE_CLIENT);
  comm.SetObjName("Lobby");
  comm.SetLog(1);
  // With no data, the record is only a heading inside two pairs of 44-star lines, followed by an
  // empty line.
  comm.LogData(">Register<", nullptr, 0);
  const std::string stars(44, '*');
  // The heading prints the object's address as a decimal number.
  const std::string address = std::to_string(reinterpret_cast<XUPTR>(&comm));
  EXPECT_EQ(ReadFile("comm.log"), stars + "\n" + stars + "\n" +
                                      ">Register< | Object name: Lobby | Class name: TestComm\n" +
                                      "Timestamp: 123456  |  Address: " + address + "\n" + stars +
                                      "\n" + stars + "\n\n");
  struct stat st;
  ASSERT_EQ(stat("comm.log", &st), 0);
  // The log file is created readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Node frames with passwords go through the send path and its log.
  comm.Up();
  ASSERT_EQ(comm.RegisterCommNode(&node), 1);
  // The password in the login line (its second value) and the new password in NamePassChange must
  // be masked, while BalanceCheck stays readable.
  const std::string login = "Login = quillon, moltrane, \"1.2.3.4\", 7\n";
  const std::string change = "NamePassChange = a, secret2\nBalanceCheck = 5\n";
  for (const std::string& text : {login, change})
    ASSERT_EQ(comm.SendCommNodeData("InfoNode", 1111, CNODE_CLIENT, 0, text.data(),
                                    static_cast<XULONG>(text.size())),
              1);
  // An owner's own secret, in a raw request.
  CommAddSecretKeyword("Pin");
  const std::string pin = "Pin = 4711";
  ASSERT_EQ(comm.SendRawData(pin.c_str(), static_cast<XULONG>(pin.size() + 1)), 1);
  const std::string log = ReadFile("comm.log");
  for (const char* secret : {"moltrane", "secret2", "4711"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
  // The item names stay in the log, and masked values appear as "xxxxx".
  for (const char* kept : {">Sending packet<", "InfoNode", "xxxxx", "BalanceCheck", "Pin"})
    EXPECT_NE(log.find(kept), std::string::npos) << kept << " not in\n" << log;
  // The frame header is logged as it is; the packet's data follows it.
  const std::string headerStart = std::string("*********\nPCKT\x02", 14);
  EXPECT_NE(log.find(headerStart), std::string::npos);
  // The real clock is restored so that later tests do not see the fixed time.
  xTestSetFakeClock(false, 0);
}

// A data record ends its bytes with a line end before the closing stars and ends with an empty
// line; a route record has neither.
TEST_F(CommTest, LogDataAndRouteRecordsEndTheirDataDifferently) {
  // A fixed clock of 77 makes the data record's timestamp line predictable.
  xTestSetFakeClock(true, 77);
  TestComm source, target;
  source.SetObjName("Lobby");
  target.SetObjName("Table");
  target.SetLog(1);
  const std::string stars(44, '*');
  const std::string data = "Hello = 1";
  target.LogData(">Data<", data.data(), static_cast<XULONG>(data.size()));
  const std::string address = std::to_string(reinterpret_cast<XUPTR>(&target));
  const std::string dataRecord = stars + "\n" + stars + "\n" +
                                 ">Data< | Object name: Table | Class name: TestComm\n" +
                                 "Timestamp: 77  |  Address: " + address + "\n*********\n" +
                                 data + "\n*********\n" + stars + "\n" + stars + "\n\n";
  EXPECT_EQ(ReadFile("comm.log"), dataRecord);
  // The route heading runs the source and target names together with no separators, and it has no
  // timestamp or address line.
  target.LogRoute(&source, ">Route<", data.data(), static_cast<XULONG>(data.size()));
  EXPECT_EQ(ReadFile("comm.log"),
            dataRecord + stars + "\n" + stars + "\n" +
                ">Route<From object: LobbyFrom class: TestCommTo object(this): TableTo "
                "class(this): TestComm*********\n" +
                data + "*********\n" + stars + "\n" + stars + "\n");
  xTestSetFakeClock(false, 0);
}

// A chunk named by a secret keyword is logged with its name and nothing else of it: its other
// values, its items' values and its sub-chunks, names and all. Chunks beside it stay readable.
TEST_F(CommTest, LogMasksSecretChunks) {
  TestComm comm;
  CCommNode node;
  MakeNode(node, "Lobby", 7, CNODE_CLIENT);
  comm.SetLog(1);
  comm.Up();
  ASSERT_EQ(comm.RegisterCommNode(&node), 1);
  // The keyword is registered as "ReqTransfer" while the chunk is named "reqtransfer", so keyword
  // matching ignores case.
  CommAddSecretKeyword("ReqTransfer");
  CommAddSecretKeyword("ReggedCreditcards");
  const std::string text =
      "{ = PrivatePlayerData, Cashier, 42, 0\n"
      "  { = reqtransfer, IDW_BANKWIRE\n"
      "    IDE_CARDNO = 4111222233334444\n"
      "    IDE_SECCODE = 737, 738\n"
      "    { = Bank, \"First Vault\"\n"
      "      IDE_ACCOUNT = 99887766\n"
      "    }\n"
      "  }\n"
      "  { = ReggedCreditcards\n"
      "    { = \"Visa 5555666677778888\"\n"
      "      IDS_EXPDATE = 12/31\n"
      "    }\n"
      "  }\n"
      "  { = Comboboxes, 6011\n"
      "    IDC_KIND = Visa\n"
      "  }\n"
      "  BalanceCheck = 5120\n"
      "}\n";
  ASSERT_EQ(comm.SendCommNodeData("Lobby", 7, CNODE_CLIENT, 0, text.data(),
                                  static_cast<XULONG>(text.size())),
            1);
  // Only the packets' lines: a record's heading carries the object's address, whose digits may
  // hold a short secret such as "737".
  std::string log;
  std::istringstream lines(ReadFile("comm.log"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Timestamp:", 0) != 0) log += line + "\n";
  for (const char* secret : {"4111222233334444", "737", "738", "First Vault", "99887766",
                             "IDW_BANKWIRE", "5555666677778888", "12/31"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
  // The sub-chunk "Bank" shows as "{ = xxxxx, xxxxx", and item names stay while their values are
  // masked. "Visa" stays readable under Comboboxes, so masking follows which chunk a value is in,
  // not the words themselves.
  for (const char* kept : {"reqtransfer, xxxxx", "IDE_CARDNO = xxxxx", "IDE_SECCODE = xxxxx, xxxxx",
                           "{ = xxxxx, xxxxx", "IDE_ACCOUNT = xxxxx", "{ = ReggedCreditcards",
                           "IDS_EXPDATE = xxxxx", "PrivatePlayerData, Cashier, 42, 0",
                           "{ = Comboboxes, 6011", "IDC_KIND = Visa", "BalanceCheck = 5120"})
    EXPECT_NE(log.find(kept), std::string::npos) << kept << " not in\n" << log;
}

}  // namespace
