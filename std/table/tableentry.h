#pragma once
// What every game plug-in's xMain does: builds the game's client table and, offline, its server
// table in this process, runs the plug-in's frame loop until the client table is done, and tears
// both down. A game's xMain hands its two constructors and its arguments to xRunTableEntry.
#include "corvex/core/types.h"
#include "corvex/startup/pluginentry.h"

class CClientTableBase;
class CServerTableBase;

// The game's two tables, made with new; null when out of memory.
struct TTableGame {
  CClientTableBase* (*newClient)();
  CServerTableBase* (*newServer)();
};

// The window the host shows while the game loads; the entry hides it.
constexpr XLONG XGAME_WAIT_WINDOW = 3000;

// 1 when the game ended normally, 0 on failure (the host then ends the program).
XLONG xRunTableEntry(const TTableGame& game, const TGameArgs& args);
