#pragma once
// The game states the server announces in "ChangeGameState": one list for both sides of the wire.
#include "corvex/corvex.h"

namespace blackjack {
// How long the round's result stays in view before the cards are gathered; the server waits it
// out before it opens the next bets, so that their time starts when the player sees them.
inline constexpr XULONG RESULT_HOLD_MS = 3000;
// A busted hand is a result too: it stays in view as long before its cards are gathered; the
// server waits that long and the gathering before the next turn.
inline constexpr XULONG HAND_DONE_HOLD_MS = RESULT_HOLD_MS;
inline constexpr XULONG HAND_GATHER_MS = 1000;
// The dealer's word on his total after each card he turns or draws, at its longest.
inline constexpr XULONG DEALER_SAYS_MS = 1300;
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
