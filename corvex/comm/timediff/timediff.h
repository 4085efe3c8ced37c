#pragma once
// The clock-offset exchange: a client node asks a server node for its millisecond clock, measures
// the round trip and keeps the offset, so that server times can be turned into milliseconds
// elapsed here. Both sides are polled: Handler does one step per call from the owner's frame.
#include "corvex/comm/commnode.h"
#include "corvex/core/types.h"

// What both sides share: naming, the flags that say it is done, and the last failure's text.
class CORVEX_API CTimeDiffNode : public CCommNode {
public:
  void SetId(XULONG id);
  XLONG SetName(const char* name);
  XLONG SetName(const char* name, XULONG n1, XULONG n2, XULONG n3);
  XLONG SetName(const char* first, const char* second);
  XLONG SetName(const char* first, const char* second, XULONG n1, XULONG n2, XULONG n3);
  XLONG SetObjName(const char* name);
  XLONG SetObjName(const char* name, XULONG number);
  XLONG SetObjName(const char* first, const char* second);
  XLONG SetObjName(const char* first, const char* second, XULONG number);
  // The last failure's text; null before the first.
  const char* GetErrorMsg() const { return errorText; }
  XLONG GetState() const { return state; }

  // The failure texts, which name the side.
  struct Texts {
    const char* setName;
    const char* setObjName;
    const char* initName;
    const char* initId;
    const char* initNode;
    const char* notInitialized;
  };

protected:
  explicit CTimeDiffNode(const Texts& t) : texts(t) {}

  // Records `text` as the last failure; 0.
  XLONG Failed(const char* text);
  // Init's checks and the node's start; 0 with the text on failure.
  XLONG StartNode(XULONG type, XLONG log);
  // Exit's part: flags cleared, the node stopped.
  void StopNode();
  XLONG IsReady();

  XLONG idGiven = 0;
  XLONG nameGiven = 0;
  XLONG state = 0;
  const char* errorText = nullptr;

private:
  XLONG Named(XLONG ok);
  XLONG ObjNamed(XLONG ok);

  const Texts& texts;
};

class CORVEX_API CTimeDiffServer : public CTimeDiffNode {
public:
  enum : XLONG { STATE_INVALID, STATE_WAIT_REQUEST, STATE_WAIT_DONE, STATE_FINISHED };

  CTimeDiffServer();
  ~CTimeDiffServer();

  XLONG Init(XLONG log);
  // One step; 0 with GetErrorMsg's text when the exchange failed.
  XLONG Handler();
  void Exit();
  XLONG IsClientDone() const { return clientDone; }

private:
  // Takes the next packet and looks for `keyword` in it; a packet without it stays held.
  XLONG TakeItem(const char* keyword);

  XLONG clientDone = 0;
};

class CORVEX_API CTimeDiffClient : public CTimeDiffNode {
public:
  enum : XLONG {
    STATE_INVALID,
    STATE_SEND_REQUEST,
    STATE_WAIT_ANSWER,
    STATE_SEND_DONE,
    STATE_FINISHED
  };
  // Calls in the waiting state after which the answer counts as lost.
  static constexpr XULONG MAX_WAIT_CALLS = 750;
  enum : XULONG { SIGN_UNKNOWN, SIGN_SERVER_AHEAD, SIGN_SERVER_BEHIND };

  CTimeDiffClient();
  ~CTimeDiffClient();

  XLONG Init(XLONG log);
  XLONG Handler();
  void Exit();
  XLONG IsClientDone() const { return done; }
  // Milliseconds from the local moment that matches server time `serverTime` until now.
  XULONG GetTimeDiff(XULONG serverTime) const;

  XULONG GetServerTime() const { return serverTime; }
  XULONG GetOffset() const { return offset; }
  XULONG GetSign() const { return sign; }

private:
  // Sends a message of one item without a value.
  XLONG SendItem(const char* keyword);
  XLONG TakeAnswer();

  XULONG waitCounter = 0;
  XLONG done = 0;
  XULONG serverTime = 0;
  XULONG requestSendTime = 0;
  XULONG offset = 0;
  XULONG sign = SIGN_UNKNOWN;
};
