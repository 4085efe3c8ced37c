// The slot plug-in's entry: xMain runs the slot client table and, offline, the slot server table
// in this process. Unlike blackjack's: the in-process table books locally and never resumes, it
// drops idle players after 2 rounds, the wait window goes once both tables stand, and a failing
// handler ends the game with 0 and no box of its own.
#include "std/reels/slmachineclienttable.h"
#include "std/reels/slmachineservertable.h"
#include "std/table/tableentry.h"

namespace {

CClientTableBase* NewClient() { return new CSlMachineClientTable; }

CServerTableBase* NewServer() {
  auto* server = new CSlMachineServerTable;
  server->SetLocalPlay(1);
  return server;
}

}  // namespace

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags) {
  const TTableGame game{&NewClient, &NewServer};
  TTableEntryRules rules;
  rules.maxIdle = 2;
  rules.serverResumes = false;
  rules.hideWaitLate = true;
  rules.plainFailures = true;
  rules.lostLinkText =
      "You were disconnected. Please restart the casino and replay the game from the crashed "
      "location!";
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  return xRunTableEntry(game, args, rules);
}
