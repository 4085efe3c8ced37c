#pragma once
// Moving whole frames between a connected socket and a comm object's lists, a few bytes per
// call and without threads: the send and receive halves of a link each hold one frame at a time.
#include "corvex/comm/packet.h"
#include "corvex/core/llist.h"
#include "corvex/core/types.h"
#include "corvex/platform/socket.h"

// Receive states: no frame, reading the 12-byte header, reading the rest.
enum : XLONG { RECV_STATE_NONE = 1000, RECV_STATE_HEADER = 1001, RECV_STATE_BODY = 1002 };
// Send states: no frame, writing one.
enum : XLONG { SEND_STATE_NONE = 2000, SEND_STATE_FRAME = 2001 };

// Most bytes asked of the socket layer per call and direction, so the frame loop keeps turning.
constexpr XULONG TRANSFER_STEP_MAX = 0xFA000;

// What a peer may make a link hold: the largest frame, and the frames and bytes of the list of
// complete frames waiting to be dispatched. A frame larger than the list's byte cap closes the
// link; otherwise the link reads no further than the header of a frame that does not fit now.
struct TTransferLimits {
  XULONG maxFrameSize;
  XLONG maxFrames;
  XULONG maxBytes;
  // What the link already holds for a peer that is behind in reading: the bytes waiting to be
  // written and the received frames the owner has not taken (0 when nothing waits to be
  // written). With the incoming list it stays within `maxHeldBytes` (0: no cap).
  XULONGLONG heldBytes;
  XULONG maxHeldBytes;
  // 1 while the owner's queue for the next frame to dispatch is full: no new frame is taken.
  XLONG ownerBehind;
};

// Whether one more frame of `size` bytes may join the incoming list now.
enum { TRANSFER_TAKE, TRANSFER_WAIT_OWNER, TRANSFER_WAIT_PEER, TRANSFER_NEVER };
XLONG xTransferRoom(CLList& incoming, XULONG size, const TTransferLimits& limits);

// One step of both directions; 1 when it went well (`moved` says whether anything advanced),
// 0 with the link closed and its text recorded.
CORVEX_API XLONG PacketTransferHandler(XLONG& moved, XLONG blocked, XLONG timeout, XSOCKET& sock,
                                       XLONG& connected, SXPacket*& recvFrame, XULONG& received,
                                       XLONG& recvState, SXPacket*& sendFrame, XULONG& sent,
                                       XLONG& sendState, CLList& incoming, CLList& outgoing,
                                       SCryptData* cryptData, const TTransferLimits& limits);

// The bytes of the frames of a list.
XULONGLONG xFramesBytes(CLList& frames);

// The link of a client comm object: socket, peer address, transfer state, the socket layer's
// start-up code and the crypt record.
struct CORVEX_API TCommLink {
  XSOCKET sock = INVALID_SOCKET;
  TSockAddr addr{};
  SXPacket* recvFrame = nullptr;
  SXPacket* sendFrame = nullptr;
  XULONG received = 0;
  XULONG sent = 0;
  XLONG sendState = SEND_STATE_NONE;
  XLONG recvState = RECV_STATE_NONE;
  XULONG startupCode = 0;
  SCryptData* cryptData = nullptr;

  // Frees the partial frames and returns both halves to their idle states.
  void ResetTransfer();
};
