#include "corvex/comm/commbase.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"

namespace {

const char kDefaultObjName[] = "default comm object";
const char kDefaultLogName[] = "comm.log";

XLONG PassThrough(SXPacket*, SXPacketCNode*, XLONG&) { return 1; }

void FreeFrames(CLList& queue) {
  for (queue.First(); queue.Exists(); queue.Next())
    xDeletePacket(static_cast<SXPacket*>(queue.Get()));
  queue.KillAll();
}

void FreeOtherSideNodes(CLList& nodes) {
  for (nodes.First(); nodes.Exists(); nodes.Next()) {
    SOtherSideNode* n = static_cast<SOtherSideNode*>(nodes.Get());
    delete[] n->name;
    delete n;
  }
  nodes.KillAll();
}

}  // namespace

CCommBase::CCommBase()
    : acceptRaw(0),
      acceptNode(0),
      connected(0),
      inDataAcked(1),
      outDataAcked(1),
      inAckFlag(0),
      outAckFlag(0),
      objName(xStrDup(kDefaultObjName)),
      logFileName(xStrDup(kDefaultLogName)),
      logOn(0),
      NeverRouteNode_To_Client(0),
      NeverRouteNode_To_Server(0),
      NeverRouteNode_From_Client(0),
      NeverRouteNode_From_Server(0),
      sendHook(PassThrough),
      recvHook(PassThrough),
      maxFrameSize(DEFAULT_MAX_FRAME_SIZE),
      linkMaxEntries(DEFAULT_LINK_ENTRIES),
      linkMaxBytes(DEFAULT_LINK_BYTES),
      sendMaxBytes(DEFAULT_SEND_BYTES),
      stallTimeout(DEFAULT_STALL_TIMEOUT),
      outgoingBytes(0),
      sendingRest(0),
      recvQueueBytes(0),
      ownerBehind(0),
      ownerBehindSince(0),
      peerBehind(0),
      peerBehindSince(0),
      linkError(nullptr) {}

CCommBase::~CCommBase() {
  Cleanup();
  FreeFrames(sendQueue);
  FreeFrames(outgoingList);
  FreeFrames(recvQueue);
  FreeFrames(incomingList);
  delete[] objName;
  delete[] logFileName;
  delete[] linkError;
}

void CCommBase::FreeQueues() {
  FreeFrames(recvQueue);
  recvQueueBytes = 0;
  FreeFrames(sendQueue);
}

void CCommBase::ResetLink(SCommLink& link) {
  link.ResetTransfer();
  FreeQueues();
  FreeFrames(outgoingList);
  outgoingBytes = sendingRest = 0;
  ownerBehind = peerBehind = 0;
  FreeFrames(incomingList);
  // The peer of a new link announces its nodes afresh.
  FreeOtherSideNodes(otherSideNodes);
  delete[] linkError;
  linkError = nullptr;
}

XLONG CCommBase::IsLinkFlushed(const SCommLink& link) const {
  return !link.sendFrame && link.sent == 0 && link.received == 0 && recvQueue.GetNumNodes() == 0 &&
         sendQueue.GetNumNodes() == 0;
}

void CCommBase::NoteLinkError(const char* text) {
  if (linkError) return;
  if (!text) text = GetErrorMessage();
  linkError = xStrDup(text ? text : "");
}

XLONG CCommBase::Fail(const char* text, bool keepCause) {
  return xCommFail(text, GetClassName(), objName, keepCause);
}

bool CCommBase::StallOver(XLONG& stalled, XULONG& since) const {
  const XULONG now = xGetTime();
  if (!stalled) {
    stalled = 1;
    since = now;
    return false;
  }
  return now - since >= stallTimeout;
}

XLONG CCommBase::DeleteCurrent(CLList& queue) {
  if (!queue.Exists()) return 0;
  xDeletePacket(static_cast<SXPacket*>(queue.Get()));
  return queue.Delete(1);
}

const char* CCommBase::GetErrorMessage() {
  CErrorBase* e = xGetErrorObject();
  return e ? e->GetError(nullptr) : "";
}

// ---- Sending ----

XLONG CCommBase::SendPacket(SXPacket* packet) {
  if (!connected)
    return Fail("CCommBase::SendPacket: connected is FALSE, this object is not connected");
  XLONG keep = 1;
  if (!sendHook(packet, reinterpret_cast<SXPacketCNode*>(packet), keep))
    return Fail("CommBase::SendPacket: Callback returned FALSE");
  if (!keep) {
    xDeletePacket(packet);
    return 1;
  }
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
  if (outAckFlag == 1 && outDataAcked == 0)
    return Fail("CCommBase::SendRawData: outAckFlag is TRUE but outDataAcked is FALSE");
  if (acceptRaw != 1) return Fail("CommBase::SendRawData: This object doesn't accept raw data");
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
  if (acceptNode != 1) return 1;
  const char* name = nodeName ? nodeName : "";
  bool known = false;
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

XLONG CCommBase::SendQueAdd(SXPacket* packet) {
  if (!connected)
    return Fail("CCommBase::SendQueAdd: connected is FALSE, this object is not connected");
  if (!sendQueue.InsertLast(packet))
    return Fail("CCommBase::SendQueAdd: Unable to insert new packet into list");
  return 1;
}

// ---- Nodes ----

XLONG CCommBase::RegisterCommNode(CCommNode* node) {
  const char* kFailed = "CCommRemoteClient:: RegisterCommNode: Unable to register commnode";
  if (acceptNode != 1) return Fail(kFailed);
  // A node already announced is not announced again (and no frame is built for it).
  if (thisSideNodes.IsItemInList(node)) return 1;
  SXPacket* packet = BuildPacket(PACKET_TYPE_CNODEREG, node->GetId(), node->GetName(),
                                 node->GetType(), 0, nullptr, 0);
  if (!packet) return Fail(kFailed);
  if (sendQueue.InsertLast(packet)) {
    const char* name = node->GetName();
    LogData(">Add commnode to comm (thissidenode)<", name, static_cast<XULONG>(strlen(name)));
    if (thisSideNodes.InsertLast(node)) {
      XULONG size = 0;
      packet->GetPacketSize(size);
      LogData(">Sending packet (register comm node)<", packet, size);
      if (node->AddCommObject(this)) return 1;
      thisSideNodes.DeleteItem(node);
    }
    sendQueue.DeleteItem(packet);
  }
  xDeletePacket(packet);
  return Fail(kFailed);
}

XLONG CCommBase::UnregisterCommNode(CCommNode* node) {
  if (acceptNode != 1) return 0;
  SXPacket* packet = BuildPacket(PACKET_TYPE_CNODEUNREG, node->GetId(), node->GetName(),
                                 node->GetType(), 0, nullptr, 0);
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
  node->DeleteCommObject(this);
  thisSideNodes.DeleteItem(node);
  const char* name = node->GetName();
  LogData(">Remove commNode fromcomm (thissidenode)<", name, static_cast<XULONG>(strlen(name)));
  return 1;
}

void CCommBase::Cleanup() {
  for (thisSideNodes.First(); thisSideNodes.Exists(); thisSideNodes.Next())
    static_cast<CCommNode*>(thisSideNodes.Get())->DeleteCommObject(this);
  thisSideNodes.KillAll();
  FreeOtherSideNodes(otherSideNodes);
}

XLONG CCommBase::SendOtherSideNodes(CCommBase* target) {
  if (!connected) return 1;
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

// ---- Names ----

bool xCommObjName(char*& field, const char* fallback, const char* first, const char* second,
                  const XULONG* number) {
  delete[] field;
  field = nullptr;
  if (!second && !number) {
    field = xStrDup(first ? first : fallback);
    return field != nullptr;
  }
  char digits[12] = "";
  if (number) snprintf(digits, sizeof(digits), "%" PRIu32, *number);
  const char* parts[] = {first ? first : "", second ? second : "", digits};
  const size_t n = strlen(parts[0]) + strlen(parts[1]) + strlen(parts[2]) + 1;
  char* joined = new char[n];
  if (joined) snprintf(joined, n, "%s%s%s", parts[0], parts[1], parts[2]);
  field = joined ? joined : xStrDup(fallback);
  return joined != nullptr;
}

XLONG xCommFail(const char* text, const char* className, const char* objName, bool keepCause) {
  // The cause is copied first: the new text is written over it.
  char cause[CErrorBase::TEXT_SIZE] = "";
  CErrorBase* e = xGetErrorObject();
  if (keepCause && e) snprintf(cause, sizeof(cause), ": %s", e->GetError(nullptr));
  return xErrorf("%s (classname: %s objectname: %s)%s", text, className,
                 objName ? objName : "(null)", cause);
}

XLONG CCommBase::SetObjName(const char* name) {
  return NameResult(xCommObjName(objName, kDefaultObjName, name, nullptr, nullptr));
}

XLONG CCommBase::SetObjName(const char* name, XULONG number) {
  return NameResult(xCommObjName(objName, kDefaultObjName, name, "", &number));
}

XLONG CCommBase::SetObjName(const char* first, const char* second) {
  return NameResult(xCommObjName(objName, kDefaultObjName, first, second ? second : "", nullptr));
}

XLONG CCommBase::SetObjName(const char* first, const char* second, XULONG number) {
  return NameResult(xCommObjName(objName, kDefaultObjName, first, second, &number));
}

XLONG CCommBase::NameResult(bool stored) {
  return stored ? 1 : Fail("CommBase::SetObjName: Unable to allocate memory");
}

XLONG CCommBase::SetLogFileName(const char* name) {
  delete[] logFileName;
  logFileName = xStrDup(name ? name : kDefaultLogName);
  if (!logFileName) return Fail("CommBase::SetLogFileName: Unable to allocate memory");
  return 1;
}
