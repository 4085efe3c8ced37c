#pragma once
// A blackjack server table on the fake clock in the test's folder: the recording database over
// the file database, a shoe that deals the cards a test asks for (then those of its fallback
// source), scripted clients the table knows by their nodes, and a turn driver.
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corvex/tests/table/table_fixture.h"
#include "std/blackjack/blackjackserver.h"
#include "std/table/table_testing.h"
#include "std/table/testing/recording_db.h"
#include "std/table/testing/table_harness.h"

// Cards by rank and suit: A = 0, 2 = 1, ..., 10 = 9, J = 10, Q = 11, K = 12.
inline XLONG Card(XLONG rank, XLONG suit = 0) { return suit * 13 + rank; }
enum : XLONG { ACE = 0, TWO, THREE, FOUR, FIVE, SIX, SEVEN, EIGHT, NINE, TEN, JACK, QUEEN, KING };

// The table with the recording database in place of the file database.
class CTestBlackJackTable : public CBlackJackServerTable {
public:
  CRecordingDB* db = nullptr;  // owned by the table
  using CBlackJackServerTable::SetGameState;

protected:
  CDBConnBase* CreateDatabase() override {
    db = new CRecordingDB();
    return db;
  }
};

// Draws the wanted cards from the shoe in turn (by their place in its list), then asks the
// fallback source, else takes the first card left.
class CShoeScript : public CTableRandom {
public:
  CCardDeck* shoe = nullptr;
  std::deque<XLONG> wanted;
  CTableRandom* fallback = nullptr;
  XLONG draws = 0;
  XULONG Rand(XULONG n) override {
    draws++;
    if (wanted.empty()) return fallback ? fallback->Rand(n) : 0;
    const XLONG card = wanted.front();
    wanted.pop_front();
    for (XLONG i = 0; i < static_cast<XLONG>(n); i++) {
      XLONG c = 0, copies = 0;
      if (shoe->GetEntry(i, c, copies) && c == card) return static_cast<XULONG>(i);
    }
    ADD_FAILURE() << "card " << card << " is not in the shoe";
    return 0;
  }
};

// Offers `table` the creator's "OptionsAnswer" with `controls` (control id, value) as its
// options parser reads them, `count` of them (all when -1); `refuse` gets the parser's word.
inline XLONG OfferTableOptions(CBlackJackServerTable& table,
                               const std::vector<std::pair<XLONG, XLONG>>& controls, XLONG count,
                               XLONG& refuse) {
  CKCBL answer;
  answer.NewItem("OptionsAnswer", KLONG, static_cast<XLONG>(controls.size()), KEND);
  for (const auto& [id, value] : controls) answer.NewItem("Cntrl", KLONG, id, KLONG, value, KEND);
  const std::string text = TestKcblText(answer);
  CKCBL& doc = table.GetSlotAllocNode()->RecvDocument();
  if (!doc.Import(text.data(), static_cast<XLONG>(text.size()))) return -1;
  doc.MainChunk();
  doc.FirstItem();
  refuse = 1;
  const XLONG n = count < 0 ? static_cast<XLONG>(controls.size()) : count;
  return CBlackJackServerTable::ParseTableOptions(table.GetSlotAllocNode(), n, refuse, &table);
}

// The KCBL text of one private chunk of a client, with the items `fill` adds.
template <class F>
std::string PrivateChunk(const char* name, XULONG user, XLONG seat, F fill) {
  CKCBL doc;
  CTableBase::SendEnterPrivatePlayerData(&doc, name, user, seat);
  fill(doc);
  CTableBase::SendExitPlayerData(&doc);
  return TestKcblText(doc);
}

class BlackJackTest : public TableClockTest {
protected:
  using C = CScriptedClient;
  using T = CBlackJackServerTable;
  static constexpr XULONG TABLE_ID = 2101;

  // Makes and starts the table; `hosted` gives it a table-process id.
  CTestBlackJackTable& StartTable(XLONG hosted = 0, CTableRandom* source = nullptr) {
    table = std::make_unique<CTestBlackJackTable>();
    if (hosted) table->SetManagerPort(ManagerPort());
    table->SetSenderMap(&senders);
    shoe.shoe = &table->Shoe();
    if (source != nullptr || !hosted) {
      table->SetRandom(source ? source : &shoe);
    }
    table->SetMaxIdle(1000000);
    driver = std::make_unique<CTurnDriver>(*table);
    EXPECT_EQ(table->InitTable(TABLE_ID, hosted, 0, 0), 1) << LastError();
    started = true;
    return *table;
  }

  void EndTable() override {
    EndGameTable(table, driver, clients, started, "blackjack_table");
    manager.reset();
  }

  C& AddClient(const char* name, XDOUBLE cash = 1000.0) {
    const XULONG id = TestAddUser(db, name, cash);
    EXPECT_NE(id, 0u) << name;
    clients.push_back(std::make_unique<C>(table->GetGameCode(), TABLE_ID, id, &senders));
    driver->Add(*clients.back());
    return *clients.back();
  }

  // A client on `seat` after one turn.
  C& Seated(const char* name, XLONG seat, XDOUBLE cash = 1000.0) {
    C& c = AddClient(name, cash);
    c.AllocateSlot(seat);
    Turn();
    EXPECT_EQ(table->Seat(seat)->userId, c.User()) << LastError();
    return c;
  }

  XLONG Bet(C& c, XLONG seat, XDOUBLE amount, XLONG final = 1, XLONG claim = C::OWN) {
    const XULONG user = claim == C::OWN ? c.User() : static_cast<XULONG>(claim);
    return c.SendText(C::TABLE, PrivateChunk("TwentyonePlayerBet", user, seat, [&](CKCBL& d) {
                        d.NewItem("Bet", KDOUBLE, amount, KEND);
                        d.NewItem("finalFlag", KLONG, final, KEND);
                      }));
  }
  XLONG Act(C& c, XLONG seat, XLONG action) {
    return c.SendText(C::TABLE, PrivateChunk("TwentyonePlayerAction", c.User(), seat,
                                             [&](CKCBL& d) { d.NewItem("Action", KLONG, action, KEND); }));
  }
  XLONG Insure(C& c, XLONG seat, XLONG wanted) {
    return c.SendText(C::TABLE, PrivateChunk("TwentyoneInsurance", c.User(), seat,
                                             [&](CKCBL& d) { d.NewItem("Insurance", KLONG, wanted, KEND); }));
  }

  // Turns `stepMs` apart until `done` (at most `turns`).
  bool RunUntil(const std::function<bool()>& done, XLONG turns = 2000, XULONG stepMs = 100) {
    driver->stepMs = stepMs;
    const bool reached = driver->RunUntil(done, turns);
    driver->stepMs = 0;
    return reached;
  }
  bool InGame(XLONG gameState) {
    return table->GetServerState() == CServerTableBase::STATE_GAME &&
           table->GetGameState() == gameState;
  }
  bool RunToGame(XLONG gameState, XLONG turns = 2000) {
    return RunUntil([&] { return InGame(gameState); }, turns);
  }
  bool RunToBets() {
    return RunUntil([&] { return table->GetServerState() == CServerTableBase::STATE_BETS; });
  }
  // Deals `cards` next, in draw order.
  void Deal(std::initializer_list<XLONG> cards) { shoe.wanted.insert(shoe.wanted.end(), cards); }

  // "ChangeGameState" values a client received, in order.
  static std::vector<XLONG> GameStates(const C& c) {
    std::vector<XLONG> states;
    for (const C::SMessage& m : c.received) {
      XLONG v = 0;
      if (m.node == C::TABLE && TestReadLong(m.text, "ChangeGameState", nullptr, 0, v))
        states.push_back(v);
    }
    return states;
  }
  // Reads a double item inside the n-th chunk named `chunk` of the messages a client received.
  static std::vector<XDOUBLE> Doubles(const C& c, const char* chunk, const char* item) {
    std::vector<XDOUBLE> out;
    for (const C::SMessage& m : c.received) {
      if (m.node != C::TABLE) continue;
      CKCBL doc;
      if (!doc.Import(m.text.data(), static_cast<XLONG>(m.text.size()))) continue;
      doc.MainChunk();
      doc.FirstItem();
      while (doc.FindSubChunk("PlayerData", chunk)) {
        doc.EnterChunk();
        XDOUBLE v = 0.0;
        if (doc.GetItem(item, KDOUBLE, &v, KEND)) out.push_back(v);
        doc.ExitChunk();
        if (!doc.NextItem(0)) break;
      }
    }
    return out;
  }
  static std::vector<XLONG> Longs(const C& c, const char* chunk, const char* item) {
    std::vector<XLONG> out;
    for (XDOUBLE v : Doubles(c, chunk, item)) out.push_back(static_cast<XLONG>(v));
    return out;
  }

  CShoeScript shoe;
  std::unique_ptr<CTestBlackJackTable> table;
  std::vector<std::unique_ptr<C>> clients;
  bool started = false;
};
