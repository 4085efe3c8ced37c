// The roulette plug-in's entry: xMain runs the game with its client table and, offline, its
// server table in this process. Either table's failure ends the game with 0 and no box; a lost
// link says the player was disconnected.
#include "std/table/tableentry.h"
#include "std/wheel/wheelclient.h"
#include "std/wheel/wheelservertable.h"

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags) {
  const TTableGame game = xTableGameOf<CRouletteClientTable, CRouletteServerTable>();
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  return xRunTableEntry(game, args, xPlainTableRules());
}
