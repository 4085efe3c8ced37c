// Sending from a node: the KCBL document, the packet callback, the in-process delivery to the
// fitting nodes and the comm objects the node is registered with.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/listwalk.h"

namespace {

// Whether a packet from `from` reaches `to`, both of one name and id.
bool Fits(const CCommNode& from, const CCommNode& to) {
  // A client sender reaches any node that is not a client, and a server sender any node that is
  // not a server. Type 0 reaches nothing. Any other type reaches every node of nonzero type, but a
  // private sender only reaches private nodes: for example, private to public gives false, and
  // public to private gives true.
  switch (from.GetType()) {
    case CNODE_CLIENT:
      return to.GetType() != CNODE_CLIENT;
    case CNODE_SERVER:
      return to.GetType() != CNODE_SERVER;
    case 0:
      return false;
    default:
      return to.GetType() != 0 && (!from.IsPrivate() || to.IsPrivate());
  }
}

}  // namespace

XLONG CCommNode::SendInit() {
  if (initialised != 1)
    return Fail("CCommNode::SendInit:commNodeInit is FALSE, the object is not initialized");
  if (sendStarted)
    return Fail(
        "CCommNode::SendInit:sendAllocated is TRUE, there is a initialized packet that has not "
        "been sent");
  // Only one packet can be pending at a time: SendPacket clears this flag after a full send, and
  // until then a second SendInit fails.
  sendStarted = 1;
  return 1;
}

XLONG CCommNode::SendKCBLPacket(CKCBL* document) {
  // This check comes before the document is touched, so on this return the document is not freed
  // here.
  if (!sendStarted) return xErrorTxt("CCommNode::SendKCBLPacket: sendAllocated is FALSE.\n");
  XLONG result = 0;
  char* buffer = nullptr;
  XLONG length = 0;
  if (initialised != 1) {
    Fail("CCommNode::SendKCBLPacket:commNodeInit is not TRUE, the object is not intialized");
  } else if (!document->ExportSize(&length) || length < 0) {
    Fail("CCommNode::SendKCBLPacket:ExportSize function failed");
  } else if (!(buffer = new char[static_cast<size_t>(length) + 1])) {
    Fail("CCommNode::SendKCBLPacket:Unable to allocate memory for packet");
  } else {
    XLONG used = 0;
    // The error text is picked from `used`: 0, -1 or any other value each give their own message.
    if (!document->Export(buffer, length + 1, &used, 0)) {
      Fail(used == 0    ? "CCommNode::SendKCBLPacket:kcbl->Export returned fatal error (sizeUsed "
                          "is NULL)"
           : used == -1 ? "CCommNode::SendKCBLPacket:kcbl->Export returned fatal error (sizeUsed "
                          "is -1)"
                        : "CCommNode::SendKCBLPacket:kcbl->Export returned fatal error (sizeUsed "
                          "is undefined)");
    } else if (!SendPacket(buffer, static_cast<XULONG>(used))) {
      Fail("CCommNode::SendKCBLPacket:SendPacket failed");
    } else {
      result = 1;
    }
  }
  // Once past the sendStarted check, the document is freed on every path, whether export and send
  // failed or not. delete[] of a null buffer does nothing.
  document->Free();
  delete[] buffer;
  return result;
}

XLONG CCommNode::SendPacket(const void* data, XULONG size) {
  if (initialised != 1)
    return Fail("CCommNode::SendPacket:Init has not called, the object is not initialized");
  // In ack mode, a new packet is refused until the previous data has been acknowledged.
  if (outAckMode && !outDataAcked) return Fail("CCommNode::SendPacket:Old data not acked");
  if (!sendStarted)
    return Fail("CCommNode::SendPacket:SendInit not called, the packet is not initialized");
  void* bytes = const_cast<void*>(data);
  XLONG keep = 1;
  // The callback can veto the send (returns 0, so SendPacket fails with sendStarted still set) or
  // clear `keep` to swallow it. A swallowed packet counts as sent: the flag is cleared and nothing
  // is logged or delivered.
  if (sendCallback && !sendCallback(this, bytes, size, keep))
    return Fail("CCommNode::SendPacket:sendPacketCallback failed");
  if (!keep) {
    sendStarted = 0;
    return 1;
  }
  // The order is the log file, then the nodes of this process, then the registered comm objects.
  LogFileWrite(bytes, size);
  if (!SendInProcess(bytes, size))
    return Fail("CCommNode::SendPacket:Unable to send data internal to other commnodes");
  // A receive callback above may have ended this node.
  if (initialised != 1) return Fail("CCommNode::SendPacket:commNodeInit is not TRUE");
  // The walk is over a copy, since SendCommNodeData may change commObjects; an entry that has left
  // the live list is passed over.
  CListSnapshot comms(&commObjects);
  if (!comms.Ok()) return Fail("CCommNode::SendPacket:Unable to send data to comm object");
  for (XLONG i = 0; i < comms.Count(); i++) {
    CCommBase* comm = static_cast<CCommBase*>(comms[i]);
    if (!commObjects.IsItemInList(comm)) continue;
    // A private node only sends to private comm objects. A node without a name sends to none, yet
    // still ends the send with success.
    if ((isPrivate && !comm->IsPrivate()) || !name) continue;
    if (sessionDebug) {
      char line[512];
      snprintf(line, sizeof(line),
               "SessionIndexDebug: Sending packet. sessionindex: %" PRIu32
               " (nodeName %s nodeId %" PRIu32 " objectname %s)",
               sessionIndex, GetName(), id, GetObjName());
      SessionTrace(line);
    }
    // The first comm object that fails ends the send. sendStarted stays set, so a following
    // SendInit also fails.
    if (!comm->SendCommNodeData(name, id, nodeType, sessionIndex, bytes, size))
      return Fail("CCommNode::SendPacket:Unable to send data to comm object");
  }
  sendStarted = 0;
  return 1;
}

// Every fitting node of the process gets the packet at once. Receive callbacks may send, start
// or end nodes meanwhile: the walk is over a snapshot, and a node is offered the packet only
// while it is still listed and initialised.
XLONG CCommNode::SendInProcess(const void* data, XULONG size) {
  // Without the global record or its node list, 0 is returned, and SendPacket reports that as a
  // failed internal send.
  CLList* nodes = glb ? glb->nodeList : nullptr;
  if (!nodes) return 0;
  CListSnapshot snapshot(nodes);
  if (!snapshot.Ok()) return 0;
  // Id, type and session are copied once, so every frame of this walk carries the values the walk
  // began with, even if a receive callback changes this node.
  const XULONG myId = id;
  const XULONG myType = nodeType;
  const XULONG mySession = sessionIndex;
  for (XLONG i = 0; i < snapshot.Count(); i++) {
    CCommNode* to = static_cast<CCommNode*>(snapshot[i]);
    if (to == this || !nodes->IsItemInList(to) || to->initialised != 1) continue;
    // The receiver must have the same id and an equal, non-null name.
    if (!name || to->id != myId || !to->name || strcmp(to->name, name) != 0) continue;
    if (!Fits(*this, *to)) continue;
    // Each receiver gets its own frame, deleted after delivery. A frame that cannot be built skips
    // only that receiver, and the walk still returns 1.
    SXPacket* frame = BuildPacket(PACKET_TYPE_CNODE, myId, name, myType, mySession, data, size);
    if (!frame) continue;
    to->RecvIncomingFromComm(frame, 0, SPacketSource{this, 1});
    xDeletePacket(frame);
  }
  return 1;
}
