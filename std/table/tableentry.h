#pragma once
// What every game plug-in's xMain does: builds the game's client table and, offline, its server
// table in this process, runs the plug-in's frame loop until the client table is done, and tears
// both down. A game's xMain hands its two constructors and its arguments to xRunTableEntry.
#include <new>

#include "corvex/core/types.h"
#include "corvex/startup/pluginentry.h"

class CClientTableBase;
class CServerTableBase;

// The game's two tables, made with new; null when out of memory.
struct TTableGame {
  CClientTableBase* (*newClient)();
  CServerTableBase* (*newServer)();
};

// The game whose tables are TClient and TServer, each made plainly.
template <class TClient, class TServer>
TTableGame xTableGameOf() {
  return {[]() -> CClientTableBase* { return new (std::nothrow) TClient; },
          []() -> CServerTableBase* { return new (std::nothrow) TServer; }};
}

// What the entry records on the error object when a step of its set-up fails, after what the
// step itself recorded; null records nothing more (blackjack's and roulette's entries).
struct TTableEntryTexts {
  const char* clientMemory = nullptr;  // the client table could not be made
  const char* clientInit = nullptr;    // its InitTable failed
  const char* serverMemory = nullptr;  // the offline server table could not be made
  const char* serverInit = nullptr;    // its InitTable failed
  const char* noLink = nullptr;        // online, but no link to the host was given
};

// Where a game's entry departs from blackjack's; the defaults are blackjack's.
struct TTableEntryRules {
  // The offline server table's idle limit.
  XLONG maxIdle = 5;
  // The offline server table takes the reconnect flag; false: it never resumes.
  bool serverResumes = true;
  // The wait windows are hidden once both tables are set up instead of before.
  bool hideWaitLate = false;
  // A handler's 0 ends the game with 0 and no message, and a done client table ends it with
  // IsDone's value. Otherwise a 0 of ServerHandler ends it normally and one of ClientHandler
  // shows the lost-link box.
  bool plainFailures = false;
  // The box's text when the host link is lost; null: "Connection to server lost. ...".
  const char* lostLinkText = nullptr;
  TTableEntryTexts texts;
};

// Rules whose handler failures end the game plainly and whose lost link asks for a restart.
TTableEntryRules xPlainTableRules();

// The window the host shows while the game loads; the entry hides it.
constexpr XLONG XGAME_WAIT_WINDOW = 3000;

// 1 when the game ended normally, 0 on failure (the host then ends the program).
XLONG xRunTableEntry(const TTableGame& game, const TGameArgs& args);
XLONG xRunTableEntry(const TTableGame& game, const TGameArgs& args, const TTableEntryRules& rules);
