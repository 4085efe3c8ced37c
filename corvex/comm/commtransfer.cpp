// A comm object's side of the transfer: the send queue handed to the outgoing list, a turn of
// transfer steps, and the dispatch of complete received frames.
#include "corvex/comm/commbase.h"
#include "corvex/comm/transfer.h"
#include "corvex/core/error.h"

namespace {
// At most this many transfer steps per turn, so one busy link cannot hold up the frame loop.
constexpr int kStepsPerTurn = 256;
}  // namespace

XLONG CCommBase::SendHandler() {
  while (sendQueue.First()) {
    SXPacket* packet = static_cast<SXPacket*>(sendQueue.Get());
    if (!outgoingList.InsertLast(packet))
      return Fail("CCommBase::SendHandler: Unable to insert listitem");
    sendQueue.Delete(1);
  }
  return 1;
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
    incomingList.Delete(1);
    if (type == PACKET_TYPE_PROTOCOL) {
      // Nothing here speaks the protocol frames; kept, they would pile up for good.
      xDeletePacket(packet);
      Fail("CCommBase::RecvHandler: A protocol frame was discarded");
    } else if (!RecvPacketFromRemote(packet)) {
      NoteLinkError();
      return Fail("CCommBase::RecvHandler: RecvPacketFromRemote failed");
    }
    incomingList.First();
  }
  return 1;
}

XLONG CCommBase::TransferTurn(SCommLink& l, XLONG blocked, XLONG timeout) {
  const SXTransferLimits limits{maxFrameSize, linkMaxEntries, linkMaxBytes};
  XLONG moved = 1, result = 1;
  for (int calls = 0; calls < kStepsPerTurn && result == 1 && moved == 1; calls++)
    result = PacketTransferHandler(moved, blocked, timeout, l.sock, connected, l.recvFrame,
                                   l.received, l.recvState, l.sendFrame, l.sent, l.sendState,
                                   incomingList, outgoingList, l.cryptData, limits);
  if (!result) NoteLinkError();
  return result;
}
