// The blackjack plug-in's entry: xMain runs the game with its client table and, offline, its
// server table in this process.
#include "std/blackjack/blackjackclient.h"
#include "std/blackjack/blackjackserver.h"
#include "std/table/tableentry.h"

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags) {
  const TTableGame game = xTableGameOf<CBlackJackClientTable, CBlackJackServerTable>();
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  return xRunTableEntry(game, args);
}
