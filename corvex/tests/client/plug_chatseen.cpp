// A game that writes what the host's chat client holds when the game starts ("chatseen.txt" in
// the working folder: the counts of its text lines, history and queued lines), then joins its
// table's channel, as a game's table does, and ends at once.
#include <cstdio>

#include "corvex/corvex.h"
#include "std/main/chatclient.h"

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG, XULONG tableId, void* chat, void*, const char*, void*,
                                 void*, XULONG) {
  CChatClient* client = static_cast<CChatClient*>(chat);
  if (!client) return 0;
  FILE* f = fopen("chatseen.txt", "w");
  if (!f) return 0;
  fprintf(f, "lines %d history %d outgoing %d\n",
          static_cast<int>(client->GetTextLines()->GetNumNodes()),
          static_cast<int>(client->GetHistory()->GetNumNodes()),
          static_cast<int>(client->GetOutgoing()->GetNumNodes()));
  fclose(f);
  char channel[16];
  snprintf(channel, sizeof(channel), "%u", static_cast<unsigned>(tableId));
  return client->JoinChannel(channel);
}
