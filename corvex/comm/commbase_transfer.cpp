// A comm object's side of the transfer: the send queue handed to the outgoing list, a turn of
// transfer steps, and the dispatch of complete received frames. Where the owner or the peer falls
// behind, the link stops reading from its peer (the network's flow control holds the peer back)
// and closes only when the one behind has not moved for the stall time-out.
#include <cinttypes>
#include <cstdio>

#include "corvex/comm/commbase.h"
#include "corvex/comm/packettransfer.h"
#include "corvex/core/error.h"

namespace {
// At most this many transfer steps per turn, so one busy link cannot hold up the frame loop.
constexpr int kStepsPerTurn = 256;

XULONG SizeOf(const SXPacket* packet) {
  XULONG size = 0;
  return packet && packet->GetPacketSize(size) ? size : 0;
}
}  // namespace

XLONG CCommBase::SendHandler() {
  while (sendQueue.First()) {
    SXPacket* packet = static_cast<SXPacket*>(sendQueue.Get());
    if (!outgoingList.InsertLast(packet))
      return Fail("CCommBase::SendHandler: Unable to insert listitem");
    outgoingBytes += SizeOf(packet);
    sendQueue.Delete(1);
  }
  return 1;
}

XULONGLONG CCommBase::GetOutgoingBytes() {
  return xFramesBytes(sendQueue) + outgoingBytes + sendingRest;
}

XLONG CCommBase::RecvHandler() {
  incomingList.First();
  while (incomingList.Exists()) {
    SXPacket* packet = static_cast<SXPacket*>(incomingList.Get());
    XUBYTE type = 0;
    if (!packet->GetPacketType(type)) return Fail("CCommBase::RecvHandler: GetPacketType failed");
    // In in-ack mode data waits here, in order, until the owner acknowledges the last: the peer
    // cannot know of the mode, and refusing would drop the frame and close the link.
    if ((type == PACKET_TYPE_RAW || type == PACKET_TYPE_CNODE) && InDataWaits()) return 1;
    // A frame whose queue is full waits, and those behind it with it, until the owner takes
    // some; a link that went down hands everything over, since nothing else ever would.
    char why[256] = "";
    const XLONG room = connected && type != PACKET_TYPE_PROTOCOL
                           ? DispatchRoom(packet, why, sizeof(why))
                           : ROOM_YES;
    if (room == ROOM_WAIT && !StallOver(ownerBehind, ownerBehindSince)) return 1;
    if (room != ROOM_YES) {
      char text[320];
      snprintf(text, sizeof(text),
               room == ROOM_WAIT ? "%s, and the owner took nothing for %" PRIu32 " ms" : "%s", why,
               stallTimeout);
      Fail(text);
      NoteLinkError();
      return 0;
    }
    ownerBehind = 0;
    incomingList.Delete(1);
    if (type == PACKET_TYPE_PROTOCOL) {
      // Nothing here speaks the protocol frames; kept, they would pile up for good. Freeing one
      // is no failure: the turn's texts stay those of the turn.
      xDeletePacket(packet);
    } else if (!RecvPacketFromRemote(packet)) {
      NoteLinkError();
      return Fail("CCommBase::RecvHandler: RecvPacketFromRemote failed");
    }
    incomingList.First();
  }
  return 1;
}

XLONG CCommBase::TransferTurn(TCommLink& l, XLONG blocked, XLONG timeout) {
  TTransferLimits limits{maxFrameSize, linkMaxEntries, linkMaxBytes, 0, sendMaxBytes, 0};
  const XULONGLONG waitingBefore = outgoingBytes + sendingRest;
  if (waitingBefore) limits.heldBytes = waitingBefore + recvQueueBytes;
  // While the next frame to dispatch waits for room in the owner's queue, no new one is taken.
  char why[256];
  limits.ownerBehind =
      incomingList.First() && connected &&
      DispatchRoom(static_cast<SXPacket*>(incomingList.Get()), why, sizeof(why)) != ROOM_YES;
  XLONG moved = 1, result = 1;
  for (int calls = 0; calls < kStepsPerTurn && result == 1 && moved == 1; calls++) {
    const XLONG queued = outgoingList.GetNumNodes();
    const XULONG next =
        queued && outgoingList.First() ? SizeOf(static_cast<SXPacket*>(outgoingList.Get())) : 0;
    result = PacketTransferHandler(moved, blocked, timeout, l.sock, connected, l.recvFrame,
                                   l.received, l.recvState, l.sendFrame, l.sent, l.sendState,
                                   incomingList, outgoingList, l.cryptData, limits);
    if (outgoingList.GetNumNodes() < queued) outgoingBytes -= next;
  }
  sendingRest = l.sendFrame ? SizeOf(l.sendFrame) - l.sent : 0;
  if (!result) {
    NoteLinkError();
    return 0;
  }
  // The peer is behind when nothing was written this turn while what waits for it stands at the
  // send cap, alone or by keeping the next received frame out.
  const XULONGLONG waiting = outgoingBytes + sendingRest;
  const bool heldByPeer =
      l.recvState == RECV_STATE_HEADER && l.received == SXPacket::HEADER_SIZE &&
      xTransferRoom(incomingList, SizeOf(l.recvFrame), limits) == TRANSFER_WAIT_PEER;
  if (!waiting || waiting < waitingBefore || (waiting < sendMaxBytes && !heldByPeer)) {
    peerBehind = 0;
    return 1;
  }
  if (!StallOver(peerBehind, peerBehindSince)) return 1;
  xDisconnectSocket(l.sock, connected, l.cryptData);
  char text[200];
  snprintf(text, sizeof(text),
           "CCommBase::TransferTurn: The peer read nothing for %" PRIu32 " ms while %" PRIu64
           " bytes waited to be sent (cap %" PRIu32 " bytes)",
           stallTimeout, static_cast<uint64_t>(waiting), sendMaxBytes);
  Fail(text);
  NoteLinkError();
  return 0;
}
