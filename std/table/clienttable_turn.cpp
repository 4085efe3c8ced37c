// The client table's turn: the quit and leave requests, the order the nodes are looked at in,
// and the client states from the start to the game's own.
#include "corvex/comm/commclient.h"
#include "corvex/core/error.h"
#include "corvex/core/frameloop.h"
#include "std/table/clientcreatetable.h"
#include "std/table/clienttable.h"
#include "std/table/clienttable_read_internal.h"

using clienttable_read::Is;
using clienttable_read::Long;

XLONG CClientTableBase::GetTimeLeft() {
  if (timeOutFreeze) return totalShown;
  return CTableBase::GetTimeLeft();
}

XLONG CClientTableBase::ClientHandler() {
  if (xSessionEnding()) {
    // A logout or `kill`: the seat is given up as the leave request gives it up, whatever the
    // game would first ask of the player; a table only watched ends at once.
    if (joined)
      SendDeAllocateSlot();
    else if (!leaving)
      done = 1;
  } else if (xDoUserWantToQuit()) {
    if (joined) UserWantsToQuit();
    xSetUserWantToQuit(0);
  }
  if (!IsSeated()) ShowPendingServerMsg();
  if (messageClosed) CloseServerMsg();
  if (!tableNode) {
    ExitTable();
    return 0;
  }
  if (!animationId && !CheckTableNode()) return 0;
  RunChat();
  if (!CheckSlotAllocNode() || !CheckSlotStatusNode() || !CheckPlayerNode() || !Join() ||
      !RunSeatButtons())
    return 0;
  if (leaving) {
    if (!activeFlag) {
      SetActive(0);
      xHandler();
    }
    // The server has the request; offline at once, online once the link has written it.
    if (!hostConnection || hostConnection->IsFlushed()) done = 1;
  }
  if (!animationId) {
    if ((joined || creating) && timeDiffDone && !RunClientState()) return 0;
  } else if (!AnimHandler()) {
    return 0;
  }
  // A message nobody took is not left to block the node.
  if (slotAllocNode->IsDataAvailable())
    if (!slotAllocNode->SnoopDeletePacket())
      return xErrorTxt("CClientTableBase::ClientHandler: Couldn't discard pending packet");
  return 1;
}

XLONG CClientTableBase::RunClientState() {
  // A state change replayed before this user's first turn skips the start state; the table is
  // shown all the same, or it stays grey and blank.
  if (clientState != STATE_START && !started && !creating) {
    started = 1;
    if (!SetActive(1)) return 0;
  }
  switch (clientState) {
    case STATE_START: {
      if (!creating) {
        started = 1;
        clientState = STATE_WAIT_NEW_ROUND;
        return SetActive(1);
      }
      XLONG over = 0, refused = 0;
      const XLONG ok = tableCreator->Handler(over, refused);
      if (!ok || over) {
        creating = 0;
        if (!ok || refused) return SendDeAllocateSlot();
        started = 1;
        clientState = STATE_WAIT_NEW_ROUND;
        return SetActive(1);
      }
      return 1;
    }
    case STATE_WAIT_NEW_ROUND:
      return StateWaitNewRound();
    case STATE_BETTING: {
      if (!betsOpenedTold) {
        betsOpenedTold = 1;
        if (!BetsOpened()) return 0;
      }
      if (!CheckIncomingBetData())
        return xErrorTxt("CClientTableBase::ClientHandler: Couldn't check incoming bet data");
      if (IsPlaying() && !HandleBet())
        return xErrorTxt("CClientTableBase::ClientHandler: Couldn't handle bet");
      const XLONG left = GetTimeLeft();
      if (left >= 0) ShowTimeLeft(left);
      if (left <= 0 && !betSent) BetTimeOut();
      return 1;
    }
    case STATE_TABLE_INFO:
      if (!RecvTableInfo())
        return xErrorTxt("CClientTableBase::ClientHandler: Couldn't recieve table info");
      return 1;
    case STATE_GAME:
      return GameHandler();
    default:
      return 1;
  }
}

XLONG CClientTableBase::StateWaitNewRound() {
  if (activeFlag) SetActive(1);
  if (!tableNode->IsDataAvailable()) return 1;
  if (!tableNode->RecvKCBLPacket())
    return xErrorTxt("CClientTableBase::ClientHandler: Couldn't receive the new round");
  CKCBL& doc = tableNode->RecvDocument();
  doc.MainChunk();
  const bool newRound = doc.FirstItem() && doc.GetString(0) && Is(doc.GetString(0), "NewRound");
  if (!newRound) {
    tableNode->RecvKCBLFree();
    return 1;
  }
  XLONG timeOut = 0, serverTime = 0;
  if (!Long(doc, "TimeOut", timeOut)) {
    tableNode->RecvKCBLFree();
    return xErrorTxt("CClientTableBase::ClientHandler: Couldn't extract timeout time in newround");
  }
  if (!Long(doc, "ServerTime", serverTime)) {
    tableNode->RecvKCBLFree();
    return xErrorTxt(
        "CClientTableBase::ClientHandler: Couldn't extract servertime time in newround");
  }
  tableNode->RecvKCBLFree();
  if (timeOut < 0 || timeOut > 24 * 3600) timeOut = 0;
  const XLONG total = timeOut * 1000;
  const XULONG passed = timeDiff ? timeDiff->GetTimeDiff(static_cast<XULONG>(serverTime)) : 0;
  const XLONG left = passed >= static_cast<XULONG>(total) ? 0 : total - static_cast<XLONG>(passed);
  SetTimeOut(left, total);
  SetTimeOutMeter(total, total - left);
  StartTimeOut();
  ZeroTable();
  betSent = 0;
  betsOpenedTold = 0;
  if (!ShowPendingServerMsg())
    return xErrorTxt("CClientTableBase::ClientHandler: Couldn't show servermsg dialog");
  return 1;
}
