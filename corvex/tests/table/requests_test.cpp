// The clients' requests on the slot-alloc node: seats, leaving and crashing, the seat status
// for the clients and the lobby, who may speak for whom, the owner's join requests, and a
// database that fails.
#include <dirent.h>

#include "corvex/tests/table/table_fixture.h"

namespace {

using C = CScriptedClient;

// A message as "Keyword Item=v,v Item=v": the first item, then each further top-level item.
std::string Summary(const std::string& text) {
  CKCBL doc;
  if (!doc.Import(text.data(), static_cast<XLONG>(text.size()))) return "(unreadable)";
  std::string s;
  doc.MainChunk();
  for (XLONG more = doc.FirstItem(); more; more = doc.NextItem(0)) {
    if (!s.empty()) s += " ";
    s += doc.GetKeyword() ? doc.GetKeyword() : "?";
    for (XLONG i = 0; i < doc.GetNumStrings(); i++) {
      s += i ? "," : "=";
      s += doc.GetString(i) ? doc.GetString(i) : "";
    }
  }
  return s;
}

std::vector<std::string> Summaries(const C& c, C::TNode node) {
  std::vector<std::string> all;
  for (const C::SMessage& m : c.received)
    if (m.node == node) all.push_back(Summary(m.text));
  return all;
}

// The last message of `node` that begins with `keyword`, summarised; "none" when there is none.
std::string Last(const C& c, C::TNode node, const std::string& keyword) {
  std::string last = "none";
  for (const std::string& s : Summaries(c, node))
    if (s.compare(0, keyword.size(), keyword) == 0) last = s;
  return last;
}

class RequestsTest : public AnnAndBobTest {
protected:
  struct TSeated {
    C& ann;
    C& bob;
  };
  // Ann at seat 0 and Bob at seat 1 of a table of `seats` that Ann owns: she is asked about
  // every join request.
  TSeated OwnedByAnnBesideBob(XLONG seats) {
    StartTable(seats);
    TSeated seated{ClientOf(ann), ClientOf(bob)};
    seated.ann.AllocateSlot(0);
    seated.bob.AllocateSlot(1);
    Turns(2);
    table->SetTableOwner(ann);
    return seated;
  }
};

// One request against the seats it finds: what its sender hears on the slot-alloc node, the
// seat status the clients get and the lobby's "Stat".
TEST_F(RequestsTest, SeatRequests) {
  struct Case {
    const char* what;
    std::function<void(C& a, C& b)> before;  // seats taken first, one request a turn
    std::function<void(C& a)> request;
    std::vector<std::string> answers;  // ann's slot-alloc messages after the request
    std::string status;                // the last "SlotAllocStatus" after the request
    std::string stat;                  // the last "Stat", when the case looks at it
  };
  auto none = [](C&, C&) {};
  const std::vector<Case> cases = {
      {"allocate a seat", none, [](C& a) { a.AllocateSlot(2); },
       {"AllocateSlotAnswer Slot=2 Id=ann Answer=1"},
       "SlotAllocStatus SlotStatus=0 SlotStatus=0 SlotStatus=1 SlotStatus=0 SlotStatus=0",
       "Stat S=0,0 S=0,0 S=771,0 N=ann S=0,0 S=0,0"},
      {"-1 takes the first free seat", [](C&, C& b) { b.AllocateSlot(0); },
       [](C& a) { a.AllocateSlot(-1); }, {"AllocateSlotAnswer Slot=1 Id=ann Answer=1"},
       "SlotAllocStatus SlotStatus=1 SlotStatus=1 SlotStatus=0 SlotStatus=0 SlotStatus=0", ""},
      {"-1 on a full table sends nothing",
       [](C&, C& b) {
         for (XLONG s = 0; s < 5; s++) b.AllocateSlot(s);
       },
       [](C& a) { a.AllocateSlot(-1); }, {}, "none", ""},
      {"a seat outside the table changes nothing", none, [](C& a) { a.AllocateSlot(5); }, {},
       "none", ""},
      {"a taken seat is refused", [](C&, C& b) { b.AllocateSlot(2); },
       [](C& a) { a.AllocateSlot(2); }, {"AllocateSlotAnswer Slot=2 Id=ann Answer=0"},
       "SlotAllocStatus SlotStatus=0 SlotStatus=0 SlotStatus=1 SlotStatus=0 SlotStatus=0", ""},
      {"reserve one's own seat", [](C& a, C&) { a.AllocateSlot(1); },
       [](C& a) { a.ReserveSlot(1); }, {"ReserveSlotAnswer Slot=1 Id=ann Answer=1"},
       "SlotAllocStatus SlotStatus=0 SlotStatus=ann SlotStatus=0 SlotStatus=0 SlotStatus=0",
       "Stat S=0,0 S=771,ann N=ann S=0,0 S=0,0 S=0,0"},
      {"reserve another's seat", [](C&, C& b) { b.AllocateSlot(1); },
       [](C& a) { a.ReserveSlot(1); }, {"ReserveSlotAnswer Slot=1 Id=ann Answer=0"},
       "SlotAllocStatus SlotStatus=0 SlotStatus=1 SlotStatus=0 SlotStatus=0 SlotStatus=0", ""},
      {"free one's own seat", [](C& a, C&) { a.AllocateSlot(3); },
       [](C& a) { a.DeAllocateSlot(3); }, {"DeallocateSlot Slot=3 Id=ann"},
       "SlotAllocStatus SlotStatus=0 SlotStatus=0 SlotStatus=0 SlotStatus=0 SlotStatus=0", ""},
      {"another's seat is not freed", [](C&, C& b) { b.AllocateSlot(3); },
       [](C& a) { a.DeAllocateSlot(3); }, {}, "none", ""},
      {"-1 leaves the table",
       [](C& a, C&) {
         a.AllocateSlot(0);
         a.AllocateSlot(4);
       },
       [](C& a) { a.DeAllocateSlot(-1); },
       {"Exit Id=ann", "DeallocateSlot Slot=0 Id=ann", "DeallocateSlot Slot=4 Id=ann"},
       "SlotAllocStatus SlotStatus=0 SlotStatus=0 SlotStatus=0 SlotStatus=0 SlotStatus=0", ""},
      {"a chunk without Slot crashes its sender", [](C& a, C&) { a.AllocateSlot(2); },
       [](C& a) { a.SeatRequest("ReserveSlot", 2, C::OWN, false); },
       {"DeallocateSlot Slot=2 Id=ann", "Exit Id=ann"},
       "SlotAllocStatus SlotStatus=0 SlotStatus=0 SlotStatus=0 SlotStatus=0 SlotStatus=0", ""},
      {"a second seat shows 4", [](C& a, C&) { a.AllocateSlot(0); },
       [](C& a) { a.AllocateSlot(2); }, {"AllocateSlotAnswer Slot=2 Id=ann Answer=1"},
       "SlotAllocStatus SlotStatus=1 SlotStatus=0 SlotStatus=1 SlotStatus=0 SlotStatus=0",
       "Stat S=771,0 N=ann S=0,0 S=775,0 N=ann S=0,0 S=0,0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StartTable();
    C& a = ClientOf(ann);
    C& b = ClientOf(bob);
    k.before(a, b);
    Turns(6);
    a.Forget();
    k.request(a);
    Turn();
    Turn();
    EXPECT_EQ(Named(Summaries(a, C::SLOT_ALLOC)), k.answers);
    EXPECT_EQ(Named(Last(a, C::SLOT_STATUS, "SlotAllocStatus")), k.status);
    if (!k.stat.empty()) {
      a.AskStat();
      Turn();
      EXPECT_EQ(Named(Last(a, C::JOIN_TABLE, "Stat")), k.stat);
    }
    EndTable();
  }
  // Leaving marks the user as gone from the table in the database.
  XULONG where = 0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserTable(ann, where, result), 1);
  EXPECT_EQ(where, 1u);
}

TEST_F(RequestsTest, MoneyThinkBubblesAndIconsFollowASeat) {
  StartTable();
  C& a = ClientOf(ann);
  a.AllocateSlot(1);
  Turn();
  EXPECT_EQ(Named(Last(a, C::PLAYER, "MJ")), "MJ D=1,1000.000000");
  EXPECT_EQ(Named(Last(a, C::PLAYER, "IC")), "IC D=1,3,2,ann");
  EXPECT_EQ(Last(a, C::PLAYER, "T"), "T D=0 D=1 D=0 D=0 D=0");
  // A joining client hears the game's settings and everything of the seats, for him alone.
  C& b = ClientOf(bob);
  b.RequestReconnect();
  Turn();
  EXPECT_EQ(Named(Last(b, C::SLOT_ALLOC, "RequestReconnectAnswer")),
            "RequestReconnectAnswer Id=bob Answer=1");
  EXPECT_EQ(Last(b, C::PLAYER, "GameSpec"), "GameSpec maxIdle=5 NullSpec=5");
  EXPECT_EQ(Named(Last(b, C::PLAYER, "{=PrivatePlayerData,PlNode")),
            "{=PrivatePlayerData,PlNode,bob,0");
  EXPECT_EQ(b.Count(C::PLAYER, "PI"), 1u);
  EXPECT_EQ(b.LastLong(C::PLAYER, "PI", "D", 0, -1), 0);
  EXPECT_EQ(Named(Last(b, C::TABLE, "Hello")), "Hello Id=bob");
  EXPECT_EQ(Last(b, C::RECONNECT, "ReconnectEnd"), "ReconnectEnd");
}

TEST_F(RequestsTest, AGameSpecThatCannotBeSentIsNamed) {
  StartTable();
  table->failGameSpec = 1;
  ClientOf(bob).RequestReconnect();
  Turn();
  EXPECT_EQ(LastError(),
            "CServerTableBase::CheckForClientRequests: Couldn't trig game sp"
            "ec data");
}

// Requests that claim another user change nothing for him; the text names both, and the
// forger is crashed.
TEST_F(RequestsTest, NobodySpeaksForAnother) {
  struct Case {
    const char* what;
    std::function<void(C& bobClient, XULONG victim)> forge;
    const char* request;
  };
  const std::vector<Case> cases = {
      {"reconnect", [](C& b, XULONG v) { b.RequestReconnect(static_cast<XLONG>(v)); },
       "RequestReconnect"},
      {"time", [](C& b, XULONG v) { b.RequestTimeDiff(static_cast<XLONG>(v)); },
       "RequestTimeDiff"},
      {"leave", [](C& b, XULONG v) { b.DeAllocateSlot(-1, static_cast<XLONG>(v)); },
       "DeAllocateSlot"},
      {"free", [](C& b, XULONG v) { b.DeAllocateSlot(0, static_cast<XLONG>(v)); },
       "DeAllocateSlot"},
      {"reserve", [](C& b, XULONG v) { b.ReserveSlot(0, static_cast<XLONG>(v)); },
       "ReserveSlot"},
      {"take", [](C& b, XULONG v) { b.AllocateSlot(3, static_cast<XLONG>(v)); },
       "AllocateSlot"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StartTable();
    C& a = ClientOf(ann);
    C& b = ClientOf(bob);
    a.AllocateSlot(0);
    b.AllocateSlot(1);
    Turns(3);
    a.Forget();
    k.forge(b, ann);
    Turn();
    const std::string text = LastError();
    Turn();
    EXPECT_EQ(Named(text), std::string("CServerTableBase::CheckForClientRequests: ") + k.request +
                               " of user ann sent by user bob was dropped");
    EXPECT_EQ(Seats(), (std::vector<std::string>{std::to_string(ann) + "/0", "0/0", "0/0", "0/0",
                                                 "0/0"}));
    EXPECT_EQ(table->crashed, std::vector<XULONG>{bob});
    EXPECT_EQ(table->NumTimeDiffServers(), 0);
    for (const std::string& s : Named(Summaries(a, C::SLOT_ALLOC)))
      EXPECT_EQ(s.find("ann"), std::string::npos) << s;
    EndTable();
  }
  // An unknown sender is nobody: dropped, nobody crashed.
  StartTable();
  C& a = ClientOf(ann);
  a.AllocateSlot(0);
  Turn();
  senders.Remove(&a.Node(C::SLOT_ALLOC));
  a.DeAllocateSlot(-1);
  Turn();
  EXPECT_EQ(Named(LastError()),
            "CServerTableBase::CheckForClientRequests: DeAllocateSlot of user ann sent by user 0 "
            "was dropped");
  EXPECT_EQ(table->Seat(0)->userId, ann);
  EXPECT_TRUE(table->crashed.empty());
}

TEST_F(RequestsTest, AForgedBetIsNoBet) {
  StartTable();
  C& a = ClientOf(ann);
  C& b = ClientOf(bob);
  a.AllocateSlot(0);
  b.AllocateSlot(1);
  driver->stepMs = 1000;
  ASSERT_TRUE(driver->RunUntil([&] { return table->GetServerState() == CServerTableBase::STATE_BETS; }, 10));
  b.Bet(0, 50.0, static_cast<XLONG>(ann));
  Turn();
  EXPECT_EQ(table->Seat(0)->betFlag, 0);
  EXPECT_EQ(table->bets[0], 0.0);
  b.Bet(1, 20.0);
  Turn();
  EXPECT_EQ(table->Seat(1)->betFlag, 1);
  EXPECT_EQ(table->bets[1], 20.0);
}

// The owner of a private table answers the join requests one at a time; nobody else can.
TEST_F(RequestsTest, JoinRequestsWaitForTheOwner) {
  auto [a, b] = OwnedByAnnBesideBob(5);
  const XULONG carl = TestAddUser(db, "carl"), dave = TestAddUser(db, "dave"),
               erin = TestAddUser(db, "erin");
  ASSERT_EQ(table->SendRequestToClient(carl, "carl", "let me in"), 1);
  ASSERT_EQ(table->SendRequestToClient(dave, "dave", "me too"), 1);
  ASSERT_EQ(table->SendRequestToClient(erin, "erin", "and me"), 1);
  Turn();
  EXPECT_EQ(table->GetPendingRequest(), carl);
  EXPECT_EQ(a.LastLong(C::SLOT_ALLOC, "RequestId", nullptr), static_cast<XLONG>(carl));
  EXPECT_EQ(a.LastLong(C::SLOT_ALLOC, "{", nullptr, 2),
            static_cast<XLONG>(ann));
  // Not the owner, and not the pending request: dropped, still pending.
  b.RequestAnswer(static_cast<XLONG>(carl), 1);
  Turn();
  EXPECT_EQ(table->GetPendingRequest(), carl);
  EXPECT_NE(LastError().find("RequestAnswer"), std::string::npos);
  a.RequestAnswer(static_cast<XLONG>(dave), 1);
  Turn();
  EXPECT_EQ(table->GetPendingRequest(), carl);
  a.RequestAnswer(static_cast<XLONG>(carl), 1);
  Turn();
  Turn();
  EXPECT_EQ(table->GetPendingRequest(), dave);
  // The owner leaves: the pending request is refused, the first seated user owns the table and
  // gets the next request.
  a.DeAllocateSlot(-1);
  Turn();
  EXPECT_EQ(table->GetTableOwner(), bob);
  Turn();
  EXPECT_EQ(table->GetPendingRequest(), erin);
  EXPECT_EQ(b.LastLong(C::SLOT_ALLOC, "{", nullptr, 2), static_cast<XLONG>(bob));
  EXPECT_EQ(table->NumQueuedRequests(), 0);
  // A request while the owner is away is bounced.
  b.ReserveSlot(1);
  Turn();
  b.RequestAnswer(static_cast<XLONG>(erin), 0);
  Turn();
  EXPECT_EQ(table->GetPendingRequest(), erin);
}

// Only a request the owner could grant waits for him, one per user, the others in order behind
// it: a seated user or one asking at a full table is refused at once, a repeated request dropped,
// and neither moves the request the owner is asked about.
TEST_F(RequestsTest, JoinRequestsTheTableCannotGrantWaitForNobody) {
  C& a = OwnedByAnnBesideBob(3).ann;
  const XULONG carl = TestAddUser(db, "carl"), dave = TestAddUser(db, "dave"),
               erin = TestAddUser(db, "erin"), fred = TestAddUser(db, "fred");
  ASSERT_EQ(table->SendRequestToClient(carl, "carl", "let me in"), 1);
  Turn();
  ASSERT_EQ(table->GetPendingRequest(), carl);
  const struct {
    XULONG user;
    const char* text;
    XLONG queued;
  } asks[] = {
      {bob, "cannot be seated; refused", 0},
      {carl, "asks again while his request waits; dropped", 0},
      {dave, nullptr, 1},
      {dave, "asks again while his request waits; dropped", 1},
  };
  for (const auto& k : asks) {
    SCOPED_TRACE(k.user);
    xGetErrorObject()->Clear();
    ASSERT_EQ(table->SendRequestToClient(k.user, "someone", "again"), 1);
    Turn();
    EXPECT_EQ(table->GetPendingRequest(), carl);
    EXPECT_EQ(table->NumQueuedRequests(), k.queued);
    if (k.text) {
      EXPECT_NE(LastError().find(k.text), std::string::npos) << LastError();
    }
  }
  // The table fills: the next stranger is refused at once, Dave keeps his place.
  C& e = ClientOf(erin);
  e.AllocateSlot(2);
  Turns(2);
  ASSERT_EQ(table->Seat(2)->userId, erin);
  ASSERT_EQ(table->SendRequestToClient(fred, "fred", "full?"), 1);
  EXPECT_NE(LastError().find("cannot be seated; refused"), std::string::npos) << LastError();
  EXPECT_EQ(table->NumQueuedRequests(), 1);
  // The owner's answer to Carl still counts, and Dave is asked next.
  a.RequestAnswer(static_cast<XLONG>(carl), 0);
  Turns(2);
  EXPECT_EQ(table->GetPendingRequest(), dave);
  EXPECT_EQ(a.LastLong(C::SLOT_ALLOC, "RequestId", nullptr), static_cast<XLONG>(dave));
}

// A user whose only seat is kept while the game says he plays leaves: one "Exit", one crash.
TEST_F(RequestsTest, LeavingWhilePlayingCrashesOnce) {
  StartTable();
  table->isPlaying = [this](XULONG user) { return user == ann ? 1 : 0; };
  C& a = ClientOf(ann);
  a.AllocateSlot(2);
  Turn();
  a.ReserveSlot(2);
  Turn();
  ASSERT_EQ(table->Seat(2)->reservedFor, ann);
  a.Forget();
  a.DeAllocateSlot(-1);
  Turn();
  EXPECT_EQ(table->crashed, std::vector<XULONG>{ann});
  EXPECT_EQ(a.Count(C::SLOT_ALLOC, "Exit"), 1u);
  EXPECT_EQ(table->Seat(2)->userId, 0u);
  // A crash that begins as one (a seat request without "Slot") also happens once.
  a.AllocateSlot(1);
  Turn();
  a.Forget();
  a.SeatRequest("DeAllocateSlot", 1, C::OWN, false);
  Turn();
  EXPECT_EQ(table->crashed, (std::vector<XULONG>{ann, ann}));
  EXPECT_EQ(a.Count(C::SLOT_ALLOC, "Exit"), 1u);
  EXPECT_EQ(table->Seat(1)->userId, 0u);
}

// A database stand-in: GetUserInfo or Connect fail when told to.
class FailingDb : public CDBConn {
public:
  bool failUserInfo = false;
  bool failConnect = false;
  XLONG GetUserInfo(XULONG id, obdbUser* user, XLONG& result) override {
    if (failUserInfo) {
      result = 0;
      return HandleError("GetUserInfo:Unable to find the user specified id=%ld",
                         static_cast<long>(id));
    }
    return CDBConn::GetUserInfo(id, user, result);
  }
  XLONG Connect(const char* name, const char* user, const char* password,
                const char* application) override {
    if (failConnect) return HandleError("Connect: no server");
    return CDBConn::Connect(name, user, password, application);
  }
};

TEST_F(RequestsTest, AFailingUserRecordGivesTheSeatBack) {
  MakeTable();
  table->makeDatabase = [] {
    FailingDb* d = new FailingDb;
    d->failUserInfo = true;
    return d;
  };
  ASSERT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1);
  started = true;
  C& a = ClientOf(ann);
  a.AllocateSlot(1);
  Turn();
  EXPECT_EQ(Named(Last(a, C::SLOT_ALLOC, "AllocateSlotAnswer")),
            "AllocateSlotAnswer Slot=1 Id=ann Answer=0");
  EXPECT_EQ(table->Seat(1)->userId, 0u);
  EXPECT_EQ(Named(LastError()), "CServerTableBase::SendAllocateSlot: db call returned "
                                "error:GetUserInfo:Unable to find the user specified id=ann");
}

TEST_F(RequestsTest, AFailingConnectKeepsThePasswordOutOfEveryText) {
  MakeTable();
  table->makeDatabase = [] {
    FailingDb* d = new FailingDb;
    d->failConnect = true;
    return d;
  };
  table->SetDbCredentials("casino", "svc", "s3cret");
  table->SetCommLog(1);
  EXPECT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 0);
  started = true;
  const std::string text = LastError();
  EXPECT_NE(text.find("Db couldn't connect (name: casino user: svc password: xxxxx)"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  DIR* d = opendir(".");
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    EXPECT_EQ(ReadFile(e->d_name).find("s3cret"), std::string::npos) << e->d_name;
  }
  closedir(d);
}

}  // namespace

namespace {

// Messages that do not read, or lack what they need, are dropped with a text; the table goes
// on. A clock comparison a client spoils ends that comparison only.
TEST_F(RequestsTest, HostileMessagesNeverEndTheTable) {
  StartTable();
  C& a = ClientOf(ann);
  a.AllocateSlot(0);
  Turn();
  const std::string id = std::to_string(ann);
  struct Case {
    const char* what;
    C::TNode node;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no Id", C::SLOT_ALLOC, "RequestReconnect\n",
       "CServerTableBase::CheckForClientRequests: slotAllocNode GetItem id failed for "
       "RequestReconnect"},
      {"time without Id", C::SLOT_ALLOC, "RequestTimeDiff\nId = x\n",
       "CServerTableBase::CheckForClientRequests: slotAllocNode GetItem id failed for "
       "RequestTimeDiff"},
      {"unreadable", C::SLOT_ALLOC, "AllocateSlot = \"open\n",
       "CServerTableBase::CheckForClientRequests: an unreadable message was dropped"},
      {"corrupt answer", C::SLOT_ALLOC, "RequestAnswer = x\n",
       "CServerTableBase::CheckWantAlloc: RequestAnswer corrupt"},
      {"corrupt chunk", C::SLOT_ALLOC, "{ = PrivatePlayerData, ReserveSlot, x, 0\n}\n",
       "CServerTableBase::CheckWantAlloc: ReserveSlot corrupt"},
      {"corrupt leave", C::SLOT_ALLOC, "{ = PrivatePlayerData, DeAllocateSlot\n}\n",
       "CServerTableBase::CheckForClientRequests: DeAllocateSlot corrupt"},
      {"unreadable bet", C::TABLE, "{ = PrivatePlayerData, NullBet, " + id + ", y\n}\n",
       "CServerTableBase::ServerHandler: CheckIncomingBetData failed"},
  };
  ASSERT_TRUE(RunTo(CServerTableBase::STATE_BETS, 10));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    a.SendText(k.node, k.text);
    EXPECT_EQ(Turn(), 1);
    if (k.node == C::SLOT_ALLOC) {
      EXPECT_EQ(Turn(), 1);
    }
    EXPECT_EQ(LastError(), k.error);
  }
  EXPECT_EQ(table->Seat(0)->userId, ann);
  EXPECT_TRUE(table->crashed.empty());

  // A clock comparison answered with rubbish.
  a.RequestTimeDiff();
  Turn();
  ASSERT_EQ(table->NumTimeDiffServers(), 1);
  CCommNode spoiler;
  spoiler.SetId(ann);
  spoiler.SetName("MWHEEL", ":timeDiff", TABLE_ID, 0, 0);
  ASSERT_EQ(spoiler.InitCommNode(CNODE_CLIENT), 1);
  ASSERT_EQ(spoiler.SendInit(), 1);
  ASSERT_EQ(spoiler.SendPacket("Nonsense = 1\n", 13), 1);
  EXPECT_EQ(Turn(), 1);
  EXPECT_EQ(LastError(), "CTimeDiffServer::Handler:FindItem (RequestTime):Function failed");
  EXPECT_EQ(table->NumTimeDiffServers(), 0);
  // A second request replaces the first rather than adding one.
  a.RequestTimeDiff();
  Turn();
  a.RequestTimeDiff();
  Turn();
  EXPECT_EQ(table->NumTimeDiffServers(), 1);
}

}  // namespace
