#pragma once
// A server table on the fake clock in the test's folder: the null game on the file database,
// users made there, scripted clients that the table knows by their nodes, and a turn driver.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvex/tests/support/fixture.h"
#include "std/table/table_testing.h"
#include "std/table/testing/table_harness.h"

// Runs `turn` until `done` holds, at most `turns` times; a turn that reports the loop's end stops
// it early. Whether `done` held at the last look.
inline bool TurnUntil(const std::function<bool()>& done, int turns,
                      const std::function<bool()>& turn) {
  for (int i = 0; i < turns; i++) {
    if (done()) return true;
    if (!turn()) return done();
  }
  return done();
}

// Ends a game's table (when it was started) and its clients; the users stay. What the clients
// sent seeds the fuzz target `seed` (none when null).
template <class Table>
void EndGameTable(std::unique_ptr<Table>& table, std::unique_ptr<CTurnDriver>& driver,
                  std::vector<std::unique_ptr<CScriptedClient>>& clients, bool& started,
                  const char* seed) {
  if (seed) {
    std::vector<const CScriptedClient*> sending;
    for (const auto& c : clients) sending.push_back(c.get());
    const std::string text = TableFuzzSeed(sending);
    if (!text.empty()) CorvexFuzzSeed(seed, text);
  }
  clients.clear();
  if (table && started) {
    EXPECT_EQ(table->ExitTable(), 1);
  }
  started = false;
  driver.reset();
  table.reset();
}

// The records of the game stored for `user`'s return (the reconnect store), all kinds together.
inline XULONG TestStoredRecords(CDBConnBase& db, XULONG user) {
  XULONG n = 0;
  for (const char* kind : {"varStore", "pendingCash", "tableId", "reconnectLog"}) {
    XULONG count = 99;
    XLONG result = 0;
    EXPECT_EQ(db.CountUserRaw(user, kind, count, result), 1);
    n += count;
  }
  return n;
}

// The ways a player's part in a round under way ends, each with what a trace names it.
enum EDeparture { LEAVES_TABLE, LEAVES_SEAT, CRASHED, LINK_DROPS, QUIT_BY_MANAGER };
struct SDeparture {
  EDeparture way;
  const char* name;
};
inline constexpr SDeparture kDepartures[] = {
    {LEAVES_TABLE, "leaves the table"},
    {LEAVES_SEAT, "leaves the seat"},
    {CRASHED, "is crashed by the table"},
    {LINK_DROPS, "loses the link (the manager's RemoveCrashedUser)"},
    {QUIT_BY_MANAGER, "is removed by the manager (UserQuit)"},
};
// `client`'s player on `seat` goes the way named: his own requests, or what the table and the
// manager's packets call.
inline void TestDepart(CServerTableBase& table, CScriptedClient& client, XLONG seat,
                       EDeparture way) {
  switch (way) {
    case LEAVES_TABLE:
      client.DeAllocateSlot(-1);
      break;
    case LEAVES_SEAT:
      client.DeAllocateSlot(seat);
      break;
    case CRASHED:
      table.CrashUser(client.User());
      break;
    case LINK_DROPS:
      table.RemoveCrashedUser(client.User());
      break;
    case QUIT_BY_MANAGER:
      table.SendExitSignal(client.User());
      break;
  }
}

// The fake clock, the comm layer and the file database of the test's folder, with the sender map
// and scripted chance a server table is given; TearDown ends the table (EndTable) first.
class TableClockTest : public CorvexTest {
protected:
  static constexpr XULONG START = 100000;

  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
    xTestSetFakeClock(true, START);
    ASSERT_EQ(db.Init(), 1);
  }

  void TearDown() override {
    EndTable();
    manager.reset();
    xTestFailTableAllocAt(0);
    xTestSetFakeClock(false, 0);
    CommBaseExit();
    CorvexTest::TearDown();
  }

  virtual void EndTable() {}

  XLONG Turn() { return driver->Turn(); }
  void Turns(int n) {
    for (int i = 0; i < n; i++) Turn();
  }

  // A stand-in for the table-process manager: a server listening on the loopback that takes a
  // hosted table's link and says nothing; its port.
  XLONG ManagerPort() {
    if (!manager) {
      manager = std::make_unique<CCommLocalServer>();
      EXPECT_EQ(manager->Startup(), 1);
      manager->SetPort(0);
      EXPECT_EQ(manager->StartListen(), 1) << LastError();
    }
    return manager->GetLocalAddress().port;
  }

  // What the file database's table file may hold under the id an offline table was given: no
  // file, a table of another user, a table of nobody, a file that cannot be read.
  static std::vector<std::pair<const char*, std::string>> TableFilesUnder(XULONG tableId) {
    const auto record = [tableId](XULONG owner) {
      obdbTable t{};
      t.tableId = tableId;
      t.owner = owner;
      t.words[1] = 1;
      return std::string(reinterpret_cast<const char*>(&t), sizeof t);
    };
    return {{"no file", ""},
            {"another user's table", record(4242)},
            {"nobody's table", record(0)},
            {"a broken file", "garbage"}};
  }
  // Puts `bytes` as the table file (none when empty), its journal gone.
  static void PutTableFile(const std::string& bytes) {
    std::remove("obtable.db");
    std::remove("obtable.db.jnl");
    if (!bytes.empty()) WriteFile("obtable.db", bytes);
  }

  CDBConn db;
  CTestSenders senders;
  CScriptedRandom chance;
  std::unique_ptr<CTurnDriver> driver;
  std::unique_ptr<CCommLocalServer> manager;
};

class TableTest : public TableClockTest {
protected:
  static constexpr XULONG TABLE_ID = 1007;

  // Makes the table (not yet started); the sender map and chance are plugged in.
  CNullServerGame& MakeTable(XLONG seats = 5, const char* code = "MWHEEL") {
    table = std::make_unique<CNullServerGame>(code, seats);
    table->SetSenderMap(&senders);
    table->SetRandom(&chance);
    driver = std::make_unique<CTurnDriver>(*table);
    return *table;
  }

  // Makes and starts the table with bet time `betTime` and max idle `maxIdle`.
  CNullServerGame& StartTable(XLONG seats = 5, XLONG betTime = 15, XLONG maxIdle = 5) {
    MakeTable(seats);
    table->SetBetTime(betTime);
    table->SetMaxIdle(maxIdle);
    EXPECT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    started = true;
    return *table;
  }

  // A user of the database with a scripted client on the table's nodes.
  CScriptedClient& AddClient(const char* name, XDOUBLE cash = 1000.0, XULONG picture = 0,
                             XULONG flags = 0) {
    const XULONG id = TestAddUser(db, name, cash, picture, flags);
    EXPECT_NE(id, 0u) << name;
    return ClientOf(id);
  }

  // A scripted client of a user who exists.
  CScriptedClient& ClientOf(XULONG user) {
    clients.push_back(
        std::make_unique<CScriptedClient>(table->GetGameCode(), TABLE_ID, user, &senders));
    driver->Add(*clients.back());
    return *clients.back();
  }

  // Ends the table and its clients; the users stay. What the clients sent seeds the fuzz target.
  void EndTable() override { EndGameTable(table, driver, clients, started, "table"); }

  // A client seated on `seat` after one turn.
  CScriptedClient& Seated(const char* name, XLONG seat) {
    CScriptedClient& c = AddClient(name);
    c.AllocateSlot(seat);
    Turn();
    EXPECT_EQ(table->Seat(seat)->userId, c.User()) << LastError();
    return c;
  }

  // Turns one second apart until the table is in `state` (at most `seconds` of them).
  bool RunTo(XLONG state, XLONG seconds = 200) {
    driver->stepMs = 1000;
    const bool reached = driver->RunUntil([&] { return table->GetServerState() == state; }, seconds);
    driver->stepMs = 0;
    return reached;
  }

  // Milliseconds of the fake clock since the test began.
  static XULONG Elapsed() { return xGetTime() - START; }
  void AdvanceTo(XULONG elapsed) { xTestSetClock(START + elapsed); }

  std::vector<std::string> Seats() {
    std::vector<std::string> s;
    for (XLONG i = 0; i < table->GetNumSeats(); i++) {
      const CPlayerConnection* c = table->Seat(i);
      s.push_back(std::to_string(c->userId) + "/" + std::to_string(c->reservedFor));
    }
    return s;
  }

  std::unique_ptr<CNullServerGame> table;
  std::vector<std::unique_ptr<CScriptedClient>> clients;
  bool started = false;
};

// Two users of the database: ann (1000.00, picture 3, flags 2) and bob (500.00, picture 1).
class AnnAndBobTest : public TableTest {
protected:
  void SetUp() override {
    TableTest::SetUp();
    ann = TestAddUser(db, "ann", 1000.0, 3, 2);
    bob = TestAddUser(db, "bob", 500.0, 1, 0);
  }
  // Replaces ids by names, so that expectations read alike whatever ids the database gave.
  std::string Named(std::string s) const {
    for (auto [id, name] : {std::pair{ann, "ann"}, std::pair{bob, "bob"}}) {
      const std::string n = std::to_string(id);
      for (size_t at = 0; (at = s.find(n, at)) != std::string::npos; at += strlen(name)) {
        const bool edge = (at == 0 || !isdigit(static_cast<unsigned char>(s[at - 1]))) &&
                          (at + n.size() == s.size() ||
                           !isdigit(static_cast<unsigned char>(s[at + n.size()])));
        if (edge) s.replace(at, n.size(), name);
      }
    }
    return s;
  }
  std::vector<std::string> Named(const std::vector<std::string>& v) const {
    std::vector<std::string> out;
    for (const std::string& s : v) out.push_back(Named(s));
    return out;
  }
  XULONG ann = 0, bob = 0;
};
