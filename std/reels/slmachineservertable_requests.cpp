// The players' requests on the table node: cash-out, money insert and spin, in that order of
// search. The table base hands over a chunk only when its sender holds the seat it names; every
// value is checked before a machine sees it, and a bad one crashes its sender.
#include <cstring>

#include "corvex/core/error.h"
#include "std/reels/slmachineservertable.h"

namespace {

constexpr const char* kExitFailed =
    "CSlMachineServerTable::ProcessIncommingData(), error in exiting KCBL data! (playerId=%d)";

}  // namespace

XLONG CSlMachineServerTable::GameHandler() {
  if (!ProcessIncommingData())
    return xErrorTxt("CSlMachineServerTable::GameHandler:ProcessIncommingData() failed");
  return 1;
}

void CSlMachineServerTable::Refuse(XULONG userId, const char* format, XLONG value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  xErrorf(format, static_cast<XLONG>(userId), value);  // our own texts: the user, then a value
#pragma GCC diagnostic pop
  CrashUser(userId);
}

XLONG CSlMachineServerTable::ProcessIncommingData() {
  CCommNode* node = GetTableNode();
  if (!node || !node->IsDataAvailable()) return 1;
  if (!node->RecvKCBLPacket()) {
    // The packet is gone; a text that does not read is its sender's fault, not the table's.
    xErrorTxt(
        "CSlMachineServerTable::ProcessIncommingData(), unable to recieve data on tablenode!");
    return 1;
  }
  CKCBL& doc = node->RecvDocument();
  doc.RestartMode(1);
  struct TRequest {
    const char* name;
    XLONG (CSlMachineServerTable::*serve)(XLONG seat, XULONG userId);
  };
  static constexpr TRequest kRequests[] = {
      {"CashOutPress", &CSlMachineServerTable::ServeCashOut},
      {"MoneyInsert", &CSlMachineServerTable::ServeMoneyInsert},
      {"SpinStart", &CSlMachineServerTable::ServeSpin},
  };
  const TRequest* found = nullptr;
  for (const TRequest& r : kRequests)
    if (!found && doc.FindSubChunk("PrivatePlayerData", r.name)) found = &r;
  if (!found) {
    xErrorTxt(
        "CSlMachineServerTable::ProcessIncommingData(), unrecognized data in "
        "PrivatePlayerData packet.");
    node->RecvKCBLFree();
    return 1;
  }
  XLONG seat = -1;
  XULONG userId = 0;
  // A chunk of another user, or of a seat its sender does not hold, comes back without a seat.
  if (RecvEnterPrivatePlayerData(node, seat, userId, found->name) && seat >= 0 && userId != 0 &&
      seat < SEATS)
    (this->*found->serve)(seat, userId);
  node->RecvKCBLFree();
  return 1;
}

// One long item of a request: its name, where it goes and the text when it is missing.
struct CSlMachineServerTable::TRequestItem {
  const char* name;
  XLONG* value;
  const char* missing;
};

// One check of a value once read: inside lo .. hi, else the text (the user, then the value).
struct CSlMachineServerTable::TRequestRange {
  const XLONG* value;
  XLONG lo;
  XLONG hi;
  const char* text;
};

XLONG CSlMachineServerTable::ReadRequest(XULONG userId, std::initializer_list<TRequestItem> items,
                                         std::initializer_list<TRequestRange> ranges) {
  CKCBL& doc = GetTableNode()->RecvDocument();
  for (const TRequestItem& item : items) {
    if (doc.GetItem(item.name, KLONG, item.value, KEND)) continue;
    Refuse(userId, item.missing);
    return 0;
  }
  for (const TRequestRange& range : ranges) {
    if (*range.value >= range.lo && *range.value <= range.hi) continue;
    Refuse(userId, range.text, *range.value);
    return 0;
  }
  if (!RecvExitPlayerData(GetTableNode())) {
    Refuse(userId, kExitFailed);
    return 0;
  }
  return 1;
}

XLONG CSlMachineServerTable::ServeCashOut(XLONG seat, XULONG userId) {
  XLONG numCredits = 0;
  if (!ReadRequest(userId,
                   {{"NumCredits", &numCredits,
                     "CSlMachineServerTable::ProcessIncommingData(), error in getting KCBL data! "
                     "(data=PRVNUMCREDS;playerId=%d)"}},
                   {}))
    return 1;
  if (SeatUser(seat) == userId) Machine(seat)->CashOutClick(numCredits);
  return 1;
}

XLONG CSlMachineServerTable::ServeMoneyInsert(XLONG seat, XULONG userId) {
  XLONG numCredits = 0;
  XLONG isBill = 0;
  if (!ReadRequest(
          userId,
          {{"credits", &numCredits,
            "CSlMachineServerTable::ProcessIncommingData(), error in getting KCBL data! "
            "(data=SLMICREDITS;playerId=%d)"},
           {"isBill", &isBill,
            "CSlMachineServerTable::ProcessIncommingData(), error in getting KCBL data! "
            "(data=SLMIISBILL;playerId=%d)"}},
          {{&numCredits, 0, MAX_CREDITS,
            "CSlMachineServerTable::ProcessIncommingData(), error in KCBL data! (playerId=%d, "
            "credits=%d)"},
           {&isBill, 0, 1,
            "CSlMachineServerTable::ProcessIncommingData(), error in KCBL data! (playerId=%d, "
            "isBill=%d)"}}))
    return 1;
  // Only the seat's player sets its credits.
  if (SeatUser(seat) != userId) return 1;
  credits[seat] = numCredits;
  // The machine holds them too: a player with items and credits inserted since his last spin
  // still plays, and his game is kept for his return.
  Machine(seat)->SetCredits(numCredits);
  UpDateVirtualMoney(seat);
  BrCastMoneyInsert(seat, numCredits, isBill);
  return 1;
}

XLONG CSlMachineServerTable::ServeSpin(XLONG seat, XULONG userId) {
  XLONG coins = 0;
  XLONG creditsInMachine = 0;
  XLONG handlePull = 0;
  if (!ReadRequest(
          userId,
          {{"CoinsBetted", &coins,
            "CSlMachineServerTable::ProcessIncommingData(), error in getting KCBL data! "
            "(data=SLPRVNUMCOINS;playerId=%d)"},
           {"Credits", &creditsInMachine,
            "CSlMachineServerTable::ProcessIncommingData(), error in getting KCBL data! "
            "(data=SLPRVCREDITS;playerId=%d)"},
           {"HandlePull", &handlePull,
            "CSlMachineServerTable::ProcessIncommingData(), error in getting KCBL data! "
            "(data=SLPRVHANDLEPULL;playerId=%d)"}},
          {{&coins, 1, TSlotTables::MAX_COINS,
            "CSlMachineServerTable::ProcessIncommingData(), error in KCBL data! (playerId=%d "
            "tried to bet %d coins)"},
           {&handlePull, 0, 1,
            "CSlMachineServerTable::ProcessIncommingData(), error in KCBL data! (playerId=%d, "
            "handlepull=%d)"},
           {&creditsInMachine, 0, MAX_CREDITS,
            "CSlMachineServerTable::ProcessIncommingData(), error in KCBL data! (playerId=%d, "
            "creditsInMachine=%d)"}}))
    return 1;
  if (SeatUser(seat) == userId) Machine(seat)->SpinClick(coins, creditsInMachine, handlePull);
  return 1;
}
