#pragma once
// What of a logged table message a given player may see again: the reconnect replay keeps only
// his own player chunks, a joiner's copy drops other players' private chunks, and a player's
// new game purges the messages about him.
#include "corvex/core/types.h"

enum TLogFilter : XLONG {
  // Every "PlayerData" and "PrivatePlayerData" chunk of another user goes (a reconnect replay).
  LOG_FILTER_OWN_CHUNKS,
  // Only other users' "PrivatePlayerData" chunks go ("PlayerData" is for all: a joiner's copy).
  LOG_FILTER_PRIVATE_CHUNKS,
};

enum TLogFilterResult : XLONG {
  LOG_MESSAGE_UNCHANGED,  // `out` is not set
  LOG_MESSAGE_CHANGED,    // `out` holds the new text (new[], the caller's)
  LOG_MESSAGE_EMPTY,      // nothing is left: the message is not sent
  LOG_MESSAGE_UNREADABLE,
};

// Filters one message for `userId`.
TLogFilterResult xTableFilterMessage(const XUBYTE* data, XULONG length, XULONG userId,
                                     TLogFilter filter, XUBYTE*& out, XULONG& outLength);

// Whether the message is one a player's new game purges: it holds "Hello", or its first
// "PlayerData" chunk (else its first "PrivatePlayerData" chunk) belongs to `userId`.
bool xTableMessageIsPurged(const XUBYTE* data, XULONG length, XULONG userId);
