#pragma once
// A harness for client tables: a null client game that records what the base asks of it, and a
// scripted server on server-type nodes of the table's names that speaks the server's messages.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "corvex/corvex.h"
#include "std/table/clienttable.h"

// A client table with no game of its own.
class CNullClientGame : public CClientTableBase {
public:
  explicit CNullClientGame(const char* code = "MWHEEL", XLONG seats = 5)
      : code(code), seats(seats) {}

  // What happened.
  std::vector<std::tuple<XLONG, XULONG, XLONG>> allocations;  // seat, user, answer passed
  std::vector<std::tuple<XLONG, XULONG, XLONG>> reservations;
  std::vector<std::pair<XLONG, XULONG>> deallocations;
  std::vector<std::pair<XLONG, XLONG>> meters;  // total, elapsed
  std::vector<XLONG> timesLeft;
  std::vector<XLONG> active;
  XLONG gameTurns = 0, animTurns = 0, tableInfos = 0, betTimeOuts = 0, reconnectEnds = 0,
        gameSpecs = 0, zeroTables = 0, buttonSounds = 0, enables = 0, disables = 0;
  XLONG blocked = 0;  // SlotAllocBlocked answers this
  XLONG failMoney = 0;
  XLONG failGameSpec = 0;
  std::string optionsFile;  // the creation's options script, when set
  // A script whose string 11000 names the panel's: the game shows the panel and its ticker.
  std::string tableScript;
  std::vector<XLONG> panelDialogs;  // the script's windows the panel builds beside its own
  XDOUBLE betAmount = 0;

  XLONG GetNumSeats() override { return seats; }
  const char* GetGameCode() override { return code.c_str(); }
  XLONG CreatePlayerGame(XLONG, XULONG) override { return 1; }
  XLONG DeletePlayerGame(XLONG) override { return 1; }
  // A new round: this user's seats play it.
  XLONG ZeroTable() override;
  XLONG ClientInit() override;
  XLONG ClientExit() override;
  XLONG ClientLoadBitmaps() override { return 1; }
  XLONG ClientUnLoadBitmaps() override { return 1; }
  XLONG ClientInitSound() override { return 1; }
  XLONG ClientExitSound() override { return 1; }
  XLONG ClientGetParams() override { return 1; }
  XLONG ClientGUIInit() override { return 1; }
  XLONG ClientGuiExit() override { return 1; }
  XLONG SetTimeOutMeter(XLONG total, XLONG elapsed) override {
    meters.emplace_back(total, elapsed);
    return 1;
  }
  XLONG UpdatePlayers() override { return 1; }
  XLONG OnPlayerMoney(XLONG) override { return failMoney ? 0 : 1; }
  // The game's own messages on the table node ("NullTableInfo") are taken and dropped.
  XLONG GameHandler() override {
    DropGameMessage();
    return ++gameTurns;
  }
  XLONG AnimHandler() override { return ++animTurns; }
  XLONG RecvTableInfo() override {
    DropGameMessage();
    return ++tableInfos;
  }
  XLONG BetTimeOut() override {
    betTimeOuts++;
    SetBetSent(1);
    return 1;
  }
  XLONG RecvGameSpecData() override { return failGameSpec ? 0 : ++gameSpecs; }
  XLONG HandleDeallocate(XLONG seat, XULONG user) override {
    deallocations.emplace_back(seat, user);
    return 1;
  }
  XLONG HandleAllocate(XLONG seat, XULONG user, XLONG answer) override {
    allocations.emplace_back(seat, user, answer);
    return 1;
  }
  XLONG HandleReserve(XLONG seat, XULONG user, XLONG answer) override {
    reservations.emplace_back(seat, user, answer);
    return 1;
  }
  XLONG HandleReconnectEnd() override { return ++reconnectEnds; }
  // Bets `betAmount` on this user's seat once a round ("NullBet", as the null server game takes).
  XLONG HandleBet() override;
  XLONG CheckIncomingBetData() override { return 1; }
  XLONG ShowTimeLeft(XLONG ms) override {
    timesLeft.push_back(ms);
    return 1;
  }
  XLONG SlotAllocBlocked() override { return blocked; }
  XLONG EnableSlotAllocButtons() override { return ++enables; }
  XLONG DisableSlotAllocButtons() override { return ++disables; }
  XLONG SetActive(XLONG flag) override {
    active.push_back(flag);
    return 1;
  }
  XLONG UpdateCashDisplay() override { return 1; }
  XLONG PlayButtonSound() override { return ++buttonSounds; }

  using CClientTableBase::Seat;

private:
  void DropGameMessage() {
    CCommNode* node = GetTableNode();
    if (node->IsDataAvailable() && node->RecvKCBLPacket()) node->RecvKCBLFree();
  }
  std::string code;
  XLONG seats;
  std::unique_ptr<CResData> tableRes;
};

// The server's side of one table for one client: server-type nodes of the table's names, and the
// reconnect node of that user.
class CScriptedServer {
public:
  enum TNode { PLAYER, TABLE, SLOT_STATUS, SLOT_ALLOC, RECONNECT, NUM_NODES };

  CScriptedServer(const char* code, XULONG tableId, XULONG user);
  ~CScriptedServer();

  // Sends KCBL text on a node.
  XLONG Send(TNode which, const std::string& text);
  // Answers the clock comparison the client asked for and runs it on every Poll.
  XLONG StartTimeDiff();
  // Takes everything the client sent; steps the clock comparison.
  void Poll();
  // Texts the client sent on `which`, oldest first.
  std::vector<std::string> Received(TNode which) const;
  // The client joins: "RequestTimeDiffAnswer", the comparison, then on its "RequestReconnect"
  // the answer, `replay` on the reconnect node, "Hello" and "ReconnectEnd".
  XLONG AnswerTimeDiff();
  XLONG AnswerReconnect(const std::vector<std::string>& replay, bool hello = true);

  std::vector<std::pair<TNode, std::string>> received;

private:
  std::string code;
  XULONG tableId;
  XULONG user;
  std::unique_ptr<CCommNode> nodes[NUM_NODES];
  std::unique_ptr<CTimeDiffServer> timeDiff;
};
