// The comm object's nodes: registering and unregistering this side's nodes with the peer, and
// passing the peer's nodes on to another comm object.
#include <cinttypes>
#include <cstring>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"

XLONG CCommBase::RegisterCommNode(CCommNode* node) {
  const char* kFailed = "CCommRemoteClient:: RegisterCommNode: Unable to register commnode";
  // Registration is refused with an error while this object does not take node traffic, meaning
  // acceptNode is anything other than 1.
  if (acceptNode != 1) return Fail(kFailed);
  // A node already announced is not announced again (and no frame is built for it).
  if (thisSideNodes.IsItemInList(node)) return 1;
  SXPacket* packet = BuildPacket(PACKET_TYPE_CNODEREG, node->GetId(), node->GetName(),
                                 node->GetType(), 0, nullptr, 0);
  if (!packet) return Fail(kFailed);
  // The steps run in a fixed order: queue the frame, list the node, then tell the node of this
  // comm object. A failure undoes the earlier steps in reverse, so the frame is freed only once no
  // list holds it.
  if (sendQueue.InsertLast(packet)) {
    const char* name = node->GetName();
    LogData(">Add commnode to comm (thissidenode)<", name, static_cast<XULONG>(strlen(name)));
    if (thisSideNodes.InsertLast(node)) {
      XULONG size = 0;
      packet->GetPacketSize(size);
      LogData(">Sending packet (register comm node)<", packet, size);
      if (node->AddCommObject(this)) return 1;
      // When AddCommObject fails, the node leaves the list here and the frame leaves the send
      // queue just below, so neither list keeps an entry that was never completed.
      thisSideNodes.DeleteItem(node);
    }
    sendQueue.DeleteItem(packet);
  }
  xDeletePacket(packet);
  return Fail(kFailed);
}

XLONG CCommBase::UnregisterCommNode(CCommNode* node) {
  // Without node traffic this returns 0 and writes no error text.
  if (acceptNode != 1) return 0;
  SXPacket* packet = BuildPacket(PACKET_TYPE_CNODEUNREG, node->GetId(), node->GetName(),
                                 node->GetType(), 0, nullptr, 0);
  // A node that was never registered gets no unregister frame. The built frame is freed and the
  // call fails with an error naming the node.
  if (packet && (!thisSideNodes.IsItemInList(node) || !sendQueue.InsertLast(packet))) {
    xDeletePacket(packet);
    packet = nullptr;
  }
  if (!packet)
    return xErrorf(
        "CCommRemoteClient::UnregisterCommNode: Unable to unregister commnode (classname: %s "
        "objectname: %s) Node(%s,%" PRId32 ")",
        GetClassName(), objName ? objName : "(null)", node->GetName(),
        static_cast<XLONG>(node->GetId()));
  XULONG size = 0;
  packet->GetPacketSize(size);
  LogData(">Sending packet (unregister comm node)<", packet, size);
  // The node is detached only after its frame is in the send queue; a failed unregister leaves it
  // listed and attached.
  node->DeleteCommObject(this);
  thisSideNodes.DeleteItem(node);
  const char* name = node->GetName();
  LogData(">Remove commNode fromcomm (thissidenode)<", name, static_cast<XULONG>(strlen(name)));
  return 1;
}

XLONG CCommBase::SendOtherSideNodes(CCommBase* target) {
  // Without a connection there is no peer node to pass on, and this counts as success.
  if (!connected) return 1;
  // One registration frame goes to target for each peer node. A frame target's SendPacket refuses
  // is still this side's to free, and the failure text is recorded on target.
  for (otherSideNodes.First(); otherSideNodes.Exists(); otherSideNodes.Next()) {
    const SOtherSideNode* n = static_cast<SOtherSideNode*>(otherSideNodes.Get());
    SXPacket* packet = BuildPacket(PACKET_TYPE_CNODEREG, n->id, n->name, n->type, 0, nullptr, 0);
    if (!packet) return Fail("CCommBase::SendOtherSideNodes: BuildPacket function failed");
    if (!target->SendPacket(packet)) {
      xDeletePacket(packet);
      return target->Fail("CCommRemoteClient::SendOtherSideNodes: SendPacket function failed");
    }
  }
  return 1;
}
