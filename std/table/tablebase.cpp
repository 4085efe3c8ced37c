/*
 * Builds and tears down a table's seats and comm nodes, seats and unseats players, carries player
 * data chunks, and keeps the round's time-out clock. InitTable fills the seat array, then names
 * and starts the four nodes through MakeNode, and only after that calls the game's Init; each
 * failure returns 0 with a text on the error object. ExitTable unseats every taken seat through
 * the game's DeletePlayer, frees seats and nodes, and ends with the game's Exit. The slot, status
 * and chunk functions check seats through Seat, so an out-of-range seat yields null, 0 or seat -1
 * instead of an index.
 */
#include "std/table/tablebase.h"

#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/timing.h"
#include "std/table/tablealloc.h"

bool xTableHasItem(CKCBL& doc, const char* keyword) {
  // MainChunk moves the cursor back to the top level first, so the search does not depend on where
  // an earlier read left it; an empty message fails at FirstItem.
  doc.MainChunk();
  return doc.FirstItem() && doc.FindItem(keyword);
}

CTableBase::~CTableBase() {
  // ExitTable runs the game's clean-up; here only what it left behind is freed.
  FreeSeats();
  FreeNodes();
}

void CTableBase::FreeNodes() {
  for (CCommNode** node : {&playerNode, &tableNode, &slotStatusNode, &slotAllocNode}) {
    // Each pointer is nulled after its delete, so FreeNodes can run from ExitTable and again from
    // the destructor without deleting twice.
    delete *node;
    *node = nullptr;
  }
}

void CTableBase::FreeSeats() {
  // Null before InitTable or after an earlier FreeSeats, so a second call does nothing.
  if (!playerConnections) return;
  // Entries a failed InitTable never filled are null, since TableNewArray zeroes the array, and
  // deleting null does nothing.
  for (XLONG i = 0; i < numConnections; i++) delete playerConnections[i];
  delete[] playerConnections;
  playerConnections = nullptr;
  numConnections = 0;
}

// Fills node even when a later stage fails, so a half-made node stays for FreeNodes. Errors name
// the label and the stage, e.g. "CTableBase::InitTable: playerNode setname failed".
XLONG CTableBase::MakeNode(CCommNode*& node, const char* label, const char* suffix) {
  char text[128];
  node = TableNew<CCommNode>();
  if (!node) {
    snprintf(text, sizeof(text), "CTableBase::InitTable: No memory for %s", label);
    return xErrorTxt(text);
  }
  const char* step = nullptr;
  if (!node->SetName(GetGameCode(), suffix, tableId, 0, 0))
    step = "setname failed";
  else if (!node->SetObjName(GetGameCode(), GetSideName()))
    step = "setobjname failed";
  // step stays null only while each stage succeeds; id, log and InitCommNode are reached only once
  // both names are set.
  if (!step) {
    node->SetId(0);
    node->SetLog(0);
    if (!node->InitCommNode(GetNodeType())) step = "init failed";
  }
  if (step) {
    snprintf(text, sizeof(text), "CTableBase::InitTable: %s %s", label, step);
    return xErrorTxt(text);
  }
  node->RecvDocument().RestartMode(0);
  return 1;
}

XLONG CTableBase::InitTable(XULONG id, XLONG a, XLONG b, XLONG c) {
  // Set before the nodes are made, since MakeNode puts tableId into each node's name.
  tableId = id;
  const XLONG seats = GetNumSeats();
  playerConnections = TableNewArray<CPlayerConnection*>(seats);
  if (!playerConnections)
    return xErrorTxt("CTableBase::InitTable: No memory for playerConnections");
  // Set before the loop, so FreeSeats, after a failure midway, walks the whole zeroed array.
  numConnections = seats;
  for (XLONG i = 0; i < seats; i++) {
    playerConnections[i] = TableNew<CPlayerConnection>(i);
    if (!playerConnections[i]) {
      FreeSeats();
      Exit();
      return xErrorTxt("CTableBase::InitTable: No memory for playerConnection");
    }
  }
  // The first node that fails stops the rest; the seats and the nodes already made stay for
  // ExitTable.
  if (!MakeNode(playerNode, "playerNode", ":playerNode") ||
      !MakeNode(tableNode, "tableNode", "") ||
      !MakeNode(slotStatusNode, "slotStatusNode", ":slotStatusNode") ||
      !MakeNode(slotAllocNode, "slotAllocNode", ":slotAllocNode"))
    return 0;
  if (!Init(a, b, c)) {
    // The step of Init that failed stays in the text.
    char cause[512] = "";
    // With no glb, cause stays empty; otherwise the text Init recorded is copied out before
    // xErrorf records the combined one.
    if (glb) snprintf(cause, sizeof(cause), "%s", glb->error.GetError(nullptr));
    return xErrorf("CTableBase::InitTable: Init failed: %s", cause);
  }
  return 1;
}

XLONG CTableBase::ExitTable() {
  // Players are unseated before FreeSeats deletes their connections, since DeallocateSlot reaches
  // the game's DeletePlayer through each seat. Exit runs last, and only its failure makes the
  // result 0.
  if (playerConnections)
    for (XLONG i = 0; i < numConnections; i++) DeallocateSlot(i);
  FreeSeats();
  tableId = 0;
  FreeNodes();
  if (!Exit()) return xErrorTxt("CTableBase::ExitTable: Exit failed");
  return 1;
}

CPlayerConnection* CTableBase::Seat(XLONG seat) {
  if (!playerConnections || seat < 0 || seat >= numConnections) return nullptr;
  return playerConnections[seat];
}

XULONG CTableBase::GetSlotStatus(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  // An invalid seat reads as status 0, the same as a connection whose status is 0.
  return c ? c->GetSlotStatus() : 0;
}

XLONG CTableBase::AllocateSlot(XLONG seat, XULONG userId) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return xErrorTxt("CTableBase::AllocateSlot: AllocateConnection failed");
  // Seat has already shown the array exists. second becomes 1 when the same user holds another
  // seat that is not reserved: user 42 at seat 0, allocating seat 2 for 42, gives secondSeat 1.
  XLONG second = 0;
  for (XLONG i = 0; i < numConnections; i++) {
    const CPlayerConnection* o = playerConnections[i];
    if (i != seat && o->userId == userId && !o->IsReserved()) second = 1;
  }
  if (!c->AllocateConnection(userId))
    return xErrorTxt("CTableBase::AllocateSlot: AllocateConnection failed");
  // If the game can't create the player, the connection is released again so the seat reads as
  // free; secondSeat is written only once both steps succeed.
  if (!CreatePlayer(seat, userId)) {
    c->DeAllocateConnection();
    return xErrorTxt("CTableBase::AllocateSlot: CreatePlayer failed");
  }
  c->secondSeat = second;
  return 1;
}

void CTableBase::DeallocateSlot(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  // Untaken or invalid seats are skipped, so ExitTable may call this for every seat. The player
  // goes before the connection, the reverse of AllocateSlot.
  if (!c || !c->IsTaken()) return;
  DeletePlayer(seat);
  c->DeAllocateConnection();
}

// ---- Player data chunks ----

XLONG CTableBase::SendEnterPlayerData(CKCBL* document, const char* packetName, XULONG userId,
                                      XLONG seat) {
  // Item order is kind 0, packetName 1, userId 2, seat 3; RecvEnterChunk reads the last two by
  // these positions.
  return document->NewChunk(KSTRING, "PlayerData", KSTRING, packetName, KLONG, userId, KLONG, seat,
                            KEND);
}

XLONG CTableBase::SendEnterPrivatePlayerData(CKCBL* document, const char* packetName,
                                             XULONG userId, XLONG seat) {
  return document->NewChunk(KSTRING, "PrivatePlayerData", KSTRING, packetName, KLONG, userId,
                            KLONG, seat, KEND);
}

XLONG CTableBase::SendExitPlayerData(CKCBL* document) { return document->ExitChunk(); }

bool CTableBase::ChunkAllowed(CCommNode*, XULONG, XLONG) { return true; }

XLONG CTableBase::RecvEnterChunk(CCommNode* node, const char* kind, XLONG& seat, XULONG& userId,
                                 const char* packetName, const char* corrupt) {
  // Set first, so every return before the end reports no chunk.
  seat = -1;
  CKCBL& doc = node->RecvDocument();
  // A missing chunk is no error: 1 with seat -1.
  if (!doc.FindSubChunk(kind, packetName)) return 1;
  XLONG user = 0, at = -1;
  // Items 2 and 3 are the userId and seat the sender wrote; a chunk without them counts as
  // corrupt.
  if (!doc.GetLong(2, &user) || !doc.GetLong(3, &at)) return xErrorTxt(corrupt);
  // A seat outside this table or a refused chunk returns 1 without entering the chunk.
  if (!Seat(at) || !ChunkAllowed(node, static_cast<XULONG>(user), at)) return 1;
  if (!doc.EnterChunk()) return xErrorTxt(corrupt);
  // userId and seat are written only after the chunk was entered, so a caller seeing seat 0 or
  // above pairs it with RecvExitPlayerData.
  userId = static_cast<XULONG>(user);
  seat = at;
  return 1;
}

XLONG CTableBase::RecvEnterPlayerData(CCommNode* node, XLONG& seat, XULONG& userId,
                                      const char* packetName) {
  return RecvEnterChunk(node, "PlayerData", seat, userId, packetName,
                        "CTableBase::RecvEnterPlayerData: KCBL data was corrupt");
}

XLONG CTableBase::RecvEnterPrivatePlayerData(CCommNode* node, XLONG& seat, XULONG& userId,
                                             const char* packetName) {
  return RecvEnterChunk(node, "PrivatePlayerData", seat, userId, packetName,
                        "CTableBase::RecvEnterPrivatePlayerData: KCBL data was corrupt");
}

XLONG CTableBase::RecvExitPlayerData(CCommNode* node) {
  return node->RecvDocument().ExitChunk();
}

// ---- Time-out clock ----

void CTableBase::SetTimeOut(XLONG limit, XLONG total) {
  timeLimit = limit;
  // SetTimeOut(5000, KEEP_TOTAL) changes only the limit and keeps totalShown.
  if (total != KEEP_TOTAL) totalShown = total;
}

XULONG CTableBase::StartTimeOut() {
  startTime = xGetTime();
  return startTime;
}

XLONG CTableBase::GetTimeLeft() {
  // Time elapsed since StartTimeOut is taken off the limit: a limit of 30000 after 31000 ms gives
  // -1000.
  return timeLimit - static_cast<XLONG>(xTimeDiff(startTime, xGetTime()));
}

void CTableBase::SetReconnect(XLONG flag) {
  reconnectMode = flag;
  // Turning reconnect on restarts the restore phase and freezes the time-out; turning it off only
  // unfreezes, leaving restorePhase as it was.
  if (flag) {
    restorePhase = 0;
    timeOutFreeze = 1;
  } else {
    timeOutFreeze = 0;
  }
}

void CTableBase::RoundReset() {
  // numConnections is 0 before InitTable and after FreeSeats, so the loop then touches nothing.
  for (XLONG i = 0; i < numConnections; i++) playerConnections[i]->betFlag = 0;
}
