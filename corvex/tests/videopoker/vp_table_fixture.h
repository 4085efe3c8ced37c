#pragma once
// A video-poker server table on the fake clock: scripted clients speak the machine requests, the
// harness's recording database keeps every money call and fails on request, and the decks draw
// from a source the test injects.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/table/table_fixture.h"
#include "std/drawpoker/drawpokerservertable.h"
#include "std/table/table_testing.h"
#include "std/table/testing/recording_db.h"
#include "std/table/testing/table_harness.h"

namespace vp {

// The table with its database stand-in and its crashes recorded.
class CTestVpTable : public CDrawpokerServerTable {
public:
  CRecordingDB* db = nullptr;  // the table's own
  bool memoryDb = false;
  struct SCrash {
    XULONG user;
    XLONG machineState;  // of his first seat, as the crash begins
  };
  std::vector<SCrash> crashed;

  XLONG RemoveCrashedUser(XULONG user) override {
    XLONG state = -1;
    for (XLONG i = 0; i < NUM_SEATS && state < 0; ++i)
      if (GetUserId(i) == user && Machine(i)) state = Machine(i)->GetState();
    crashed.push_back({user, state});
    return CDrawpokerServerTable::RemoveCrashedUser(user);
  }

protected:
  CDBConnBase* CreateDatabase() override {
    db = new CRecordingDB;
    db->inMemory = memoryDb;
    return db;
  }
};

// The draw indexes that make a fresh deck give `cards` in this order.
inline std::vector<XULONG> DeckScript(const std::vector<XLONG>& cards) {
  std::vector<XLONG> left;
  for (XLONG c = 0; c < 52; ++c) left.push_back(c);
  std::vector<XULONG> script;
  for (XLONG c : cards) {
    for (size_t i = 0; i < left.size(); ++i) {
      if (left[i] != c) continue;
      script.push_back(static_cast<XULONG>(i));
      left.erase(left.begin() + static_cast<long>(i));
      break;
    }
  }
  return script;
}

// One broadcast as a client got it.
struct SBroadcast {
  XLONG user = 0;
  XLONG seat = -1;
  std::map<std::string, std::vector<double>> items;
  double At(const char* item, size_t index = 0) const {
    auto it = items.find(item);
    return it == items.end() || index >= it->second.size() ? -99999.0 : it->second[index];
  }
};

// The broadcasts `packet` among a client's table-node messages, oldest first.
inline std::vector<SBroadcast> Broadcasts(const CScriptedClient& client, const char* packet) {
  std::vector<SBroadcast> found;
  for (const CScriptedClient::SMessage& m : client.received) {
    if (m.node != CScriptedClient::TABLE) continue;
    CKCBL doc;
    if (!doc.Import(m.text.data(), static_cast<XLONG>(m.text.size()))) continue;
    doc.MainChunk();
    doc.FirstItem();
    if (!doc.FindSubChunk("PlayerData", packet)) continue;
    SBroadcast b;
    doc.GetLong(2, &b.user);
    doc.GetLong(3, &b.seat);
    if (!doc.EnterChunk()) continue;
    for (XLONG more = doc.FirstItem(); more; more = doc.NextItem(0)) {
      std::vector<double>& values = b.items[doc.GetKeyword() ? doc.GetKeyword() : ""];
      double v = 0.0;
      for (XLONG i = 0; doc.GetDouble(i, &v); ++i) values.push_back(v);
    }
    found.push_back(b);
  }
  return found;
}

// A machine request as KCBL text: the "PrivatePlayerData" chunk `packet` of user `claim` for
// `seat` with long items.
inline std::string RequestText(const char* packet, XLONG claim, XLONG seat,
                               const std::vector<std::pair<const char*, XLONG>>& items) {
  CKCBL doc;
  CTableBase::SendEnterPrivatePlayerData(&doc, packet, static_cast<XULONG>(claim), seat);
  for (const auto& [name, value] : items) doc.NewItem(name, KLONG, value, KEND);
  CTableBase::SendExitPlayerData(&doc);
  return TestKcblText(doc);
}

class VpTableTest : public TableClockTest {
protected:
  using C = CScriptedClient;
  static constexpr XULONG TABLE_ID = 2036;

  // Makes the table (not started) with the sender map and the deck source plugged in.
  CTestVpTable& MakeTable(CTableRandom* source = nullptr) {
    table = std::make_unique<CTestVpTable>();
    table->SetSenderMap(&senders);
    if (source) table->SetRandom(source);
    driver = std::make_unique<CTurnDriver>(*table);
    return *table;
  }

  // Makes and starts the table (hosted when `processId` is not 0) at coin choice `coins`.
  CTestVpTable& StartTable(CTableRandom* source, XLONG coins = 2, XLONG processId = 0) {
    if (!table) MakeTable(source);
    EXPECT_EQ(table->InitTable(TABLE_ID, processId, 0, 0), 1) << LastError();
    started = true;
    table->SetCoinValue(coins);
    return *table;
  }

  C& AddClient(const char* name, XDOUBLE cash = 1000.0) {
    XULONG id = TestAddUser(db, name, cash);
    XLONG result = 0;
    // A user of an earlier table in the same test plays again with the cash given.
    if (!id && db.GetUserId(name, id, result) && result) db.SetUserCash(id, cash, result);
    // The refused creation's text is not the table's to report.
    while (obdbError* e = db.GetLastDBError()) XFREE(e);
    EXPECT_NE(id, 0u) << name;
    clients.push_back(std::make_unique<C>(table->GetGameCode(), TABLE_ID, id, &senders));
    driver->Add(*clients.back());
    return *clients.back();
  }

  // A client seated on `seat`, the table in play.
  C& Seated(const char* name, XLONG seat, XDOUBLE cash = 1000.0) {
    C& c = AddClient(name, cash);
    c.AllocateSlot(seat);
    Turns(2);
    EXPECT_EQ(table->GetUserId(seat), c.User()) << LastError();
    return c;
  }

  void EndTable() override {
    EndGameTable(table, driver, clients, started, "videopoker_table");
  }

  // Sends a request of `client` (claiming his own user id unless told) and runs one turn.
  XLONG Request(C& client, const char* packet, XLONG seat,
                const std::vector<std::pair<const char*, XLONG>>& items, XLONG claim = C::OWN) {
    const XLONG user = claim == C::OWN ? static_cast<XLONG>(client.User()) : claim;
    client.SendText(C::TABLE, RequestText(packet, user, seat, items));
    return Turn();
  }
  XLONG Insert(C& c, XLONG seat, XLONG credits, XLONG isBill = 0) {
    return Request(c, "drawpokerprv_moneyinsert", seat,
                   {{"drawpokerdata_mi_credits", credits}, {"drawpokerdata_mi_isbill", isBill}});
  }
  XLONG Deal(C& c, XLONG seat, XLONG bet, XLONG credits) {
    return Request(c, "drawpokerprv_deal", seat,
                   {{"drawpokerdata_deal_bet", bet}, {"drawpokerdata_deal_credits", credits}});
  }
  XLONG Hold(C& c, XLONG seat, XLONG flags, XLONG draw) {
    return Request(c, "drawpokerprv_hold", seat,
                   {{"drawpokerdata_hold_flags", flags}, {"drawpokerdata_deal_cards", draw}});
  }
  XLONG Cashout(C& c, XLONG seat, XLONG credits) {
    return Request(c, "drawpokerprv_cashout", seat, {{"drawpokerdata_co_credits", credits}});
  }

  // The scripted deck starts afresh with `script`.
  void Script(const std::vector<XULONG>& script) {
    chance = CScriptedRandom();
    chance.script = script;
  }

  XDOUBLE CashOf(XULONG user) {
    XDOUBLE cash = -1.0;
    XLONG result = 0;
    db.GetUserCash(user, cash, result);
    return cash;
  }

  std::unique_ptr<CTestVpTable> table;
  std::vector<std::unique_ptr<C>> clients;
  bool started = false;
};

}  // namespace vp
