// The slot plug-in's entry: xMain runs the slot client table and, offline, the slot server table
// in this process (see slotentry.h for how its rules differ from blackjack's).
#include "std/reels/slotentry.h"

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags) {
  const TGameArgs args{userId, tableId, chat, hostLink, userName, sound, serverMessage, flags};
  return xRunSlotEntry(args);
}
