// The client side of the clock-offset exchange: asks, measures the round trip, keeps the offset.
#include "corvex/comm/timediff/timediff.h"
#include "corvex/core/timing.h"

namespace {

const CTimeDiffNode::Texts kClientTexts = {
    "CTimeDiffClient::SetName:Node.SetName:Function failed",
    "CTimeDiffClient::SetObjName:Node.SetObjName:Function failed",
    "CTimeDiffClient::Init:name has not been initialized",
    "CTimeDiffClient::Init: id has not been initialized",
    "CTimeDiffClient::Init: InitCommNode: Function failed",
    "CTimeDiffClient::Handler:The timediffserver is not initialized",
};

}  // namespace

CTimeDiffClient::CTimeDiffClient() : CTimeDiffNode(kClientTexts) {}

CTimeDiffClient::~CTimeDiffClient() { Exit(); }

XLONG CTimeDiffClient::Init(XLONG log) {
  if (!StartNode(CNODE_CLIENT, log)) return 0;
  state = STATE_SEND_REQUEST;
  return 1;
}

void CTimeDiffClient::Exit() {
  done = 0;
  // Clearing the sign makes GetTimeDiff use server times unchanged until a new exchange completes.
  waitCounter = serverTime = requestSendTime = offset = 0;
  sign = SIGN_UNKNOWN;
  StopNode();
}

XLONG CTimeDiffClient::SendItem(const char* keyword) {
  if (!SendInit()) return Failed("CTimeDiffClient::Handler:SendInit:Function failed");
  if (!SendDocument().NewItem(keyword, KEND))
    return Failed("CTimeDiffClient::Handler:NewItem:Function failed");
  if (!SendKCBLPacket()) return Failed("CTimeDiffClient::Handler:SendKCBLPacket:Function failed");
  return 1;
}

XLONG CTimeDiffClient::TakeAnswer() {
  if (!RecvKCBLPacket()) return Failed("CTimeDiffClient::Handler:RecvKCBLPacket:Function failed");
  // A packet without the answer stays held.
  if (!RecvDocument().FindItem("RequestTimeAnswer"))
    return Failed("CTimeDiffClient::Handler:FindItem (RequestTimeAnswer):Function failed");
  // Read unsigned: a clock past 2^31 comes as a negative long and keeps its bits.
  if (!RecvDocument().GetULong(0, &serverTime))
    return Failed("CTimeDiffClient::Handler:GetLong:Function failed");
  const XULONG now = xGetTime();
  // The whole round trip is added, not half of it.
  serverTime += xTimeDiff(requestSendTime, now);
  // Example: request sent at local 1000, answer read at now = 1040, server clock 5000. serverTime
  // becomes 5040, which is above now, so the server is ahead with offset 4000. Equal times count
  // as behind with offset 0.
  if (serverTime <= now) {
    sign = SIGN_SERVER_BEHIND;
    offset = now - serverTime;
  } else {
    sign = SIGN_SERVER_AHEAD;
    offset = serverTime - now;
  }
  // The packet is freed only after a successful read.
  RecvKCBLFree();
  return 1;
}

XLONG CTimeDiffClient::Handler() {
  if (!IsReady()) return 0;
  switch (state) {
    case STATE_INVALID:
      return Failed("CTimeDiffClient::Handler:The client is in an invalid state");
    case STATE_SEND_REQUEST:
      if (!SendItem("RequestTime")) return 0;
      state = STATE_WAIT_ANSWER;
      waitCounter = 0;
      // The send time is taken after SendItem returns, so the round trip covers only the wait for
      // the answer.
      requestSendTime = xGetTime();
      return 1;
    case STATE_WAIT_ANSWER:
      // waitCounter is tested before it is incremented, so the exchange fails on the 752nd call in
      // this state, not the 750th; calls that find nothing pending still count.
      if (waitCounter++ > MAX_WAIT_CALLS)
        return Failed("CTimeDiffClient::Handler:TDC_WAITREQANSWER:Timed out!");
      if (!IsDataAvailable()) return 1;
      if (!TakeAnswer()) return 0;
      state = STATE_SEND_DONE;
      return 1;
    case STATE_SEND_DONE:
      if (!SendItem("Done")) return 0;
      done = 1;
      state = STATE_FINISHED;
      return 1;
    case STATE_FINISHED:
      return 1;
    default:
      // An unknown state becomes STATE_INVALID, and the next call reports it.
      state = STATE_INVALID;
      return 1;
  }
}

XULONG CTimeDiffClient::GetTimeDiff(XULONG t) const {
  const XULONG now = xGetTime();
  // Converts t to the local clock before measuring: with offset 4000 and the server ahead, t =
  // 6000 becomes 2000 local. With no exchange yet, t is used as it is.
  if (sign == SIGN_SERVER_AHEAD) return xTimeDiff(t - offset, now);
  if (sign == SIGN_SERVER_BEHIND) return xTimeDiff(t + offset, now);
  return xTimeDiff(t, now);
}
