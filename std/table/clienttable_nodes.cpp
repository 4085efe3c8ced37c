// What the table, slot-alloc and slot-status nodes bring the client table: state changes, the
// game's packets, the reconnect's end, seats taken and left, join requests and the seats' status.
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "std/table/clienttable.h"
#include "std/table/clienttable_read_internal.h"
#include "std/table/tablepanel.h"

using clienttable_read::FirstKeyword;
using clienttable_read::Is;
using clienttable_read::Long;
using clienttable_read::LookAtNext;

// The default takes no action on reservations and reports success.
XLONG CClientTableBase::HandleReserve(XLONG, XULONG, XLONG) { return 1; }

// Looks at the next table packet without receiving it. Items the base handles are removed from the
// queue. Any other packet is only released from the document and stays queued for TakeGamePacket.
XLONG CClientTableBase::CheckTableNode() {
  if (!LookAtNext(tableNode)) return 1;
  CKCBL& doc = tableNode->RecvDocument();
  const char* first = FirstKeyword(doc);
  XLONG value = 0;
  bool taken = true;
  XLONG ok = 1;
  if (Is(first, "Hello")) {
    // This user's replay is over; nothing more to do with it here.
  } else if (Is(first, "ChangeGameState")) {
    // A game-state change always moves the client state to STATE_GAME as well.
    if (doc.GetLong(0, &value)) {
      clientState = STATE_GAME;
      gameState = value;
    }
  } else if (Is(first, "ChangeClientState")) {
    // Client states outside 0 to 4 are removed from the queue but ignored.
    if (doc.GetLong(0, &value) && value >= STATE_START && value <= STATE_GAME) clientState = value;
  } else if (Is(first, "ReconnectEnd")) {
    ok = HandleReconnectEndItem();
  } else if (Is(first, "PlayerSeats") && reconnectMode) {
    ok = HandlePlayerSeats();
  } else {
    taken = false;
  }
  if (taken) {
    tableNode->SnoopFreeKCBL();
    tableNode->SnoopDeletePacket();
  } else {
    tableNode->SnoopFreeKCBL();
  }
  return ok;
}

XLONG CClientTableBase::TakeGamePacket(bool commandsToGame) {
  CCommNode* node = tableNode;
  if (!node || !node->IsDataAvailable()) return 0;
  // Unlike CheckTableNode, this receives the packet, so the packet leaves the queue whether or not
  // it goes to the game.
  if (!node->RecvKCBLPacket()) return -1;
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  const char* first = doc.FirstItem() ? doc.GetKeyword() : "";
  // The base looks at one packet a turn; what reaches the game after it may still be the base's.
  XLONG value = 0;
  if (Is(first, "ChangeGameState") && doc.GetLong(0, &value)) {
    clientState = STATE_GAME;
    gameState = value;
  } else if (Is(first, "ChangeClientState") && doc.GetLong(0, &value)) {
    if (value >= STATE_START && value <= STATE_GAME) clientState = value;
  } else if (Is(first, "ReconnectEnd")) {
    node->RecvKCBLFree();
    // Freed before the handler runs. The result is 0 on success and -1 on failure.
    return HandleReconnectEndItem() ? 0 : -1;
  } else if (!Is(first, "Hello") &&
             (commandsToGame || (!Is(first, "Command") && !Is(first, "PlayerSeats")))) {
    // Rewinds so the game starts at the first item.
    doc.MainChunk();
    doc.FirstItem();
    return 1;
  }
  node->RecvKCBLFree();
  return 0;
}

XLONG CClientTableBase::HandleReconnectEndItem() {
  // Runs once, whether the item comes through CheckTableNode or through TakeGamePacket.
  if (reconnectEnded) return 1;
  reconnectEnded = 1;
  // The frozen time-out of a resumed table runs again.
  timeOutFreeze = 0;
  if (!HandleReconnectEnd()) return xErrorTxt("CClientTableBase::HandleReconnectEnd failed");
  if (glb && glb->activeScreen) {
    glb->activeScreen->SetFlipScreen(1);
    glb->activeScreen->SetSystemPalette();
  }
  // Deleting the reconnect node ends the replay callbacks.
  delete extraNode;
  extraNode = nullptr;
  // Whether or not "ReconnectEnd" goes out, the table plays on.
  if (reconnectMode) SendIdItem("ReconnectEnd");
  return 1;
}

// Reads one "S" item per seat, in seat order, and stops at the first item that is missing,
// differently named or unreadable. Only this user's entries are applied: the seat is allocated
// locally when needed and its flags are copied. If this user holds any seat, the seat buttons are
// turned off.
XLONG CClientTableBase::HandlePlayerSeats() {
  CKCBL& doc = tableNode->RecvDocument();
  doc.MainChunk();
  doc.FirstItem();
  bool any = false;
  for (XLONG i = 0; i < numConnections; i++) {
    if (!doc.NextItem(0) || !Is(doc.GetKeyword() ? doc.GetKeyword() : "", "S")) break;
    XLONG playing = 0, bet = 0, second = 0, user = 0;
    if (!doc.GetLong(0, &playing) || !doc.GetLong(1, &bet) || !doc.GetLong(2, &second) ||
        !doc.GetLong(3, &user))
      break;
    if (static_cast<XULONG>(user) != userId || !userId) continue;
    CPlayerConnection* c = playerConnections[i];
    // A seat that cannot be allocated locally is skipped.
    if (c->userId != userId && !AllocateSlot(i, userId)) continue;
    c->playing = playing;
    c->betFlag = bet;
    c->secondSeat = second;
    any = true;
  }
  if (any) DisableSlotAllocButtons();
  return 1;
}

XLONG CClientTableBase::CheckSlotAllocNode() {
  CCommNode* node = slotAllocNode;
  if (!LookAtNext(node)) return 1;
  CKCBL& doc = node->RecvDocument();
  const char* first = FirstKeyword(doc);
  auto take = [node] {
    node->SnoopFreeKCBL();
    node->SnoopDeletePacket();
  };
  XLONG seat = -1, id = 0, answer = 0;
  XULONG chunkUser = 0;
  // A first item of type 2 is read as a "JoinRequest" player chunk. It is always removed from the
  // queue, whether or not it can be read.
  if (doc.ItemType() == 2) {
    if (!RecvEnterPrivatePlayerData(node, seat, chunkUser, "JoinRequest")) {
      take();
      return 1;
    }
    if (seat >= 0) {
      XLONG request = 0;
      const char* name = nullptr;
      const char* reason = nullptr;
      doc.FirstItem();
      // The name is read only when "RequestId" is found; the reason is searched from the first
      // item on its own.
      if (doc.GetItem("RequestId", KLONG, &request, KEND) && doc.FindItem("Name"))
        name = doc.GetString(0);
      doc.FirstItem();
      if (doc.FindItem("Reason")) reason = doc.GetString(0);
      // Ids of 0 or below are ignored. A new request replaces any pending one.
      if (request > 0) {
        pendingJoinRequest = static_cast<XULONG>(request);
        xStrncpy(joinName, name ? name : "", sizeof(joinName) - 1);
        xStrncpy(joinReason, reason ? reason : "", sizeof(joinReason) - 1);
        if (panel && panel->IsReady()) panel->ShowJoinRequest(joinName, joinReason);
      }
    }
    take();
    return 1;
  }
  const bool dealloc = Is(first, "DeallocateSlot");
  const bool alloc = Is(first, "AllocateSlotAnswer");
  const bool reserve = Is(first, "ReserveSlotAnswer");
  // Other messages stay queued, notably the joining answers WaitAnswer looks for.
  if (!dealloc && !alloc && !reserve) {
    // Answers to this client's joining are the joining steps'; the rest goes at the turn's end.
    node->SnoopFreeKCBL();
    return 1;
  }
  if (!Long(doc, "Slot", seat)) {
    take();
    return xErrorTxt("CClientTableBase::CheckChangeState couldn't get slot");
  }
  if (!Long(doc, "Id", id)) {
    take();
    return xErrorTxt("CClientTableBase::CheckChangeState couldn't get id");
  }
  const XULONG who = static_cast<XULONG>(id);
  if (dealloc) {
    take();
    // A deallocation naming no valid seat is removed from the queue and ignored.
    if (!IsSeat(seat)) return 1;
    DeallocateSlot(seat);
    return HandleDeallocate(seat, who);
  }
  if (!Long(doc, "Answer", answer)) {
    take();
    return xErrorTxt("CClientTableBase::CheckChangeState couldn't get answer");
  }
  take();
  XLONG passed = 0;
  // passed is 1 when this user got the seat, 0 for another user or an invalid seat, and -1 when
  // this user's request was refused. On a granted reservation, the seat's user id is cleared.
  if (answer == 1) {
    if (IsSeat(seat)) {
      if (alloc && !AllocateSlot(seat, who)) return 0;
      if (reserve) playerConnections[seat]->userId = 0;
      passed = who == userId ? 1 : 0;
    }
  } else if (IsSeat(seat) && who == userId) {
    passed = -1;
  }
  // RunSeatButtons reads this in state 5.
  if (who == userId) lastSeatAnswer = passed;
  return alloc ? HandleAllocate(seat, who, passed) : HandleReserve(seat, who, passed);
}

XLONG CClientTableBase::CheckSlotStatusNode() {
  // Drains every queued status packet each turn.
  while (slotStatusNode->NumRecvQuePackets() > 0) {
    if (!slotStatusNode->RecvKCBLPacket()) continue;
    CKCBL& doc = slotStatusNode->RecvDocument();
    if (Is(FirstKeyword(doc), "SlotAllocStatus")) {
      // One "SlotStatus" is expected per seat, in order. A short list is an error, and the seats
      // already read keep their new values.
      for (XLONG i = 0; i < numConnections; i++) {
        XLONG status = 0;
        if (!doc.NextItem(0) || !doc.GetKeyword() || !Is(doc.GetKeyword(), "SlotStatus") ||
            !doc.GetLong(0, &status)) {
          slotStatusNode->RecvKCBLFree();
          return xErrorTxt("CClientTableBase::CheckAllocStatusData couldn't get slotstatus");
        }
        slotStatus[i] = status;
      }
    }
    slotStatusNode->RecvKCBLFree();
  }
  return 1;
}
