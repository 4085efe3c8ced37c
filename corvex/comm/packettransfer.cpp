// The packet transfer: each call advances one received and one sent frame through their states.
// Headers are checked as they arrive, and the size a peer announces is held against the link's
// frame maximum and caps before anything is allocated for it.
#include "corvex/comm/packettransfer.h"

#include <cinttypes>
#include <cstring>

#include "corvex/core/error.h"

namespace {

// Closes the link and records `text`; 0.
XLONG Drop(XSOCKET& sock, XLONG& connected, SCryptData* c, const char* text) {
  // Used by most failure paths below, so the socket is disconnected before the text is recorded.
  xDisconnectSocket(sock, connected, c);
  return xErrorTxt(text);
}

// The target of a count, capped so that one call asks for at most TRANSFER_STEP_MAX bytes.
XULONG Capped(XULONG target, XULONG count) {
  // Expects count <= target. Example: a 2,000,000-byte frame with nothing received yet gives 0 +
  // 0xFA000 = 1,024,000; once count reaches 1,000,000, the remaining 1,000,000 fits and the target
  // itself is returned.
  return target - count > TRANSFER_STEP_MAX ? count + TRANSFER_STEP_MAX : target;
}

}  // namespace

// The checks run in order of severity. A frame over the byte cap can never fit, so it is
// TRANSFER_NEVER even on an empty list. Next, the owner's backlog, the frame count, or the list's
// bytes plus this frame give TRANSFER_WAIT_OWNER. The held cap applies only when maxHeldBytes and
// heldBytes are both nonzero. Example: maxBytes 1000, a list holding 700 and size 400 make 1100,
// so the frame waits.
XLONG xTransferRoom(CLList& incoming, XULONG size, const TTransferLimits& limits) {
  if (size > limits.maxBytes) return TRANSFER_NEVER;
  if (limits.ownerBehind) return TRANSFER_WAIT_OWNER;
  // Summed in 64 bits, so many frames near the 32-bit size limit cannot wrap.
  const XULONGLONG bytes = xFramesBytes(incoming) + size;
  if (incoming.GetNumNodes() >= limits.maxFrames || bytes > limits.maxBytes)
    return TRANSFER_WAIT_OWNER;
  if (limits.maxHeldBytes && limits.heldBytes && limits.heldBytes + bytes > limits.maxHeldBytes)
    return TRANSFER_WAIT_PEER;
  return TRANSFER_TAKE;
}

// Frames whose size field cannot be read add nothing to the total.
XULONGLONG xFramesBytes(CLList& frames) {
  XULONGLONG bytes = 0;
  frames.Push();
  for (frames.First(); frames.Exists(); frames.Next()) {
    XULONG size = 0;
    if (static_cast<SXPacket*>(frames.Get())->GetPacketSize(size)) bytes += size;
  }
  frames.Pop();
  return bytes;
}

// xDeletePacket on a null pointer is a delete[] of null, which does nothing, so idle halves need
// no check.
void TCommLink::ResetTransfer() {
  xDeletePacket(recvFrame);
  xDeletePacket(sendFrame);
  recvFrame = sendFrame = nullptr;
  received = sent = 0;
  recvState = RECV_STATE_NONE;
  sendState = SEND_STATE_NONE;
}

// The state pairs are checked first, then the byte targets are set and one socket step runs for
// both directions. Only after that are a completed header, sent frame and received body acted on,
// so a frame finished by this step advances in the same call.
XLONG PacketTransferHandler(XLONG& moved, XLONG blocked, XLONG, XSOCKET& sock, XLONG& connected,
                            SXPacket*& recvFrame, XULONG& received, XLONG& recvState,
                            SXPacket*& sendFrame, XULONG& sent, XLONG& sendState, CLList& incoming,
                            CLList& outgoing, SCryptData* c, const TTransferLimits& limits) {
  if (recvState != RECV_STATE_NONE && recvState != RECV_STATE_HEADER &&
      recvState != RECV_STATE_BODY)
    return Drop(sock, connected, c, "PacketTransferHandler: recvStatus is invalid");
  if (sendState != SEND_STATE_NONE && sendState != SEND_STATE_FRAME)
    return Drop(sock, connected, c, "PacketTransferHandler: sendStatus is invalid");
  moved = 0;
  if (connected != 1) return Drop(sock, connected, c, "PacketTransferHandler:Not connected");
  // No separate read of the socket's pending error: every step receives, and a receive reports
  // that error itself, after the data that came before it. The extra system call per step was a
  // third of an idle turn's cost.

  // ---- Targets ----
  if (recvState == RECV_STATE_NONE) {
    if (recvFrame)
      return Drop(sock, connected, c,
                  "PacketTransferHandler: (recvpacket) Receive status is empty but the pointer is "
                  "valid anyway");
    // Only the 12-byte header is allocated first; the full frame waits until its announced size
    // has passed the limits.
    recvFrame = reinterpret_cast<SXPacket*>(new XUBYTE[SXPacket::HEADER_SIZE]);
    if (!recvFrame) return Drop(sock, connected, c, "PacketTransferHandler: Out of memory");
    received = 0;
    recvState = RECV_STATE_HEADER;
    moved = 1;
  }
  // In the header state the target stays 12. In the body state it becomes the frame's whole size,
  // header included, since received counts from the frame's start.
  XULONG recvTarget = SXPacket::HEADER_SIZE;
  if (!recvFrame)
    return Drop(sock, connected, c,
                recvState == RECV_STATE_HEADER
                    ? "PacketTransferHandler: (recvpacket) Trying to receive header but the packet "
                      "pointer is invalid"
                    : "PacketTransferHandler: (recvpacket) Trying to receive body but the packet "
                      "pointer is invalid");
  if (recvState == RECV_STATE_BODY && !recvFrame->GetPacketSize(recvTarget))
    return Drop(sock, connected, c, "PacketTransferHandler: (recvpacket) GetPacketSize failed.");

  if (sendState == SEND_STATE_NONE) {
    if (sendFrame)
      return Drop(sock, connected, c,
                  "PacketTransferHandler: (sendpacket) Status set to no packet but packet exists "
                  "anyway");
    // The first outgoing frame moves to the link, which frees it once its last byte is written.
    if (outgoing.First()) {
      sendFrame = static_cast<SXPacket*>(outgoing.Get());
      outgoing.Delete(1);
      sendState = SEND_STATE_FRAME;
      moved = 1;
    }
    sent = 0;
  }
  // With no frame to send the target stays 0, so Capped gives 0 and the step writes nothing.
  XULONG sendTarget = 0;
  if (sendState == SEND_STATE_FRAME) {
    if (!sendFrame)
      return Drop(sock, connected, c,
                  "PacketTransferHandler: (sendpacket) Status set to sending packet but no packet "
                  "exists");
    if (!sendFrame->GetPacketSize(sendTarget)) {
      connected = 0;
      return xErrorTxt("PacketTransferHandler: (sendpacket) GetPacketSize failed.");
    }
  }
  recvTarget = Capped(recvTarget, received);
  sendTarget = Capped(sendTarget, sent);

  // ---- The socket step ----
  const XULONG receivedBefore = received, sentBefore = sent;
  XUBYTE* recvBuf = reinterpret_cast<XUBYTE*>(recvFrame);
  const XUBYTE* sendBuf = reinterpret_cast<const XUBYTE*>(sendFrame);
  const XLONG step = blocked ? xBlockedHandler(sock, connected, recvBuf, received, recvTarget,
                                               sendBuf, sent, sendTarget, c)
                             : xNonBlockedHandler(sock, connected, recvBuf, received, recvTarget,
                                                  sendBuf, sent, sendTarget, c);
  if (received != receivedBefore && sent != sentBefore) moved = 1;
  // A failed step returns 0 at once, before any state below changes.
  if (!step) return 0;

  // ---- State changes ----
  if (recvState == RECV_STATE_HEADER && received == SXPacket::HEADER_SIZE) {
    if (recvTarget != SXPacket::HEADER_SIZE)
      return Drop(sock, connected, c,
                  "PacketTransferHandler: (recvpacket) receive status set to receive header but "
                  "the receive status is invalid");
    XULONG size = 0;
    if (!recvFrame->ValidateHeader())
      return Drop(sock, connected, c,
                  "PacketTransferHandler:(ValidateHeader()):Function failed. This is not a valid "
                  "packet, discarding it.");
    if (!recvFrame->GetPacketSize(size))
      return Drop(sock, connected, c, "PacketTransferHandler:GetPacketSize failed.");
    // Checked before allocating: the size is the peer's word.
    if (size > limits.maxFrameSize) {
      xDisconnectSocket(sock, connected, c);
      return xErrorf("PacketTransferHandler: The frame of %" PRIu32
                     " bytes is larger than the maximum frame size of %" PRIu32 " bytes",
                     size, limits.maxFrameSize);
    }
    // If the frame must wait, the state stays RECV_STATE_HEADER with received already 12. Each
    // later call then targets Capped(12, 12) = 12, reads nothing, and asks for room again here.
    const XLONG room = xTransferRoom(incoming, size, limits);
    if (room == TRANSFER_NEVER) {
      xDisconnectSocket(sock, connected, c);
      return xErrorf("PacketTransferHandler: The frame of %" PRIu32
                     " bytes is larger than the incoming list's cap of %" PRIu32 " bytes",
                     size, limits.maxBytes);
    }
    // A frame that does not fit now keeps its header, and the socket is not read until it does:
    // the peer's writes wait in the network's buffers.
    if (room == TRANSFER_TAKE) {
      // The header already read is copied to the front of the full block, so received stays 12 and
      // the body lands right after it.
      XUBYTE* frame = new XUBYTE[size];
      if (!frame) return Drop(sock, connected, c, "PacketTransferHandler: Out of memory");
      memcpy(frame, recvFrame, SXPacket::HEADER_SIZE);
      xDeletePacket(recvFrame);
      recvFrame = reinterpret_cast<SXPacket*>(frame);
      recvState = RECV_STATE_BODY;
      moved = 1;
    }
  }
  // Once the size field's worth of bytes is out, the frame is freed and the next call takes the
  // next outgoing one.
  if (sendState == SEND_STATE_FRAME && sent >= SXPacket::HEADER_SIZE) {
    XULONG size = 0;
    if (!sendFrame->GetPacketSize(size))
      return Drop(sock, connected, c, "PacketTransferHandler: GetPacketSize failed.");
    if (sent == size) {
      xDeletePacket(sendFrame);
      sendFrame = nullptr;
      sent = 0;
      sendState = SEND_STATE_NONE;
      moved = 1;
    }
  }
  if (recvState == RECV_STATE_BODY && received >= SXPacket::HEADER_SIZE) {
    XULONG size = 0;
    if (!recvFrame->GetPacketSize(size))
      return Drop(sock, connected, c, "PacketTransferHandler:GetPacketSize failed.");
    if (received == size) {
      // Checked again on the whole frame before ownership passes to the incoming list; after
      // InsertLast the link drops the pointer, so it is not freed here.
      if (!recvFrame->ValidateHeader())
        return Drop(sock, connected, c,
                    "PacketTransferHandler:(ValidateHeader):Function failed. This is not a valid "
                    "packet, discarding it.");
      if (!incoming.InsertLast(recvFrame))
        return Drop(sock, connected, c,
                    "PacketTransferHandler:(CLList.InsertLast ()):Function failed");
      recvFrame = nullptr;
      received = 0;
      recvState = RECV_STATE_NONE;
      moved = 1;
    }
  }
  return 1;
}
