// The comm object: its life, its queues and link state, and its errors.
#include "corvex/comm/commbase.h"

#include "corvex/comm/commbase_internal.h"
#include "corvex/comm/commnode.h"
#include "corvex/core/error.h"
#include "corvex/core/timing.h"
#include "corvex/core/xstring.h"

namespace {

// The default send and receive hook: it returns 1 and leaves `keep` alone, so every frame goes
// through unchanged.
XLONG PassThrough(SXPacket*, SXPacketCNode*, XLONG&) { return 1; }

// Each queue owns its packets, so every packet is deleted before KillAll drops the list entries
// that pointed at it.
void FreeFrames(CLList& queue) {
  for (queue.First(); queue.Exists(); queue.Next())
    xDeletePacket(static_cast<SXPacket*>(queue.Get()));
  queue.KillAll();
}

// The peer's node list owns both the record and its name array, so both are freed before the
// entries are dropped.
void FreeOtherSideNodes(CLList& nodes) {
  for (nodes.First(); nodes.Exists(); nodes.Next()) {
    SOtherSideNode* n = static_cast<SOtherSideNode*>(nodes.Get());
    delete[] n->name;
    delete n;
  }
  nodes.KillAll();
}

}  // namespace

// Both acked flags start at 1, so in ack mode nothing waits for an acknowledgement before the
// first frame. The names start as copies of the defaults, so the destructor can always delete[]
// them.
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
  // Cleanup runs first so that this side's nodes forget this object before its queues and names go
  // away.
  Cleanup();
  FreeFrames(sendQueue);
  FreeFrames(outgoingList);
  FreeFrames(recvQueue);
  FreeFrames(incomingList);
  delete[] objName;
  delete[] logFileName;
  delete[] linkError;
}

void CCommBase::Cleanup() {
  for (thisSideNodes.First(); thisSideNodes.Exists(); thisSideNodes.Next())
    static_cast<CCommNode*>(thisSideNodes.Get())->DeleteCommObject(this);
  thisSideNodes.KillAll();
  FreeOtherSideNodes(otherSideNodes);
}

void CCommBase::FreeQueues() {
  FreeFrames(recvQueue);
  recvQueueBytes = 0;
  FreeFrames(sendQueue);
}

void CCommBase::ResetLink(TCommLink& link) {
  link.ResetTransfer();
  FreeQueues();
  FreeFrames(outgoingList);
  // The byte counts are zeroed together with the outgoing list they describe, and both behind
  // flags are cleared, so a new link restarts any stall clock from scratch.
  outgoingBytes = sendingRest = 0;
  ownerBehind = peerBehind = 0;
  FreeFrames(incomingList);
  // The peer of a new link announces its nodes afresh.
  FreeOtherSideNodes(otherSideNodes);
  // Clearing the kept text lets NoteLinkError record the first text of the link's next failure.
  delete[] linkError;
  linkError = nullptr;
}

XLONG CCommBase::IsLinkFlushed(const TCommLink& link) const {
  return !link.sendFrame && link.sent == 0 && link.received == 0 && recvQueue.GetNumNodes() == 0 &&
         sendQueue.GetNumNodes() == 0;
}

void CCommBase::NoteLinkError(const char* text) {
  // Only the first text of a failure is kept; later calls change nothing until ResetLink clears
  // it.
  if (linkError) return;
  if (!text) text = GetErrorMessage();
  // An empty string is stored when no text is available, so a non-null linkError still marks that
  // a failure was noted.
  linkError = xStrDup(text ? text : "");
}

XLONG CCommBase::Fail(const char* text) {
  return xCommFail(text, GetClassName(), objName);
}

// The first call only starts the clock and returns false. Later calls compare the elapsed time
// using unsigned subtraction: with since 1000, now 31000 and a 30000 ms time-out, it returns true.
bool CCommBase::StallOver(XLONG& stalled, XULONG& since) const {
  const XULONG now = xGetTime();
  if (!stalled) {
    stalled = 1;
    since = now;
    return false;
  }
  return now - since >= stallTimeout;
}

// Returns 0 when the walk has no current entry; otherwise it frees the frame and returns the
// list's result for removing the entry.
XLONG CCommBase::DeleteCurrent(CLList& queue) {
  if (!queue.Exists()) return 0;
  xDeletePacket(static_cast<SXPacket*>(queue.Get()));
  return queue.Delete(1);
}

const char* CCommBase::GetErrorMessage() {
  CErrorBase* e = xGetErrorObject();
  return e ? e->GetError(nullptr) : "";
}
