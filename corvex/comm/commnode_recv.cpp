// Receiving on a node: the offered frames, the session rules, the capped receive queue, taking
// packets and snooping at them.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"

namespace {

// One waiting packet.
struct TNodePacket {
  // Allocated in InsertNodePacket with at least one byte. It is freed with the record, or handed
  // to the caller when RecvPacketInternal removes the packet.
  XUBYTE* data;  // new[], owned
  XULONG size;
  // Set when a snoop looks at the packet without removing it; while snooping, ordinary receives
  // wait until this is 1.
  XUBYTE seen;
  SPacketSource source;
};

}  // namespace

XLONG CCommNode::RecvIncomingFromComm(SXPacket* packet, XLONG pastCaps, SPacketSource source) {
  if (initialised != 1) return Fail("CCommNode::RecvIncomingFromComm:commNodeInit is not TRUE");
  // In ack mode the node refuses new frames until AckInData marks the previous data acknowledged.
  if (inAckMode && !inDataAcked) return Fail("CCommNode::RecvIncomingFromComm:Old data not acked");
  XUBYTE type = 0;
  if (!packet->GetPacketType(type))
    return Fail("CCommNode::RecvIncomingFromComm:GetPacketType failed");
  // Any type but a node frame is reported as handled (1) without being queued.
  if (type != PACKET_TYPE_CNODE) return 1;
  SXPacketCNode* node = static_cast<SXPacketCNode*>(packet);
  XULONG frameId = 0;
  if (!node->GetNodeId(frameId)) return Fail("CCommNode::RecvIncomingFromComm:GetNodeId failed");
  // The id and then the name must both match; a frame for another node is passed over with 1.
  if (frameId != id) return 1;
  const char* frameName = node->GetNodeName();
  if (!frameName)
    return Fail("CCommNode::RecvIncomingFromComm:packet->GetNodeName function returned NULL");
  if (!name) return Fail("CCommNode::RecvIncomingFromComm:nodename is NULL");
  if (strcmp(frameName, name) != 0) return 1;

  XUBYTE* data = nullptr;
  XULONG size = 0, fromType = 0, frameSession = 0;
  char* fromName = nullptr;
  // ExtractPacket allocates data, and every path below frees it.
  if (!ExtractPacket(packet, type, frameId, fromName, fromType, frameSession, data, size)) {
    delete[] data;
    return Fail("CCommNode::RecvIncomingFromComm:Unable to extract data");
  }
  char trace[256];
  if (fromType == CNODE_SERVER && nodeType == CNODE_CLIENT) {
    // A client adopts any non-zero session index from a server, so a client with sessions off
    // turns them on.
    if (frameSession != 0) {
      snprintf(trace, sizeof(trace),
               "SessionIndexDebug: Client takes the server's session index %" PRIu32
               " (was %" PRIu32 ")",
               frameSession, sessionIndex);
      SessionTrace(trace);
      sessionIndex = frameSession;
    }
  } else if (fromType == CNODE_CLIENT && nodeType == CNODE_SERVER && sessionIndex != 0 &&
             frameSession != sessionIndex) {
    // A server with sessions on drops client frames of any other session: at index 4, frames of
    // session 3 or 0 are discarded but still reported as 1.
    snprintf(trace, sizeof(trace),
             "SessionIndexDebug: Server drops a packet of session %" PRIu32 " (current %" PRIu32
             ")",
             frameSession, sessionIndex);
    SessionTrace(trace);
    delete[] data;
    return 1;
  }

  XLONG result = 1;
  void* bytes = data;
  XULONG count = size;
  XLONG keep = 1;
  // The callback may point bytes and count elsewhere. Only the extracted data is freed here; what
  // the callback supplies stays its own.
  if (recvCallback && !recvCallback(this, bytes, count, keep)) {
    result = Fail(
        "CCommNode::RecvIncomingFromComm:recvPacketCallback function failed (the callback "
        "returned error)");
  } else if (keep && initialised == 1) {
    // initialised is checked again because the callback ran caller code, and keep 0 swallows the
    // packet with success. The READ entry is logged before queuing, so a refused packet shows as
    // READ followed by DENY.
    LogFileRead(bytes, count);
    if (!InsertNodePacket(bytes, count, pastCaps, source))
      result = Fail("CCommNode::RecvIncomingFromComm:InsertNodePacket function failed");
  }
  delete[] data;
  return result;
}

XLONG CCommNode::QueueRoom(XULONG size) const {
  // A packet larger than the whole byte cap can never fit; otherwise both caps must hold now.
  // queuedBytes is 64-bit, so the sum cannot wrap. With the 32 MiB cap and 30 MiB waiting, a 3 MiB
  // packet gives 0.
  if (size > maxQueueBytes) return -1;
  return recvQueue.GetNumNodes() < maxQueuePackets && queuedBytes + size <= maxQueueBytes;
}

XLONG CCommNode::InsertNodePacket(const void* data, XULONG size, XLONG pastCaps,
                                  SPacketSource source) {
  if (initialised != 1)
    return Fail(
        "CCommNode::InsertNodePacket:commNodeInit is not TRUE, the object has not been "
        "initialized");
  // pastCaps skips the check, so queuedBytes may exceed the cap; QueueRoom then returns 0 until
  // enough has been taken.
  if (!pastCaps && QueueRoom(size) != 1) {
    char text[200];
    snprintf(text, sizeof(text),
             "CCommNode::InsertNodePacket:receive queue is full (%" PRId32 " packets, %" PRIu64
             " bytes waiting; a packet of %" PRIu32 " bytes refused)",
             recvQueue.GetNumNodes(), static_cast<uint64_t>(queuedBytes), size);
    LogFileWriteData("\n>DENY< ", nullptr, 0);
    return Fail(text);
  }
  TNodePacket* record = new TNodePacket{nullptr, size, 0, source};
  if (!record)
    return Fail("CCommNode::InsertNodePacket:Unable to allocate memory for nodePacket structure");
  // At least one byte is allocated, so an empty packet still has a buffer to hand out and free.
  record->data = new XUBYTE[size ? size : 1];
  if (!record->data) {
    delete record;
    return Fail(
        "CCommNode::InsertNodePacket:Out of memory, unable to allocate memory for packet data");
  }
  if (size) memcpy(record->data, data, size);
  if (!recvQueue.InsertLast(record)) {
    delete[] record->data;
    delete record;
    return Fail("CCommNode::InsertNodePacket:recvQue.InsertLast function failed");
  }
  // The byte count grows only once the packet is really queued.
  queuedBytes += size;
  return 1;
}

void CCommNode::FreeRecvQueue() {
  for (recvQueue.First(); recvQueue.Exists(); recvQueue.Next()) {
    TNodePacket* record = static_cast<TNodePacket*>(recvQueue.Get());
    delete[] record->data;
    delete record;
  }
  recvQueue.KillAll();
  queuedBytes = 0;
}

XLONG CCommNode::IsDataAvailable() {
  if (recvHeld || !recvQueue.First()) return 0;
  // While snooping, a packet is offered to the ordinary receive only after a snoop has seen it.
  if (snooping && !static_cast<TNodePacket*>(recvQueue.Get())->seen) return 0;
  return 1;
}

XLONG CCommNode::RecvPacketInternal(XUBYTE*& data, XULONG& size, XLONG remove) {
  if (initialised != 1)
    return Fail("CCommNode::RecvPacketInternal:comm node not initialized (Init not called)");
  if (inAckMode && !inDataAcked) return Fail("CCommNode::RecvPacketInternal:Old data not acked");
  if (recvHeld)
    return Fail(
        "CCommNode::RecvPacketInternal:Trying to receive new packet before the old packet is "
        "freed");
  // An empty queue records two failures, the second naming whether the caller was removing or only
  // looking.
  if (!recvQueue.First()) {
    Fail("CCommNode::GetNextPacket:No packets in que");
    return Fail(remove ? "CCommNode::RecvPacketInternal:ExtractNodePacket function failed"
                       : "CCommNode::RecvPacketInternal:GetNextPacket function failed");
  }
  TNodePacket* record = static_cast<TNodePacket*>(recvQueue.Get());
  data = record->data;
  size = record->size;
  lastSource = record->source;
  // Removing hands the buffer to the caller and frees only the record; the size is subtracted
  // before the record is deleted.
  if (remove) {
    recvQueue.Delete(1);
    queuedBytes -= record->size;
    delete record;
  } else {
    // The packet stays queued, and the queue still owns its data.
    record->seen = 1;
  }
  // Further receives are blocked until RecvFree, RecvKCBLFree, SnoopFree or SnoopFreeKCBL clears
  // this.
  recvHeld = 1;
  return 1;
}

// Takes (or, snooping, looks at) the first packet into the receive document, cursor on its first
// item; `operation` names the caller in the texts.
XLONG CCommNode::TakeKCBL(XLONG remove, const char* operation) {
  char text[128];
  // The previous document is dropped first, so any failure below leaves it empty.
  recvKCBL.Free();
  XUBYTE* data = nullptr;
  XULONG size = 0;
  if (!RecvPacketInternal(data, size, remove)) {
    snprintf(text, sizeof(text), "CCommNode::%s:RecvPacketInternal function failed", operation);
    return Fail(text);
  }
  // A size above 0x7FFFFFFF does not fit Import's length and fails without importing.
  const XLONG imported =
      size <= 0x7FFFFFFF && recvKCBL.Import(reinterpret_cast<const char*>(data), size);
  // A removed packet's buffer is this method's to free, while a snooped one stays the queue's.
  if (remove) delete[] data;
  if (!imported) {
    // The hold is released. A removed packet is already out of the queue, so data that is not KCBL
    // is lost; a snooped one stays queued and marked seen.
    recvHeld = 0;
    snprintf(text, sizeof(text), "CCommNode::%s:recvKCBL.Import failed", operation);
    return Fail(text);
  }
  // The cursor is left on the first item of the main chunk for the caller.
  recvKCBL.RestartMode(0);
  recvKCBL.MainChunk();
  recvKCBL.FirstItem();
  return 1;
}

XLONG CCommNode::RecvKCBLPacket() { return TakeKCBL(1, "RecvKCBLPacket"); }

void CCommNode::RecvKCBLFree() {
  recvHeld = 0;
  recvKCBL.Free();
}

XLONG CCommNode::RecvPacket(XUBYTE*& data, XULONG& size) {
  if (!RecvPacketInternal(data, size, 1))
    return Fail("CCommNode::RecvPacket:RecvPacketInternal function failed");
  return 1;
}

// ---- Snooping ----

XLONG CCommNode::SnoopAllowed(const char* operation) const {
  if (snooping) return 1;
  char text[128];
  snprintf(text, sizeof(text), "CCommNode::%s:snooping is not enabled for this object", operation);
  return Fail(text);
}

XLONG CCommNode::SnoopIsDataAvailable() {
  if (!snooping || recvHeld || !recvQueue.First()) return 0;
  // Only the first packet counts, and only until a snoop has seen it; this is the reverse of
  // IsDataAvailable while snooping.
  return static_cast<TNodePacket*>(recvQueue.Get())->seen ? 0 : 1;
}

XLONG CCommNode::SnoopRecvKCBLPacket() {
  return SnoopAllowed("SnoopRecvKCBLPacket") ? TakeKCBL(0, "SnoopRecvKCBLPacket") : 0;
}

XLONG CCommNode::SnoopRecvPacket(XUBYTE*& data, XULONG& size) {
  if (!SnoopAllowed("SnoopRecvPacket")) return 0;
  if (!RecvPacketInternal(data, size, 0))
    return Fail("CCommNode::SnoopRecvPacket:RecvPacketInternal function failed");
  return 1;
}

XLONG CCommNode::SnoopFreeKCBL() {
  if (!SnoopAllowed("SnoopFreeKCBL")) return 0;
  // The packet stays queued and marked seen, so IsDataAvailable now offers it to the ordinary
  // receive.
  RecvKCBLFree();
  return 1;
}

XLONG CCommNode::SnoopFree() {
  if (!SnoopAllowed("SnoopFree")) return 0;
  recvHeld = 0;
  return 1;
}

XLONG CCommNode::SnoopDeletePacket() {
  if (!SnoopAllowed("SnoopDeletePacket")) return 0;
  if (!recvQueue.First()) return Fail("CCommNode::ExtractNodePacket:GetNextPacket function failed");
  TNodePacket* record = static_cast<TNodePacket*>(recvQueue.Get());
  // The first packet is removed whether or not it was seen, and the byte count drops before its
  // memory is freed.
  recvQueue.Delete(1);
  queuedBytes -= record->size;
  delete[] record->data;
  delete record;
  return 1;
}
