// The table base: its nodes' names and types, each failing allocation of InitTable, the seats
// and the player data chunks.
#include <malloc.h>

#include "corvex/tests/table/table_fixture.h"

namespace {

using TableBaseTest = TableTest;

TEST_F(TableBaseTest, NodesAreNamedTypedAndHeardByClientNodes) {
  StartTable();
  struct Want {
    CCommNode* node;
    const char* name;
  };
  const Want want[] = {{table->GetPlayerNode(), "MWHEEL:playerNode_1007"},
                       {table->GetTableNode(), "MWHEEL_1007"},
                       {table->GetSlotStatusNode(), "MWHEEL:slotStatusNode_1007"},
                       {table->GetSlotAllocNode(), "MWHEEL:slotAllocNode_1007"}};
  for (const Want& w : want) {
    SCOPED_TRACE(w.name);
    EXPECT_STREQ(w.node->GetName(), w.name);
    EXPECT_EQ(w.node->GetType(), CNODE_SERVER);
    EXPECT_EQ(w.node->GetId(), 0u);
    EXPECT_STREQ(w.node->GetObjName(), "MWHEELServer");
  }
  // A client node of the same name hears the server, and the server hears it.
  CScriptedClient& c = AddClient("ann");
  ASSERT_EQ(table->SendChangeGameState(7), 1);
  c.Poll();
  EXPECT_EQ(c.LastLong(CScriptedClient::TABLE, "ChangeGameState", nullptr), 7);
  c.SendText(CScriptedClient::PLAYER, "x = 1\n");
  EXPECT_EQ(table->GetPlayerNode()->NumRecvQuePackets(), 1);
  // Clients only listen there: the next turn drops it unread.
  Turn();
  EXPECT_EQ(table->GetPlayerNode()->NumRecvQuePackets(), 0);
  // The join-table node is there too, and announced the table.
  EXPECT_EQ(table->GetTimeLimit(), CServerTableBase::CREATION_LIMIT_MS);
}

// Every allocation of InitTable (seats, nodes, and the server's queue, table creator, arrays,
// database and join-table node) fails in turn with its own text; ExitTable then frees all of it.
TEST_F(TableBaseTest, EachFailingAllocationHasItsTextAndExitFreesAll) {
  const std::vector<std::string> texts = {
      "CTableBase::InitTable: No memory for playerConnections",
      "CTableBase::InitTable: No memory for playerConnection",
      "CTableBase::InitTable: No memory for playerConnection",
      "CTableBase::InitTable: No memory for playerConnection",
      "CTableBase::InitTable: No memory for playerNode",
      "CTableBase::InitTable: No memory for tableNode",
      "CTableBase::InitTable: No memory for slotStatusNode",
      "CTableBase::InitTable: No memory for slotAllocNode",
      "CTableBase::InitTable: Init failed: CServerTableBase::Init: No memory for request queue",
      "CTableBase::InitTable: Init failed: CServerTableBase::Init: No memory for table creator",
      "CTableBase::InitTable: Init failed: CServerTableBase::Init: No memory for think bubbles",
      "CTableBase::InitTable: Init failed: CServerTableBase::Init: No memory for picIndexes",
      "CTableBase::InitTable: Init failed: CServerTableBase::Init: No memory for slotsex",
      "CTableBase::InitTable: Init failed: CServerTableBase::Init: No memory for db",
      "CTableBase::InitTable: Init failed: CServerTableBase::Init: No memory for jointable node",
  };
  auto cycle = [&](XLONG failAt) {
    CNullServerGame t("MWHEEL", 3);
    xTestFailTableAllocAt(failAt);
    const XLONG ok = t.InitTable(TABLE_ID, 0, 0, 0);
    const XLONG made = xTestTableAllocCount();
    xTestFailTableAllocAt(0);
    const std::string text = LastError();
    EXPECT_EQ(t.ExitTable(), 1);
    EXPECT_EQ(glb->nodeList->GetNumNodes(), 0) << failAt;
    EXPECT_EQ(t.serverExits, t.serverInits) << failAt;
    return std::make_pair(ok, failAt ? text : std::to_string(made));
  };
  // The count of a whole start-up.
  ASSERT_EQ(cycle(0), std::make_pair(XLONG{1}, std::to_string(texts.size())));
  for (XLONG n = 1; n <= static_cast<XLONG>(texts.size()); n++) {
    SCOPED_TRACE(n);
#ifndef CORVEX_SANITIZE
    // The heap returns to where it stood (LeakSanitizer checks the sanitizer build), once a
    // first run has filled what the library keeps for later.
    cycle(n);
    const size_t before = mallinfo2().uordblks;
#endif
    const auto [ok, text] = cycle(n);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(text, texts[static_cast<size_t>(n - 1)]);
#ifndef CORVEX_SANITIZE
    EXPECT_EQ(mallinfo2().uordblks, before);
#endif
  }
}

TEST_F(TableBaseTest, FailingServerInitAndConnectStopTheStart) {
  MakeTable();
  table->failServerInit = 1;
  EXPECT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 0);
  EXPECT_EQ(LastError(), "CTableBase::InitTable: Init failed: CServerTableBase::Init: ServerInit failed");
  EXPECT_EQ(table->ExitTable(), 1);
  EXPECT_EQ(table->serverExits, 1);
  EXPECT_EQ(table->ExitTable(), 1);
  EXPECT_EQ(table->serverExits, 1);
}

// The seat operations of the base, one case a row: what the calls answer and how the seats end.
TEST_F(TableBaseTest, SeatCases) {
  StartTable();
  struct Step {
    const char* what;
    std::function<XLONG()> call;
    XLONG result;
    const char* error;  // null: no new error
  };
  CNullServerGame& t = *table;
  auto alloc = [&t](XLONG seat, XULONG user) { return [&t, seat, user] { return t.AllocateSlot(seat, user); }; };
  auto reserve = [&t](XLONG seat, XULONG user) {
    return [&t, seat, user] { return t.Seat(seat)->ReserveConnection(user); };
  };
  const std::vector<Step> steps = {
      {"7 sits on 0", alloc(0, 7), 1, nullptr},
      {"7 takes 2 as well", alloc(2, 7), 1, nullptr},
      {"8 cannot take 0", alloc(0, 8), 0,
       "CTableBase::AllocateSlot: AllocateConnection failed"},
      {"8 cannot reserve 0", reserve(0, 8),
       0, "CPlayerConnections::ReserveConnection: User hasn't got this seat"},
      {"7 reserves 0", reserve(0, 7), 1, nullptr},
      {"7 cannot reserve it twice", reserve(0, 7), 0,
       "CPlayerConnections::ReserveConnection: Seat was already reserved"},
      {"nobody reserves a free seat", reserve(1, 0), 0,
       "CPlayerConnections::ReserveConnection: User hasn't got this seat"},
      {"8 cannot take 0, kept for 7", alloc(0, 8), 0,
       "CTableBase::AllocateSlot: AllocateConnection failed"},
      {"7 takes 0 back", alloc(0, 7), 1, nullptr},
      {"seat 5 of 5", alloc(5, 9), 0, "CTableBase::AllocateSlot: AllocateConnection failed"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    glb->error.Clear();
    EXPECT_EQ(s.call(), s.result);
    if (s.error) {
      EXPECT_EQ(LastError(), s.error);
    } else {
      EXPECT_EQ(LastError(), "No error");
    }
  }
  // Seat 2 is 7's second seat; seat 0, taken back, is not (his other seat, 2, counts then).
  EXPECT_EQ(t.Seat(2)->secondSeat, 1);
  EXPECT_EQ(t.Seat(0)->reservedFor, 0u);
  EXPECT_EQ(t.GetSlotStatus(0), 1u);
  t.Seat(2)->ReserveConnection(7);
  EXPECT_EQ(t.GetSlotStatus(2), 7u);
  EXPECT_EQ(t.GetSlotStatus(4), 0u);
  // A failing game set-up gives the seat back.
  t.failCreatePlayer = 1;
  EXPECT_EQ(t.AllocateSlot(4, 9), 0);
  EXPECT_EQ(LastError(), "CTableBase::AllocateSlot: CreatePlayer failed");
  EXPECT_EQ(t.Seat(4)->userId, 0u);
  // The name keeps 30 characters; freeing keeps it and the seat number.
  t.Seat(1)->SetName(std::string(40, 'n').c_str());
  EXPECT_EQ(std::string(t.Seat(1)->name), std::string(30, 'n'));
  t.DeallocateSlot(0);
  EXPECT_EQ(t.Seat(0)->userId, 0u);
  EXPECT_EQ(t.Seat(0)->seatNumber, 0);
}

// Reading player data chunks: found, absent, unreadable, and seats that are no seats. On the
// server a chunk also has to come from its user and name a seat he holds.
TEST_F(TableBaseTest, PlayerDataChunks) {
  StartTable();
  CScriptedClient& ann = Seated("ann", 1);
  CScriptedClient& bob = AddClient("bob");
  Turn();  // the round opens: the clients' table nodes learn its session
  CCommNode* node = table->GetTableNode();
  const std::string forged = "CServerTableBase::RecvEnterPlayerData: a chunk of user " +
                             std::to_string(ann.User()) + " from user " +
                             std::to_string(bob.User()) + " was dropped";
  const std::string annId = std::to_string(ann.User());
  struct Case {
    const char* what;
    CScriptedClient* from;
    std::string text;
    bool priv;
    XLONG result, seat;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"found", &ann, "{ = PrivatePlayerData, NullBet, " + annId + ", 1\nBet = 5\n}\n", true, 1, 1,
       nullptr},
      {"public kind", &ann, "{ = PlayerData, NullBet, " + annId + ", 1\n}\n", false, 1, 1, nullptr},
      {"absent", &ann, "Other = 1\n", true, 1, -1, nullptr},
      {"other packet name", &ann, "{ = PrivatePlayerData, Else, " + annId + ", 1\n}\n", true, 1, -1,
       nullptr},
      {"unreadable seat", &ann, "{ = PrivatePlayerData, NullBet, " + annId + ", x\n}\n", true, 0, -1,
       "CTableBase::RecvEnterPrivatePlayerData: KCBL data was corrupt"},
      {"no values", &ann, "{ = PlayerData, NullBet\n}\n", false, 0, -1,
       "CTableBase::RecvEnterPlayerData: KCBL data was corrupt"},
      {"seat 5 of 5", &ann, "{ = PrivatePlayerData, NullBet, " + annId + ", 5\n}\n", true, 1, -1,
       nullptr},
      {"seat -3", &ann, "{ = PrivatePlayerData, NullBet, " + annId + ", -3\n}\n", true, 1, -1,
       nullptr},
      {"a seat he does not hold", &ann, "{ = PrivatePlayerData, NullBet, " + annId + ", 2\n}\n", true,
       1, -1, nullptr},
      {"sent by bob for ann", &bob, "{ = PrivatePlayerData, NullBet, " + annId + ", 1\n}\n", true, 1,
       -1, forged.c_str()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    glb->error.Clear();
    k.from->SendText(CScriptedClient::TABLE, k.text);
    ASSERT_EQ(node->RecvKCBLPacket(), 1);
    XLONG seat = 99;
    XULONG user = 0;
    const XLONG r = k.priv ? table->RecvEnterPrivatePlayerData(node, seat, user, "NullBet")
                           : table->RecvEnterPlayerData(node, seat, user, "NullBet");
    EXPECT_EQ(r, k.result);
    EXPECT_EQ(seat, k.seat);
    if (k.error) {
      EXPECT_EQ(LastError(), k.error);
    }
    if (seat >= 0) {
      EXPECT_EQ(user, ann.User());
      EXPECT_EQ(CTableBase::RecvExitPlayerData(node), 1);
    }
    node->RecvKCBLFree();
  }
  // The writers make what the readers read.
  CKCBL doc;
  ASSERT_EQ(CTableBase::SendEnterPlayerData(&doc, "Pk", 12, 3), 1);
  ASSERT_EQ(doc.NewItem("v", KLONG, 1, KEND), 1);
  ASSERT_EQ(CTableBase::SendExitPlayerData(&doc), 1);
  XLONG length = 0;
  char text[256];
  ASSERT_EQ(doc.Export(text, sizeof(text), &length, 0), 1);
  EXPECT_EQ(std::string(text, static_cast<size_t>(length)).substr(0, 26), "{ = PlayerData, Pk, 12, 3\n");
}

TEST_F(TableBaseTest, TimeOutClock) {
  MakeTable();
  table->SetTimeOut(5000, 30000);
  table->SetTimeOut(4000, CTableBase::KEEP_TOTAL);
  EXPECT_EQ(table->GetTotalShown(), 30000);
  EXPECT_EQ(table->StartTimeOut(), START);
  xTestAdvanceClock(4000);
  EXPECT_EQ(table->GetTimeLeft(), 0);
  xTestAdvanceClock(1);
  EXPECT_EQ(table->GetTimeLeft(), -1);
  // A reconnect freezes the server's clock at the full limit until it is over.
  table->SetReconnect(1);
  EXPECT_EQ(table->GetTimeLeft(), 4000);
  table->SetReconnect(0);
  EXPECT_EQ(table->GetTimeLeft(), -1);
}

}  // namespace
