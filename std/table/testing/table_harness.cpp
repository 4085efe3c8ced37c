/*
 * Helpers for building server tables in tests and driving them turn by turn. CNullServerGame books
 * scripted results through the table's database on each game step. CScriptedClient builds requests
 * on client-type comm nodes and records every message it sends and receives. CTurnDriver moves the
 * fake clock, then runs the frame loop, the server's turn and every client's poll, in that order.
 * The fuzz helpers encode messages as a four-byte header plus text, play them from two known
 * clients and a stranger, and reset the file database between inputs.
 */
#include "std/table/testing/table_harness.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string TestKcblText(CKCBL& doc) {
  XLONG length = 0;
  std::string text;
  // The buffer is one byte longer than the reported size and is cut back to the length Export
  // reports. A failed export leaves the text empty.
  if (doc.ExportSize(&length) && length >= 0) {
    text.resize(static_cast<size_t>(length) + 1);
    if (!doc.Export(text.data(), length + 1, &length, 0)) length = 0;
    text.resize(static_cast<size_t>(length));
  }
  return text;
}

// ---- Database ----

XULONG TestAddUser(CDBConnBase& db, const char* name, XDOUBLE cash, XULONG picture,
                   XULONG flags) {
  // The record is zeroed and each strncpy leaves the last byte alone, so every name stays
  // terminated even when it is cut short.
  obdbUser u{};
  strncpy(u.userName, name, sizeof(u.userName) - 1);
  strncpy(u.password, "secret", sizeof(u.password) - 1);
  strncpy(u.nickName, name, sizeof(u.nickName) - 1);
  u.picture = picture;
  u.numberK = flags;
  XULONG number = 0;
  XLONG result = 0;
  // Either call failing, or answering result 0, gives 0. The id returned is the one CreateUser
  // left in the record.
  if (!db.CreateUser(&u, number, nullptr, nullptr, result) || !result) return 0;
  if (!db.SetUserCash(u.id, cash, result) || !result) return 0;
  return u.id;
}

// ---- Chance ----

XULONG CScriptedRandom::Rand(XULONG n) {
  // Every n is recorded, 0 included. An n of 0 returns 0 without using up a scripted value. For
  // example, script {7, 2} with Rand(5) twice gives 2 and then 2, and 0 after that.
  asked.push_back(n);
  if (n == 0) return 0;
  const XULONG value = next < script.size() ? script[next] : 0;
  next++;
  return value % n;
}

// ---- The null game ----

CNullServerGame::CNullServerGame(const char* gameCode, XLONG seatCount)
    : code(gameCode), seats(seatCount) {
  // One bet per seat, so seat numbers 0 to seatCount - 1 index bets directly.
  bets.assign(static_cast<size_t>(seatCount), 0.0);
}

CDBConnBase* CNullServerGame::CreateDatabase() {
  return makeDatabase ? makeDatabase() : CServerTableBase::CreateDatabase();
}

XLONG CNullServerGame::CreatePlayerGame(XLONG, XULONG) {
  return failCreatePlayer ? xErrorTxt("CNullServerGame::CreatePlayerGame: refused") : 1;
}

XLONG CNullServerGame::DeletePlayerGame(XLONG seat) {
  // Seats out of range are ignored.
  if (seat >= 0 && seat < seats) bets[static_cast<size_t>(seat)] = 0.0;
  return 1;
}

XLONG CNullServerGame::ZeroPlayer(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return 0;
  // Only a seat that is taken and not just reserved plays the round.
  c->playing = c->IsTaken() && !c->IsReserved() ? 1 : 0;
  c->betFlag = 0;
  bets[static_cast<size_t>(seat)] = 0.0;
  return 1;
}

XLONG CNullServerGame::ZeroTable() {
  for (XLONG i = 0; i < seats; i++) ZeroPlayer(i);
  return 1;
}

XLONG CNullServerGame::ParseOptions(CCommNode* node, XLONG count, XLONG& refuse, void* context) {
  // The context is the game that ServerInit registered. The options are rebuilt on each call, and
  // a missing control returns 0 with only the controls read so far kept.
  CNullServerGame* game = static_cast<CNullServerGame*>(context);
  CKCBL& doc = node->RecvDocument();
  game->options.clear();
  for (XLONG i = 0; i < count; i++) {
    XLONG id = 0, value = 0;
    if (!CServerCreateTable::NextControl(doc, id, value)) return 0;
    game->options.emplace_back(id, value);
  }
  refuse = game->refuseOptions;
  return 1;
}

XLONG CNullServerGame::ServerInit() {
  serverInits++;
  // The parser is registered before failServerInit is checked, so it stays registered even when
  // init fails.
  GetTableCreator()->SetOptionsParser(this, &ParseOptions);
  return failServerInit ? 0 : 1;
}

XLONG CNullServerGame::ServerExit() {
  serverExits++;
  return 1;
}

XLONG CNullServerGame::CheckIncomingBetData() {
  XLONG seat = -1;
  XULONG user = 0;
  if (!RecvEnterPrivatePlayerData(GetTableNode(), seat, user, "NullBet")) return 0;
  // A successful read with a negative seat carries no bet, and the step succeeds.
  if (seat < 0) return 1;
  XDOUBLE amount = 0.0;
  GetTableNode()->RecvDocument().GetItem("Bet", KDOUBLE, &amount, KEND);
  RecvExitPlayerData(GetTableNode());
  // The amount stays 0 when no "Bet" item was read, because the result of GetItem is not checked.
  bets[static_cast<size_t>(seat)] = amount;
  return SetBetFlag(seat, 1);
}

XLONG CNullServerGame::GameHandler() {
  gameRounds++;
  CDBConnBase* database = GetDatabase();
  for (XLONG i = 0; i < seats; i++) {
    CPlayerConnection* c = Seat(i);
    // Only taken seats with the bet flag are booked. A user missing from results nets 0, books
    // nothing, yet is still listed in booked. For example, results {ann: -5} give DecUserCash(ann,
    // 5, 0) and (ann, -5).
    if (!c->IsTaken() || !c->betFlag) continue;
    const XDOUBLE net = results.count(c->userId) ? results[c->userId] : 0.0;
    XLONG result = 0;
    if (net > 0)
      database->IncUserCash(c->userId, net, 0, result);
    else if (net < 0)
      database->DecUserCash(c->userId, -net, 0, result);
    booked.emplace_back(c->userId, net);
  }
  // Every game step ends by starting the next round.
  return StartNewRound();
}

XLONG CNullServerGame::SendTableInfo() {
  CCommNode* node = GetTableNode();
  if (!node->SendInit()) return 0;
  const XLONG ok = node->SendDocument().NewItem("NullTableInfo", KEND);
  // The packet is sent even when the item could not be built; the result is 0 then.
  return node->SendKCBLPacket() && ok;
}

XLONG CNullServerGame::SendGameSpecData() {
  if (failGameSpec) return 0;
  return GetPlayerNode()->SendDocument().NewItem("NullSpec", KLONG, seats, KEND);
}

XLONG CNullServerGame::StoreVariables() {
  // RestoreVariables reads in this same order: the rounds, then each seat's bet, then the note.
  // The padding is never read back. Each put is skipped once an earlier one fails.
  XLONG ok = SSPutLong(gameRounds);
  for (XDOUBLE bet : bets) ok = ok && SSPutDouble(bet);
  ok = ok && SSPutString(note.c_str());
  for (XLONG i = 0; ok && i < storePadding; i++) ok = SSPutLong(i);
  return ok;
}

XLONG CNullServerGame::RestoreVariables() {
  XLONG ok = SSGetLong(gameRounds);
  for (XDOUBLE& bet : bets) ok = ok && SSGetDouble(bet);
  // A missing string ends the restore with 0, and the note keeps its old value.
  const char* text = ok ? SSGetString() : nullptr;
  if (!text) return 0;
  note = text;
  return 1;
}

XDOUBLE CNullServerGame::GetPendingCash(XULONG userId) {
  return pendingCash ? pendingCash(userId) : 0.0;
}

XLONG CNullServerGame::RemoveCrashedUser(XULONG userId) {
  crashed.push_back(userId);
  return CServerTableBase::RemoveCrashedUser(userId);
}

XLONG CNullServerGame::IsPlayerPlaying(XULONG userId) {
  return isPlaying ? isPlaying(userId) : 0;
}

// ---- Scripted clients ----

CScriptedClient::CScriptedClient(const char* gameCode, XULONG table, XULONG id,
                                 CTestSenders* map)
    : code(gameCode), tableId(table), user(id), senders(map) {
  // The table of suffixes is indexed by TNode. TABLE and RECONNECT share the bare name, and the
  // reconnect node differs only in carrying the user's id.
  static const char* const kSuffixes[NUM_NODES] = {
      ":playerNode", "", ":slotStatusNode", ":slotAllocNode", "", ":joinTableNode"};
  for (int i = 0; i < NUM_NODES; i++) {
    nodes[i] = std::make_unique<CCommNode>();
    CCommNode& n = *nodes[i];
    n.SetId(i == RECONNECT ? user : 0);
    n.SetName(code.c_str(), kSuffixes[i], tableId, 0, 0);
    n.SetObjName(code.c_str(), "Client");
    n.InitCommNode(CNODE_CLIENT);
    // With a map, the server attributes packets from these nodes to this user. A null map leaves
    // the client unknown to the table.
    if (senders) senders->Add(&n, user);
  }
}

CScriptedClient::~CScriptedClient() {
  for (auto& n : nodes)
    if (senders) senders->Remove(n.get());
  // Entries are taken out of the map before the unique_ptrs free the nodes, so no key outlives its
  // node.
  if (timeDiff && senders) senders->Remove(timeDiff.get());
}

XLONG CScriptedClient::SendDocument(TNode which, XLONG ok) {
  CCommNode& n = Node(which);
  // The text is recorded before the send, so sent holds the message even when the send fails.
  sent.push_back({which, TestKcblText(n.SendDocument())});
  return n.SendKCBLPacket() && ok;
}

XLONG CScriptedClient::SendIdRequest(const char* request, XLONG claim) {
  CCommNode& n = Node(SLOT_ALLOC);
  if (!n.SendInit()) return 0;
  CKCBL& doc = n.SendDocument();
  // A claim of OWN becomes this client's user id.
  const XLONG ok = doc.NewItem(request, KEND) && doc.NewItem("Id", KLONG, Claimed(claim), KEND);
  return SendDocument(SLOT_ALLOC, ok);
}

XLONG CScriptedClient::RequestReconnect(XLONG claim) {
  return SendIdRequest("RequestReconnect", claim);
}

XLONG CScriptedClient::RequestTimeDiff(XLONG claim) {
  return SendIdRequest("RequestTimeDiff", claim);
}

XLONG CScriptedClient::SeatRequest(const char* request, XLONG seat, XLONG claim, bool withSlot) {
  CCommNode& n = Node(SLOT_ALLOC);
  if (!n.SendInit()) return 0;
  CKCBL& doc = n.SendDocument();
  XLONG ok = CTableBase::SendEnterPrivatePlayerData(&doc, request, Claimed(claim), seat);
  // "Slot" repeats the seat, beside the seat written by the enter chunk.
  if (ok && withSlot) ok = doc.NewItem("Slot", KLONG, seat, KEND);
  ok = ok && CTableBase::SendExitPlayerData(&doc);
  return SendDocument(SLOT_ALLOC, ok);
}

XLONG CScriptedClient::AllocateSlot(XLONG seat, XLONG claim) {
  return SeatRequest("AllocateSlot", seat, claim, true);
}

XLONG CScriptedClient::ReserveSlot(XLONG seat, XLONG claim) {
  return SeatRequest("ReserveSlot", seat, claim, true);
}

XLONG CScriptedClient::DeAllocateSlot(XLONG seat, XLONG claim) {
  return SeatRequest("DeAllocateSlot", seat, claim, true);
}

XLONG CScriptedClient::RequestAnswer(XLONG requestId, XLONG answer) {
  CCommNode& n = Node(SLOT_ALLOC);
  if (!n.SendInit()) return 0;
  const XLONG ok = n.SendDocument().NewItem("RequestAnswer", KLONG, requestId, KLONG, answer, KEND);
  return SendDocument(SLOT_ALLOC, ok);
}

XLONG CScriptedClient::ReconnectEnd() {
  CCommNode& n = Node(TABLE);
  if (!n.SendInit()) return 0;
  const XLONG ok = n.SendDocument().NewItem("ReconnectEnd", KEND);
  return SendDocument(TABLE, ok);
}

XLONG CScriptedClient::Reserve(XLONG claim) { return SendIdRequest("Reserve", claim); }

XLONG CScriptedClient::OptionsAnswer(const std::vector<std::pair<XLONG, XLONG>>& controls) {
  CCommNode& n = Node(SLOT_ALLOC);
  if (!n.SendInit()) return 0;
  CKCBL& doc = n.SendDocument();
  // The count is the number of pairs given, and one "Cntrl" item follows for each pair.
  XLONG ok = doc.NewItem("OptionsAnswer", KLONG, static_cast<XLONG>(controls.size()), KEND);
  for (const auto& [id, value] : controls) ok = ok && doc.NewItem("Cntrl", KLONG, id, KLONG, value, KEND);
  return SendDocument(SLOT_ALLOC, ok);
}

XLONG CScriptedClient::Bet(XLONG seat, XDOUBLE amount, XLONG claim) {
  CCommNode& n = Node(TABLE);
  if (!n.SendInit()) return 0;
  CKCBL& doc = n.SendDocument();
  const XLONG ok = CTableBase::SendEnterPrivatePlayerData(&doc, "NullBet", Claimed(claim), seat) &&
                   doc.NewItem("Bet", KDOUBLE, amount, KEND) &&
                   CTableBase::SendExitPlayerData(&doc);
  return SendDocument(TABLE, ok);
}

XLONG CScriptedClient::AskStat() {
  CCommNode& n = Node(JOIN_TABLE);
  if (!n.SendInit()) return 0;
  const XLONG ok = n.SendDocument().NewItem("ReqStat", KEND);
  return SendDocument(JOIN_TABLE, ok);
}

XLONG CScriptedClient::SendText(TNode which, const std::string& text) {
  return SendBytes(which, text.data(), static_cast<XULONG>(text.size()));
}

XLONG CScriptedClient::SendBytes(TNode which, const void* data, XULONG size) {
  CCommNode& n = Node(which);
  // Raw bytes are recorded as given, even when they are not valid KCBL.
  sent.push_back({which, std::string(static_cast<const char*>(data), size)});
  return n.SendInit() && n.SendPacket(data, size);
}

XLONG CScriptedClient::StartTimeDiff() {
  // A new comparison replaces any earlier one.
  timeDiff = std::make_unique<CTimeDiffClient>();
  timeDiff->SetId(user);
  timeDiff->SetName(code.c_str(), ":timeDiff", tableId, 0, 0);
  timeDiff->SetObjName(code.c_str(), "Client");
  if (senders) senders->Add(timeDiff.get(), user);
  return timeDiff->Init(0);
}

void CScriptedClient::Poll() {
  for (int i = 0; i < NUM_NODES; i++) {
    CCommNode& n = *nodes[i];
    XUBYTE* data = nullptr;
    XULONG size = 0;
    // Each packet's buffer is freed with delete[] and then released on the node. The loop stops
    // when the queue is empty or a receive fails.
    while (n.NumRecvQuePackets() > 0 && n.RecvPacket(data, size)) {
      received.push_back({static_cast<TNode>(i), std::string(reinterpret_cast<char*>(data), size)});
      delete[] data;
      n.RecvFree();
    }
  }
  // Stepping stops once the client side of the comparison is done.
  if (timeDiff && !timeDiff->IsClientDone()) timeDiff->Handler();
}

namespace {

// Puts the cursor on the first item `keyword` of the document, searched through sub-chunks too
// (private data sits inside "PlNode").
bool FindDeep(CKCBL& doc, const char* keyword) {
  doc.MainChunk();
  // The walk goes on while NextItem(1) advances or an item remains under the cursor.
  for (XLONG more = doc.FirstItem(); more; more = doc.NextItem(1) || doc.ItemExists())
    if (doc.GetKeyword() && xStricmp(doc.GetKeyword(), keyword) == 0) return true;
  return false;
}

}  // namespace

std::vector<std::string> CScriptedClient::With(TNode node, const char* keyword) const {
  std::vector<std::string> texts;
  for (const SMessage& m : received) {
    if (m.node != node) continue;
    CKCBL doc;
    // Messages that fail to import are skipped.
    if (doc.Import(m.text.data(), static_cast<XLONG>(m.text.size())) && FindDeep(doc, keyword))
      texts.push_back(m.text);
  }
  return texts;
}

bool TestReadLong(const std::string& text, const char* keyword, const char* item, XLONG index,
                  XLONG& value) {
  CKCBL doc;
  if (!doc.Import(text.data(), static_cast<XLONG>(text.size())) || !FindDeep(doc, keyword))
    return false;
  if (item) {
    for (;;) {
      // The search goes forward from `keyword` to the first `item` and gives false at the end of
      // the document.
      if (!doc.NextItem(1) && !doc.ItemExists()) return false;
      if (doc.GetKeyword() && xStricmp(doc.GetKeyword(), item) == 0) break;
    }
  }
  return doc.GetLong(index, &value) != 0;
}

XLONG CScriptedClient::LastLong(TNode node, const char* keyword, const char* item, XLONG index,
                                XLONG fallback) const {
  const std::vector<std::string> texts = With(node, keyword);
  XLONG value = fallback;
  // Only the last matching message is read. When it lacks the item, the fallback is returned, and
  // earlier messages are not tried.
  if (texts.empty() || !TestReadLong(texts.back(), keyword, item, index, value)) return fallback;
  return value;
}

// ---- The fuzz target's input ----

namespace {
// The order here fixes node numbers 0 to 3. TableFuzzNode masks to two bits, so any number names
// one of them.
const CScriptedClient::TNode kFuzzNodes[4] = {CScriptedClient::SLOT_ALLOC, CScriptedClient::TABLE,
                                              CScriptedClient::JOIN_TABLE,
                                              CScriptedClient::PLAYER};
}  // namespace

CScriptedClient::TNode TableFuzzNode(XLONG node) { return kFuzzNodes[node & 3]; }

std::string TableFuzzMessage(XLONG node, XLONG sender, XLONG steps, const std::string& text) {
  // Text longer than 65535 bytes is cut. For example, node 1, sender 1, steps 1 and text "ab" give
  // the bytes 0x05 0x01 0x02 0x00 followed by "ab".
  const size_t length = text.size() > 0xFFFF ? 0xFFFF : text.size();
  std::string m;
  m += static_cast<char>((node & 3) | ((sender & 3) << 2));
  m += static_cast<char>(steps & 0xFF);
  m += static_cast<char>(length & 0xFF);
  m += static_cast<char>(length >> 8);
  return m + text.substr(0, length);
}

std::string TableFuzzSeed(const std::vector<const CScriptedClient*>& clients) {
  std::string seed;
  // Only the first two clients count. Messages on SLOT_STATUS or RECONNECT have no fuzz number and
  // are dropped, and each kept message gets one clock step.
  for (size_t i = 0; i < clients.size() && i < 2; i++)
    for (const CScriptedClient::SMessage& m : clients[i]->sent)
      for (XLONG n = 0; n < 4; n++)
        if (kFuzzNodes[n] == m.node) {
          const std::string message = TableFuzzMessage(n, static_cast<XLONG>(i), 1, m.text);
          // A long game's record would be skipped whole by the targets.
          if (seed.size() + message.size() > kTableFuzzMaxInput) return seed;
          seed += message;
        }
  return seed;
}

// ---- Turns ----

void CTurnDriver::PollClients() {
  for (CScriptedClient* c : clients) c->Poll();
}

XLONG CTurnDriver::Turn() {
  // The clock moves before the frame loop, so timers run against the new time.
  if (stepMs) xTestAdvanceClock(stepMs);
  xHandler();
  lastResult = server.ServerHandler();
  PollClients();
  turns++;
  return lastResult;
}

bool CTurnDriver::RunUntil(const std::function<bool()>& done, XLONG maxTurns) {
  for (XLONG i = 0; i < maxTurns; i++) {
    if (done()) return true;
    // A server result of 0 ends the run, and `done` decides the answer.
    if (!Turn()) return done();
  }
  return done();
}

bool TableFuzzPlay(CTurnDriver& driver, CScriptedClient* const from[3], const uint8_t* data,
                   size_t size) {
  size_t at = 0;
  // A tail of fewer than four bytes is ignored. For example, header 0x0D 0x05 0x03 0x00 is node 1
  // (table) and sender 3, so from[0] sends 3 bytes after 500 ms.
  while (at + 4 <= size) {
    const XLONG node = data[at] & 3;
    const XLONG sender = (data[at] >> 2) & 3;
    const XULONG steps = data[at + 1];
    size_t length = data[at + 2] | (static_cast<size_t>(data[at + 3]) << 8);
    at += 4;
    // A length past the end of the input is clamped to the bytes that remain.
    if (length > size - at) length = size - at;
    from[sender % 3]->SendBytes(TableFuzzNode(node), data + at, static_cast<XULONG>(length));
    at += length;
    driver.stepMs = steps * 100;
    if (!driver.Turn()) return false;
    // What the clients received is never read: a long input must not pile it up.
    for (int i = 0; i < 3; i++) from[i]->Forget();
  }
  return true;
}

bool TableFuzzStart(XDOUBLE cash, XULONG users[2]) {
  if (!CommBaseStartup()) return false;
  // The comm lists go before the framework's records do.
  atexit([] { CommBaseExit(); });
  CDBConn db;
  db.Init();
  users[0] = TestAddUser(db, "ann", cash);
  users[1] = TestAddUser(db, "bob", cash);
  return users[0] && users[1];
}

bool TableFuzzFreshRecords(XDOUBLE cash, const XULONG users[2]) {
  for (const char* file : {"obdbraw.db", "obdbraw.db.jnl", "oblog.db", "oblog.db.jnl"})
    if (remove(file) != 0 && errno != ENOENT) return false;
  CDBConn db;
  XLONG result = 0;
  db.Init();
  return db.SetUserCash(users[0], cash, result) && db.SetUserCash(users[1], cash, result);
}

bool TableFuzzRound(CServerTableBase& table, CTestSenders& senders, XULONG tableId,
                    const XULONG users[2], const uint8_t* data, size_t size, int settleTurns) {
  const char* code = table.GetGameCode();
  CScriptedClient ann(code, tableId, users[0], &senders);
  CScriptedClient bob(code, tableId, users[1], &senders);
  // Nobody the table knows: its nodes are not in the map.
  CScriptedClient stranger(code, tableId, users[1], nullptr);
  CScriptedClient* from[3] = {&ann, &bob, &stranger};
  CTurnDriver driver(table);
  driver.Add(ann);
  driver.Add(bob);
  driver.Add(stranger);
  // The seats are requested and two turns run before any fuzz input is played.
  ann.AllocateSlot(0);
  bob.AllocateSlot(3);
  driver.Turn();
  driver.Turn();
  bool alive = TableFuzzPlay(driver, from, data, size);
  driver.stepMs = 1000;
  // Settling stops at the first turn that returns 0, and ExitTable runs either way.
  for (int i = 0; alive && i < settleTurns; i++) alive = driver.Turn();
  table.ExitTable();
  return alive;
}
