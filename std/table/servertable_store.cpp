// The packet log of the round, and the reconnect store: a crashed player's table is written to
// the database's raw records and read back by a table started in reconnect mode.
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "std/table/packetlog.h"
#include "std/table/servertable.h"
#include "std/table/tablealloc.h"

namespace {

// The server tables of the process, so that the table node's send callback finds its own. A
// plain array: tables come and go outside the framework's state, whose allocator lists use.
constexpr int kMaxServerTables = 64;
// RegisterServer takes the first empty entry. With all 64 entries taken, a new table is not
// registered and its packets are never logged.
CServerTableBase* serverTables[kMaxServerTables] = {};

// Each stored kind has its own key. Log packet n of the round is written under key 3+n; for
// example, the third packet, n=2, goes under key 5.
constexpr XULONG kVarStoreKey = 0;
constexpr XULONG kPendingCashKey = 1;
constexpr XULONG kTableIdKey = 2;
constexpr XULONG kFirstLogKey = 3;
// The names are in key order, and DeleteStoredGame removes every kind named here.
const char* const kStoredKinds[] = {"varStore", "pendingCash", "tableId", "reconnectLog"};

// The entry holds its own copy of the packet. Sizes above 0x7FFFFFFF are refused, and on any
// failure both allocations are freed and null is returned.
SLoggedPacket* NewEntry(const void* data, XULONG size) {
  SLoggedPacket* entry = TableNew<SLoggedPacket>();
  if (!entry) return nullptr;
  entry->data = TableNewArray<XUBYTE>(static_cast<XLONG>(size));
  if (!entry->data || size > 0x7FFFFFFF) {
    delete[] entry->data;
    delete entry;
    return nullptr;
  }
  if (size) memcpy(entry->data, data, size);
  entry->length = size;
  return entry;
}

// Releases an entry made by NewEntry, its data first.
void FreeEntry(SLoggedPacket* entry) {
  delete[] entry->data;
  delete entry;
}

}  // namespace

void CServerTableBase::RegisterServer(bool on) {
  for (CServerTableBase*& slot : serverTables) {
    // Registering fills the first null entry. Unregistering clears the entry holding this table
    // and does nothing if none does.
    if (on ? slot == nullptr : slot == this) {
      slot = on ? this : nullptr;
      return;
    }
  }
}

// ---- Packet log ----

XLONG CServerTableBase::SendPacketCallback(CCommNode* node, void*& data, XULONG& size,
                                           XLONG& keep) {
  // A packet from a node that no registered table owns is sent unlogged.
  keep = 1;
  for (CServerTableBase* table : serverTables) {
    if (table && table->tableNode == node) {
      // The packet goes out whether or not it could be logged.
      if (table->packetLogOn) table->LogPacket(data, size);
      break;
    }
  }
  return 1;
}

// Entries are appended, so the log keeps the order in which packets were sent.
XLONG CServerTableBase::LogPacket(const void* data, XULONG size) {
  SLoggedPacket* entry = NewEntry(data, size);
  if (!entry || !packetLog.InsertLast(entry)) {
    if (entry) FreeEntry(entry);
    return xErrorTxt(
        "CServerTableBase::SendPacketCallback: Can't allocate memory for packet in log");
  }
  return 1;
}

const SLoggedPacket* CServerTableBase::GetLoggedPacket(XLONG index) {
  // The lookup walks from the head and moves the log's cursor, so it must not be called inside
  // another walk of packetLog.
  if (index < 0 || index >= packetLog.GetNumNodes()) return nullptr;
  packetLog.First();
  for (XLONG i = 0; i < index; i++) packetLog.Next();
  return static_cast<SLoggedPacket*>(packetLog.Get());
}

XLONG CServerTableBase::FilterPacketLog(XULONG user) {
  // The cursor moves by Next only past entries that stay. After a Delete, the loop reads the
  // current node again.
  for (packetLog.First(); packetLog.Exists();) {
    SLoggedPacket* entry = static_cast<SLoggedPacket*>(packetLog.Get());
    XUBYTE* text = nullptr;
    XULONG length = 0;
    switch (xTableFilterMessage(entry->data, entry->length, user, LOG_FILTER_OWN_CHUNKS, text,
                                length)) {
      case LOG_MESSAGE_UNCHANGED:
        packetLog.Next();
        continue;
      case LOG_MESSAGE_CHANGED:
        delete[] entry->data;
        // The entry takes over the filtered copy, and the old data is freed.
        entry->data = text;
        entry->length = length;
        packetLog.Next();
        continue;
      default:
        // Nothing of it is his (or it cannot be read, so nothing of it is shown).
        FreeEntry(entry);
        packetLog.Delete(1);
    }
  }
  return 1;
}

// Entries that xTableMessageIsPurged marks for this user are freed and removed. Every other entry
// is kept unchanged.
XLONG CServerTableBase::PurgePlayerFromPacketLog(XULONG user) {
  for (packetLog.First(); packetLog.Exists();) {
    SLoggedPacket* entry = static_cast<SLoggedPacket*>(packetLog.Get());
    if (!xTableMessageIsPurged(entry->data, entry->length, user)) {
      packetLog.Next();
      continue;
    }
    FreeEntry(entry);
    packetLog.Delete(1);
  }
  return 1;
}

// In reconnect mode the log goes out as it stands, having been filtered to the returning player's
// own chunks when it was loaded. Send failures are ignored, and 1 is always returned.
XLONG CServerTableBase::SendLogTo(CCommNode* node, XULONG user) {
  for (packetLog.First(); packetLog.Exists(); packetLog.Next()) {
    const SLoggedPacket* entry = static_cast<SLoggedPacket*>(packetLog.Get());
    const XUBYTE* data = entry->data;
    XULONG length = entry->length;
    XUBYTE* copy = nullptr;
    if (!reconnectMode) {
      // A joiner sees what was sent to all, and of the private chunks only his own.
      const TLogFilterResult r =
          xTableFilterMessage(data, length, user, LOG_FILTER_PRIVATE_CHUNKS, copy, length);
      if (r == LOG_MESSAGE_EMPTY || r == LOG_MESSAGE_UNREADABLE) continue;
      // length is both the filter's input and its output, so an unchanged message gets the entry's
      // own length back.
      if (r == LOG_MESSAGE_UNCHANGED) length = entry->length;
      if (copy) data = copy;
    }
    if (node->SendInit()) node->SendPacket(data, length);
    // The filtered copy, if any, is freed after each send.
    delete[] copy;
  }
  return 1;
}

// ---- Variable store ----

XLONG CServerTableBase::InitVarStore(XULONG size) { return varStore.Init(size); }

XLONG CServerTableBase::StoreServerData() {
  XLONG ok = 1;
  for (XLONG i = 0; i < numConnections; i++) {
    const CPlayerConnection* c = playerConnections[i];
    // The write order is: six values per seat, then three per seat, then thirteen table values,
    // then the game's own variables. ReadSeatSections and RestoreServerData read in this same
    // order, so a change to one needs the same change in the other. The && chain stops writing at
    // the first failed put.
    ok = ok && SSPutLong(c->playing) && SSPutLong(c->betFlag) && SSPutLong(c->idleRounds) &&
         SSPutLong(c->secondSeat) && SSPutLong(static_cast<XLONG>(c->userId)) &&
         SSPutString(c->name);
  }
  for (XLONG i = 0; i < numConnections; i++)
    ok = ok && SSPutLong(thinkBubbles[i]) && SSPutLong(picIndexes[i]) && SSPutLong(iconFlags[i]);
  ok = ok && SSPutLong(timeLimit) && SSPutLong(static_cast<XLONG>(startTime)) &&
       SSPutLong(serverState) && SSPutLong(stateWord) && SSPutLong(betTime) &&
       SSPutLong(releaseTime) && SSPutLong(releaseDone) && SSPutLong(delayFlag) &&
       SSPutLong(processLinkInUse) && SSPutLong(static_cast<XLONG>(pendingRequest)) &&
       SSPutLong(static_cast<XLONG>(tableOwner)) && SSPutLong(packetLogOn) && SSPutLong(maxIdle);
  // A table too big for the store is not stored. The caller frees the store.
  if (!ok || !StoreVariables() || varStore.Overflowed())
    return xErrorTxt("CServerTableBase::StoreServerData: the table does not fit the variable "
                     "store; it is not stored");
  return 1;
}

// Every value is read even when it is not applied, so the read position ends past both seat
// sections. Once the store is spoiled, no further values are applied, but seats applied before
// that keep their new values. Kept seats are not restored as kept.
XLONG CServerTableBase::ReadSeatSections(bool apply) {
  for (XLONG i = 0; i < numConnections; i++) {
    XLONG playing = 0, bet = 0, idle = 0, second = 0, user = 0;
    SSGetLong(playing);
    SSGetLong(bet);
    SSGetLong(idle);
    SSGetLong(second);
    SSGetLong(user);
    const char* name = SSGetString();
    if (!apply || varStore.Spoiled()) continue;
    CPlayerConnection* c = playerConnections[i];
    c->playing = playing;
    c->betFlag = bet;
    c->idleRounds = idle;
    c->secondSeat = second;
    c->userId = static_cast<XULONG>(user);
    c->reservedFor = 0;
    c->SetName(name);
  }
  for (XLONG i = 0; i < numConnections; i++) {
    XLONG bubble = 0, picture = 0, flags = 0;
    SSGetLong(bubble);
    SSGetLong(picture);
    SSGetLong(flags);
    if (!apply || varStore.Spoiled()) continue;
    thinkBubbles[i] = bubble;
    picIndexes[i] = picture;
    iconFlags[i] = flags;
  }
  if (varStore.Spoiled())
    return xErrorTxt("CServerTableBase::RestorePlayerData: the stored seats are cut short");
  return 1;
}

XLONG CServerTableBase::RestorePlayerData() {
  // The store's read position is left after the seat sections, so RestoreServerData must be the
  // next reader.
  if (!LoadVarStore() || !ReadSeatSections(true)) return 0;
  // Only the returning player sits down again; the others' seats are free.
  for (XLONG i = 0; i < numConnections; i++) {
    CPlayerConnection* c = playerConnections[i];
    if (c->userId == creatorId) continue;
    c->DeAllocateConnection();
    thinkBubbles[i] = picIndexes[i] = iconFlags[i] = 0;
  }
  return 1;
}

XLONG CServerTableBase::RestoreServerData() {
  XLONG limit = 0, start = 0, state = 0, word = 0, bet = 0, release = 0, releaseFlag = 0,
        delay = 0, linked = 0, pending = 0, owner = 0, logOn = 0, idle = 0;
  // All thirteen values are read before any is applied, so a store that is cut short leaves the
  // table's fields unchanged.
  SSGetLong(limit);
  SSGetLong(start);
  SSGetLong(state);
  SSGetLong(word);
  SSGetLong(bet);
  SSGetLong(release);
  SSGetLong(releaseFlag);
  SSGetLong(delay);
  SSGetLong(linked);
  SSGetLong(pending);
  SSGetLong(owner);
  SSGetLong(logOn);
  SSGetLong(idle);
  if (varStore.Spoiled())
    return xErrorTxt("CServerTableBase::RestoreServerData: the stored table is cut short");
  if (state < STATE_IDLE || state > STATE_GAME)
    return xErrorf("CServerTableBase::RestoreServerData: stored server state %ld is unknown",
                   static_cast<long>(state));
  timeLimit = limit;
  startTime = static_cast<XULONG>(start);
  serverState = state;
  stateWord = word;
  betTime = bet;
  releaseTime = release;
  releaseDone = releaseFlag;
  delayFlag = delay;
  // A link to a manager is in use only when this table has one.
  processLinkInUse = linked && processLinkInUse;
  pendingRequest = static_cast<XULONG>(pending);
  tableOwner = static_cast<XULONG>(owner);
  packetLogOn = logOn;
  maxIdle = idle;
  if (!RestoreVariables() || varStore.Spoiled())
    return xErrorTxt("CServerTableBase::RestoreServerData: the game's variables did not restore");
  return 1;
}

// ---- Raw records ----

XLONG CServerTableBase::SaveVarStore(XULONG user) {
  // The store is freed on every path, so a later save needs InitVarStore first. An overflowed
  // store, or one that is not ready, is not written.
  XLONG result = 0;
  XLONG ok = 1;
  if (varStore.Overflowed() || !varStore.IsReady()) {
    ok = xErrorTxt("CServerTableBase::SaveVarStore: the variable store is not saved");
  } else if (!db->WriteRaw(user, tableId, "varStore", kVarStoreKey, varStore.Data(),
                           varStore.Used(), result) ||
             !result) {
    DrainDbErrors("CServerTableBase::SaveVarStore: db call returned error:%s");
    ok = 0;
  }
  varStore.Free();
  return ok;
}

XLONG CServerTableBase::LoadVarStore() {
  void* data = nullptr;
  XULONG size = 0;
  XLONG result = 0;
  // The record is read for creatorId, the player whose game this reconnect table restores.
  if (!db->ReadRaw(creatorId, "varStore", kVarStoreKey, data, size, result) || !result) {
    DrainDbErrors("CServerTableBase::LoadVarStore: db call returned error:%s");
    if (data) XFREE(data);
    return xErrorTxt("CServerTableBase::LoadVarStore: no stored table");
  }
  const XLONG ok = varStore.Init(CVarStore::SIZE) && varStore.Load(data, size);
  XFREE(data);
  return ok;
}

XLONG CServerTableBase::SaveReconnectLog(XULONG user) {
  XULONG key = kFirstLogKey;
  XLONG ok = 1;
  // A failed write does not stop the loop. The keys still advance, so every later packet keeps key
  // 3+n.
  for (packetLog.First(); packetLog.Exists(); packetLog.Next(), key++) {
    const SLoggedPacket* entry = static_cast<SLoggedPacket*>(packetLog.Get());
    XLONG result = 0;
    if (!db->WriteRaw(user, tableId, "reconnectLog", key, entry->data, entry->length, result) ||
        !result) {
      DrainDbErrors("CServerTableBase::SaveReconnectLog: db call returned error:%s");
      ok = 0;
    }
  }
  return ok;
}

XLONG CServerTableBase::LoadAndFilterReconnectLog() {
  static const char kDbError[] =
      "CServerTableBase::LoadAndFilterReconnectLog: db call returned error:%s";
  XULONG count = 0;
  XLONG result = 0;
  // The log is read back as the records from key 3 up to key 3+count-1, in order. Any missing or
  // failing record fails the whole load, and entries read before it stay in the log.
  if (!db->CountUserRaw(creatorId, "reconnectLog", count, result) || !result) {
    DrainDbErrors(kDbError);
    return 0;
  }
  for (XULONG i = 0; i < count; i++) {
    void* data = nullptr;
    XULONG size = 0;
    if (!db->ReadRaw(creatorId, "reconnectLog", kFirstLogKey + i, data, size, result) ||
        !result) {
      DrainDbErrors(kDbError);
      if (data) XFREE(data);
      return 0;
    }
    SLoggedPacket* entry = NewEntry(data, size);
    XFREE(data);
    if (!entry)
      return xErrorTxt(
          "CServerTableBase::LoadAndFilterReconnectLog: No memory for packetlog entry");
    if (!packetLog.InsertLast(entry)) {
      FreeEntry(entry);
      return xErrorTxt(
          "CServerTableBase::LoadAndFilterReconnectLog: Couldn't insert packetlog entry last in "
          "linked list");
    }
  }
  // Only the returning player's own chunks are kept; see FilterPacketLog.
  return FilterPacketLog(creatorId);
}

XLONG CServerTableBase::SavePendingCashAndTableId(XULONG user) {
  XDOUBLE cash = GetPendingCash(user);
  // A NaN or infinite cash amount is stored as 0.0.
  if (!std::isfinite(cash)) cash = 0.0;
  const XULONG id = tableId;
  XLONG ok = 1;
  XLONG result = 0;
  // Both records are written even when the first write fails. Each holds the raw bytes of the
  // value.
  if (!db->WriteRaw(user, tableId, "pendingCash", kPendingCashKey, &cash, sizeof(cash), result) ||
      !result) {
    DrainDbErrors("CServerTableBase::SavePendingCashAndTableId: db call returned error:%s");
    ok = 0;
  }
  if (!db->WriteRaw(user, tableId, "tableId", kTableIdKey, &id, sizeof(id), result) || !result) {
    DrainDbErrors("CServerTableBase::SavePendingCashAndTableId: db call returned error:%s");
    ok = 0;
  }
  return ok;
}

XLONG CServerTableBase::DeleteStoredGame(XULONG user, const char* format) {
  XLONG ok = 1;
  // Every kind is deleted even after an earlier deletion fails. Any failure makes the result 0.
  for (const char* kind : kStoredKinds) {
    XLONG result = 0;
    if (!db->DeleteRaw(user, kind, result) || !result) {
      DrainDbErrors(format);
      ok = 0;
    }
  }
  return ok;
}

XLONG CServerTableBase::DeleteRestore() {
  return DeleteStoredGame(creatorId, "CServerTableBase::DeleteRestore: db call returned error:%s");
}

XLONG CServerTableBase::DropStoredGame(XULONG user) {
  static const char kText[] = "CServerTableBase::DropStoredGame: db call returned error:%s";
  XULONG count = 0;
  XLONG result = 0;
  // A count of 0 means the user has no stored game.
  if (!db->CountUserRaw(user, "tableId", count, result) || !result) {
    DrainDbErrors(kText);
    return 0;
  }
  // Nothing stored for him: nothing to drop.
  if (count == 0) return 1;
  void* data = nullptr;
  XULONG size = 0;
  if (!db->ReadRaw(user, "tableId", kTableIdKey, data, size, result) || !result) {
    DrainDbErrors(kText);
    return 0;
  }
  XULONG storedTable = 0;
  // A record of the wrong size counts as another table's, and it is left alone.
  const bool ours = data && size == sizeof(storedTable) &&
                    (memcpy(&storedTable, data, sizeof(storedTable)), storedTable == tableId);
  XFREE(data);
  // A game stored at another table is that table's to restore.
  if (!ours) return 1;
  return DeleteStoredGame(user, kText);
}

XLONG CServerTableBase::StoreUser(XULONG user) {
  // Without reconnectStore nothing is stored, and the call succeeds.
  if (!reconnectStore) return 1;
  // One stored game per user: an earlier one goes first.
  DeleteStoredGame(user, "CServerTableBase::RemoveCrashedUser: db call returned error:%s");
  if (!InitVarStore(CVarStore::SIZE)) return 0;
  if (!StoreServerData()) {
    varStore.Free();
    return 0;
  }
  // The steps go on after a failed write; each records its text.
  XLONG ok = SaveVarStore(user);
  ok = SaveReconnectLog(user) && ok;
  ok = SavePendingCashAndTableId(user) && ok;
  return ok;
}

XLONG CServerTableBase::StoreAndDeallocateUser(XULONG user) {
  // Only a seated user is stored. His store's result is ignored, every seat carrying his id is
  // released, and 1 is always returned.
  if (!IsUserSeated(user)) return 1;
  StoreUser(user);
  for (XLONG i = 0; i < numConnections; i++)
    if (playerConnections[i]->userId == user) SendDeallocateSlot(i, user);
  return 1;
}

XLONG CServerTableBase::RemoveCrashedUser(XULONG user) {
  // The exit's own store-and-release finds the user no longer seated and does nothing.
  StoreAndDeallocateUser(user);
  return SendExitSignal(user);
}

// ---- The restore of a table started in reconnect mode ----

XLONG CServerTableBase::StepRestore() {
  // restorePhase 1 waits for the client's end of replay, 2 restores the table, and 0 means the
  // restore is done. Phase 1 reads at most one packet per call.
  if (restorePhase == 1) {
    if (!tableNode->IsDataAvailable()) return 1;
    if (!tableNode->RecvKCBLPacket()) return 1;
    CKCBL& doc = tableNode->RecvDocument();
    const bool end = xTableHasItem(doc, "ReconnectEnd");
    const XULONG sender = SenderOf(tableNode);
    // Packets other than the returning player's end marker are read and dropped here.
    tableNode->RecvKCBLFree();
    // Only the returning player's client ends his replay; anything else waits no longer.
    if (end && sender == creatorId) restorePhase = 2;
    return 1;
  }
  if (restorePhase != 2) return 1;
  if (!RestoreServerData())
    return xErrorTxt("CServerTableBase::ServerHandler: Couldn't restore server data");
  // The stored records are deleted whether or not deletion succeeds, and the result is not
  // checked.
  DeleteRestore();
  varStore.Free();
  // The restore is over: the table runs on as any other, its time-outs no longer frozen.
  restorePhase = 0;
  SetReconnect(0);
  if (!TrigSendGameSpecData())
    return xErrorTxt(
        "CServerTableBase::ServerHandler: Couldn't trig game sp"
        "ec data");
  // creatorId is cleared only after the game data went out. Before that point, RestorePlayerData,
  // LoadVarStore and LoadAndFilterReconnectLog still key on it.
  creatorId = 0;
  return 1;
}
