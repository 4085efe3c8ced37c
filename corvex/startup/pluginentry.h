#pragma once
// The entry of a game plug-in, declared once for the host that calls it and for every plug-in
// that defines it: DynamicLibraryInheritCorvex hands the module the host's framework records
// (the loader calls it right after loading), xMain runs the game. The host calls the entries
// only through the pointer types below, which the declarations are checked against.
// pluginentry.cpp, compiled into every plug-in (corvex_add_plugin), defines the first.
#include <cstddef>
#include <type_traits>

#include "corvex/core/types.h"
#include "corvex/startup/dynamiclibrary.h"

class CChatClient;
class CCommRemoteClient;
class CSound;

// A message of the casino server for the player, filled by the host from the user-process link
// and shown by the game's table; laid out as every plug-in reads it.
struct TServerMessage {
  XUBYTE state;  // 2: the player leaves the seat when the box is closed
  XUBYTE kind;
  char title[1000];
  char text[1002];
  XULONG pending;  // 1 while a message waits to be shown; the reader clears it
};
static_assert(offsetof(TServerMessage, state) == 0 && offsetof(TServerMessage, kind) == 1);
static_assert(offsetof(TServerMessage, title) == 2 && offsetof(TServerMessage, text) == 1002);
static_assert(offsetof(TServerMessage, pending) == 2004 && sizeof(TServerMessage) == 2008);

// The launch flags, xMain's last argument.
constexpr XULONG XGAME_ONLINE = 1;     // a link to the user process and a chat client are given
constexpr XULONG XGAME_CREATOR = 2;    // this player creates the table (always offline)
constexpr XULONG XGAME_COMMLOG = 4;    // the comm nodes and links log
constexpr XULONG XGAME_RECONNECT = 8;  // the game is resumed after a lost connection

// xMain: the user's id, the table (3 offline), the lobby's chat client and the link to the user
// process (online, else null), the display name, the shared sound (null without one), the
// server-message record and the flags. Non-zero when the game ended normally, 0 on failure.
// The host owns everything it passes.
typedef XLONG (*TPluginMain)(XULONG userId, XULONG tableId, CChatClient* chat,
                             CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                             TServerMessage* serverMessage, XULONG flags);

// xMain's arguments as one record: what the host builds and what a game's entry reads.
struct TGameArgs {
  XULONG userId;
  XULONG tableId;
  CChatClient* chat;
  CCommRemoteClient* hostLink;
  const char* userName;
  CSound* sound;
  TServerMessage* serverMessage;
  XULONG flags;
};

CORVEX_PLUGIN_EXPORT XLONG DynamicLibraryInheritCorvex(SGlobals* host, SSysGlobals* hostSys,
                                                       const char** errorText);
CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, CChatClient* chat,
                                 CCommRemoteClient* hostLink, const char* userName, CSound* sound,
                                 TServerMessage* serverMessage, XULONG flags);

// The pointer types name exactly the declared entries (a program's own xMain of the start-up may
// stand beside the plug-ins' one, so the type picks it out of the two).
static_assert(std::is_same_v<decltype(&DynamicLibraryInheritCorvex), TDynamicLibraryInherit>);
static_assert(std::is_same_v<decltype(static_cast<TPluginMain>(&xMain)), TPluginMain>);
