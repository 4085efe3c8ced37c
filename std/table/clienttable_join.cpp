// The client table base around the round: joining (clock comparison, then the replay of the
// round so far), the replay filter, the seat buttons, leaving, join requests and the boxes of
// server messages.
#include <cstring>

#include "corvex/comm/commclient.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gui/control.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "std/main/dialogtext.h"
#include "std/table/clienttable.h"
#include "std/table/tablealloc.h"

namespace {

// The server-message box of "xrs/message.xrs": its icon, its one-line title and its text area; the
// kinds of message, each with its square icon in the strip "iconBm".
constexpr XLONG kMessageIcon = 11;
// The box's one-line title; with the text area in 14 it is filled by SetControlText on each
// message.
constexpr XLONG kMessageTitle = 12;
constexpr XLONG kMessageText = 14;
constexpr XLONG kMessageKinds = 10;
// Icons sit side by side in "iconBm": kind k is cut from x = k * 48, so kind 3 starts at x = 144.
constexpr XLONG kMessageIconSize = 48;

// A live table message that arrived during the replay, with the session it came in.
struct SHeldPacket {
  // An owned copy of the message bytes, freed by FreeHeld or when the oldest entry is dropped at
  // MAX_HELD.
  XUBYTE* data;
  XULONG size;
  // The table node's session index when the message arrived; HandOver replays the message with it.
  XULONG session;
};

// A null keyword never matches; the comparison ignores case.
bool Is(const char* a, const char* b) { return a && xStricmp(a, b) == 0; }

// What a message is to the replay filter.
struct SPeek {
  bool reconnectEnd = false;
  bool hello = false;
  XLONG helloId = 0;
};

// Reads a copy of the message into a local document. A message that cannot be imported, is too
// large for Import's signed length, or has no first item comes back with every field false or
// zero.
SPeek Peek(const void* data, XULONG size) {
  SPeek p;
  CKCBL doc;
  if (size > 0x7FFFFFFF || !doc.Import(static_cast<const char*>(data), static_cast<XLONG>(size)))
    return p;
  doc.RestartMode(0);
  doc.MainChunk();
  if (!doc.FirstItem()) return p;
  p.reconnectEnd = Is(doc.GetKeyword(), "ReconnectEnd");
  p.hello = Is(doc.GetKeyword(), "Hello");
  // The "Id" is searched from the first item again, so its position within "Hello" does not
  // matter.
  if (p.hello) {
    doc.FirstItem();
    doc.GetItem("Id", KLONG, &p.helloId, KEND);
  }
  return p;
}

void ServerMsgCallback(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  // Button 13 closes the box.
  if (msg == GUIMSG_RELEASED && control == 13 && data)
    static_cast<CClientTableBase*>(data)->SetMessageClosed();
}

}  // namespace


// "ReconnectEnd" goes on the table node with no Id. Every other item goes on the slot-alloc node
// followed by this user's Id. The packet is sent even when building it failed, but the result is
// then 0.
XLONG CClientTableBase::SendIdItem(const char* item) {
  CCommNode* node = Is(item, "ReconnectEnd") ? tableNode : slotAllocNode;
  if (!node->SendInit()) return 0;
  CKCBL& doc = node->SendDocument();
  XLONG ok = doc.NewItem(item, KEND);
  if (!Is(item, "ReconnectEnd")) ok = ok && doc.NewItem("Id", KLONG, userId, KEND);
  return node->SendKCBLPacket() && ok;
}

// Returns 0 only on timeout or on a matching answer that lacks "Id" or "Answer". Otherwise it
// returns 1 with `result` set: -2 means nothing yet, 0 means the answer was for another user, and
// any other value is the answer itself. Each call counts one turn, so the error comes on the 752nd
// call after the caller reset answerWait.
XLONG CClientTableBase::WaitAnswer(const char* answer, const char* caller, XLONG& result) {
  result = -2;  // nothing yet
  if (answerWait > ANSWER_WAIT_TURNS)
    return xErrorf("CClientTableBase::%s: Request Timeout!", caller);
  answerWait++;
  CCommNode* node = slotAllocNode;
  // The first message, whether or not the turn's other steps have looked at it.
  if (node->NumRecvQuePackets() == 0 || !node->SnoopRecvKCBLPacket()) return 1;
  CKCBL& doc = node->RecvDocument();
  doc.MainChunk();
  if (!doc.FirstItem() || !Is(doc.GetKeyword(), answer)) {
    node->SnoopFreeKCBL();
    return 1;
  }
  XLONG id = 0, value = 0;
  doc.FirstItem();
  const bool gotId = doc.GetItem("Id", KLONG, &id, KEND);
  doc.FirstItem();
  const bool gotAnswer = doc.GetItem("Answer", KLONG, &value, KEND);
  node->SnoopFreeKCBL();
  // A matching answer is removed from the queue even when its fields turn out to be missing.
  node->SnoopDeletePacket();
  if (!gotId) return xErrorf("CClientTableBase::%s: Can't get id", caller);
  if (!gotAnswer) return xErrorf("CClientTableBase::%s: Can't get answer", caller);
  // An answer for another user counts as none for this one.
  result = static_cast<XULONG>(id) == userId ? value : 0;
  return 1;
}

// One step per call, returning 1 to go on. The timediff client is made and "RequestTimeDiff" is
// sent, its answer is awaited, and its handler runs until the client is done. Unless the table is
// being created, the reconnect node is then made, "RequestReconnect" is sent and its answer
// awaited. Each request resets answerWait so it gets the full wait.
XLONG CClientTableBase::Join() {
  if (joined || leaving) return 1;
  XLONG result = 0;
  if (!timeDiffStarted) {
    timeDiff = TableNew<CTimeDiffClient>();
    if (!timeDiff) return xErrorTxt("CClientTableBase::ClientHandler: No memory for timediff");
    timeDiff->SetId(userId);
    timeDiff->SetName(GetGameCode(), ":timeDiff", tableId, 0, 0);
    timeDiff->SetObjName(GetGameCode(), "Client");
    if (!timeDiff->Init(commLog)) return xErrorTxt("CClientTableBase::ClientHandler: TimeDiff init");
    timeDiffStarted = 1;
    answerWait = 0;
    return SendIdItem("RequestTimeDiff");
  }
  if (!timeDiffAnswered) {
    if (!WaitAnswer("RequestTimeDiffAnswer", "WaitTimeDiffAnswer", result)) return 0;
    // Any result other than 1 keeps waiting, so a refusal only ends with the timeout.
    if (result == 1) {
      timeDiffAnswered = 1;
      answerWait = 0;
    }
    return 1;
  }
  if (!timeDiffDone) {
    if (!timeDiff->Handler())
      return xErrorTxt(timeDiff->GetErrorMsg() ? timeDiff->GetErrorMsg()
                                               : "CClientTableBase::ClientHandler: TimeDiff");
    if (timeDiff->IsClientDone()) timeDiffDone = 1;
    return 1;
  }
  // A client creating the table stops after the clock comparison and never asks for the replay.
  if (creating) return 1;
  if (!reconnectStarted) {
    reconnectUnderWay = 1;
    // Packets arriving on the reconnect node are passed by RecvReconnectNodeCallback into the
    // table node as the replay.
    extraNode = TableNew<CCommNode>();
    if (!extraNode) return xErrorTxt("CClientTableBase::ClientHandler: No memory for reconnect node");
    extraNode->SetId(userId);
    extraNode->SetLog(commLog);
    if (!extraNode->SetName(GetGameCode(), "", tableId, 0, 0) ||
        !extraNode->SetObjName(GetGameCode(), GetSideName()) ||
        !extraNode->InitCommNode(GetNodeType()))
      return xErrorTxt("CClientTableBase::ClientHandler: Couldn't init reconnect node");
    extraNode->RecvDocument().RestartMode(0);
    extraNode->SetPacketCallbackRecv(&RecvReconnectNodeCallback);
    reconnectStarted = 1;
    answerWait = 0;
    return SendIdItem("RequestReconnect");
  }
  // Only result 1 sets joined. While joined is 0, RunSeatButtons stays idle.
  if (!WaitAnswer("RequestReconnectAnswer", "WaitReconnectAnswer", result)) return 0;
  if (result == 1) joined = 1;
  return 1;
}

// ---- The replay filter ----

XLONG CClientTableBase::RecvTableNodeCallback(CCommNode* node, void*& data, XULONG& size,
                                              XLONG& keep) {
  // The default of 1 leaves the packet on the table node's queue when no table owns the node.
  CClientTableBase* table = TableOf(node, false);
  keep = 1;
  return table ? table->OnTableNodePacket(data, size, keep) : 1;
}

XLONG CClientTableBase::RecvReconnectNodeCallback(CCommNode* node, void*& data, XULONG& size,
                                                  XLONG& keep) {
  CClientTableBase* table = TableOf(node, true);
  // Reconnect-node packets never stay on that node; OnReconnectNodePacket hands them to the table
  // node or drops them.
  keep = 0;
  return table ? table->OnReconnectNodePacket(data, size, keep) : 1;
}

// Wraps the raw message as a server packet addressed to the table node and feeds it into the table
// node's incoming path. That path runs RecvTableNodeCallback again, re-entrantly. The frame is
// deleted here once it has been fed in.
XLONG CClientTableBase::HandOver(const void* data, XULONG size, XULONG session) {
  SXPacket* frame = BuildPacket(PACKET_TYPE_CNODE, tableNode->GetId(), tableNode->GetName(),
                                CNODE_SERVER, session, data, size);
  if (!frame) return xErrorTxt("ClientTableBase::RecvPacketCallbackTableNode:Couldn't import rawData");
  const XLONG ok = tableNode->RecvIncomingFromComm(frame);
  xDeletePacket(frame);
  return ok;
}

XLONG CClientTableBase::OnReconnectNodePacket(void*& data, XULONG& size, XLONG& keep) {
  keep = 0;
  if (!reconnectUnderWay) return 1;
  // While `replaying` is set, the re-entrant OnTableNodePacket lets the replayed message through
  // instead of holding it as live. Once reconnectUnderWay is cleared, late reconnect messages are
  // dropped.
  replaying = 1;
  const XLONG ok = HandOver(data, size, tableNode->GetSessionIndex());
  replaying = 0;
  return ok;
}

XLONG CClientTableBase::OnTableNodePacket(void*& data, XULONG& size, XLONG& keep) {
  keep = 1;
  // Before "RequestReconnect" is sent and after the replay has ended, every table packet stays
  // queued as it is.
  if (!reconnectUnderWay || !reconnectStarted) return 1;
  if (!replaying) {
    // Live during the replay: held until the replay is over.
    keep = 0;
    // A full list drops its oldest entry first: with 1024 held, the 1025th arrival frees the first
    // one.
    if (held.GetNumNodes() >= MAX_HELD && held.First()) {
      SHeldPacket* old = static_cast<SHeldPacket*>(held.Get());
      delete[] old->data;
      delete old;
      held.Delete(1);
    }
    SHeldPacket* p = TableNew<SHeldPacket>();
    if (p) p->data = TableNewArray<XUBYTE>(static_cast<XLONG>(size));
    // A failed allocation or insertion frees what was made and stops the game with an error; the
    // packet itself is not kept.
    if (!p || !p->data || !held.InsertLast(p)) {
      if (p) delete[] p->data;
      delete p;
      return xErrorTxt("ClientTableBase::RecvPacketCallbackTableNode:Can't allocate memory for "
                       "packet in log");
    }
    memcpy(p->data, data, size);
    p->size = size;
    p->session = tableNode->GetSessionIndex();
    return 1;
  }
  // Replayed messages other than "ReconnectEnd" stay on the table node's queue.
  if (!Peek(data, size).reconnectEnd) return 1;
  // The replay is over: "ReconnectEnd" goes in first, then the live messages from this user's
  // "Hello" on.
  keep = 0;
  reconnectUnderWay = 0;
  XLONG ok = HandOver(data, size, tableNode->GetSessionIndex());
  bool found = false;
  // Held messages before this user's "Hello" are freed without being handed over. If no such
  // "Hello" is held, none of them reaches the table node.
  for (held.First(); held.Exists(); held.Next()) {
    SHeldPacket* p = static_cast<SHeldPacket*>(held.Get());
    if (!found) {
      const SPeek peek = Peek(p->data, p->size);
      found = peek.hello && static_cast<XULONG>(peek.helloId) == userId;
    }
    // ok stays 0 after any failed hand-over, but the remaining messages are still handed over.
    if (found) ok = HandOver(p->data, p->size, p->session) && ok;
  }
  FreeHeld();
  return ok;
}

void CClientTableBase::FreeHeld() {
  // Frees each copy and its record; KillAll then empties the list nodes.
  for (held.First(); held.Exists(); held.Next()) {
    SHeldPacket* p = static_cast<SHeldPacket*>(held.Get());
    delete[] p->data;
    delete p;
  }
  held.KillAll();
}

// ---- Seats ----

XLONG CClientTableBase::SendSeatRequest(const char* request, XLONG seat) {
  // A private player-data chunk for this user carrying "Slot". Leaving sends slot -1.
  if (!slotAllocNode->SendInit()) return 0;
  CKCBL& doc = slotAllocNode->SendDocument();
  const XLONG ok = SendEnterPrivatePlayerData(&doc, request, userId, 0) &&
                   doc.NewItem("Slot", KLONG, seat, KEND) && SendExitPlayerData(&doc);
  return slotAllocNode->SendKCBLPacket() && ok;
}

XLONG CClientTableBase::SetWantToAllocSlot(XLONG wish, XLONG reserve) {
  // Only one wish may wait. A second wish before RunSeatButtons sends the first is an error. A
  // wish is the seat plus one, so wish 3 asks for seat 2.
  if (wantedSeat || wantsReserve) return xErrorTxt("CClientTableBase::SetWantToAllocSlot");
  if (reserve)
    wantsReserve = wish;
  else
    wantedSeat = wish;
  return 1;
}

XLONG CClientTableBase::RunSeatButtons() {
  if (!joined || creating) return 1;
  // State 0 waits for the status, 1 enables the buttons, and 2 waits for a wish or a block. States
  // 3 and 4 send an allocation or a reservation, 5 waits for the answer, and 6 waits while
  // blocked. An unknown state restarts at 0.
  switch (seatButtonState) {
    case 0:
      if (IsSlotStatusKnown()) seatButtonState = 1;
      return 1;
    case 1:
      if (SlotAllocBlocked()) return 1;
      if (wantsReserve) {
        DisableSlotAllocButtons();
        seatButtonState = 4;
        return 1;
      }
      if (!EnableSlotAllocButtons())
        return xErrorTxt("CClientTableBase::ClientHandler: Error in enable slot alloc buttons");
      seatButtonState = 2;
      return 1;
    case 2:
      if (wantedSeat) {
        DisableSlotAllocButtons();
        seatButtonState = 3;
      } else if (wantsReserve || SlotAllocBlocked()) {
        DisableSlotAllocButtons();
        seatButtonState = wantsReserve ? 4 : 6;
      }
      return 1;
    case 3: {
      const XLONG seat = wantedSeat - 1;
      wantedSeat = 0;
      // The state moves to 5 before the send, so the wish is consumed either way.
      seatButtonState = 5;
      if (!SendSeatRequest("AllocateSlot", seat))
        return xErrorTxt("CClientTableBase::ClientHandler: Error in send want alloc");
      return 1;
    }
    case 4: {
      const XLONG seat = wantsReserve - 1;
      wantsReserve = 0;
      seatButtonState = 5;
      if (!SendSeatRequest("ReserveSlot", seat))
        return xErrorTxt("CClientTableBase::ClientHandler: Error in send want alloc");
      return 1;
    }
    case 5:
      // Only this user's answers set lastSeatAnswer (1 granted, -1 refused). A 0 keeps waiting,
      // and the answer is cleared once it is used.
      if (lastSeatAnswer == 1 || lastSeatAnswer == -1) {
        seatButtonState = SlotAllocBlocked() ? 6 : 1;
        lastSeatAnswer = 0;
      }
      return 1;
    case 6:
      if (IsSlotStatusKnown()) seatButtonState = 0;
      return 1;
    default:
      seatButtonState = 0;
      return 1;
  }
}

XLONG CClientTableBase::SendDeAllocateSlot() {
  // Setting leaving first makes repeated calls, such as a quit and a closing message box, send
  // "DeAllocateSlot" only once. Clearing joined stops the seat buttons.
  if (leaving) return 1;
  joined = 0;
  leaving = 1;
  return SendSeatRequest("DeAllocateSlot", -1);
}

XLONG CClientTableBase::SendRequestAnswer(XLONG answer) {
  // One answer per request: the id is sent once.
  if (!pendingJoinRequest) return 1;
  const XULONG id = pendingJoinRequest;
  pendingJoinRequest = 0;
  if (!slotAllocNode->SendInit()) return 0;
  const XLONG ok = slotAllocNode->SendDocument().NewItem("RequestAnswer", KLONG, id, KLONG,
                                                         answer ? 1 : 0, KEND);
  return slotAllocNode->SendKCBLPacket() && ok;
}

// ---- Server messages ----

XLONG CClientTableBase::ShowServerMsg(const char* title, const char* text, XLONG kind) {
  if (!messageRes) return xErrorTxt("CClientTableBase::ShowServerMsg Couldn't create server msgbox");
  // The box is made once and reused by later messages until CloseServerMsg destroys it.
  if (!messageBox) {
    messageBox = TableNew<CDialog>();
    if (!messageBox || !messageBox->Create(messageRes, 10, &ServerMsgCallback, 0, this)) {
      delete messageBox;
      messageBox = nullptr;
      return xErrorTxt("CClientTableBase::ShowServerMsg Couldn't create server msgbox");
    }
  }
  // Kinds outside 0 to 9 show icon 0; for example, kind 12 shows the first icon.
  if (kind < 0 || kind >= kMessageKinds) kind = 0;
  // Cleared so that the new message waits for its own click on button 13.
  messageClosed = 0;
  // The kit's box (as the host's) has a one-line title in 12 and the text area in 14.
  SetControlText(messageBox, kMessageTitle, title ? title : "");
  SetControlText(messageBox, kMessageText, text ? text : "");
  ShowPictureCut(messageBox->GetCtrl(kMessageIcon), messageRes->GetBm("iconBm"),
                 kind * kMessageIconSize, 0, kMessageIconSize, kMessageIconSize, messageIcon);
  return 1;
}

XLONG CClientTableBase::CloseServerMsg() {
  // The seat is left only when a box was actually open and the host's record is in state 2.
  const bool wasOpen = messageBox != nullptr;
  if (messageBox) {
    messageBox->Destroy();
    delete messageBox;
    messageBox = nullptr;
  }
  delete messageIcon;
  messageIcon = nullptr;
  messageClosed = 0;
  if (wasOpen && hostRecord && hostRecord->state == 2) return SendDeAllocateSlot();
  return 1;
}

XLONG CClientTableBase::ShowPendingServerMsg() {
  if (!hostRecord || !hostRecord->pending) return 1;
  hostRecord->pending = 0;
  // Terminates the host's buffers in place before they are shown.
  hostRecord->title[sizeof(hostRecord->title) - 1] = 0;
  hostRecord->text[sizeof(hostRecord->text) - 1] = 0;
  return ShowServerMsg(hostRecord->title, hostRecord->text, hostRecord->kind);
}

XLONG CClientTableBase::SetControlText(CDialog* dialog, XLONG id, const char* text) {
  if (!dialog || !dialog->GetCtrl(id))
    return xErrorTxt("CClientTableBase::SetControlText: Couldn't find control to display text");
  // SetText takes a non-const pointer; the text is passed through as it is.
  return dialog->SetText(id, const_cast<char*>(text));
}

XLONG CClientTableBase::DisableControl(CDialog* dialog, XLONG id) {
  CControlBase* c = dialog ? dialog->GetCtrl(id) : nullptr;
  // Returns 0 when the dialog or the control is missing; otherwise control state 4 is set.
  // EnableControl sets 2 and HideControl sets 5.
  return c ? c->SetState(4) : 0;
}

XLONG CClientTableBase::EnableControl(CDialog* dialog, XLONG id) {
  CControlBase* c = dialog ? dialog->GetCtrl(id) : nullptr;
  return c ? c->SetState(2) : 0;
}

XLONG CClientTableBase::HideControl(CDialog* dialog, XLONG id) {
  CControlBase* c = dialog ? dialog->GetCtrl(id) : nullptr;
  return c ? c->SetState(5) : 0;
}
