// What the server table tells every player, or one, on the player node: money, think bubbles,
// ids, icons and the game's settings.
#include <cmath>

#include "corvex/core/error.h"
#include "std/table/servertable.h"

// Target 0 sends to every player; any other target wraps the message in a private-player-data
// chunk for that user, which PlayerNodeEnd closes when given the same target.
XLONG CServerTableBase::PlayerNodeBegin(XULONG target) {
  if (!playerNode->SendInit()) return 0;
  if (!target) return 1;
  return SendEnterPrivatePlayerData(&playerNode->SendDocument(), "PlNode", target, 0);
}

XLONG CServerTableBase::PlayerNodeEnd(XULONG target) {
  if (target && !SendExitPlayerData(&playerNode->SendDocument())) return 0;
  return playerNode->SendKCBLPacket();
}

// Gives 0 for an empty seat. When the db call fails, reports no result, or yields a NaN or
// infinite cash, the db errors are logged and the user is added to crashed, up to CAPACITY
// entries.
XDOUBLE CServerTableBase::SeatCash(XLONG seat, SCrashList& crashed) {
  CPlayerConnection* c = Seat(seat);
  XDOUBLE cash = 0.0;
  XLONG result = 0;
  if (!c || !c->IsTaken()) return 0.0;
  if (db->GetUserCash(c->userId, cash, result) && result && std::isfinite(cash)) return cash;
  DrainDbErrors("CServerTableBase::AddPlayerMoneyData: db call returned error:%s");
  if (crashed.count < SCrashList::CAPACITY) crashed.users[crashed.count++] = c->userId;
  return 0.0;
}

// Seat -1 writes an "M" list with one cash item per seat in seat order; any other valid seat
// writes "MJ" with the seat and its cash.
XLONG CServerTableBase::SendMoneyData(XLONG seat, XULONG target) {
  if (seat != -1 && !IsSeat(seat))
    return xErrorf("CServerTableBase::AddPlayerMoneyData: Slot is invalid: %ld",
                   static_cast<long>(seat));
  // Users whose cash cannot be read are crashed once the message is out.
  SCrashList crashed;
  if (!PlayerNodeBegin(target)) return 0;
  CKCBL& doc = playerNode->SendDocument();
  XLONG ok = 1;
  if (seat == -1) {
    ok = doc.NewItem("M", KEND);
    for (XLONG i = 0; ok && i < numConnections; i++) {
      ok = doc.NewItem("D", KDOUBLE, SeatCash(i, crashed), KEND);
      PlayerMoneyDataCallback(i);
    }
  } else {
    ok = doc.NewItem("MJ", KEND) &&
         doc.NewItem("D", KLONG, seat, KDOUBLE, SeatCash(seat, crashed), KEND);
    PlayerMoneyDataCallback(seat);
  }
  // The packet is closed and sent even when an item failed; the result keeps both failures.
  ok = PlayerNodeEnd(target) && ok;
  for (XLONG i = 0; i < crashed.count; i++) CrashUser(crashed.users[i]);
  return ok;
}

XLONG CServerTableBase::SendThinkBubbles(XULONG target) {
  if (!PlayerNodeBegin(target)) return 0;
  CKCBL& doc = playerNode->SendDocument();
  XLONG ok = doc.NewItem("T", KEND);
  for (XLONG i = 0; ok && i < numConnections; i++)
    ok = doc.NewItem("D", KLONG, playerConnections[i]->IsTaken() ? thinkBubbles[i] : 0, KEND);
  return PlayerNodeEnd(target) && ok;
}

XLONG CServerTableBase::SendPlayerIds(XULONG target) {
  if (!PlayerNodeBegin(target)) return 0;
  CKCBL& doc = playerNode->SendDocument();
  XLONG ok = doc.NewItem("PI", KEND);
  for (XLONG i = 0; ok && i < numConnections; i++)
    ok = doc.NewItem("D", KLONG, playerConnections[i]->userId, KEND);
  return PlayerNodeEnd(target) && ok;
}

XLONG CServerTableBase::SendIconData(XLONG seat, XULONG target) {
  CPlayerConnection* c = Seat(seat);
  if (!c) return 0;
  if (!PlayerNodeBegin(target)) return 0;
  CKCBL& doc = playerNode->SendDocument();
  // The stored icon flags gain ICON_SECOND_SEAT when the seat is a second seat.
  const XLONG flags = iconFlags[seat] | (c->secondSeat ? ICON_SECOND_SEAT : 0);
  const XLONG ok = doc.NewItem("IC", KEND) &&
                   doc.NewItem("D", KLONG, seat, KLONG, picIndexes[seat], KLONG, flags, KSTRING,
                               c->name, KEND);
  return PlayerNodeEnd(target) && ok;
}

// Sends in this order and stops at the first failure: slot status, every seat's money, bubbles,
// ids, then the icon of each taken seat.
XLONG CServerTableBase::SendPlayerNodeReconnectData(XULONG target) {
  if (!SendSlotStatusData() || !SendMoneyData(-1, target) || !SendThinkBubbles(target) ||
      !SendPlayerIds(target))
    return 0;
  for (XLONG i = 0; i < numConnections; i++)
    if (playerConnections[i]->IsTaken() && !SendIconData(i, target)) return 0;
  return 1;
}

// The game's SendGameSpecData adds its items after maxIdle; on any failure the half-built packet
// is still sent, closing the send, and 0 is returned.
XLONG CServerTableBase::TrigSendGameSpecData() {
  if (!playerNode->SendInit()) return 0;
  CKCBL& doc = playerNode->SendDocument();
  if (!doc.NewItem("GameSpec", KEND) || !doc.NewItem("maxIdle", KLONG, maxIdle, KEND) ||
      !SendGameSpecData()) {
    playerNode->SendKCBLPacket();
    return 0;
  }
  return playerNode->SendKCBLPacket();
}
