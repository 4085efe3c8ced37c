#pragma once
// The roulette server table on the fake clock in the test's folder: the harness's scripted
// clients and chance, and its recording database with the balances kept in memory.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvex/tests/roulette/roulette_support.h"
#include "corvex/tests/roulette/wheel_bets.h"
#include "corvex/tests/table/table_fixture.h"
#include "std/table/testing/recording_db.h"
#include "std/wheel/wheellayout.h"
#include "std/wheel/wheelservertable.h"

// The roulette table with the recording database.
class CTestWheelTable : public CRouletteServerTable {
public:
  CRecordingDB* recording = nullptr;  // owned by the table base once made
  bool fileDatabase = false;          // the plain file database instead

protected:
  CDBConnBase* CreateDatabase() override {
    if (fileDatabase) return CServerTableBase::CreateDatabase();
    recording = new CRecordingDB;
    recording->inMemory = true;
    return recording;
  }
};

class WheelTest : public TableClockTest, protected WheelBets {
protected:
  static constexpr XULONG TABLE_ID = 4040;
  using C = CScriptedClient;

  CTestWheelTable& MakeTable(bool fileDatabase = false) {
    table = std::make_unique<CTestWheelTable>();
    table->fileDatabase = fileDatabase;
    table->SetSenderMap(&senders);
    table->SetRandom(&chance);
    driver = std::make_unique<CTurnDriver>(*table);
    return *table;
  }

  // Hosted (linked to a manager, as in the casino's table processes) when `processId` is not 0.
  CTestWheelTable& StartTable(bool fileDatabase = false, XLONG processId = 0) {
    MakeTable(fileDatabase);
    if (processId) table->SetManagerPort(ManagerPort());
    table->SetMaxIdle(5);
    EXPECT_EQ(table->InitTable(TABLE_ID, processId, 0, 0), 1) << LastError();
    started = true;
    return *table;
  }

  void EndTable() override { EndGameTable(table, driver, clients, started, nullptr); }

  // The options on the running table, its record in the file database first (owned by `owner`,
  // as the record of a created table is).
  XLONG UseOptions(const std::vector<std::pair<XLONG, XLONG>>& options, XULONG owner = 0) {
    XLONG result = 0;
    db.DeleteTable(TABLE_ID, result);
    obdbTable record{};
    record.tableId = TABLE_ID;
    record.owner = owner;
    XULONG code = 0;
    db.CreateTable(&record, owner, code, result);
    return table->UseTableOptions(options);
  }

  // The balance the recording database holds, the look left out of its calls.
  XDOUBLE Balance(XULONG user) {
    XDOUBLE cash = -1;
    XLONG found = 0;
    table->recording->GetUserCash(user, cash, found);
    table->recording->calls.pop_back();
    return cash;
  }
  // The Inc and Dec calls, refused or not, as "Dec", "Inc".
  std::vector<std::string> MoneyCalls() {
    std::vector<std::string> ops;
    for (const auto& c : table->recording->calls)
      if (c.op == "Inc" || c.op == "Dec") ops.push_back(c.op);
    return ops;
  }

  CScriptedClient& AddClient(const char* name, XDOUBLE cash = 1000.0) {
    const XULONG id = TestAddUser(db, name, cash);
    EXPECT_NE(id, 0u) << name;
    clients.push_back(std::make_unique<CScriptedClient>("MWHEEL", TABLE_ID, id, &senders));
    driver->Add(*clients.back());
    return *clients.back();
  }

  // Clients seated together on their seats, the round begun (playing flags set, bet time
  // running); a player who sits down later waits for the next round.
  std::vector<CScriptedClient*> Seated(std::initializer_list<std::pair<const char*, XLONG>> who,
                                       XDOUBLE cash = 1000.0) {
    std::vector<CScriptedClient*> out;
    for (const auto& [name, seat] : who) {
      out.push_back(&AddClient(name, cash));
      out.back()->AllocateSlot(seat);
    }
    Turns(3);
    size_t i = 0;
    for (const auto& [name, seat] : who) {
      EXPECT_EQ(table->Seat(seat)->userId, out[i++]->User()) << name << " " << LastError();
      EXPECT_EQ(table->Seat(seat)->playing, 1) << name;
    }
    EXPECT_EQ(table->GetServerState(), CServerTableBase::STATE_BETS);
    return out;
  }
  CScriptedClient& Seated(const char* name, XLONG seat, XDOUBLE cash = 1000.0) {
    return *Seated({{name, seat}}, cash)[0];
  }

  // The last chunk `packet` of the client's table node, imported; null when none came.
  struct SChunk {
    std::unique_ptr<CKCBL> doc;
    XLONG Long(const char* item, XLONG i = 0) {
      XLONG v = -99999;
      doc->FirstItem();
      if (doc->FindItem(item)) doc->GetLong(i, &v);
      return v;
    }
    XDOUBLE Double(const char* item, XLONG i = 0) {
      double v = -99999;
      doc->FirstItem();
      if (doc->FindItem(item)) doc->GetDouble(i, &v);
      return v;
    }
    std::string String(const char* item) {
      doc->FirstItem();
      const char* s = doc->FindItem(item) ? doc->GetString(0) : nullptr;
      return s ? s : "";
    }
    BetTable Table() {
      BetTable t{};
      const std::string text = String("Table");
      EXPECT_EQ(DecodeBetTable(t.data(), text.c_str(), Long("TableLen")), 193);
      return t;
    }
  };
  static std::vector<std::string> Chunks(const CScriptedClient& c, const char* packet) {
    std::vector<std::string> out;
    for (const auto& m : c.received) {
      if (m.node != C::TABLE) continue;
      CKCBL doc;
      if (!doc.Import(m.text.c_str())) continue;
      if (doc.FindSubChunk("PlayerData", packet)) out.push_back(m.text);
    }
    return out;
  }
  static std::optional<SChunk> LastChunk(const CScriptedClient& c, const char* packet,
                                         XLONG seat = -1) {
    std::optional<SChunk> found;
    for (const std::string& text : Chunks(c, packet)) {
      auto doc = std::make_unique<CKCBL>();
      doc->Import(text.c_str());
      doc->MainChunk();
      doc->FirstItem();
      while (doc->FindSubChunk("PlayerData", packet)) {
        XLONG at = -1;
        doc->GetLong(3, &at);
        if (seat < 0 || at == seat) {
          doc->EnterChunk();
          found = SChunk{std::move(doc)};
          break;
        }
        if (!doc->NextItem(0)) break;
      }
    }
    return found;
  }

  std::unique_ptr<CTestWheelTable> table;
  std::vector<std::unique_ptr<CScriptedClient>> clients;
  bool started = false;
};
