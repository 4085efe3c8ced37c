// The machine requests of the video-poker table node and the broadcasts that answer them.
#include <cinttypes>
#include <cstdio>

#include "corvex/core/error.h"
#include "std/drawpoker/drawpokerservertable.h"
#include "std/drawpoker/drawpokerwire.h"

namespace {

using namespace drawpoker;

// The texts name packets and items in capitals.
struct SUpper {
  explicit SUpper(const char* name) {
    // At most 63 characters are copied, so a longer name is cut short but always ends with a
    // terminator. Only ASCII a to z change case; for example, "drawpokerprv_hold" becomes
    // "DRAWPOKERPRV_HOLD".
    size_t i = 0;
    for (; name[i] && i + 1 < sizeof(text); ++i)
      text[i] = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
    text[i] = 0;
  }
  char text[64];
};

}  // namespace

XLONG CDrawpokerServerTable::ProcessIncommingData() {
  CCommNode* node = GetTableNode();
  // With no data waiting, nothing is served this frame; each call handles at most one packet.
  if (!node->IsDataAvailable()) return 1;
  if (!node->RecvKCBLPacket()) {
    // The message is gone and was the sender's to spoil: the other machines play on.
    xErrorTxt(
        "CDrawpokerServerTable::ProcessIncommingData(), fatal error in TableNode! Unable "
        "to recieve pending packet!");
    // A receive failure is logged, and the table still reports success.
    return 1;
  }
  CKCBL& doc = node->RecvDocument();
  doc.RestartMode(1);
  struct SRequest {
    const char* packet;
    XLONG (CDrawpokerServerTable::*serve)(XLONG, XULONG);
  };
  static constexpr SRequest kRequests[] = {
      {kMoneyInsert, &CDrawpokerServerTable::ServeMoneyInsert},
      {kDeal, &CDrawpokerServerTable::ServeDeal},
      {kHold, &CDrawpokerServerTable::ServeHold},
      {kCashout, &CDrawpokerServerTable::ServeCashout},
  };
  // Each request name is tried in table order until one matches the packet's player data.
  for (const SRequest& request : kRequests) {
    // Each attempt rewinds to the main chunk's first item, so every lookup starts from the same
    // place whatever the earlier attempts read.
    doc.MainChunk();
    doc.FirstItem();
    XLONG seat = -1;
    XULONG user = 0;
    if (!RecvEnterPrivatePlayerData(node, seat, user, request.packet)) {
      node->RecvKCBLFree();
      return 1;
    }
    // A seat of -1 means this name did not match. On a match, the served method is responsible for
    // freeing the packet, which it does through ReadRequest.
    if (seat >= 0) return (this->*request.serve)(seat, user);
  }
  // No name matched: the packet is freed, a warning is logged, and the table carries on.
  node->RecvKCBLFree();
  xErrorTxt("WARNING: CDrawpokerServerTable::ProcessIncommingData(), unknown packet type?");
  return 1;
}

// values must have room for one entry per item and is filled in the order of items. The received
// packet is freed on every path out of this method.
bool CDrawpokerServerTable::ReadRequest(XULONG user, XLONG seat, const char* packet,
                                        std::initializer_list<const char*> items, XLONG* values) {
  CCommNode* node = GetTableNode();
  CKCBL& doc = node->RecvDocument();
  for (const char* item : items) {
    if (doc.GetItem(item, KLONG, values++, KEND)) continue;
    node->RecvKCBLFree();
    xErrorf(
        "CDrawpokerServerTable::ProcessIncommingData(), unable to get KCBL item! "
        "(data=%s;playerId=%" PRIu32 ")",
        SUpper(item).text, user);
    CrashUser(user);
    return false;
  }
  if (!RecvExitPlayerData(node)) {
    node->RecvKCBLFree();
    xErrorf(
        "CDrawpokerServerTable:::ProcessIncommingData(), error in exiting KCBL data! "
        "(type=%s;playerId=%" PRIu32 ")",
        SUpper(packet).text, user);
    CrashUser(user);
    return false;
  }
  node->RecvKCBLFree();
  // The chunk's user must be the seat's, which the sender rule has already made sure of.
  return static_cast<XLONG>(user) > 0 && user == GetUserId(seat);
}

// The result is 1 so that the table keeps running; only the sender is crashed.
XLONG CDrawpokerServerTable::Refuse(XULONG user, const char* packet, const char* field,
                                    XLONG value) {
  xErrorf(
      "CDrawpokerServerTable:::ProcessIncommingData(), incorrect data! "
      "(type=%s;%s=%d;playerId=%" PRIu32 ")",
      SUpper(packet).text, field, value, user);
  CrashUser(user);
  return 1;
}

XLONG CDrawpokerServerTable::ServeMoneyInsert(XLONG seat, XULONG user) {
  XLONG v[2];
  if (!ReadRequest(user, seat, kMoneyInsert, {kCredits, kIsBill}, v)) return 1;
  if (v[0] < 0) return Refuse(user, kMoneyInsert, "credits", v[0]);
  if (v[1] != 0 && v[1] != 1) return Refuse(user, kMoneyInsert, "isBill", v[1]);
  // The sent credits replace the seat's credits rather than adding to them. Virtual money is
  // recomputed before the broadcast, so the broadcast carries the new figure.
  credits[seat] = v[0];
  UpDateVirtualMoney(seat);
  if (!BrCastMoneyInsert(seat, v[0], v[1]))
    return xErrorTxt("CDrawpokerServerTable::ProcessIncommingData(), unable to Broadcast MI!");
  return 1;
}

XLONG CDrawpokerServerTable::ServeDeal(XLONG seat, XULONG user) {
  XLONG v[2];
  if (!ReadRequest(user, seat, kDeal, {kBet, kDealCredits}, v)) return 1;
  // The bet must be 1 to MAX_BET coins, and the credits must not be negative.
  if (v[0] < 1 || v[0] > CDrawpokerRules::MAX_BET) return Refuse(user, kDeal, "bet", v[0]);
  if (v[1] < 0) return Refuse(user, kDeal, "credits", v[1]);
  CDrawpokerServerMachine* m = machines[seat];
  // A deal over a running hand is the client's error, not the table's.
  if (m->GetState() != CDrawpokerServerMachine::STATE_READY) {
    m->DealFirst(v[0], v[1]);
    CrashUser(user);
    return 1;
  }
  // In STATE_READY, a failed deal fails the whole table.
  if (!m->DealFirst(v[0], v[1]))
    return xErrorTxt(
        "CDrawpokerServerTable::ProcessIncommingData(), DealFirst() on machine failed!");
  return 1;
}

XLONG CDrawpokerServerTable::ServeHold(XLONG seat, XULONG user) {
  XLONG v[2];
  if (!ReadRequest(user, seat, kHold, {kHoldFlags, kCards}, v)) return 1;
  // The hold flags range from 0 to 31, with bit 4 for card 1 and bit 0 for card 5; for example, 17
  // holds cards 1 and 5.
  if (v[0] < 0 || v[0] > CDrawpokerServerMachine::HOLD_ALL)
    return Refuse(user, kHold, "holdlfags", v[0]);
  CDrawpokerServerMachine* m = machines[seat];
  // The flags are stored and broadcast even when no draw follows.
  m->SetHoldFlags(v[0]);
  if (!BrCastHold(seat, v[0]))
    return xErrorTxt("CDrawpokerServerTable::ProcessIncommingData(), unable to Broadcast HOLD!");
  // The second value, read from the cards item, asks for the draw; 0 means the request only
  // changes the holds.
  if (v[1] == 0) return 1;
  // A draw without a dealt hand is the client's error, not the table's.
  if (m->GetState() != CDrawpokerServerMachine::STATE_DEALT) {
    m->DealFinal(v[0]);
    CrashUser(user);
    return 1;
  }
  if (!m->DealFinal(v[0]))
    return xErrorTxt(
        "CDrawpokerServerTable::ProcessIncommingData(), DealFinal() on machine failed!");
  return 1;
}

XLONG CDrawpokerServerTable::ServeCashout(XLONG seat, XULONG user) {
  XLONG v[1];
  if (!ReadRequest(user, seat, kCashout, {kCashoutCredits}, v)) return 1;
  // Only the sign is checked; the seat's credits are not changed here.
  if (v[0] < 0) return Refuse(user, kCashout, "credits", v[0]);
  // A cash-out only tells the other clients: the money never left the account.
  if (!BrCastCashout(seat, v[0]))
    return xErrorTxt("CDrawpokerServerTable::ProcessIncommingData(), unable to Broadcast CO!");
  return 1;
}

// ---- Broadcasts ----

XLONG CDrawpokerServerTable::BrCastBegin(const char* op, XLONG seat, const char* packet) {
  // A null op makes each failure return 0 without any text; BrCastHold relies on this and leaves
  // the error text to its caller.
  CCommNode* node = GetTableNode();
  if (!node->SendInit()) return op ? xErrorf("%s, unable to init KCBL send on tablenode!", op) : 0;
  if (!SendEnterPlayerData(&node->SendDocument(), packet, GetUserId(seat), seat))
    return op ? xErrorf("%s, unable to enter KCBL playerdata '%s'!", op, SUpper(packet).text) : 0;
  return 1;
}

XLONG CDrawpokerServerTable::BrCastItem(const char* op, const char* item, XLONG value) {
  if (GetTableNode()->SendDocument().NewItem(item, KLONG, value, KEND)) return 1;
  return op ? xErrorf("%s, unable to create KCBL item '%s'!", op, SUpper(item).text) : 0;
}

// The player chunk is closed, then the packet is sent; the send's result is what the caller gets.
XLONG CDrawpokerServerTable::BrCastEnd(const char* op) {
  CCommNode* node = GetTableNode();
  if (!SendExitPlayerData(&node->SendDocument()))
    return op ? xErrorf("%s, unable to exit KCBL playerdata!", op) : 0;
  return node->SendKCBLPacket();
}

namespace {
// All five cards go into one item, in the order of the array.
XLONG NewCards(CKCBL& doc, const XLONG* c) {
  return doc.NewItem(kCards, KLONG, c[0], KLONG, c[1], KLONG, c[2], KLONG, c[3], KLONG, c[4], KEND);
}
XLONG NewMoney(CKCBL& doc, XDOUBLE money) {
  return doc.NewItem(kVirtualMoney, KDOUBLE, money, KEND);
}
}  // namespace

// The items go out in this order: credits, bill flag, then the seat's current virtual money.
XLONG CDrawpokerServerTable::BrCastMoneyInsert(XLONG seat, XLONG seatCredits, XLONG isBill) {
  static constexpr const char* op = "CDrawpokerServerTable::BrCastMoneyInsert()";
  if (!BrCastBegin(op, seat, kBrcMoneyInsert) ||
      !BrCastItem(op, kCredits, seatCredits) || !BrCastItem(op, kIsBill, isBill))
    return 0;
  if (!NewMoney(GetTableNode()->SendDocument(), GetVirtualMoney(seat)))
    return xErrorf("%s, unable to create KCBL item '%s'!", op, SUpper(kVirtualMoney).text);
  return BrCastEnd(op);
}

XLONG CDrawpokerServerTable::BrCastHold(XLONG seat, XLONG holdFlags) {
  return BrCastBegin(nullptr, seat, kBrcHold) &&
         BrCastItem(nullptr, kHoldFlags, holdFlags) && BrCastEnd(nullptr);
}

// Bet, credits, win id and the five cards are sent. Unlike the final deal, no virtual money is
// included.
XLONG CDrawpokerServerTable::BrCastDealFirst(XLONG seat, XLONG bet, XLONG machineCredits,
                                             XLONG winId, const XLONG* cards) {
  static constexpr const char* op = "CDrawpokerServerTable::BrCastDealFirst()";
  if (!BrCastBegin(op, seat, kBrcDealFirst) || !BrCastItem(op, kBet, bet) ||
      !BrCastItem(op, kDealCredits, machineCredits) || !BrCastItem(op, kWinId, winId))
    return 0;
  if (!NewCards(GetTableNode()->SendDocument(), cards))
    return xErrorf("%s, unable to create KCBL item '%s'!", op, SUpper(kCards).text);
  return BrCastEnd(op);
}

// Credits, win id, won coins, virtual money and the five cards are sent, in that order.
XLONG CDrawpokerServerTable::BrCastDealFinal(XLONG seat, XLONG machineCredits, XLONG winId,
                                             XLONG wonCoins, const XLONG* cards) {
  static constexpr const char* op = "CDrawpokerServerTable::BrCastDealFinal()";
  if (!BrCastBegin(op, seat, kBrcDealFinal) ||
      !BrCastItem(op, kDealCredits, machineCredits) || !BrCastItem(op, kWinId, winId) ||
      !BrCastItem(op, kWinAmount, wonCoins))
    return 0;
  CKCBL& doc = GetTableNode()->SendDocument();
  if (!NewMoney(doc, GetVirtualMoney(seat)))
    return xErrorf("%s, unable to create KCBL item '%s'!", op, SUpper(kVirtualMoney).text);
  if (!NewCards(doc, cards))
    return xErrorf("%s, unable to create KCBL item '%s'!", op, SUpper(kCards).text);
  return BrCastEnd(op);
}

// Only the sent credits go out, with the seat's player chunk around them.
XLONG CDrawpokerServerTable::BrCastCashout(XLONG seat, XLONG seatCredits) {
  static constexpr const char* op = "CDrawpokerServerTable::BrCastCashout()";
  return BrCastBegin(op, seat, kBrcCashout) &&
         BrCastItem(op, kCashoutCredits, seatCredits) && BrCastEnd(op);
}
