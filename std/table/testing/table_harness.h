#pragma once
// A harness for server tables, shared by the table's tests, the games' server tests and the fuzz
// target: a null game, scripted clients that speak the table's requests on client-type nodes,
// a sender map, a scripted source of chance and a turn driver on the fake clock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "corvex/testing.h"
#include "std/table/servertable.h"

// The document's text as it would go on the wire (empty when it cannot be exported).
std::string TestKcblText(CKCBL& doc);

// ---- Database ----

// Creates a user in the file database of the working folder; 0 when that fails.
XULONG TestAddUser(CDBConnBase& db, const char* name, XDOUBLE cash = 1000.0, XULONG picture = 0,
                   XULONG flags = 0);

// ---- Who sent it ----

// Maps the nodes of scripted clients (and anything else a test names) to their users.
class CTestSenders : public CTableSenderMap {
public:
  void Add(const void* source, XULONG user) { users[source] = user; }
  void Remove(const void* source) { users.erase(source); }
  XULONG UserOf(const SPacketSource& source) override {
    auto it = users.find(source.from);
    return it == users.end() ? 0 : it->second;
  }

private:
  std::map<const void*, XULONG> users;
};

// ---- Chance ----

// Hands out the scripted values in turn (each taken modulo n), then 0; records every n asked.
class CScriptedRandom : public CTableRandom {
public:
  std::vector<XULONG> script;
  std::vector<XULONG> asked;
  XULONG Rand(XULONG n) override;
  // Whether every scripted value was handed out.
  bool Used() const { return next >= script.size(); }
  // A new script, from its start.
  void Set(std::vector<XULONG> values) {
    script = std::move(values);
    next = 0;
  }

private:
  size_t next = 0;
};

// Draws from std::mt19937_64, for runs longer than xRand32's cycle of 2^22 values (whose rounds
// would replay).
class CMersenneRandom : public CTableRandom {
public:
  explicit CMersenneRandom(uint64_t seed) : engine(seed) {}
  XULONG Rand(XULONG n) override {
    if (n == 0) return 0;
    return static_cast<XULONG>(std::uniform_int_distribution<uint64_t>(0, n - 1)(engine));
  }

private:
  std::mt19937_64 engine;
};

// ---- The null game ----

// A server table with no game of its own: a "NullBet" chunk on the table node is a bet, and the
// game step books the scripted result of every seat that bet, then starts the next round.
class CNullServerGame : public CServerTableBase {
public:
  explicit CNullServerGame(const char* code = "MWHEEL", XLONG seats = 5);

  // The script.
  std::map<XULONG, XDOUBLE> results;  // net result per user: > 0 credited, < 0 debited
  std::function<XLONG(XULONG)> isPlaying;  // default: nobody plays
  std::function<XDOUBLE(XULONG)> pendingCash;
  std::function<CDBConnBase*()> makeDatabase;  // default: the file database
  XLONG failServerInit = 0;
  XLONG failCreatePlayer = 0;
  XLONG failGameSpec = 0;
  std::string note = "null";
  XLONG storePadding = 0;
  // The options a creator chose ("Cntrl" id, value); refused when `refuseOptions` is set.
  std::vector<std::pair<XLONG, XLONG>> options;
  XLONG refuseOptions = 0;
  static XLONG ParseOptions(CCommNode* node, XLONG count, XLONG& refuse, void* context);

  // What happened.
  XLONG serverInits = 0;
  XLONG serverExits = 0;
  XLONG gameRounds = 0;
  std::vector<XULONG> crashed;  // RemoveCrashedUser, in order
  std::vector<std::pair<XULONG, XDOUBLE>> booked;
  std::vector<XDOUBLE> bets;

  XLONG GetNumSeats() override { return seats; }
  const char* GetGameCode() override { return code.c_str(); }
  XLONG CreatePlayerGame(XLONG seat, XULONG userId) override;
  XLONG DeletePlayerGame(XLONG seat) override;
  XLONG ZeroTable() override;
  XLONG ServerInit() override;
  XLONG ServerExit() override;
  XLONG HasBet(XLONG seat) override { return GetBetFlag(seat); }
  XLONG GameHandler() override;
  XLONG SendTableInfo() override;
  XLONG CheckIncomingBetData() override;
  XLONG ZeroPlayer(XLONG seat) override;
  XLONG SendGameSpecData() override;
  // The game's variables of the reconnect store: the rounds played, each seat's bet and the
  // note, then `storePadding` longs (to overfill the store).
  XLONG StoreVariables() override;
  XLONG RestoreVariables() override;
  XDOUBLE GetPendingCash(XULONG userId) override;
  XLONG RemoveCrashedUser(XULONG userId) override;
  XLONG IsPlayerPlaying(XULONG userId) override;

  // Seat access for tests.
  using CServerTableBase::Seat;

protected:
  CDBConnBase* CreateDatabase() override;

private:
  std::string code;
  XLONG seats;
};

// ---- Scripted clients ----

// One user's client side: client-type nodes of the table's names, each request of the server
// table a call, and every message that reaches them recorded.
class CScriptedClient {
public:
  enum TNode { PLAYER, TABLE, SLOT_STATUS, SLOT_ALLOC, RECONNECT, JOIN_TABLE, NUM_NODES };
  static constexpr XLONG OWN = -0x7FFFFFFF;  // a claim of the client's own user id

  struct SMessage {
    TNode node;
    std::string text;
  };

  CScriptedClient(const char* code, XULONG tableId, XULONG user, CTestSenders* senders);
  ~CScriptedClient();
  CScriptedClient(const CScriptedClient&) = delete;
  CScriptedClient& operator=(const CScriptedClient&) = delete;

  XULONG User() const { return user; }
  CCommNode& Node(TNode which) { return *nodes[which]; }

  // The requests; `claim` is the user id written into the message (forgery when not own).
  XLONG RequestReconnect(XLONG claim = OWN);
  XLONG RequestTimeDiff(XLONG claim = OWN);
  XLONG AllocateSlot(XLONG seat, XLONG claim = OWN);
  XLONG ReserveSlot(XLONG seat, XLONG claim = OWN);
  XLONG DeAllocateSlot(XLONG seat, XLONG claim = OWN);
  // A seat request chunk named `request`; without "Slot" when `withSlot` is false.
  XLONG SeatRequest(const char* request, XLONG seat, XLONG claim, bool withSlot);
  XLONG RequestAnswer(XLONG requestId, XLONG answer);
  // "ReconnectEnd" on the table node: this client's replay is over.
  XLONG ReconnectEnd();
  // The creation handshake: "Reserve", then "OptionsAnswer" with the controls given.
  XLONG Reserve(XLONG claim = OWN);
  XLONG OptionsAnswer(const std::vector<std::pair<XLONG, XLONG>>& controls);
  XLONG Bet(XLONG seat, XDOUBLE amount, XLONG claim = OWN);
  XLONG AskStat();
  // Sends KCBL text as it stands (a hostile client).
  XLONG SendText(TNode which, const std::string& text);
  XLONG SendBytes(TNode which, const void* data, XULONG size);

  // Runs the clock comparison the server offered (after RequestTimeDiff).
  XLONG StartTimeDiff();
  bool TimeDiffDone() const { return timeDiff && timeDiff->IsClientDone(); }

  // Takes every waiting message into `received`, and steps the clock comparison.
  void Poll();

  std::vector<SMessage> received;
  // Every message this client sent, in order.
  std::vector<SMessage> sent;
  // Messages of `node` holding an item `keyword`, oldest first.
  std::vector<std::string> With(TNode node, const char* keyword) const;
  size_t Count(TNode node, const char* keyword) const { return With(node, keyword).size(); }
  // Reads value `index` of item `item` (a long) in the last message of `node` holding
  // `keyword`; `fallback` when there is none.
  XLONG LastLong(TNode node, const char* keyword, const char* item, XLONG index = 0,
                 XLONG fallback = -99999) const;
  void Forget() { received.clear(); }

private:
  XLONG Claimed(XLONG claim) const { return claim == OWN ? static_cast<XLONG>(user) : claim; }
  XLONG SendIdRequest(const char* request, XLONG claim);
  // Sends the node's send document (begun by the caller) and records it; `ok` says whether it
  // was built whole.
  XLONG SendDocument(TNode which, XLONG ok);

  std::string code;
  XULONG tableId;
  XULONG user;
  CTestSenders* senders;
  std::unique_ptr<CCommNode> nodes[NUM_NODES];
  std::unique_ptr<CTimeDiffClient> timeDiff;
};

// Reads a long of an item of a KCBL text: value `index` of the first item `item` after the first
// item `keyword` (or of `keyword` itself when `item` is null).
bool TestReadLong(const std::string& text, const char* keyword, const char* item, XLONG index,
                  XLONG& value);

// ---- The fuzz target's input ----

// One message of the table fuzz target: who sends it, on which node, after how much time.
// The input is a row of these: a byte of node (bits 0-1: slot-alloc, table, join-table, player)
// and sender (bits 2-3: first client, second client, a node nobody knows), a byte of clock steps
// of 100 ms, two bytes of length (little-endian), then the text.
std::string TableFuzzMessage(XLONG node, XLONG sender, XLONG steps, const std::string& text);
// The node a fuzz message's node number names.
CScriptedClient::TNode TableFuzzNode(XLONG node);
// The longest input the table targets play; a longer one is skipped whole.
constexpr size_t kTableFuzzMaxInput = 1u << 16;
// Every message the clients sent, as fuzz input (client 0 and 1 as the two senders), up to the
// last whole message that keeps it within kTableFuzzMaxInput.
std::string TableFuzzSeed(const std::vector<const CScriptedClient*>& clients);

class CTurnDriver;
// Plays fuzz input through `driver`, each message sent by from[sender % 3] (the two clients and
// a stranger) and followed by a turn; false as soon as a turn ends the table.
bool TableFuzzPlay(CTurnDriver& driver, CScriptedClient* const from[3], const uint8_t* data,
                   size_t size);
// A table fuzz target's start, once the framework's records stand and from the folder the
// database files go in: the comm lists (freed at exit) and the users ann and bob with `cash` each.
bool TableFuzzStart(XDOUBLE cash, XULONG users[2]);
// Each fuzz input's database as the start left it: the raw records (stored games, reconnect logs)
// and the booking log go, and ann and bob hold `cash` again. A finding then replays alone, and an
// input's cost does not grow with the records the earlier ones appended.
bool TableFuzzFreshRecords(XDOUBLE cash, const XULONG users[2]);
// One fuzz input against `table`, initialised as `tableId` with `senders` as its sender map:
// ann takes seat 0, bob seat 3, a stranger the table does not know joins them, the input is
// played, then `settleTurns` turns of a second each; the table is ended. False when a client's
// message ended it first.
bool TableFuzzRound(CServerTableBase& table, CTestSenders& senders, XULONG tableId,
                    const XULONG users[2], const uint8_t* data, size_t size, int settleTurns);

// ---- Turns ----

// Drives a server table and its clients on the fake clock: each turn moves the clock by
// `stepMs`, runs the frame loop, the server's turn and every client's poll.
class CTurnDriver {
public:
  explicit CTurnDriver(CServerTableBase& table) : server(table) {}
  void Add(CScriptedClient& client) { clients.push_back(&client); }
  // The server's result of this turn.
  XLONG Turn();
  // Turns until `done`, the server ends, or `maxTurns`; whether `done` came true.
  bool RunUntil(const std::function<bool()>& done, XLONG maxTurns = 100000);
  void PollClients();

  XULONG stepMs = 0;
  XLONG turns = 0;
  XLONG lastResult = 1;

private:
  CServerTableBase& server;
  std::vector<CScriptedClient*> clients;
};
