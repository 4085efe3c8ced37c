#pragma once
// The roulette server table on the fake clock in the test's folder: the harness's scripted
// clients and chance, and a recording database double that keeps the cash in memory (seeded
// from the file database) and fails bookings when told to.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvex/tests/roulette/roulette_support.h"
#include "corvex/tests/table/table_fixture.h"
#include "std/wheel/wheellayout.h"
#include "std/wheel/wheelservertable.h"

class CRecordingDb : public CDBConn {
public:
  struct SBooking {
    std::string op;  // "Dec" or "Inc"
    XULONG user;
    XDOUBLE amount;
    XLONG reason;
    bool operator==(const SBooking&) const = default;
  };
  std::vector<SBooking> bookings;
  std::vector<obdbTable> tableUpdates;
  bool failDec = false;
  bool failInc = false;
  bool failCash = false;
  bool refuseTableUpdate = false;

  XLONG GetUserCash(XULONG id, XDOUBLE& value, XLONG& result) override {
    if (failCash) {
      result = 0;
      return HandleError("GetUserCash: the database is away");
    }
    if (!Known(id)) return CDBConn::GetUserCash(id, value, result);
    value = cash[id];
    result = 1;
    return 1;
  }
  XLONG DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override {
    return Book("Dec", id, -amount, amount, reason, failDec, result);
  }
  XLONG IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override {
    return Book("Inc", id, amount, amount, reason, failInc, result);
  }
  XLONG UpdateTableInfo(XULONG, obdbTable* table, XLONG& result) override {
    tableUpdates.push_back(*table);
    result = refuseTableUpdate ? 0 : 1;
    return refuseTableUpdate ? HandleError("UpdateTableInfo: refused") : 1;
  }
  XDOUBLE Cash(XULONG id) {
    Known(id);
    return cash[id];
  }

private:
  bool Known(XULONG id) {
    if (cash.count(id)) return true;
    XDOUBLE value = 0;
    XLONG found = 0;
    if (!CDBConn::GetUserCash(id, value, found) || !found) return false;
    cash[id] = value;
    return true;
  }
  XLONG Book(const char* op, XULONG id, XDOUBLE change, XDOUBLE amount, XLONG reason, bool fail,
             XLONG& result) {
    bookings.push_back({op, id, amount, reason});
    if (fail || !Known(id)) {
      result = 0;
      return HandleError("%sUserCash: refused", op);
    }
    cash[id] += change;
    result = 1;
    return 1;
  }
  std::map<XULONG, XDOUBLE> cash;
};

// The roulette table with the recording database.
class CTestWheelTable : public CRouletteServerTable {
public:
  CRecordingDb* recording = nullptr;  // owned by the table base once made
  bool fileDatabase = false;          // the plain file database instead

protected:
  CDBConnBase* CreateDatabase() override {
    if (fileDatabase) return CServerTableBase::CreateDatabase();
    recording = new CRecordingDb;
    return recording;
  }
};

class WheelTest : public TableClockTest {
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

  CTestWheelTable& StartTable(bool fileDatabase = false) {
    MakeTable(fileDatabase);
    table->SetMaxIdle(5);
    EXPECT_EQ(table->InitTable(TABLE_ID, 0, 0, 0), 1) << LastError();
    started = true;
    return *table;
  }

  void EndTable() override {
    clients.clear();
    if (table && started) {
      EXPECT_EQ(table->ExitTable(), 1);
    }
    started = false;
    driver.reset();
    table.reset();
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

  // "WheelPlayerBet" as the client sends it: a private chunk for `seat` (`claim` as the user
  // written into it), its items written by `items`.
  static void SendBet(CScriptedClient& c, XLONG seat, const std::function<void(CKCBL&)>& items,
                      XLONG claim = C::OWN, const char* kind = "PrivatePlayerData") {
    CCommNode& n = c.Node(C::TABLE);
    ASSERT_EQ(n.SendInit(), 1);
    CKCBL& doc = n.SendDocument();
    const XULONG user = claim == C::OWN ? c.User() : static_cast<XULONG>(claim);
    const bool isPrivate = std::string(kind) == "PrivatePlayerData";
    ASSERT_EQ(isPrivate ? CTableBase::SendEnterPrivatePlayerData(&doc, "WheelPlayerBet", user, seat)
                        : CTableBase::SendEnterPlayerData(&doc, "WheelPlayerBet", user, seat),
              1);
    items(doc);
    ASSERT_EQ(CTableBase::SendExitPlayerData(&doc), 1);
    ASSERT_EQ(n.SendKCBLPacket(), 1);
  }
  static void SpotBet(CScriptedClient& c, XLONG seat, XLONG spot, XDOUBLE amount) {
    SendBet(c, seat, [&](CKCBL& d) {
      d.NewItem("index", KLONG, spot, KEND);
      d.NewItem("bet", KDOUBLE, amount, KEND);
    });
  }
  static void TableBet(CScriptedClient& c, XLONG seat, const std::string& text, XLONG final,
                       XLONG length = -1) {
    SendBet(c, seat, [&](CKCBL& d) {
      d.NewItem("bet", KSTRING, text.c_str(), KEND);
      d.NewItem("TableLen", KLONG, length < 0 ? static_cast<XLONG>(text.size()) : length, KEND);
      d.NewItem("finalFlag", KLONG, final, KEND);
    });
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
