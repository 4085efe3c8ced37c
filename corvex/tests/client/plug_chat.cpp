// A plug-in that drives the host's chat client through its own copy of the chat code, as a
// game's table does: it joins its table's channel, sends a typed line and takes the oldest line.
// 1 when the line read is the one the host left for it.
#include <cstdio>
#include <cstring>

#include "corvex/corvex.h"
#include "std/main/chatclient.h"

CORVEX_PLUGIN_EXPORT XLONG DynamicLibraryInheritCorvex(SGlobals* host, SSysGlobals* hostSys,
                                                       const char**) {
  glb = host;
  sglb = hostSys;
  return 1;
}

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG, XULONG tableId, void* chat, void*, const char*, void*,
                                 void*, XULONG) {
  CChatClient* client = static_cast<CChatClient*>(chat);
  if (!client) return 0;
  char channel[16];
  snprintf(channel, sizeof(channel), "%u", static_cast<unsigned>(tableId));
  if (!client->JoinChannel(channel) || !client->SendLine("/wave from the table", 0)) return 0;
  char* line = client->GetNewLine();
  const XLONG ok = line && strcmp(line, "<ann> welcome") == 0;
  delete[] line;
  return ok;
}
