// The comm object's sending: frames, raw data and node data into the send queue.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "corvex/comm/commbase.h"
#include "corvex/comm/commnode.h"

XLONG CCommBase::SendPacket(SXPacket* packet) {
  // On success the frame belongs to the send queue, or is freed when the hook drops it. On any
  // failure it stays the caller's to free.
  if (!connected)
    return Fail("CCommBase::SendPacket: connected is FALSE, this object is not connected");
  XLONG keep = 1;
  // A refusing hook fails the send without freeing the frame.
  if (!sendHook(packet, reinterpret_cast<SXPacketCNode*>(packet), keep))
    return Fail("CommBase::SendPacket: Callback returned FALSE");
  if (!keep) {
    xDeletePacket(packet);
    return 1;
  }
  // Sending needs at least one of raw or node traffic to be accepted.
  if (acceptNode != 1 && acceptRaw != 1)
    return Fail(
        "CommBase::SendPacket: Data not accepted (acceptRaw == FALSE and acceptNode == FALSE)");
  // Checked after the hook, which may have changed the frame, and before queueing, so that a
  // refused frame is never queued and stays the caller's.
  XULONG size = 0;
  if (!packet->GetPacketSize(size)) return Fail("CommBase::SendPacket: GetPacketSize failed");
  if (size > maxFrameSize) {
    char text[160];
    snprintf(text, sizeof(text),
             "CommBase::SendPacket: Packet is larger than the maximum frame size (%" PRIu32
             " > %" PRIu32 ")",
             size, maxFrameSize);
    return Fail(text);
  }
  if (!sendQueue.InsertLast(packet))
    return Fail("CommBase::SendPacket: CLList.InsertLast function failed");
  LogData(">Sending packet<", packet, size);
  return 1;
}

XLONG CCommBase::SendRawData(const void* data, XULONG size) {
  if (!connected)
    return Fail("CCommBase::SendRawData: connected is FALSE, this object is not connected");
  // With outAckFlag set, new raw data is refused until the last send is acknowledged; each
  // successful send clears outDataAcked again.
  if (outAckFlag == 1 && outDataAcked == 0)
    return Fail("CCommBase::SendRawData: outAckFlag is TRUE but outDataAcked is FALSE");
  if (acceptRaw != 1) return Fail("CommBase::SendRawData: This object doesn't accept raw data");
  // A raw frame carries no node: id 0, an empty name and type 0.
  SXPacket* packet = BuildPacket(PACKET_TYPE_RAW, 0, "", 0, 0, data, size);
  if (!packet) return Fail("CommBase::SendRawData: BuildPacket function failed");
  if (!SendPacket(packet)) {
    xDeletePacket(packet);
    return 0;
  }
  outDataAcked = 0;
  return 1;
}

XLONG CCommBase::SendCommNodeData(const char* nodeName, XULONG nodeId, XULONG nodeType,
                                  XULONG sessionIndex, const void* data, XULONG size) {
  if (!connected)
    return Fail("CCommBase::SendCommNodeData: connected is FALSE, this object is not connected");
  // Without node traffic, node data is dropped with success and nothing is sent.
  if (acceptNode != 1) return 1;
  const char* name = nodeName ? nodeName : "";
  bool known = false;
  // The sender must be a registered node of this side with the same id and exact name; a null name
  // is matched as empty.
  for (thisSideNodes.First(); thisSideNodes.Exists() && !known; thisSideNodes.Next()) {
    const CCommNode* n = static_cast<CCommNode*>(thisSideNodes.Get());
    known = n->GetId() == nodeId && strcmp(n->GetName(), name) == 0;
  }
  if (!known) return Fail("CommBase::SendCommNodeData: Sending node does not exists");
  SXPacket* packet =
      BuildPacket(PACKET_TYPE_CNODE, nodeId, name, nodeType, sessionIndex, data, size);
  if (!packet) return Fail("CommBase::SendCommNodeData: BuildPacket function failed");
  if (!SendPacket(packet)) {
    xDeletePacket(packet);
    return Fail("CommBase::SendCommNodeData: SendPacket function failed");
  }
  outDataAcked = 0;
  return 1;
}

// Queues the frame directly, skipping the hook, acceptance and size checks that SendPacket makes.
XLONG CCommBase::SendQueAdd(SXPacket* packet) {
  if (!connected)
    return Fail("CCommBase::SendQueAdd: connected is FALSE, this object is not connected");
  if (!sendQueue.InsertLast(packet))
    return Fail("CCommBase::SendQueAdd: Unable to insert new packet into list");
  return 1;
}
