// The clients' requests on the slot-alloc node: joining, clock comparisons, seats and the
// owner's answers to join requests. Every request is taken from the user behind the packet's
// source; the ids written inside must agree with him.
#include <cinttypes>
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "std/table/servertable.h"
#include "std/table/tablealloc.h"

namespace {

// Results of EnterRequest: the chunk is missing, found with its user id read, or found but
// unreadable.
enum { CHUNK_ABSENT, CHUNK_FOUND, CHUNK_CORRUPT };

// Enters the request chunk `name` and reads its user id.
int EnterRequest(CKCBL& doc, const char* name, XLONG& user) {
  // Starts from the main chunk each time, so ServeSeatRequest can try one request name after
  // another on the same document.
  doc.MainChunk();
  if (!doc.FirstItem() || !doc.FindSubChunk("PrivatePlayerData", name)) return CHUNK_ABSENT;
  if (!doc.GetLong(2, &user) || !doc.EnterChunk()) return CHUNK_CORRUPT;
  return CHUNK_FOUND;
}

}  // namespace

// 0 when there is no sender map; SenderIs and ServeRequestAnswer take 0 as an unknown sender and
// refuse it.
XULONG CServerTableBase::SenderOf(CCommNode* node) {
  return senderMap ? senderMap->UserOf(node->GetPacketSource()) : 0;
}

// Passes a chunk only when the user id written in it is the packet's sender and that user holds
// the seat; a wrong sender is logged, a wrong seat is refused silently.
bool CServerTableBase::ChunkAllowed(CCommNode* node, XULONG userId, XLONG seat) {
  const XULONG sender = SenderOf(node);
  if (sender != userId) {
    xErrorf("CServerTableBase::RecvEnterPlayerData: a chunk of user %" PRIu32
            " from user %" PRIu32 " was dropped",
            userId, sender);
    return false;
  }
  // A player speaks only for a seat he holds.
  const CPlayerConnection* c = Seat(seat);
  return c && c->userId == userId;
}

// Accepts when the sender is known and equals the id written in the request; otherwise the request
// is logged as dropped and a known sender is crashed. Example: id 42 sent by user 17 crashes user
// 17.
XLONG CServerTableBase::SenderIs(XULONG sender, XLONG claimed, const char* request) {
  if (sender != 0 && static_cast<XULONG>(claimed) == sender) return 1;
  xErrorf("CServerTableBase::CheckForClientRequests: %s of user %" PRIu32
          " sent by user %" PRIu32 " was dropped",
          request, static_cast<XULONG>(claimed), sender);
  if (sender) CrashUser(sender);
  return 0;
}

// Sends keyword followed by one KLONG item per entry, stopping at the first item that fails;
// failed then names that item, or the keyword. A half-built packet is still sent before the error
// returns. Returns 1 on success.
XLONG CServerTableBase::SendLongs(CCommNode* node, const char* op, const char* label,
                                  const char* keyword, std::initializer_list<SLongItem> items) {
  if (!node->SendInit()) return xErrorf("CServerTableBase::%s: %s SendInit failed", op, label);
  CKCBL& doc = node->SendDocument();
  XLONG ok = doc.NewItem(keyword, KEND);
  const char* failed = keyword;
  for (const SLongItem& item : items) {
    if (!ok) break;
    ok = doc.NewItem(item.name, KLONG, item.value, KEND);
    failed = item.name;
  }
  if (!ok) {
    node->SendKCBLPacket();
    return xErrorf("CServerTableBase::%s: %s NewItem '%s' failed", op, label, failed);
  }
  if (!node->SendKCBLPacket())
    return xErrorf("CServerTableBase::%s: %s SendKCBLPacket failed", op, label);
  return 1;
}

// Looks at the front slot-alloc packet without taking it from the queue. Reconnect and time-diff
// requests, and a DeAllocateSlot for seat -1 while no creator is set, are taken and served here;
// everything else is only unparsed with SnoopFreeKCBL and stays queued for CheckWantAlloc.
XLONG CServerTableBase::CheckForClientRequests() {
  CCommNode* node = slotAllocNode;
  if (!node->SnoopIsDataAvailable()) return 1;
  // An unreadable packet is deleted, so it does not block the queue on every later turn.
  if (!node->SnoopRecvKCBLPacket()) {
    node->SnoopDeletePacket();
    xErrorTxt("CServerTableBase::CheckForClientRequests: an unreadable message was dropped");
    return 1;
  }
  const XULONG sender = SenderOf(node);
  CKCBL& doc = node->RecvDocument();
  // The request is taken out of the queue before it is served; the answers may turn frames.
  auto take = [node] {
    node->SnoopFreeKCBL();
    node->SnoopDeletePacket();
  };
  struct SJoinStep {
    const char* request;
    XLONG (CServerTableBase::*serve)(XULONG);
  };
  static constexpr SJoinStep kJoinSteps[] = {
      {"RequestReconnect", &CServerTableBase::ServeReconnect},
      {"RequestTimeDiff", &CServerTableBase::ServeTimeDiff},
  };
  for (const SJoinStep& step : kJoinSteps) {
    if (!xTableHasItem(doc, step.request)) continue;
    XLONG id = 0;
    // The id is read before take, since take frees the parsed document.
    const bool read = doc.GetItem("Id", KLONG, &id, KEND);
    take();
    if (!read) {
      xErrorf("CServerTableBase::CheckForClientRequests: slotAllocNode GetItem id failed for %s",
              step.request);
      return 1;
    }
    if (!SenderIs(sender, id, step.request)) return 1;
    return (this->*step.serve)(sender);
  }
  XLONG user = 0;
  // While creatorId is set, DeAllocateSlot is not looked at and the packet waits.
  const int found = creatorId ? CHUNK_ABSENT : EnterRequest(doc, "DeAllocateSlot", user);
  if (found == CHUNK_ABSENT) {
    // Seat requests and answers are CheckWantAlloc's; while a creator is set everything waits.
    node->SnoopFreeKCBL();
    return 1;
  }
  XLONG seat = 0;
  const bool hasSlot = found == CHUNK_FOUND && doc.GetItem("Slot", KLONG, &seat, KEND);
  // Only leaving the table (slot -1) is served here: a DeAllocateSlot for seat 3 stays queued for
  // ServeSeatRequest, which checks that the sender holds seat 3.
  if (hasSlot && seat != -1) {
    node->SnoopFreeKCBL();
    return 1;
  }
  // From here the packet is consumed, corrupt ones included.
  take();
  if (found == CHUNK_CORRUPT) {
    xErrorTxt("CServerTableBase::CheckForClientRequests: DeAllocateSlot corrupt");
    return 1;
  }
  if (!SenderIs(sender, user, "DeAllocateSlot")) return 1;
  if (!hasSlot) {
    xErrorTxt("CServerTableBase::CheckForClientRequests: GetItem 'Slot' failed");
    CrashUser(sender);
    return 1;
  }
  if (!UserLeaves(sender)) {
    xErrorTxt("CServerTableBase::CheckForClientRequests: SendExitSignal failed");
    CrashUser(sender);
  }
  return 1;
}

// Answers the request, then opens a temporary node with the user's id. Outside reconnectMode the
// user gets the game spec and, after the log, the player-node data; in reconnectMode the stored
// player data is restored and every seat is sent. Both paths end with Hello on the table node and
// ReconnectEnd on the reconnect node, then the node is deleted. Failures in the middle crash the
// user but do not stop the closing sends.
XLONG CServerTableBase::ServeReconnect(XULONG user) {
  static const char kOp[] = "CheckForClientRequests";
  if (!SendLongs(slotAllocNode, kOp, "slotAllocNode", "RequestReconnectAnswer",
                 {{"Id", static_cast<XLONG>(user)}, {"Answer", 1}}))
    return 0;
  xHandler();
  extraNode = TableNew<CCommNode>();
  if (!extraNode)
    return xErrorTxt("CServerTableBase::CheckForClientRequests: No memory for reconnect node");
  extraNode->SetId(user);
  extraNode->SetLog(commLog);
  if (!extraNode->SetName(GetGameCode(), "", tableId, 0, 0) ||
      !extraNode->SetObjName(GetGameCode(), GetSideName()) ||
      !extraNode->InitCommNode(GetNodeType())) {
    delete extraNode;
    extraNode = nullptr;
    return xErrorTxt("CServerTableBase::CheckForClientRequests: Couldn't init reconnect node");
  }
  extraNode->RecvDocument().RestartMode(0);
  if (!reconnectMode) {
    if (!TrigSendGameSpecData()) {
      xErrorTxt(
          "CServerTableBase::CheckForClientRequests: Couldn't trig game sp"
          "ec data");
      CrashUser(user);
    }
  } else {
    // The returning player's seats come back from the store, then what stands is sent to him.
    XLONG ok = RestorePlayerData() && SendPlayerNodeReconnectData(user) && extraNode->SendInit();
    if (ok) {
      CKCBL& doc = extraNode->SendDocument();
      // One S item per seat in seat order, with playing, betFlag, secondSeat and userId.
      ok = doc.NewItem("PlayerSeats", KEND);
      for (XLONG i = 0; ok && i < numConnections; i++) {
        const CPlayerConnection* c = playerConnections[i];
        ok = doc.NewItem("S", KLONG, c->playing, KLONG, c->betFlag, KLONG, c->secondSeat, KLONG,
                         c->userId, KEND);
      }
      ok = extraNode->SendKCBLPacket() && ok;
    }
    if (!ok) CrashUser(user);
  }
  SendLogTo(extraNode, user);
  if (!reconnectMode) {
    SendPlayerNodeReconnectData(user);
    xHandler();
  }
  XLONG ok = SendLongs(tableNode, kOp, "tableNode", "Hello", {{"Id", static_cast<XLONG>(user)}}) &&
             SendLongs(extraNode, kOp, "reconnectNode", "ReconnectEnd", {});
  xHandler();
  xHandler();
  if (reconnectMode) restorePhase = 1;
  delete extraNode;
  extraNode = nullptr;
  return ok;
}

// Marks the creator alive when he asks, drops any comparison already under way for this user, and
// starts a new one named with ":timeDiff". A set-up failure returns 0; a failed insert deletes the
// server but the answer is still sent.
XLONG CServerTableBase::ServeTimeDiff(XULONG user) {
  if (user == creatorId) creatorAlive = 1;
  // One comparison per user: a repeated request replaces the one under way.
  for (timeDiffServers.First(); timeDiffServers.Exists();) {
    CTimeDiffServer* old = static_cast<CTimeDiffServer*>(timeDiffServers.Get());
    if (old->GetId() != user) {
      timeDiffServers.Next();
      continue;
    }
    delete old;
    timeDiffServers.Delete(1);
  }
  CTimeDiffServer* server = TableNew<CTimeDiffServer>();
  if (!server)
    return xErrorTxt("CServerTableBase::CheckForClientRequests: No memory for timediffserver");
  server->SetId(user);
  if (!server->SetName(GetGameCode(), ":timeDiff", tableId, 0, 0) ||
      !server->SetObjName(GetGameCode(), "Server") || !server->Init(commLog)) {
    xErrorTxt(server->GetErrorMsg() ? server->GetErrorMsg()
                                    : "CServerTableBase::CheckForClientRequests: timediffserver "
                                      "init failed");
    delete server;
    return 0;
  }
  if (!timeDiffServers.InsertLast(server)) {
    xErrorTxt("Couldn't insert timediffserver last in linked list");
    delete server;
  }
  return SendLongs(slotAllocNode, "CheckForClientRequests", "slotAllocNode",
                   "RequestTimeDiffAnswer", {{"Id", static_cast<XLONG>(user)}, {"Answer", 1}});
}

// Runs one Handler pass of each comparison and removes those that failed or whose client is done;
// returns 1 in every case, so ServerHandler goes on.
XLONG CServerTableBase::HandleTimeDiff() {
  for (timeDiffServers.First(); timeDiffServers.Exists();) {
    CTimeDiffServer* server = static_cast<CTimeDiffServer*>(timeDiffServers.Get());
    const XLONG ok = server->Handler();
    // A comparison a client spoiled ends only that comparison, not everyone's table.
    if (!ok) xErrorTxt(server->GetErrorMsg() ? server->GetErrorMsg() : "CTimeDiffServer failed");
    if (ok && !server->IsClientDone()) {
      timeDiffServers.Next();
      continue;
    }
    delete server;
    timeDiffServers.Delete(1);
  }
  return 1;
}

// Takes the next slot-alloc packet off the queue: a RequestAnswer goes to ServeRequestAnswer,
// anything else to ServeSeatRequest, and the document is freed after either.
XLONG CServerTableBase::CheckWantAlloc() {
  CCommNode* node = slotAllocNode;
  if (!node->IsDataAvailable()) return 1;
  if (!node->RecvKCBLPacket()) {
    xErrorTxt("CServerTableBase::CheckWantAlloc: an unreadable message was dropped");
    return 1;
  }
  const XULONG sender = SenderOf(node);
  const XLONG ok =
      xTableHasItem(node->RecvDocument(), "RequestAnswer") ? ServeRequestAnswer(sender) : ServeSeatRequest(sender);
  node->RecvKCBLFree();
  return ok;
}

// The answer is passed on as 1 for any nonzero value, 0 otherwise; a dropped answer still returns
// 1, so ServerHandler goes on.
XLONG CServerTableBase::ServeRequestAnswer(XULONG sender) {
  XLONG id = 0, answer = 0;
  if (!slotAllocNode->RecvDocument().GetItem("RequestAnswer", KLONG, &id, KLONG, &answer, KEND)) {
    xErrorTxt("CServerTableBase::CheckWantAlloc: RequestAnswer corrupt");
    return 1;
  }
  // Only the seated owner answers, and only the request that waits for him.
  if (sender == 0 || sender != tableOwner || !IsUserSeated(sender) || pendingRequest == 0 ||
      static_cast<XULONG>(id) != pendingRequest) {
    xErrorf("CServerTableBase::CheckWantAlloc: RequestAnswer %" PRIu32 " of user %" PRIu32
            " was dropped (owner %" PRIu32 ", pending %" PRIu32 ")",
            static_cast<XULONG>(id), sender, tableOwner, pendingRequest);
    return 1;
  }
  SendRequestAnswerToManager(static_cast<XULONG>(id), answer ? 1 : 0);
  return 1;
}

// Tries AllocateSlot, ReserveSlot, then DeAllocateSlot and serves the first found. The loop's
// kind++ still runs after a find, so --kind steps back: a ReserveSlot found at kind 1 leaves kind
// 2, and --kind gives 1.
XLONG CServerTableBase::ServeSeatRequest(XULONG sender) {
  enum { ALLOCATE, RESERVE, DEALLOCATE };
  static const char* const kRequests[] = {"AllocateSlot", "ReserveSlot", "DeAllocateSlot"};
  CKCBL& doc = slotAllocNode->RecvDocument();
  XLONG kind = ALLOCATE, user = 0;
  int found = CHUNK_ABSENT;
  for (; kind <= DEALLOCATE && found == CHUNK_ABSENT; kind++)
    found = EnterRequest(doc, kRequests[kind], user);
  if (found == CHUNK_ABSENT) return 1;
  const char* request = kRequests[--kind];
  if (found == CHUNK_CORRUPT) {
    xErrorf("CServerTableBase::CheckWantAlloc: %s corrupt", request);
    return 1;
  }
  if (!SenderIs(sender, user, request)) return 1;
  XLONG seat = 0;
  // A request without a Slot item crashes the sender.
  if (!doc.GetItem("Slot", KLONG, &seat, KEND)) {
    xErrorf("CServerTableBase::CheckWantAlloc: GetItem 'Slot' failed for %s", request);
    CrashUser(sender);
    return 1;
  }
  // A seat outside the table changes nothing; -1 means any free seat, or leaving.
  const CPlayerConnection* c = Seat(seat);
  switch (kind) {
    case ALLOCATE:
      // Seat -1 takes the lowest free seat; the allocation is only sent when Seat finds a
      // connection for the chosen seat.
      if (seat == -1) seat = FirstFreeSeat();
      if (Seat(seat) && !SendAllocateSlot(seat, sender))
        return xErrorf(
            "CServerTableBase::CheckWantAlloc: SendAllocateSlot failed for player: %ld slot: %ld",
            static_cast<long>(sender), static_cast<long>(seat));
      return 1;
    case RESERVE:
      if (c) SendReserveSlot(seat, sender);
      return 1;
    default:
      // Seat -1 means leaving the table; a specific seat is only freed when the sender holds it.
      if (seat == -1) return UserLeaves(sender);
      if (c && c->userId == sender && !SendDeallocateSlot(seat, sender))
        return xErrorf(
            "CServerTableBase::CheckWantAlloc: SendDeallocateSlot failed for player: %ld slot: "
            "%ld",
            static_cast<long>(sender), static_cast<long>(seat));
      return 1;
  }
}

// A slot status of 0 counts as free; -1 when every seat is taken.
XLONG CServerTableBase::FirstFreeSeat() {
  for (XLONG i = 0; i < numConnections; i++)
    if (playerConnections[i]->GetSlotStatus() == 0) return i;
  return -1;
}

// Reads at most 64 join-table packets per turn and drops them; if any carried ReqStat, one
// SendJoinTableData answers them together.
XLONG CServerTableBase::CheckStatReq() {
  bool asked = false;
  // Everything else sent here is dropped; many asks in one turn get one answer.
  for (XLONG n = 0; n < 64 && joinTableNode->IsDataAvailable(); n++) {
    if (!joinTableNode->RecvKCBLPacket()) continue;
    asked = asked || xTableHasItem(joinTableNode->RecvDocument(), "ReqStat");
    joinTableNode->RecvKCBLFree();
  }
  return asked ? SendJoinTableData() : 1;
}
