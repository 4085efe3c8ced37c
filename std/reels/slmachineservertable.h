#pragma once
// The slot game's server table "MMQX": four machines, one a seat. Players' spins, money inserts
// and cash-outs arrive on the table node as they come (the slot game has no betting round: every
// round start puts the table straight into its game state); the results, cash-outs, inserts and
// the mega jackpot go to everyone at the table, and the jackpot's size every 7000 ms when it
// changed.
#include <initializer_list>

#include "corvex/core/timer.h"
#include "std/reels/servermachine.h"
#include "std/table/servertable.h"

class CSlMachineServerTable : public CServerTableBase, public CTimer, public CSlotMachineTable {
public:
  static constexpr XLONG SEATS = 4;
  static constexpr XULONG JACKPOT_INTERVAL_MS = 7000;
  // The option control that carries the coin value, and its four values.
  static constexpr XLONG COIN_VALUE_CONTROL = 119;
  static constexpr XLONG FIRST_COIN_VALUE_OPTION = 115;
  // Credits a client may report or insert at most; more would wrap a 32-bit sum with its wins.
  static constexpr XLONG MAX_CREDITS = 1000000000;
  static constexpr XDOUBLE LOCAL_JACKPOT = 5000.0;

  CSlMachineServerTable();
  ~CSlMachineServerTable() override;

  // ---- The server table ----
  XLONG GetNumSeats() override { return SEATS; }
  const char* GetGameCode() override { return "MMQX"; }
  XLONG CreatePlayerGame(XLONG seat, XULONG userId) override;
  XLONG DeletePlayerGame(XLONG seat) override;
  XLONG ZeroTable() override;
  XLONG ServerInit() override;
  XLONG ServerExit() override;
  XLONG HasBet(XLONG) override { return 1; }
  XLONG GameHandler() override;
  XLONG SendTableInfo() override;
  // The slot game takes no bets in a betting round.
  XLONG CheckIncomingBetData() override { return 1; }
  XLONG ZeroPlayer(XLONG seat) override;
  // Never inactive: players come and go while the machines run.
  XLONG AnyPlayerSeated() override { return 1; }
  XLONG PlayerMoneyDataCallback(XLONG) override { return 1; }
  XLONG SendGameSpecData() override;
  XLONG StoreVariables() override;
  XLONG RestoreVariables() override;
  XDOUBLE GetPendingCash(XULONG userId) override;
  XLONG IsPlayerPlaying(XULONG userId) override;

  void TimerHandler(XULONG interval) override;

  // The creator's options answer: "Cntrl" {119, 115-118} sets the coin value.
  XLONG ParseTableOptions(CKCBL& options);
  // The table creator's hook: the received answer's items to ParseTableOptions.
  static XLONG OptionsParser(CCommNode* node, XLONG count, XLONG& refuse, void* context);

  // ---- Money and the mega jackpot ----
  void SetLocalPlay(XLONG flag) { localPlay = flag; }
  XLONG GetLocalPlay() const { return localPlay; }
  void SetCoinValueIndex(XLONG index);
  XLONG GetCoinValueIndex() const { return coinValueIndex; }
  XLONG BroadcastJackpotSize();
  XDOUBLE GetLastJackpotSize() const { return lastJackpotSize; }
  XLONG GetSeatCredits(XLONG seat) const { return IsSlotSeat(seat) ? credits[seat] : 0; }
  CServerMachine* Machine(XLONG seat) {
    return machines && IsSlotSeat(seat) ? machines[seat] : nullptr;
  }

  // ---- What the machines ask of their table ----
  XULONG SlotRand(XULONG n) override { return Rand(n); }
  XULONG SeatUser(XLONG seat) override;
  XLONG IsLocalPlay() override { return localPlay; }
  XDOUBLE GetCoinValue() override;
  XDOUBLE GetMegaJPSize() override;
  XLONG CrashUser(XULONG userId) override { return CServerTableBase::CrashUser(userId); }
  void RecordDbErrors(const char* format) override { DrainDbErrors(format); }
  void SetSeatCredits(XLONG seat, XLONG value) override;
  XDOUBLE GetVirtualMoney(XLONG seat) override {
    return IsSlotSeat(seat) ? virtualMoney[seat] : 0.0;
  }
  XLONG UpDateVirtualMoney(XLONG seat) override;
  void ZeroSeatMoney(XLONG seat) override;
  XLONG PurgePlayerFromPacketLog(XULONG userId) override {
    return CServerTableBase::PurgePlayerFromPacketLog(userId);
  }
  XLONG SendSpinResult(const TSpinResult& result) override;
  XLONG BrCastMegaJackPot(XLONG seat, XDOUBLE amount) override;
  XLONG SendCashOut(XLONG seat, XLONG numCredits) override;
  XLONG SendSeatMoneyData(XLONG seat) override { return SendMoneyData(seat, 0); }
  XLONG StoreLong(XLONG value) override { return SSPutLong(value); }
  XLONG RestoreLong(XLONG& value) override { return SSGetLong(value); }

private:
  static bool IsSlotSeat(XLONG seat) { return seat >= 0 && seat < SEATS; }
  // The requests on the table node; 0 only when receiving fails.
  XLONG ProcessIncommingData();
  XLONG ServeCashOut(XLONG seat, XULONG userId);
  XLONG ServeMoneyInsert(XLONG seat, XULONG userId);
  XLONG ServeSpin(XLONG seat, XULONG userId);
  struct TRequestItem;
  struct TRequestRange;
  // Reads the request's long items, checks their ranges and leaves the chunk; a missing item, a
  // value out of range or a chunk that cannot be left crashes the user (0).
  XLONG ReadRequest(XULONG userId, std::initializer_list<TRequestItem> items,
                    std::initializer_list<TRequestRange> ranges);
  // Records `format` with the user (and a value) and crashes him.
  void Refuse(XULONG userId, const char* format, XLONG value = 0);
  XLONG BrCastMoneyInsert(XLONG seat, XLONG numCredits, XLONG isBill);
  XLONG FreeMachines();

  XLONG localPlay = 0;
  XLONG credits[SEATS] = {};
  XDOUBLE virtualMoney[SEATS] = {};
  XDOUBLE lastJackpotSize = -1.0;
  XLONG reserved = 0;
  XLONG coinValueIndex = -1;
  CServerMachine** machines = nullptr;
};
