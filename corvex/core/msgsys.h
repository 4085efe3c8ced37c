#pragma once
// Framework message listeners: an object derived from CMsgSys registers for message ids with a
// priority; SendMsg calls the listeners of an id in descending priority, earlier registrations
// first among equals. Ids in use: 2 at the start of a screen's FlipPage, 3 at the start of its
// ClearBuffer.
#include "corvex/core/types.h"

class CORVEX_API CMsgSys {
public:
  virtual ~CMsgSys();
  virtual XLONG MsgHandler(XULONG message, XLONG a, XLONG b);
};

// 1 when registered (also when the same registration exists), 0 with the error recorded.
CORVEX_API XLONG RegisterMsg(CMsgSys* listener, XULONG message, XLONG priority);
// 1 when at least one listener was called. Handlers may register and unregister listeners and
// send messages: a listener registered during a send is first called by a later send, one
// unregistered during a send is not called again.
CORVEX_API XLONG SendMsg(XULONG message, XLONG a, XLONG b);
// Removes the first registration of the listener for the message with this priority; priority
// -1 matches any.
CORVEX_API void UnRegisterMsg(CMsgSys* listener, XULONG message, XLONG priority);
CORVEX_API void UnRegisterMsgAll(CMsgSys* listener);
// Creates the listener list on first use; 0 with the error recorded when memory is short.
CORVEX_API XLONG ValidateMsgList();
