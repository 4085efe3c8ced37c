#pragma once
// Doubles for the slot machine's tests: a database that keeps money in memory and records every
// booking, a table that records what a machine sends, and a source of chance for the long runs.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "corvex/corvex.h"
#include "std/reels/servermachine.h"
#include "std/reels/slmachineservertable.h"
#include "std/table/testing/table_harness.h"

// ---- Database ----

// Users' money and the jackpot pools in memory, every booking recorded; the rest is the file
// database of the working folder.
class CSlotTestDb : public CDBConn {
public:
  struct TBooking {
    std::string call;  // "Dec", "Inc", "DecJackpot", "IncJackpot"
    XDOUBLE amount;
    XLONG reason;
    XULONG jackpot;  // 0 for the plain calls
    bool operator==(const TBooking&) const = default;
  };
  struct TUser {
    XDOUBLE cash = 0.0;
    std::string name;
    std::string location;
  };
  enum TFailure { FAIL_CALL, FAIL_RESULT };

  std::map<XULONG, TUser> users;
  std::map<XULONG, XDOUBLE> pools;  // by jackpot id
  XDOUBLE poolSeed = 0.0;           // where a pool starts again after it paid out
  std::vector<TBooking> bookings;
  bool record = true;
  // The n-th booking from now (1 the next) fails as `failMode` says; 0: none.
  XLONG failAt = 0;
  TFailure failMode = FAIL_CALL;
  // Cash reads fail as `failMode` says.
  bool failCashRead = false;
  XLONG cashReads = 0;
  // Called at every cash read of a user kept here (a look into the table mid-spin).
  std::function<void()> onCashRead;
  // The table records written, in order.
  std::vector<obdbTable> tableRecords;

  XULONG AddUser(XULONG id, XDOUBLE cash, const char* name = "player", const char* where = "");

  XLONG GetUserCash(XULONG id, XDOUBLE& cash, XLONG& result) override;
  XLONG SetUserCash(XULONG id, XDOUBLE cash, XLONG& result) override;
  XLONG IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override;
  XLONG DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override;
  XLONG IncUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                           XLONG& result) override;
  XLONG DecUserCashJackpot(XULONG id, XDOUBLE amount, XULONG jackpot, XLONG reason,
                           XLONG& result) override;
  XLONG GetJackpotCash(XULONG jackpot, XDOUBLE& amount, XLONG& result) override;
  XLONG GetUserInfo(XULONG id, obdbUser* user, XLONG& result) override;
  XLONG GetUserNameA(XULONG id, char* name, XLONG& result) override;
  XLONG GetUserPicture(XULONG id, XULONG& picture, XLONG& result) override;
  XLONG SetUserTable(XULONG id, XULONG tableId, XLONG& result) override;
  XLONG SetTableOwner(XULONG tableId, XULONG owner, XLONG& result) override;
  XLONG UpdateTableInfo(XULONG tableId, obdbTable* table, XLONG& result) override;

private:
  // Whether this booking is the one set to fail; queues its text when it is.
  bool Fails(const char* call, XLONG& called, XLONG& result);
  TUser* Find(XULONG id, const char* call, XLONG& result);
  // One booking of `kind` (as recorded) by the database call `call`.
  XLONG Book(const char* call, const char* kind, XULONG id, XDOUBLE amount, XLONG reason,
             XULONG jackpot, XLONG& result);
};

// ---- Chance ----

// A 64-bit Mersenne twister behind xRand's rule: 32-bit words, those above the largest multiple
// of n drawn again. Its cycle is long enough for the long runs, which xRand's is not.
class CMt64Draws : public CTableRandom {
public:
  explicit CMt64Draws(uint64_t seed) : engine(seed) {}
  XULONG Rand(XULONG n) override {
    if (n == 0) return 0;
    const uint64_t limit = (uint64_t{1} << 32) / n * n;
    uint64_t v;
    do v = engine() >> 32;
    while (v >= limit);
    return static_cast<XULONG>(v % n);
  }

private:
  std::mt19937_64 engine;
};

// ---- The machine's table ----

// Stands in for the slot server table: one source of chance (the harness's CScriptedRandom or
// CMt64Draws), seats with users and money, every packet recorded; a send can be made to fail.
template <class Draws>
class CTestMachineTable : public CSlotMachineTable {
public:
  Draws draws;
  CDBConnBase* db = nullptr;
  XLONG local = 1;
  XLONG coinValueIndex = 0;
  XDOUBLE jackpotSize = 5000.0;
  XULONG seatUsers[4] = {0, 0, 0, 0};
  XLONG seatCredits[4] = {0, 0, 0, 0};
  XDOUBLE virtualMoney[4] = {0, 0, 0, 0};
  std::vector<XULONG> crashed;
  std::vector<XULONG> purged;
  std::vector<TSpinResult> results;
  std::vector<std::pair<XLONG, XDOUBLE>> megaJackpots;
  std::vector<std::pair<XLONG, XLONG>> cashOuts;
  std::vector<XLONG> moneyData;
  std::vector<XLONG> store;
  size_t restoreAt = 0;
  bool failSpinResult = false;
  bool failMegaJackpot = false;

  template <class... Args>
  explicit CTestMachineTable(Args&&... args) : draws(std::forward<Args>(args)...) {}

  size_t Sent() const { return results.size() + megaJackpots.size() + cashOuts.size(); }

  XULONG SlotRand(XULONG n) override { return draws.Rand(n); }
  XULONG SeatUser(XLONG seat) override { return seatUsers[seat]; }
  XLONG IsLocalPlay() override { return local; }
  XDOUBLE GetCoinValue() override {
    static constexpr XDOUBLE values[4] = {0.25, 0.5, 1.0, 5.0};
    return coinValueIndex >= 0 && coinValueIndex < 4 ? values[coinValueIndex] : -1.0;
  }
  XDOUBLE GetMegaJPSize() override { return jackpotSize; }
  XLONG CrashUser(XULONG userId) override {
    crashed.push_back(userId);
    return 1;
  }
  void RecordDbErrors(const char* format) override {
    while (obdbError* e = db ? db->GetLastDBError() : nullptr) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      xErrorf(format, e->text);
#pragma GCC diagnostic pop
      XFREE(e);
    }
  }
  void SetSeatCredits(XLONG seat, XLONG credits) override { seatCredits[seat] = credits; }
  XDOUBLE GetVirtualMoney(XLONG seat) override { return virtualMoney[seat]; }
  XLONG UpDateVirtualMoney(XLONG seat) override {
    XDOUBLE cash = 0.0;
    XLONG result = 0;
    if (db && db->GetUserCash(seatUsers[seat], cash, result) && result)
      virtualMoney[seat] = cash - GetCoinValue() * seatCredits[seat];
    return 1;
  }
  void ZeroSeatMoney(XLONG seat) override {
    seatCredits[seat] = 0;
    virtualMoney[seat] = 0.0;
  }
  XLONG PurgePlayerFromPacketLog(XULONG userId) override {
    purged.push_back(userId);
    return 1;
  }
  XLONG SendSpinResult(const TSpinResult& result) override {
    if (failSpinResult) return 0;
    results.push_back(result);
    return 1;
  }
  XLONG BrCastMegaJackPot(XLONG seat, XDOUBLE amount) override {
    if (failMegaJackpot) return 0;
    megaJackpots.emplace_back(seat, amount);
    return 1;
  }
  XLONG SendCashOut(XLONG seat, XLONG credits) override {
    cashOuts.emplace_back(seat, credits);
    return 1;
  }
  XLONG SendSeatMoneyData(XLONG seat) override {
    moneyData.push_back(seat);
    return 1;
  }
  XLONG StoreLong(XLONG value) override {
    store.push_back(value);
    return 1;
  }
  XLONG RestoreLong(XLONG& value) override {
    if (restoreAt >= store.size()) return 0;
    value = store[restoreAt++];
    return 1;
  }
};

// Outcome, stops and pays of a spin as the stop-role table reads them, apart from the machine.
struct TStopReading {
  XLONG outcome;        // -1: no outcome shows these stops
  const char* problem;  // why not, or null
};
TStopReading ReadStops(const XLONG stops[3]);

// ---- The odds, worked out apart ----

// What slot_odds.py prints; `ok` false when it could not be run or read.
struct TSlotOdds {
  bool ok = false;
  std::vector<XLONG> thresholds;  // rows 0-23
  std::vector<XLONG> bonus;       // rows 0-4
  std::map<XLONG, XLONG> bands;   // values of each outcome id, 100 included
  XLONG range = 0;
  XDOUBLE rtp[5] = {};         // per coin by coins bet, mega jackpot left out
  XDOUBLE jackpotShare = 0.0;  // with four coins: + share x J / coin value per coin
};
const TSlotOdds& SlotOdds();

// ---- The server table ----

// The slot table on a database the test hands in (the file database without one); crashes
// recorded.
class CTestSlotTable : public CSlMachineServerTable {
public:
  // Handed to the table at Init, which frees it with itself.
  CDBConnBase* database = nullptr;
  std::vector<XULONG> crashed;
  XLONG RemoveCrashedUser(XULONG userId) override {
    crashed.push_back(userId);
    return CSlMachineServerTable::RemoveCrashedUser(userId);
  }

protected:
  CDBConnBase* CreateDatabase() override {
    return database ? database : CSlMachineServerTable::CreateDatabase();
  }
};

// A request as a client sends it: a "PrivatePlayerData" chunk of `user` and `seat` with the
// long items given, in order.
std::string SlotRequest(const char* packet, XLONG user, XLONG seat,
                        const std::vector<std::pair<std::string, XLONG>>& items);
