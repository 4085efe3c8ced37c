// The video-poker plug-in's entry: xMain runs the game with its client table and, offline, its
// server table in this process. Unlike blackjack's: the in-process table never resumes, a seat
// idles two rounds before it is freed, a failing handler ends the game with 0 (the host's box
// follows), and a lost link gives its own words.
#include "std/drawpoker/drawpokerclienttable.h"
#include "std/drawpoker/drawpokerservertable.h"
#include "std/table/tableentry.h"

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags) {
  const TTableGame game = xTableGameOf<CDrawpokerClientTable, CDrawpokerServerTable>();
  TTableEntryRules rules = xPlainTableRules();
  rules.maxIdle = 2;
  rules.serverResumes = false;
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  return xRunTableEntry(game, args, rules);
}
