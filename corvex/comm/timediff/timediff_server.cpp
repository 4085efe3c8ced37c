// The server side of the clock-offset exchange: answers one request with its clock.
#include "corvex/comm/timediff/timediff.h"
#include "corvex/core/timing.h"

namespace {

const CTimeDiffNode::Texts kServerTexts = {
    "CTimeDiffServer::SetName:Node.SetName:Function failed",
    "CTimeDiffServer::SetObjName:Node.SetObjName:Function failed",
    "CTimeDiffServer::Init:name has not been initialized",
    "CTimeDiffServer::Init: id has not been initialized",
    "CTimeDiffServer::Init: InitCommNode: Function failed",
    "CTimeDiffServer::Handler:The timediffserver is not initialized",
};

// Both waits report a packet without the awaited item with this text.
const char kMissingItem[] = "CTimeDiffServer::Handler:FindItem (RequestTime):Function failed";

}  // namespace

CTimeDiffServer::CTimeDiffServer() : CTimeDiffNode(kServerTexts) {}

CTimeDiffServer::~CTimeDiffServer() { Exit(); }

XLONG CTimeDiffServer::Init(XLONG log) {
  if (!StartNode(CNODE_SERVER, log)) return 0;
  state = STATE_WAIT_REQUEST;
  return 1;
}

void CTimeDiffServer::Exit() {
  clientDone = 0;
  StopNode();
}

// On failure the packet is not freed, so it stays held; on success the caller frees it after
// acting on it.
XLONG CTimeDiffServer::TakeItem(const char* keyword) {
  if (!RecvKCBLPacket()) return Failed("CTimeDiffServer::Handler:RecvKCBLPacket:Function failed");
  return RecvDocument().FindItem(keyword) ? 1 : Failed(kMissingItem);
}

XLONG CTimeDiffServer::Handler() {
  if (!IsReady()) return 0;
  switch (state) {
    case STATE_INVALID:
      return Failed("CTimeDiffServer::Handler:The server is in an invalid state");
    case STATE_WAIT_REQUEST: {
      // Nothing pending is not a failure: the call returns 1 and waits for the next frame.
      if (!IsDataAvailable()) return 1;
      if (!TakeItem("RequestTime")) return 0;
      // The clock is read right after the request is taken and before the answer is built, so the
      // client's round trip brackets this moment.
      const XULONG now = xGetTime();
      if (!SendInit()) return Failed("CTimeDiffServer::Handler:SendInit:Function failed");
      // The message's long is signed 32 bits; the client reads the same bits back unsigned.
      if (!SendDocument().NewItem("RequestTimeAnswer", KLONG, static_cast<XLONG>(now), KEND))
        return Failed("CTimeDiffServer::Handler:NewItem:Function failed");
      if (!SendKCBLPacket())
        return Failed("CTimeDiffServer::Handler:SendKCBLPacket:Function failed");
      // The request is freed only after the answer went out.
      RecvKCBLFree();
      state = STATE_WAIT_DONE;
      return 1;
    }
    // The answer is never resent here, so if it is lost the client times out while this side keeps
    // waiting for Done.
    case STATE_WAIT_DONE:
      if (!IsDataAvailable()) return 1;
      if (!TakeItem("Done")) return 0;
      clientDone = 1;
      RecvKCBLFree();
      state = STATE_FINISHED;
      return 1;
    case STATE_FINISHED:
      return 1;
    default:
      // An unknown state becomes STATE_INVALID, reported on the next call.
      state = STATE_INVALID;
      return 1;
  }
}
