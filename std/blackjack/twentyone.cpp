// The blackjack plug-in's entry: xMain runs the game with its client table and, offline, its
// server table in this process.
#include "std/blackjack/blackjackclient.h"
#include "std/blackjack/blackjackserver.h"
#include "std/table/tableentry.h"

namespace {

CClientTableBase* NewClient() { return new CBlackJackClientTable; }
CServerTableBase* NewServer() { return new CBlackJackServerTable; }

}  // namespace

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags) {
  const TTableGame game{&NewClient, &NewServer};
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  return xRunTableEntry(game, args);
}
