#pragma once
// The game states the server announces in "ChangeGameState": one list for both sides of the wire.
#include "corvex/corvex.h"

namespace blackjack {
enum EGameState : XLONG {
  GS_STARTPLAY = 1,
  GS_GETCARD,
  GS_HIDDENCARD,
  GS_TURN,
  GS_DECIDE,
  GS_GETWIN,
  GS_PLAYERBLACKJACK,
  GS_SPLIT,
  GS_DOUBLE,
  GS_GETTIMEOUTTIME,
  GS_CLIENTINSURANCE,
  GS_RECVINSURANCE,
  GS_RECV10SCAN,
  GS_HANDDONE,
  GS_NOPLAYERSCLEARDEALER,
  GS_CLIENTPREPAREINSURANCE
};
}  // namespace blackjack
