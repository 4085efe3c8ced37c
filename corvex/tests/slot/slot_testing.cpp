/*
 * Test doubles for the slot machine: CSlotTestDb keeps the cash of added users and the jackpot
 * pools in maps and hands any other user id to the CDBConn base. Each booking of a kept user goes
 * through Book, which applies the scripted failure, finds the user, moves the money and records
 * it. ReadStops turns three reel stops into an outcome id from a role table, without using the
 * machine. SlotOdds runs a Python script once and caches what it prints, and SlotRequest builds
 * the text of a client request.
 */
#include "corvex/tests/slot/slot_testing.h"

#include <cstring>

// ---- Database ----

XULONG CSlotTestDb::AddUser(XULONG id, XDOUBLE cash, const char* name, const char* where) {
  users[id] = TUser{cash, name, where};
  return id;
}

// Only the jackpot calls can reach this with an unknown id, because the plain calls hand unknown
// ids to the base before calling Book.
CSlotTestDb::TUser* CSlotTestDb::Find(XULONG id, const char* call, XLONG& result) {
  auto it = users.find(id);
  if (it != users.end()) return &it->second;
  result = 0;
  HandleError("%s:Unable to find user id=%u", call, id);
  return nullptr;
}

bool CSlotTestDb::Fails(const char* call, XLONG& called, XLONG& result) {
  // failAt counts down at each booking, even one for an unknown user. With failAt 2, the first
  // booking leaves it at 1 and passes, and the second brings it to 0 and fails. After that it
  // stays 0 and nothing fails.
  if (failAt <= 0 || --failAt > 0) return false;
  HandleError("%s: refused by the test", call);
  // FAIL_CALL makes the call itself return 0. FAIL_RESULT returns 1 with result 0, a call that ran
  // but failed.
  called = failMode == FAIL_CALL ? 0 : 1;
  result = 0;
  return true;
}

XLONG CSlotTestDb::GetUserCash(XULONG id, XDOUBLE& cash, XLONG& result) {
  if (!users.count(id)) return CDBConn::GetUserCash(id, cash, result);
  // The count and the hook run before the failure check, so a refused read is still counted and
  // still triggers the hook.
  cashReads++;
  if (onCashRead) onCashRead();
  result = 0;
  if (failCashRead) {
    HandleError("GetUserCash: refused by the test");
    return failMode == FAIL_CALL ? 0 : 1;
  }
  cash = users[id].cash;
  result = 1;
  return 1;
}

XLONG CSlotTestDb::SetUserCash(XULONG id, XDOUBLE cash, XLONG& result) {
  if (!users.count(id)) return CDBConn::SetUserCash(id, cash, result);
  users[id].cash = cash;
  result = 1;
  return 1;
}

XLONG CSlotTestDb::Book(const char* call, const char* kind, XULONG id, XDOUBLE amount, XLONG reason,
                        XULONG jackpot, XLONG& result) {
  XLONG called = 1;
  if (Fails(call, called, result)) return called;
  TUser* user = Find(id, call, result);
  if (!user) return 0;
  const std::string k = kind;
  // A jackpot id seen for the first time starts at poolSeed, as GetJackpotCash seeds it.
  if (jackpot && !pools.count(jackpot)) pools[jackpot] = poolSeed;
  // Only plain "Dec" refuses to go below zero; DecJackpot has no such check. A refused booking is
  // not recorded.
  if (k == "Dec" && user->cash - amount < 0.0) {
    result = 0;
    return HandleError("DecUserCash:Not enough money to decrease cashamount");
  }
  if (k == "Dec") user->cash -= amount;
  if (k == "Inc") user->cash += amount;
  if (k == "DecJackpot") {
    user->cash -= amount;
    pools[jackpot] += amount;
  }
  if (k == "IncJackpot") {
    // The winner gets the pool; it starts again from the seed.
    user->cash += amount + pools[jackpot];
    // For example, with amount 0 and a pool of 1.0, the user gains 1.0 and the pool returns to
    // poolSeed.
    pools[jackpot] = poolSeed;
  }
  // Only a booking that went through is recorded, so bookings lists exactly the money moves
  // applied.
  if (record) bookings.push_back({kind, amount, reason, jackpot});
  result = 1;
  return 1;
}

XLONG CSlotTestDb::IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) {
  if (!users.count(id)) return CDBConn::IncUserCash(id, amount, reason, result);
  return Book("IncUserCash", "Inc", id, amount, reason, 0, result);
}

XLONG CSlotTestDb::DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) {
  if (!users.count(id)) return CDBConn::DecUserCash(id, amount, reason, result);
  return Book("DecUserCash", "Dec", id, amount, reason, 0, result);
}

XLONG CSlotTestDb::IncUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                                      XLONG& result) {
  return Book("IncUserCashJackpot", "IncJackpot", id, amount, reason, jackpot, result);
}

XLONG CSlotTestDb::DecUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                                      XLONG& result) {
  return Book("DecUserCashJackpot", "DecJackpot", id, amount, reason, jackpot, result);
}

XLONG CSlotTestDb::GetJackpotCash(XULONG jackpot, XDOUBLE& amount, XLONG& result) {
  if (!pools.count(jackpot)) pools[jackpot] = poolSeed;
  amount = pools[jackpot];
  result = 1;
  return 1;
}

XLONG CSlotTestDb::GetUserInfo(XULONG id, obdbUser* record, XLONG& result) {
  if (!users.count(id)) return CDBConn::GetUserInfo(id, record, result);
  const TUser& user = users[id];
  // Fields the double does not set stay zero. The name fills both userName and textA, and snprintf
  // cuts each to its buffer.
  memset(record, 0, sizeof(*record));
  record->id = id;
  record->cash = user.cash;
  snprintf(record->userName, sizeof(record->userName), "%s", user.name.c_str());
  snprintf(record->textA, sizeof(record->textA), "%s", user.name.c_str());
  snprintf(record->textH, sizeof(record->textH), "%s", user.location.c_str());
  result = 1;
  return 1;
}

XLONG CSlotTestDb::GetUserNameA(XULONG id, char* name, XLONG& result) {
  if (!users.count(id)) return CDBConn::GetUserNameA(id, name, result);
  // Writes at most 20 characters and a terminator, so the caller's buffer must hold 21 bytes.
  snprintf(name, 21, "%s", users[id].name.c_str());
  result = 1;
  return 1;
}

XLONG CSlotTestDb::GetUserPicture(XULONG id, XULONG& picture, XLONG& result) {
  if (!users.count(id)) return CDBConn::GetUserPicture(id, picture, result);
  picture = 0;
  result = 1;
  return 1;
}

XLONG CSlotTestDb::SetUserTable(XULONG id, XULONG tableId, XLONG& result) {
  if (!users.count(id)) return CDBConn::SetUserTable(id, tableId, result);
  result = 1;
  return 1;
}

XLONG CSlotTestDb::SetTableOwner(XULONG, XULONG, XLONG& result) {
  result = 1;
  return 1;
}

XLONG CSlotTestDb::UpdateTableInfo(XULONG, obdbTable* table, XLONG& result) {
  // Keeps a copy of each record in the order written.
  tableRecords.push_back(*table);
  result = 1;
  return 1;
}

// ---- Reading stops back ----
// The roles of the stops, as the game's stop table gives them: 0 and 14 pay singly; 2/12, 6/16
// and 8/20 are the pair classes A, B and C; 4 is the jackpot; 10 the bonus item; 18 the loss
// of an item; the odd stops mean nothing.

namespace {

enum TRole { NONE, SINGLE, PAIR_A, PAIR_B, PAIR_C, JACKPOT, ITEM, LOSS };

TRole RoleOf(XLONG stop) {
  switch (stop) {
    case 0:
    case 14:
      return SINGLE;
    case 2:
    case 12:
      return PAIR_A;
    case 6:
    case 16:
      return PAIR_B;
    case 8:
    case 20:
      return PAIR_C;
    case 4:
      return JACKPOT;
    case 10:
      return ITEM;
    case 18:
      return LOSS;
    default:
      return NONE;
  }
}

}  // namespace

TStopReading ReadStops(const XLONG stops[3]) {
  // One counter per TRole value, indexed by the role.
  int count[8] = {};
  for (int reel = 0; reel < 3; reel++) {
    if (stops[reel] < 0 || stops[reel] > 21) return {-1, "a stop off the reel"};
    count[RoleOf(stops[reel])]++;
  }
  // At most one kind among single, item and loss may show. For example, stops 0, 14, 3 give two
  // singles and read 102, and 10, 10, 5 give 109.
  const int marked = (count[SINGLE] > 0) + (count[ITEM] > 0) + (count[LOSS] > 0);
  if (marked > 1) return {-1, "two kinds of marked stops"};
  if (count[SINGLE]) return {100 + count[SINGLE], nullptr};
  if (count[ITEM]) return {107 + count[ITEM], nullptr};
  if (count[LOSS]) return {110 + count[LOSS], nullptr};
  // Three of a kind are needed here; for example, stops 4, 4, 2 hold only two jackpots and one
  // pair stop, so they fall through to 100. Stops 2, 6, 8 mix the three pair classes and read 104.
  if (count[JACKPOT] == 3) return {123, nullptr};
  if (count[PAIR_B] == 3) return {105, nullptr};
  if (count[PAIR_A] == 3) return {106, nullptr};
  if (count[PAIR_C] == 3) return {107, nullptr};
  if (count[PAIR_A] + count[PAIR_B] + count[PAIR_C] == 3) return {104, nullptr};
  return {100, nullptr};
}

// ---- The script ----

const TSlotOdds& SlotOdds() {
  // The lambda runs once, on the first call, and every later call returns the cached result. With
  // no CORVEX_TEST_SRC set, or a pipe that cannot open, ok stays false.
  static const TSlotOdds odds = [] {
    TSlotOdds o;
    const char* src = getenv("CORVEX_TEST_SRC");
    if (!src) return o;
    const std::string command =
        std::string("/usr/bin/python3 ") + src + "/corvex/tests/slot/slot_odds.py";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return o;
    char line[512];
    while (fgets(line, sizeof(line), pipe)) {
      char key[32];
      long a = 0;
      char value[256] = "";
      // A line without at least a key and a number is skipped; the third field is optional.
      if (sscanf(line, "%31s %ld %255s", key, &a, value) < 2) continue;
      const std::string k = key;
      if (k == "threshold") o.thresholds.push_back(atol(value));
      if (k == "bonus") o.bonus.push_back(atol(value));
      if (k == "band") o.bands[a] = atol(value);
      if (k == "range") o.range = a;
      // "rtp <coins> <num>/<den> <float>": the float of the exact fraction.
      if (k == "rtp" && a >= 1 && a <= 4) sscanf(line, "%*s %*d %*s %lf", &o.rtp[a]);
      if (k == "jackpotshare") {
        long num = 0, den = 1;
        if (sscanf(line, "%*s %ld/%ld", &num, &den) == 2) o.jackpotShare = double(num) / den;
      }
    }
    // ok also needs the script to exit with 0 and to print exactly 24 thresholds and 5 bonus rows.
    o.ok = pclose(pipe) == 0 && o.thresholds.size() == 24 && o.bonus.size() == 5;
    return o;
  }();
  return odds;
}

// ---- Requests ----

std::string SlotRequest(const char* packet, XLONG user, XLONG seat,
                        const std::vector<std::pair<std::string, XLONG>>& items) {
  CKCBL doc;
  XLONG ok = CTableBase::SendEnterPrivatePlayerData(&doc, packet, static_cast<XULONG>(user), seat);
  // Each step runs only if the ones before it succeeded, so any failure yields an empty string.
  for (const auto& [name, value] : items) ok = ok && doc.NewItem(name.c_str(), KLONG, value, KEND);
  ok = ok && CTableBase::SendExitPlayerData(&doc);
  XLONG length = 0;
  std::string text;
  if (!ok || !doc.ExportSize(&length) || length < 0) return text;
  // The extra byte gives Export room for its terminator. The string is then cut to the length
  // reported, or to empty if the export fails.
  text.resize(static_cast<size_t>(length) + 1);
  if (!doc.Export(text.data(), length + 1, &length, 0)) length = 0;
  text.resize(static_cast<size_t>(length));
  return text;
}
