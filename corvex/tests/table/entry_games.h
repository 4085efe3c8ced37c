#pragma once
// The null game's two tables as a plug-in's entry makes them, recording what the entry did with
// them, and a player who sits, bets and leaves by himself: the entry's tests run them in-process,
// the test plug-in "nullgame" runs them behind the loader.
#include <map>
#include <set>
#include <string>

#include "std/main/chatclient.h"
#include "std/table/tableentry.h"
#include "std/table/testing/client_harness.h"
#include "std/table/testing/table_harness.h"

// What the entry did with the tables it made; the tables write here as they go.
struct TEntryRecord {
  // The script.
  std::string options;  // the creation's options script
  std::map<XULONG, XDOUBLE> results;  // the server's net result per user and round
  XDOUBLE bet = 0;      // the player sits and bets this every round
  XLONG rounds = 0;     // ... and leaves once the server booked this many
  XLONG doneAtTurn = 0;  // the client reports done on this turn (0: as the game says)
  XLONG doneValue = 1;   // ... with this value
  XLONG failMoney = 0;   // the client fails on a seat's money
  bool failClientInit = false, failServerInit = false;  // that table's own set-up fails
  CChatClient* watchedChat = nullptr;  // its queued lines are counted when the table ends
  // What happened.
  XLONG clients = 0, clientsGone = 0, servers = 0, serversGone = 0;
  XLONG clientTurns = 0;
  XLONG roundsPlayed = 0;  // the server's, when it went
  XLONG chatLinesAtExit = -1;  // lines the watched chat had queued when the table ended
  CChatClient* chatAtInit = reinterpret_cast<CChatClient*>(1);
  XLONG flipAtInit = -1;
  XULONG creatorAtInit = 0;
  std::set<XULONG> serverTurns;  // the clock of each of the server's turns in the creation
  XLONG seatAsked = 0;
  CNullClientGame* client = nullptr;
  CNullServerGame* server = nullptr;
};
inline TEntryRecord entryRecord;

class CEntryClient : public CNullClientGame {
public:
  CEntryClient() {
    entryRecord.clients++;
    entryRecord.client = this;
    optionsFile = entryRecord.options;
    betAmount = entryRecord.bet;
    failMoney = entryRecord.failMoney;
  }
  ~CEntryClient() override {
    entryRecord.clientsGone++;
    entryRecord.client = nullptr;
  }
  XLONG ClientInit() override {
    entryRecord.chatAtInit = chatClient;
    entryRecord.flipAtInit = glb->activeScreen ? glb->activeScreen->flipEnabled : -1;
    if (entryRecord.failClientInit) return 0;
    return CNullClientGame::ClientInit();
  }
  // Before the table's end empties the chat's lists.
  XLONG ClientExit() override {
    if (entryRecord.watchedChat)
      entryRecord.chatLinesAtExit = entryRecord.watchedChat->GetOutgoing()->GetNumNodes();
    return CNullClientGame::ClientExit();
  }
  // The entry asks once a turn: the player's moves go here.
  XLONG IsDone() override {
    TEntryRecord& r = entryRecord;
    r.clientTurns++;
    if (r.doneAtTurn && r.clientTurns >= r.doneAtTurn) return r.doneValue;
    if (r.bet > 0 && IsJoined() && !r.seatAsked) r.seatAsked = SetWantToAllocSlot(1);
    if (r.rounds && r.server && r.server->gameRounds >= r.rounds && !IsLeaving())
      SendDeAllocateSlot();
    return CNullClientGame::IsDone();
  }
};

class CEntryServer : public CNullServerGame {
public:
  CEntryServer() {
    entryRecord.servers++;
    entryRecord.server = this;
    results = entryRecord.results;
  }
  ~CEntryServer() override {
    entryRecord.roundsPlayed = gameRounds;
    entryRecord.serversGone++;
    entryRecord.server = nullptr;
  }
  XLONG ServerInit() override {
    entryRecord.creatorAtInit = GetCreatorId();
    if (entryRecord.failServerInit) return 0;
    return CNullServerGame::ServerInit();
  }
  // While the creator's handshake lasts, every turn of the server asks this.
  XLONG GetTimeLeft() override {
    if (GetCreatorId()) entryRecord.serverTurns.insert(xGetTime());
    return CNullServerGame::GetTimeLeft();
  }
};

inline const TTableGame kEntryGame = {[]() -> CClientTableBase* { return new CEntryClient; },
                                      []() -> CServerTableBase* { return new CEntryServer; }};
