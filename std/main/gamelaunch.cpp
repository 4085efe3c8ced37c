#include "std/main/gamelaunch.h"

TGameArgs xBuildGameArgs(const TLaunchState& lobby) {
  TGameArgs a{};
  a.userId = lobby.userId;
  a.userName = lobby.userName;
  a.sound = lobby.sound;
  a.serverMessage = lobby.serverMessage;
  if (lobby.online) {
    a.tableId = lobby.joinedTable;
    a.chat = lobby.chat;
    a.hostLink = lobby.link;
    a.flags = XGAME_ONLINE | (lobby.creator ? XGAME_CREATOR : 0) |
              (lobby.reconnect ? XGAME_RECONNECT : 0);
  } else {
    // The table the player opened, so the game names it; 3 when none was chosen.
    a.tableId = lobby.joinedTable ? lobby.joinedTable : XGAME_OFFLINE_TABLE;
    a.flags = XGAME_CREATOR;
  }
  if (lobby.commLog) a.flags |= XGAME_COMMLOG;
  return a;
}
