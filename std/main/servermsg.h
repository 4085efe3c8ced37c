#pragma once
// The casino server's raw packets on the user-process link: "Ping", answered in kind, and "Msg",
// a message for the player that the lobby shows and every game reads from the record below.
#include "corvex/core/types.h"
#include "corvex/startup/pluginentry.h"  // TServerMessage, the record handed to every game

enum TRawPayload : XLONG {
  RAW_OTHER = 0,  // not ours: stays on the link
  RAW_PING = 1,   // answer with "Ping" and its NUL; consumed
  RAW_MSG = 2,    // a server message, consumed (filled into the record when there is one)
};

// What a raw payload of `size` bytes is. A "Msg" fills `record` (when given): state byte 3, kind
// byte 4 less one, the title from byte 5 up to the separator byte 1 (at most 999 bytes), then,
// one byte after the separator, the text (at most 1001 bytes); without a separator the text says
// so. A "Msg" too short for its state and kind is consumed and changes nothing.
TRawPayload ReadRawPayload(const XUBYTE* payload, XULONG size, TServerMessage* record);
