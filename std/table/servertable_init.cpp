// The server table's set-up and end, and its settings.
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/memory.h"
#include "corvex/core/random.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"
#include "std/table/servertable.h"
#include "std/table/tablealloc.h"

// Seeds the randomizer from xGetTime before anything can draw on it, then calls
// RegisterServer(true); the destructor makes the matching RegisterServer(false) call.
CServerTableBase::CServerTableBase() {
  xSeedRandomizer(static_cast<XLONG>(xGetTime()));
  RegisterServer(true);
}

CServerTableBase::~CServerTableBase() {
  RegisterServer(false);
  // Exit frees all of it; this covers a table destroyed without ExitTable.
  FreeRequests();
  FreeTimeDiffServers();
  ClearPacketLog();
  // After Exit these pointers are all nullptr, so the deletes here act on null pointers and do
  // nothing; FreeRequests likewise returns at once once requestQueue is null.
  delete tableCreator;
  delete processClient;
  delete db;
  delete joinTableNode;
  delete[] thinkBubbles;
  delete[] picIndexes;
  delete[] iconFlags;
}

CDBConnBase* CServerTableBase::CreateDatabase() { return TableNew<CDBConn>(); }

// Init hands these three buffers to db->Connect, so they must be set before Init; each copy is
// limited to one less than its buffer's size, and a null argument becomes an empty string.
void CServerTableBase::SetDbCredentials(const char* name, const char* user, const char* password) {
  xStrncpy(dbName, name ? name : "", sizeof(dbName) - 1);
  xStrncpy(dbUser, user ? user : "", sizeof(dbUser) - 1);
  xStrncpy(dbPassword, password ? password : "", sizeof(dbPassword) - 1);
}

// Builds the table in a fixed order: process link, request queue, table creator, per-seat arrays,
// database, optional reconnect log, join-table node, then the game's ServerInit. Any failure
// returns at once with the xErrorTxt or xErrorf result, leaving what was already built for Exit or
// the destructor to release; success returns 1. tableNode and slotAllocNode are used without a
// null check, so both must exist before the call.
XLONG CServerTableBase::Init(XLONG processId, XLONG argument, XLONG logFlag) {
  managerArgument = argument;
  if (processId != 0) {
    // Hosted in a table process: the manager's link, and chance from the system.
    dprintf("Initializing processclient....");
    processClient = TableNew<CProcessClient>();
    if (!processClient)
      return xErrorTxt("CServerTableBase::Init: Couldn't allocate memory for processclient");
    processClient->SetPort(managerPort);
    if (!processClient->Initialize(processId, CProcessClient::ID_TABLE_PROCESS, logFlag))
      return xErrorTxt("CServerTableBase::Init: Processclient initialize failed!");
    processLinkInUse = 1;
    if (!randomGiven) random = &cryptRandom;
  }
  requestQueue = TableNew<CLList>();
  if (!requestQueue) return xErrorTxt("CServerTableBase::Init: No memory for request queue");
  tableNode->SetUseSessionIndex(1);
  tableNode->SetPacketCallbackSend(&SendPacketCallback);
  tableCreator = TableNew<CServerCreateTable>();
  if (!tableCreator) return xErrorTxt("CServerTableBase::Init: No memory for table creator");
  tableCreator->SetNode(slotAllocNode);
  tableCreator->SetCreatorId(creatorId);
  tableCreator->SetSenderMap(senderMap);

  // Each per-seat array gets one XLONG per seat, indexed by seat number: with 6 seats, indexes 0
  // to 5.
  const XLONG seats = GetNumSeats();
  departedSeats = 0;
  thinkBubbles = TableNewArray<XLONG>(seats);
  if (!thinkBubbles) return xErrorTxt("CServerTableBase::Init: No memory for think bubbles");
  picIndexes = TableNewArray<XLONG>(seats);
  if (!picIndexes) return xErrorTxt("CServerTableBase::Init: No memory for picIndexes");
  iconFlags = TableNewArray<XLONG>(seats);
  if (!iconFlags) return xErrorTxt("CServerTableBase::Init: No memory for slotsex");

  // Snooping lets CheckForClientRequests peek at the slot-alloc queue and leave seat requests in
  // it for CheckWantAlloc.
  slotAllocNode->SnoopSetSnooping(1);

  db = CreateDatabase();
  if (!db) return xErrorTxt("CServerTableBase::Init: No memory for db");
  if (!db->Init()) return xErrorTxt("CServerTableBase::Init: Couldn't init db");
  if (!db->Connect(dbName, dbUser, dbPassword, GetGameCode())) {
    // The password never goes into a text.
    DrainDbErrors("CServerTableBase::Init: db call returned error:%s");
    return xErrorf("CServerTableBase::Init: Db couldn't connect (name: %s user: %s password: %s)",
                   dbName, dbUser, "xxxxx");
  }

  if (reconnectMode && !LoadAndFilterReconnectLog())
    return xErrorTxt("CServerTableBase::Init: Couldn't load and filter reconnect log");

  joinTableNode = TableNew<CCommNode>();
  if (!joinTableNode) return xErrorTxt("CServerTableBase::Init: No memory for jointable node");
  joinTableNode->SetId(0);
  joinTableNode->SetLog(0);
  if (!joinTableNode->SetName(GetGameCode(), ":joinTableNode", tableId, 0, 0))
    return xErrorTxt("CServerTableBase::Init: Couldn't set name for jointable node");
  if (!joinTableNode->SetObjName(GetGameCode(), "Server"))
    return xErrorTxt("CServerTableBase::Init: Couldn't set obj name for jointable node");
  if (!joinTableNode->InitCommNode(GetNodeType()))
    return xErrorTxt("CServerTableBase::Init: Couldn't init jointable node");
  joinTableNode->RecvDocument().RestartMode(0);

  // started is set before ServerInit so that Exit still runs ServerExit when ServerInit fails
  // part-way.
  started = 1;
  if (!ServerInit()) return xErrorTxt("CServerTableBase::Init: ServerInit failed");
  // The join-table trigger goes out with 0 here, with 1 from Exit and with 2 once StepCreation
  // finishes the creator's handshake.
  SendJoinTableTrig(0);
  // This is the creator's window: while creatorId is set, ServerHandler ends the table once
  // GetTimeLeft falls below zero.
  SetTimeOut(CREATION_LIMIT_MS, KEEP_TOTAL);
  StartTimeOut();
  return 1;
}

// Tears down in this order: database, queued requests, join node, creator, lists, per-seat arrays,
// process client; each pointer is set to nullptr after its delete.
XLONG CServerTableBase::Exit() {
  if (db) {
    db->Disconnect();
    db->Exit();
    delete db;
    db = nullptr;
  }
  FreeRequests();
  if (joinTableNode) {
    // The leave trigger (1) is only sent from an initialised node, and one xHandler pass runs
    // before the node is deleted.
    if (joinTableNode->IsInitialised()) SendJoinTableTrig(1);
    xHandler();
    delete joinTableNode;
    joinTableNode = nullptr;
  }
  delete[] logFileName;
  logFileName = nullptr;
  if (tableCreator) tableCreator->FreeOptions();
  delete tableCreator;
  tableCreator = nullptr;
  FreeTimeDiffServers();
  ClearPacketLog();
  varStore.Free();
  delete[] thinkBubbles;
  delete[] picIndexes;
  delete[] iconFlags;
  thinkBubbles = picIndexes = iconFlags = nullptr;
  if (processClient) {
    processClient->Ticker();
    delete processClient;
    processClient = nullptr;
  }
  processLinkInUse = 0;
  // The game's clean-up runs once, and only after its set-up was begun.
  if (!started) return 1;
  started = 0;
  return ServerExit();
}

// Deletes each queued SJoinRequest, then the list's own nodes with KillAll, then the list itself.
void CServerTableBase::FreeRequests() {
  if (!requestQueue) return;
  for (requestQueue->First(); requestQueue->Exists(); requestQueue->Next())
    delete static_cast<SJoinRequest*>(requestQueue->Get());
  requestQueue->KillAll();
  delete requestQueue;
  requestQueue = nullptr;
}

void CServerTableBase::FreeTimeDiffServers() {
  for (timeDiffServers.First(); timeDiffServers.Exists(); timeDiffServers.Next())
    delete static_cast<CTimeDiffServer*>(timeDiffServers.Get());
  timeDiffServers.KillAll();
}

void CServerTableBase::ClearPacketLog() {
  for (packetLog.First(); packetLog.Exists(); packetLog.Next()) {
    SLoggedPacket* entry = static_cast<SLoggedPacket*>(packetLog.Get());
    delete[] entry->data;
    delete entry;
  }
  packetLog.KillAll();
}

// Logs and frees every error the db has queued, each through format, which must hold exactly one
// %s. The last byte of each error text is set to 0 first so that %s stops inside the buffer. Does
// nothing when db is null.
void CServerTableBase::DrainDbErrors(const char* format) {
  if (!db) return;
  while (obdbError* e = db->GetLastDBError()) {
    e->text[sizeof(e->text) - 1] = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    xErrorf(format, e->text);  // our own formats, one %s each
#pragma GCC diagnostic pop
    XFREE(e);
  }
}

// ---- Settings ----

void CServerTableBase::SetCreatorId(XULONG id) {
  // Setting 0 is how StepCreation ends the creation phase; ServerHandler then turns to seat
  // requests and status requests.
  creatorId = id;
  if (tableCreator) tableCreator->SetCreatorId(id);
}

// In seconds: StepNewRound sends it to the clients and waits (betTime + 10) * 1000 ms, so 20 gives
// 30000 ms.
void CServerTableBase::SetBetTime(XLONG seconds) { betTime = seconds; }

// Applies the flag to the table, slot-status and slot-alloc nodes, skipping null ones and setting
// logFileName first when one exists; commLog is reused for the reconnect node and the time-diff
// servers.
void CServerTableBase::SetCommLog(XLONG flag) {
  commLog = flag;
  for (CCommNode* node : {tableNode, slotStatusNode, slotAllocNode}) {
    if (!node) continue;
    if (logFileName) node->SetLogFileName(logFileName);
    node->SetLog(flag);
  }
}

// An invalid seat or a missing array changes nothing, yet the call still returns 1.
XLONG CServerTableBase::SetThinkBubble(XLONG seat) {
  if (IsSeat(seat) && thinkBubbles) thinkBubbles[seat] = 1;
  return 1;
}

XLONG CServerTableBase::ClearThinkBubble(XLONG seat) {
  if (IsSeat(seat) && thinkBubbles) thinkBubbles[seat] = 0;
  return 1;
}

XLONG CServerTableBase::GetThinkBubble(XLONG seat) {
  return IsSeat(seat) && thinkBubbles ? thinkBubbles[seat] : 0;
}

XLONG CServerTableBase::GetBetFlag(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  return c ? c->betFlag : 0;
}

// The bubble is the inverse of the bet flag: a bet (flag 1) clears the seat's bubble, taking it
// back (0) shows it. The new bubbles then go to every player (target 0). Returns 0 when Seat finds
// no connection.
XLONG CServerTableBase::SetBetFlag(XLONG seat, XLONG flag) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return 0;
  c->betFlag = flag;
  thinkBubbles[seat] = flag ? 0 : 1;
  return SendThinkBubbles(0);
}

// ServerHandler returns early each turn while delayFlag is set, and clears it once GetTimeLeft
// falls below zero.
XLONG CServerTableBase::Delay(XLONG ms) {
  delayFlag = 1;
  SetTimeOut(ms, KEEP_TOTAL);
  StartTimeOut();
  return 1;
}

// While the timeout is frozen and no delay runs, the stored timeLimit is reported instead of the
// running clock.
XLONG CServerTableBase::GetTimeLeft() {
  if (delayFlag || !timeOutFreeze) return CTableBase::GetTimeLeft();
  return timeLimit;
}

// ---- Defaults of the game's operations ----

XLONG CServerTableBase::HasBet(XLONG) { return 1; }

XLONG CServerTableBase::AnyPlayerSeated() {
  for (XLONG i = 0; i < numConnections; i++)
    if (playerConnections[i]->IsTaken()) return 1;
  return 0;
}

// Base default: does nothing and reports success; StepBets calls it for each seat once the bets
// close.
XLONG CServerTableBase::RemoveBetFlagForInvalidPlayers(XLONG) { return 1; }

XLONG CServerTableBase::PlayerMoneyDataCallback(XLONG) { return 1; }
