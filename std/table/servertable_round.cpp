// The server table's turn: requests first, then one step of the betting round.
#include "corvex/core/error.h"
#include "corvex/core/timing.h"
#include "std/table/servertable.h"

namespace {
constexpr const char* kDeallocFailed =
    "CServerTableBase::ServerHandler: SendDeallocateSlot failed for player: %ld slot: %ld";
}  // namespace

XLONG CServerTableBase::ServerHandler() {
  if (!tableNode) return xErrorTxt("CServerTableBase::ServerHandler: TableNode is NULL! FATAL ERROR!");
  if (processLinkInUse && processClient) {
    processClient->Ticker();
    if (!processClient->IsRunning())
      return xErrorTxt(
          "CServerTableBase::ServerHandler: We aren't allowed to run by ProcessClient! NORMAL "
          "TERMINATION!");
    HandleProcessManagerPackets();
  }
  if (!PollRequestQueue()) return xErrorTxt("CServerTableBase::ServerHandler: PollRequestQueue failed");
  if (!HandleTimeDiff()) return xErrorTxt("CServerTableBase::ServerHandler: HandleTimeDiff failed");
  if (!CheckForClientRequests())
    return xErrorTxt("CServerTableBase::ServerHandler: CheckClientRequests failed");
  // Clients only listen on these nodes: what they send there is dropped unread.
  DrainNode(playerNode);
  DrainNode(slotStatusNode);
  if (creatorId == 0) {
    if (!CheckWantAlloc()) return xErrorTxt("CServerTableBase::ServerHandler: CheckWantAlloc failed");
    if (!CheckStatReq()) return xErrorTxt("CServerTableBase::ServerHandler: CheckStatReq failed");
  } else if (GetTimeLeft() < 0) {
    // The creator has the time until his handshake is over, whether or not his client has
    // reported: a creator who cancels would otherwise hold the table for ever.
    return xErrorTxt(
        "CServerTableBase::ServerHandler: Going down since client timed out when creating table");
  }
  if (reconnectMode && !StepRestore()) return 0;
  if (delayFlag) {
    if (GetTimeLeft() < 0) delayFlag = 0;
    return 1;
  }
  switch (serverState) {
    case STATE_IDLE:
      if (creatorId != 0) return StepCreation();
      if (AnyPlayerSeated()) return StartNewRound();
      return 1;
    case STATE_NEW_ROUND:
      return StepNewRound();
    case STATE_BETS:
      return StepBets();
    case STATE_IDLE_PLAYERS:
      return StepIdlePlayers();
    case STATE_TABLE_INFO:
      return StepTableInfo();
    case STATE_GAME:
      if (!GameHandler()) return xErrorTxt("CServerTableBase::ServerHandler: GameHandler failed");
      return 1;
    default:
      return xErrorTxt(
          "CServerTableBase::ServerHandler: Default case reached. Server state is instable!");
  }
}

XLONG CServerTableBase::StepCreation() {
  // A table being restored has its creator set for the restore, not for a handshake.
  if (reconnectMode) return 1;
  XLONG done = 0;
  if (!tableCreator || !tableCreator->Handler(done))
    return xErrorTxt("CServerTableBase::ServerHandler: Error in tableCreator->Handler");
  if (!done) return 1;
  SetCreatorId(0);
  SendJoinTableTrig(2);
  return 1;
}

void CServerTableBase::DrainNode(CCommNode* node) {
  XUBYTE* data = nullptr;
  XULONG size = 0;
  while (node && node->NumRecvQuePackets() > 0 && node->RecvPacket(data, size)) {
    delete[] data;
    node->RecvFree();
  }
}

XLONG CServerTableBase::StepNewRound() {
  StopPacketLog();
  ClearPacketLog();
  StartPacketLog();
  if (!SendChangeClientState(CLIENT_WAIT_NEW_ROUND))
    return xErrorTxt(
        "CServerTableBase::ServerHandler: SendChangeClientState CLIENTTABLEWAITNEWROUND");
  if (!tableNode->SendInit())
    return xErrorTxt("CServerTableBase::ServerHandler: tableNode SendInit failed");
  CKCBL& doc = tableNode->SendDocument();
  if (!doc.NewItem("Command", KSTRING, "NewRound", KEND))
    return xErrorTxt("CServerTableBase::ServerHandler: tableNode NewItem 'Command' failed");
  if (!doc.NewItem("TimeOut", KLONG, betTime, KEND))
    return xErrorTxt("CServerTableBase::ServerHandler: tableNode NewItem 'Timeout' failed");
  if (!doc.NewItem("ServerTime", KLONG, xGetTime(), KEND))
    return xErrorTxt("CServerTableBase::ServerHandler: tableNode NewItem 'ServerTime' failed");
  if (!tableNode->SendKCBLPacket())
    return xErrorTxt("CServerTableBase::ServerHandler: tableNode SendKCBLPacket failed");
  SetTimeOut((betTime + 10) * 1000, KEEP_TOTAL);
  StartTimeOut();
  if (!SendChangeClientState(CLIENT_CHECK_BETS))
    return xErrorTxt("CServerTableBase::ServerHandler: SendChangeClientState CLIENTTABLECHECKBETS");
  serverState = STATE_BETS;
  return 1;
}

XLONG CServerTableBase::StepBets() {
  if (tableNode->IsDataAvailable()) {
    if (!tableNode->RecvKCBLPacket()) {
      // A message that does not read is the sender's fault; the round goes on.
      xErrorTxt(
          "CServerTableBase::ServerHandler: CLIENTTABLEWAITNEWROUND tableNode RecvKCBLPacket "
          "failed!");
    } else {
      const XLONG ok = CheckIncomingBetData();
      tableNode->RecvKCBLFree();
      if (!ok) xErrorTxt("CServerTableBase::ServerHandler: CheckIncomingBetData failed");
    }
  }
  // A seat the player holds stays his until the bets close, as his screen shows it: a second
  // seat still without a bet goes with the idle seats after the close, so a Rebet late in the
  // bets still finds it.
  if (GetTimeLeft() >= 0 && !AllBetsIn()) return 1;
  for (XLONG i = 0; i < numConnections; i++) RemoveBetFlagForInvalidPlayers(i);
  serverState = STATE_IDLE_PLAYERS;
  return 1;
}

// A seat that sat out the bet phase: a second seat goes; a primary seat first hands its role to
// another seat of the same user that did bet, then counts an idle round.
XLONG CServerTableBase::ExamineIdleSeat(XLONG seat) {
  CPlayerConnection* c = playerConnections[seat];
  if (c->betFlag || c->IsReserved()) {
    c->idleRounds = 0;
    return 1;
  }
  if (c->secondSeat) {
    if (!SendDeallocateSlot(seat, c->userId))
      xErrorf(kDeallocFailed, static_cast<long>(c->userId), static_cast<long>(seat));
    return 1;
  }
  bool swapped = false;
  for (XLONG i = 0; i < numConnections && !swapped; i++) {
    CPlayerConnection* o = playerConnections[i];
    if (i == seat || o->userId != c->userId || !o->secondSeat || !o->betFlag) continue;
    o->secondSeat = 0;
    c->secondSeat = 1;
    SendIconData(i, 0);
    SendIconData(seat, 0);
    swapped = true;
  }
  c->idleRounds++;
  if (c->idleRounds >= maxIdle) {
    PlayerTimeOut(seat);
    return 1;
  }
  // Now a second seat without a bet: released as one.
  if (swapped) return ExamineIdleSeat(seat);
  return 1;
}

XLONG CServerTableBase::StepIdlePlayers() {
  for (XLONG i = 0; i < numConnections; i++) {
    CPlayerConnection* c = playerConnections[i];
    if (c->IsTaken() && c->playing) ExamineIdleSeat(i);
  }
  serverState = STATE_TABLE_INFO;
  return 1;
}

XLONG CServerTableBase::StepTableInfo() {
  if (!SendThinkBubbles(0))
    return xErrorTxt("CServerTableBase::ServerHandler: SendThinkBubbles failed");
  if (!SendChangeClientState(CLIENT_RECV_TABLE_INFO))
    return xErrorTxt(
        "CServerTableBase::ServerHandler: SendChangeClientState CLIENTTABLERECVTABLEINFO");
  if (!SendTableInfo()) return xErrorTxt("CServerTableBase::ServerHandler: SendTableInfo failed");
  serverState = STATE_GAME;
  return 1;
}

XLONG CServerTableBase::StartNewRound() {
  tableNode->NewSessionIndex();
  if (!AnyPlayerSeated()) {
    // "Going inactive...": nobody left to play.
    StopPacketLog();
    ClearPacketLog();
    serverState = STATE_IDLE;
    return 1;
  }
  serverState = STATE_NEW_ROUND;
  for (XLONG i = 0; i < numConnections; i++)
    thinkBubbles[i] = playerConnections[i]->IsTaken() ? 1 : 0;
  SendMoneyData(-1, 0);
  SendThinkBubbles(0);
  RoundReset();
  ZeroTable();
  return 1;
}

XLONG CServerTableBase::SendChangeClientState(XLONG state) {
  if (!tableNode->SendInit()) return 0;
  if (!tableNode->SendDocument().NewItem("ChangeClientState", KLONG, state, KEND)) return 0;
  return tableNode->SendKCBLPacket();
}

XLONG CServerTableBase::SendChangeGameState(XLONG state) {
  if (!tableNode->SendInit()) return 0;
  if (!tableNode->SendDocument().NewItem("ChangeGameState", KLONG, state, KEND)) return 0;
  return tableNode->SendKCBLPacket();
}

XLONG CServerTableBase::AllBetsIn() {
  bool any = false;
  for (XLONG i = 0; i < numConnections; i++) {
    const CPlayerConnection* c = playerConnections[i];
    if (!c->IsTaken() || !c->playing) continue;
    if (!c->betFlag) return 0;
    any = true;
  }
  return any ? 1 : 0;
}
