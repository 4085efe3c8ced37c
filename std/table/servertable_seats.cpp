// Seats taken, kept and released, users leaving and crashing, and the seat status for the
// clients and the lobby.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/table/tablealloc.h"
#include "std/table/servertable.h"

namespace {

// The name a user shows at the table: his nickname, else his user name.
const char* ShownName(obdbUser& record) {
  // The record's last bytes are overwritten with terminators so that a name filling its whole
  // field still ends inside the record. The caller's record is changed in place.
  record.nickName[sizeof(record.nickName) - 1] = 0;
  record.userName[sizeof(record.userName) - 1] = 0;
  return record.nickName[0] ? record.nickName : record.userName;
}

}  // namespace

// The result is AllocateSlot's grant, unless the user's database record cannot be read, in which
// case the seat is freed again. Either way the client gets an AllocateSlotAnswer carrying Answer 0
// or the grant. The && chain returns 0 at the first send that fails, and the sends after it are
// skipped.
XLONG CServerTableBase::SendAllocateSlot(XLONG seat, XULONG user) {
  static const char kOp[] = "SendAllocateSlot";
  XLONG granted = AllocateSlot(seat, user);
  if (granted) {
    obdbUser record{};
    XLONG result = 0;
    if (!db->GetUserInfo(user, &record, result) || !result) {
      // The seat goes back, and the client hears so instead of waiting for ever.
      DrainDbErrors("CServerTableBase::SendAllocateSlot: db call returned error:%s");
      DeallocateSlot(seat);
      granted = 0;
    } else {
      playerConnections[seat]->SetName(ShownName(record));
      picIndexes[seat] = static_cast<XLONG>(record.picture);
      iconFlags[seat] = static_cast<XLONG>(record.numberK);
      // An owner who is set but no longer seated is replaced by the newcomer. A table whose
      // tableOwner is 0 has no owner and does not get one here.
      if (tableOwner && !IsUserSeated(tableOwner)) SetTableOwner(user);
    }
  }
  if (!SendLongs(slotAllocNode, kOp, "slotAllocNode", "AllocateSlotAnswer",
                 {{"Slot", seat}, {"Id", static_cast<XLONG>(user)}, {"Answer", granted}}))
    return 0;
  // The player's state and think bubble are reset only for a granted seat. The money, bubble, icon
  // and status data below go out for the seat whether or not it was granted.
  if (granted) {
    ZeroPlayer(seat);
    SetThinkBubble(seat);
  }
  return SendMoneyData(seat, 0) && SendThinkBubbles(0) && SendIconData(seat, 0) &&
         SendSlotStatusData();
}

// A seat that Seat gives no connection for returns 0 with nothing sent. Otherwise
// ReserveConnection's result is sent as the answer, and the seat data follows as in
// SendAllocateSlot, even when the reservation was refused.
XLONG CServerTableBase::SendReserveSlot(XLONG seat, XULONG user) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return 0;
  const XLONG answer = c->ReserveConnection(user);
  if (!SendLongs(slotAllocNode, "SendReserveSlot", "slotAllocNode", "ReserveSlotAnswer",
                 {{"Slot", seat}, {"Id", static_cast<XLONG>(user)}, {"Answer", answer}}))
    return 0;
  return SendMoneyData(seat, 0) && SendThinkBubbles(0) && SendIconData(seat, 0) &&
         SendSlotStatusData();
}

// A seat already marked departed is left as it is and counts as success. A seat that this user
// holds, unreserved, may be kept for the round by HoldSeatOnDeparture. ReleaseDepartedSeats later
// frees it through this same method. Every other case falls through to the release below.
XLONG CServerTableBase::SendDeallocateSlot(XLONG seat, XULONG user) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return 0;
  if (IsDeparted(seat)) return 1;
  if (c->IsTaken() && !c->IsReserved() && c->userId == user) {
    // A bet the round has taken is settled whether or not its player stays to see it.
    if (seat < MAX_DEPARTED_SEATS && HoldSeatOnDeparture(seat)) {
      // The mark is one bit per seat, so the seat number must be below MAX_DEPARTED_SEATS. For
      // example, seat 3 sets bit 0x8.
      departedSeats |= 1u << seat;
      return 1;
    }
    // Settling may have crashed him, which released the seat already.
    if (!c->IsTaken() || c->userId != user) return 1;
  }
  DeallocateSlot(seat);
  ZeroPlayer(seat);
  // The owner check runs after the release, so IsUserSeated no longer counts this seat. An owner
  // who still holds another seat stays owner. When nobody is seated, tableOwner keeps the departed
  // user's id.
  if (user == tableOwner && !IsUserSeated(user)) {
    // The owner is gone: the request waiting for him is refused, a seated user takes over.
    if (pendingRequest) SendRequestAnswerToManager(pendingRequest, 0);
    XULONG next = 0;
    if (FirstSeatedUser(next)) SetTableOwner(next);
  }
  if (!SendLongs(slotAllocNode, "SendDeallocateSlot", "slotAllocNode", "DeallocateSlot",
                 {{"Slot", seat}, {"Id", static_cast<XLONG>(user)}}))
    return 0;
  return SendSlotStatusData();
}

// Begin returns false when the user is already marked. Otherwise it returns true and records him
// while there is room. When the marks are full, it still returns true without recording him, and
// his End then finds nothing to remove.
bool CServerTableBase::SUserMarks::Begin(XULONG user) {
  for (XLONG i = 0; i < count; i++)
    if (users[i] == user) return false;
  if (count < CAPACITY) users[count++] = user;
  return true;
}

void CServerTableBase::SUserMarks::End(XULONG user) {
  for (XLONG i = 0; i < count; i++) {
    if (users[i] != user) continue;
    // The last mark fills the freed place, so the marks keep no order.
    users[i] = users[--count];
    return;
  }
}

// The order is: Exit packet, database SetUserTable, manager's UserLeft, store-and-release, crash
// if still playing, then seat status. When the Exit send fails none of the rest runs and 0 is
// returned. A database error is only drained. The mark is cleared on both paths.
XLONG CServerTableBase::SendExitSignal(XULONG user) {
  // Crashing a user who still plays leads back here: he leaves once.
  if (!exiting.Begin(user)) return 1;
  XLONG ok = SendLongs(slotAllocNode, "SendExitSignal", "slotAllocNode", "Exit",
                       {{"Id", static_cast<XLONG>(user)}});
  if (ok) {
    XLONG result = 0;
    if (!db->SetUserTable(user, 1, result) || !result)
      DrainDbErrors("CServerTableBase::SendExitSignal: db call returned error:%s");
    char id[16];
    // Sixteen bytes hold the widest 32-bit id, 4294967295, which is ten digits, plus its
    // terminator.
    snprintf(id, sizeof(id), "%" PRIu32, user);
    SendToManager("UserLeft", {id});
    if (storeAndRelease) StoreAndDeallocateUser(user);
    if (IsPlayerPlaying(user)) CrashUser(user);
    ok = SendSlotStatusData();
  }
  exiting.End(user);
  return ok;
}

// The exit runs first. Then each seat still carrying the user's id is released, so a user holding
// two seats loses both. One failed release makes the result 0, but the loop goes on.
XLONG CServerTableBase::UserLeaves(XULONG user) {
  if (!SendExitSignal(user)) return 0;
  XLONG ok = 1;
  for (XLONG i = 0; i < numConnections; i++)
    if (playerConnections[i]->userId == user && !SendDeallocateSlot(i, user)) ok = 0;
  return ok;
}

XLONG CServerTableBase::PlayerTimeOut(XLONG seat) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return 0;
  const XULONG user = c->userId;
  // The seat's own current user is passed, so SendDeallocateSlot takes its own-user branch and may
  // keep the seat for a running bet.
  if (!SendDeallocateSlot(seat, user))
    return xErrorf("CServerTableBase::PlayerTimeOut: SendDeallocateSlot failed for player: %ld "
                   "slot: %ld",
                   static_cast<long>(user), static_cast<long>(seat));
  return 1;
}

// The chain is: the manager hears UserCrashed, then RemoveCrashedUser stores, releases and exits
// him. The exit's IsPlayerPlaying check re-enters here, and that call returns 1 through the mark.
XLONG CServerTableBase::CrashUser(XULONG user) {
  // His exit asks whether he still plays, which crashes him again: once is enough.
  if (!crashing.Begin(user)) return 1;
  char text[16];
  snprintf(text, sizeof(text), "%" PRIu32, user);
  SendToManager("UserCrashed", {text});
  const XLONG ok = RemoveCrashedUser(user);
  crashing.End(user);
  return ok;
}

XLONG CServerTableBase::ReleaseDepartedSeats() {
  XLONG ok = 1;
  // The loop stops as soon as no seat is marked.
  for (XLONG i = 0; i < numConnections && departedSeats; i++) {
    if (!IsDeparted(i)) continue;
    // The mark is cleared before the release, because SendDeallocateSlot returns at once for a
    // seat still marked departed. The user's stored game is dropped only if it was stored at this
    // table.
    departedSeats &= ~(1u << i);
    const XULONG user = playerConnections[i]->userId;
    DropStoredGame(user);
    if (!SendDeallocateSlot(i, user)) ok = 0;
  }
  return ok;
}

XLONG CServerTableBase::IsUserSeated(XULONG user) {
  // User 0 is never seated. Reserved seats and seats held for a departed player do not count as
  // seated.
  if (!user) return 0;
  for (XLONG i = 0; i < numConnections; i++) {
    const CPlayerConnection* c = playerConnections[i];
    if (c->userId == user && !c->IsReserved() && !IsDeparted(i)) return 1;
  }
  return 0;
}

// The result is the user of the lowest-numbered seat that is taken, unreserved and not departed.
// The user argument is left untouched when 0 is returned.
XLONG CServerTableBase::FirstSeatedUser(XULONG& user) {
  for (XLONG i = 0; i < numConnections; i++) {
    const CPlayerConnection* c = playerConnections[i];
    if (c->IsTaken() && !c->IsReserved() && !IsDeparted(i)) {
      user = c->userId;
      return 1;
    }
  }
  return 0;
}

// ---- Seat status ----

XLONG CServerTableBase::SendSlotStatusData() {
  // The status packet holds one SlotStatus per connection, in seat order, and is followed by the
  // join-table data. The packet is sent even when building it failed, and that still counts as an
  // error. A failure here skips the join-table send.
  static const char kText[] = "CServerTableBase::SendSlotStatusData: slotStatusNode send failed";
  if (!slotStatusNode->SendInit()) return xErrorTxt(kText);
  CKCBL& doc = slotStatusNode->SendDocument();
  XLONG ok = doc.NewItem("SlotAllocStatus", KEND);
  for (XLONG i = 0; ok && i < numConnections; i++)
    ok = doc.NewItem("SlotStatus", KLONG, playerConnections[i]->GetSlotStatus(), KEND);
  if (!slotStatusNode->SendKCBLPacket() || !ok) return xErrorTxt(kText);
  return SendJoinTableData();
}

// Each free seat gets an S of 0 and 0 with no name. Each taken seat gets an S of the packed
// picture and flags with the user the seat is kept for, followed by an N carrying the name.
XLONG CServerTableBase::SendJoinTableData() {
  static const char kText[] = "CServerTableBase::SendJoinTableData: jointable node send failed";
  if (!joinTableNode->SendInit()) return xErrorTxt(kText);
  CKCBL& doc = joinTableNode->SendDocument();
  XLONG ok = doc.NewItem("Stat", KEND);
  for (XLONG i = 0; ok && i < numConnections; i++) {
    const CPlayerConnection* c = playerConnections[i];
    if (!c->IsTaken()) {
      ok = doc.NewItem("S", KLONG, 0, KLONG, 0, KEND);
      continue;
    }
    // A kept seat names the user it is kept for; only a seat in use shows the second seat.
    // Unsigned: a picture number from the database may be anything.
    XULONG flags = static_cast<XULONG>(iconFlags[i]);
    if (c->secondSeat && !c->IsReserved()) flags |= ICON_SECOND_SEAT;
    // For example, picture 5 and flags 2 pack to 5*256+2+1 = 1283. The +1 keeps a taken seat with
    // picture 0 and flags 0 at 1, apart from the free seat's 0.
    const XULONG packed = static_cast<XULONG>(picIndexes[i]) * 256u + flags + 1u;
    ok = doc.NewItem("S", KLONG, static_cast<XLONG>(packed), KLONG,
                     c->IsReserved() ? static_cast<XLONG>(c->reservedFor) : 0, KEND);
    if (!ok) break;
    if (c->name[0]) {
      ok = doc.NewItem("N", KSTRING, c->name, KEND);
    } else {
      xErrorTxt("CServerTableBase::SendJoinTableData: Unable to get name for a player");
      ok = doc.NewItem("N", KSTRING, "Error", KEND);
    }
  }
  if (!joinTableNode->SendKCBLPacket() || !ok) return xErrorTxt(kText);
  return 1;
}

XLONG CServerTableBase::SendJoinTableTrig(XLONG kind) {
  static const char* const kTriggers[] = {"Created", "Deleted", "Trig"};
  // Kind 0 is Created, 1 is Deleted and 2 is Trig. Any other kind returns 0 with nothing sent.
  if (kind < 0 || kind > 2) return 0;
  if (!joinTableNode->SendInit()) return 0;
  const XLONG ok = joinTableNode->SendDocument().NewItem(kTriggers[kind], KEND);
  return joinTableNode->SendKCBLPacket() && ok;
}

// ---- Owner and join requests ----

XLONG CServerTableBase::SetTableOwner(XULONG user) {
  // The owner changes here even when the database write below fails. The database is written only
  // while the manager link is in use.
  tableOwner = user;
  if (!processLinkInUse) return 1;
  XLONG result = 0;
  if (!db->SetTableOwner(tableId, user, result) || !result) {
    DrainDbErrors("CServerTableBase::SetTableOwner: db call returned error:%s");
    return 0;
  }
  return 1;
}

XLONG CServerTableBase::SendToManager(const char* command,
                                      std::initializer_list<const char*> strings) {
  // Without a manager link, nothing is sent and the call reports success, so callers go on as if
  // the manager had heard. The strings are added in order before the command is sent.
  if (!processLinkInUse || !processClient) return 1;
  for (const char* s : strings)
    if (!processClient->AddDataString(s)) return 0;
  return processClient->SendData(command);
}

XLONG CServerTableBase::SendRequestAnswerToManager(XULONG id, XLONG answer) {
  // A request refused at once leaves the one before the owner waiting.
  if (id == pendingRequest) pendingRequest = 0;
  char text[16];
  snprintf(text, sizeof(text), "%" PRIu32, id);
  // The answer goes to the manager as the id followed by "1" or "0".
  return SendToManager("RequestAnswer", {text, answer ? "1" : "0"});
}

namespace {

// A user id of the manager's text: decimal, within 32 bits, nothing after it.
bool ReadUserId(const char* text, XULONG& id) {
  // Examples: "42" gives 42. An empty string, "-1", "+1", "0", "12x" and "4294967296" are refused.
  // The sign is checked by hand because strtoull would otherwise accept "-1" and negate it.
  if (!text || !*text || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = strtoull(text, &end, 10);
  // errno catches values that overflow strtoull, and *end catches trailing characters.
  if (errno || *end || v == 0 || v > 0xFFFFFFFFull) return false;
  id = static_cast<XULONG>(v);
  return true;
}

}  // namespace

// One packet is handled per call, and its strings are read in the order the manager added them. A
// malformed id in a crash or quit packet is ignored with success.
XLONG CServerTableBase::HandleProcessManagerPackets() {
  const XLONG kind = processClient ? processClient->GetPacket() : CProcessClient::PACKET_NONE;
  if (kind == CProcessClient::PACKET_NONE) return 1;
  XULONG user = 0;
  switch (kind) {
    case CProcessClient::PACKET_REQUEST_PERMISSION: {
      // A table with no owner sends no answer to a permission request.
      if (!tableOwner) return 1;
      const char* id = processClient->GetDataString();
      if (!ReadUserId(id, user))
        return xErrorTxt("CServerTableBase::HandleProcessManagerPackets: RequestPermission "
                         "without a user id");
      if (!IsUserSeated(tableOwner)) return SendRequestAnswerToManager(user, 0);
      const char* reason = processClient->GetDataString();
      obdbUser record{};
      XLONG result = 0;
      if (!db->GetUserInfo(user, &record, result) || !result) {
        DrainDbErrors("CServerTableBase::HandleProcessManagerPackets: db call returned error:%s");
        return SendRequestAnswerToManager(user, 0);
      }
      // The request is queued rather than shown. PollRequestQueue forwards it to the owner later.
      return SendRequestToClient(user, ShownName(record), reason ? reason : "");
    }
    case CProcessClient::PACKET_REMOVE_CRASHED_USER:
      if (!ReadUserId(processClient->GetDataString(), user)) return 1;
      return RemoveCrashedUser(user);
    case CProcessClient::PACKET_SERVER_MSG: {
      const char* text = processClient->GetDataString();
      // With no text, or when the player node cannot start a packet, the message is dropped and 1
      // is returned.
      if (!text || !playerNode->SendInit()) return 1;
      const XLONG ok = playerNode->SendDocument().NewItem("ServerMsg", KSTRING, text, KEND);
      return playerNode->SendKCBLPacket() && ok;
    }
    case CProcessClient::PACKET_USER_QUIT:
      if (!ReadUserId(processClient->GetDataString(), user)) return 1;
      return SendExitSignal(user);
    default:
      return 1;
  }
}

// The checks run in this order: already seated or no free seat is refused; already pending or
// queued is dropped with no answer; a full queue is refused. Anything else is appended to the
// queue.
XLONG CServerTableBase::SendRequestToClient(XULONG user, const char* name, const char* reason) {
  // Nobody waits behind a request the owner could not grant: a user seated here already, or a
  // full table, is refused at once.
  if (IsUserSeated(user) || FirstFreeSeat() < 0) {
    xErrorf("CServerTableBase::SendRequestToClient: user %" PRIu32 " cannot be seated; refused",
            user);
    return SendRequestAnswerToManager(user, 0);
  }
  // One request per user: the one already waiting keeps its place.
  bool waiting = user == pendingRequest;
  // Without a queue, only the pending request is compared.
  if (requestQueue)
    for (requestQueue->First(); !waiting && requestQueue->Exists(); requestQueue->Next())
      waiting = static_cast<SJoinRequest*>(requestQueue->Get())->userId == user;
  if (waiting) {
    xErrorf("CServerTableBase::SendRequestToClient: user %" PRIu32
            " asks again while his request waits; dropped",
            user);
    return 1;
  }
  if (NumQueuedRequests() >= MAX_QUEUED_REQUESTS) {
    xErrorTxt("CServerTableBase::SendRequestToClient: Too many requests waiting");
    return SendRequestAnswerToManager(user, 0);
  }
  SJoinRequest* request = TableNew<SJoinRequest>();
  if (request) request->userId = user;
  // The request is deleted here both when it cannot be allocated and when it cannot be queued.
  if (!request || !requestQueue || !requestQueue->InsertLast(request)) {
    delete request;
    return xErrorTxt("CServerTableBase::SendRequestToClient: No memory for request!");
  }
  // Name and reason are copied after the insert, limited to NAME_LENGTH and REASON_LENGTH.
  xStrncpy(request->name, name ? name : "", SJoinRequest::NAME_LENGTH);
  xStrncpy(request->reason, reason ? reason : "", SJoinRequest::REASON_LENGTH);
  return 1;
}

XLONG CServerTableBase::PollRequestQueue() {
  // At most one request is forwarded per call, and only while no earlier one waits for the owner's
  // answer.
  if (!requestQueue || pendingRequest || !requestQueue->First()) return 1;
  SJoinRequest* request = static_cast<SJoinRequest*>(requestQueue->Get());
  // The head is taken off the queue before it is sent. A request whose send fails is lost without
  // an answer.
  requestQueue->Delete(1);
  XLONG ok = 1;
  if (!IsUserSeated(tableOwner)) {
    xErrorTxt("Bouncing request since table owner is not available!");
    ok = SendRequestAnswerToManager(request->userId, 0);
  } else {
    CKCBL& doc = slotAllocNode->SendDocument();
    // The owner alone receives the JoinRequest, wrapped in his private player data, with the
    // requester's id, name and reason.
    ok = slotAllocNode->SendInit() &&
         SendEnterPrivatePlayerData(&doc, "JoinRequest", tableOwner, 0) &&
         doc.NewItem("RequestId", KLONG, request->userId, KEND) &&
         doc.NewItem("Name", KSTRING, request->name, KEND) &&
         doc.NewItem("Reason", KSTRING, request->reason, KEND) && SendExitPlayerData(&doc);
    ok = slotAllocNode->SendKCBLPacket() && ok;
    // pendingRequest is set only after a successful send, so the queue waits only on a request
    // that reached the owner.
    if (ok) pendingRequest = request->userId;
  }
  delete request;
  return ok;
}
