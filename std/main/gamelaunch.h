#pragma once
// The arguments the lobby hands a game's xMain, built from what the lobby knows at the launch.
#include "corvex/core/types.h"
#include "corvex/startup/pluginentry.h"

// What the lobby knows when it launches a game.
struct TLaunchState {
  XLONG online = 0;
  XLONG creator = 0;    // this player creates the table
  XLONG reconnect = 0;  // a game is resumed after a lost connection
  XLONG commLog = 0;
  XULONG joinedTable = 0;  // the table the player joined or opened offline
  XULONG userId = 0;
  const char* userName = "";
  CChatClient* chat = nullptr;
  CCommRemoteClient* link = nullptr;
  CSound* sound = nullptr;
  TServerMessage* serverMessage = nullptr;
};

// The table offline play runs on when the player opened none.
constexpr XULONG XGAME_OFFLINE_TABLE = 3;

// Offline: the table opened (else 3), no chat, no link, the creator's flags. Online: the joined
// table, the chat and the link, online plus the creator and reconnect flags. The comm-log flag in
// both.
TGameArgs xBuildGameArgs(const TLaunchState& lobby);
