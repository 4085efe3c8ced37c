// The video-poker plug-in's entry: xMain runs the game with its client table and, offline, its
// server table in this process, by the rules in drawpokerentry.h.
#include "corvex/core/debug.h"
#include "std/drawpoker/drawpokerclienttable.h"
#include "std/drawpoker/drawpokerentry.h"
#include "std/drawpoker/drawpokerservertable.h"

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags) {
  xStartStdDebug(0);
  const TTableGame game = xTableGameOf<CDrawpokerClientTable, CDrawpokerServerTable>();
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  return xRunTableEntry(game, args, xDrawpokerEntryRules());
}
