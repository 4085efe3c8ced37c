// What the slot table sends to everyone at the table: each message one "PlayerData" chunk on the
// table node, named after the packet and the seat's user.
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "std/reels/slmachineservertable.h"

namespace {

// SendInit, the chunk, its items, the chunk's end and the send; 0 when a step fails.
template <class Items>
XLONG SendChunk(CCommNode* node, const char* packet, XULONG userId, XLONG seat, Items items) {
  if (!node || !node->SendInit()) return 0;
  CKCBL& doc = node->SendDocument();
  const XLONG ok = CTableBase::SendEnterPlayerData(&doc, packet, userId, seat) && items(doc) &&
                   CTableBase::SendExitPlayerData(&doc);
  // A message begun is sent or dropped whole.
  if (!ok) {
    doc.Free();
    return 0;
  }
  return node->SendKCBLPacket();
}

}  // namespace

XLONG CSlMachineServerTable::SendSpinResult(const TSpinResult& r) {
  return SendChunk(GetTableNode(), "SpinnResult", SeatUser(r.machine), r.machine, [&](CKCBL& d) {
    return d.NewItem("WinAmount", KLONG, r.winCoins, KEND) &&
           d.NewItem("ReelPos", KLONG, r.stops[0], KLONG, r.stops[1], KLONG, r.stops[2], KEND) &&
           d.NewItem("WinID", KLONG, r.winId, KEND) &&
           d.NewItem("BonusID", KLONG, r.bonusId, KEND) &&
           d.NewItem("BonusWinAmount", KLONG, r.bonusCoins, KEND) &&
           d.NewItem("Credits", KLONG, r.credits, KEND) &&
           d.NewItem("CoinsBetted", KLONG, r.coinsBet, KEND) &&
           d.NewItem("BonusItemsCollected", KLONG, r.itemsMask, KEND) &&
           d.NewItem("HandlePull", KLONG, r.handlePull, KEND) &&
           d.NewItem("drawpokerdata_special_virtualmoney", KDOUBLE, r.virtualMoney, KEND) &&
           d.NewItem("sl_special_tst", KLONG, 0, KEND);
  });
}

XLONG CSlMachineServerTable::SendCashOut(XLONG seat, XLONG numCredits) {
  return SendChunk(GetTableNode(), "CashOut", SeatUser(seat), seat,
                   [&](CKCBL& d) { return d.NewItem("NumCredits", KLONG, numCredits, KEND); });
}

XLONG CSlMachineServerTable::BrCastMoneyInsert(XLONG seat, XLONG numCredits, XLONG isBill) {
  return SendChunk(GetTableNode(), "BrCastMoneyInsert", SeatUser(seat), seat, [&](CKCBL& d) {
    return d.NewItem("credits", KLONG, numCredits, KEND) &&
           d.NewItem("isBill", KLONG, isBill, KEND) &&
           d.NewItem("drawpokerdata_special_virtualmoney", KDOUBLE, virtualMoney[seat], KEND);
  });
}

XLONG CSlMachineServerTable::BrCastMegaJackPot(XLONG seat, XDOUBLE amount) {
  const XULONG winner = SeatUser(seat);
  auto* record = static_cast<obdbUser*>(XALLOC(sizeof(obdbUser)));
  if (!record) {
    dprintf(
        "CSlMachineServerTable::BrCastMegaJackPot: Could not allocated memory for the "
        "obdbUser var in the megajackpot broadcast!\n");
    return 1;
  }
  memset(record, 0, sizeof(*record));
  XLONG result = 0;
  CDBConnBase* database = GetDatabase();
  if (!database || !database->GetUserInfo(winner, record, result) || !result) {
    DrainDbErrors("CSlMachineServerTable::BrCastMegaJackPot: db call returned error:%s");
    XFREE(record);
    return 1;
  }
  // The name and the location: the record's texts at bytes 62 and 221, ended within the record.
  char name[sizeof(record->textA) + 1] = {};
  char location[sizeof(record->textH) + 1] = {};
  memcpy(name, record->textA, sizeof(record->textA));
  memcpy(location, record->textH, sizeof(record->textH));
  XFREE(record);
  return SendChunk(GetTableNode(), "MegaJackPot", winner, seat, [&](CKCBL& d) {
    return d.NewItem("WinAmount", KDOUBLE, amount, KEND) &&
           d.NewItem("WinName", KSTRING, name, KEND) &&
           d.NewItem("WinLocation", KSTRING, location, KEND);
  });
}

XLONG CSlMachineServerTable::BroadcastJackpotSize() {
  if (coinValueIndex == -1) return 1;
  const XDOUBLE size = GetMegaJPSize();
  if (size == lastJackpotSize) return 1;
  // The newest size replaces the one a joining player would be shown.
  PurgePlayerFromPacketLog(0);
  if (!GetTableNode()) return 1;
  if (!SendChunk(GetTableNode(), "MegaJackpotSize", 0, 0,
                 [&](CKCBL& d) { return d.NewItem("JackPotSize", KDOUBLE, size, KEND); }))
    return 0;
  lastJackpotSize = size;
  return 1;
}
