#pragma once
// What a slot machine needs of the table that owns it: its source of chance, the seat's user,
// money and packets. The slot server table supplies it; tests stand in for it.
#include "corvex/core/types.h"

// One spin as the table sends it in "SpinnResult".
struct TSpinResult {
  XLONG machine;
  XLONG winCoins;
  XLONG stops[3];
  XLONG winId;
  XLONG bonusId;
  XLONG bonusCoins;
  XLONG credits;  // credits in the machine after the spin
  XLONG coinsBet;
  XLONG itemsMask;  // bit 0 reel 1 .. bit 2 reel 3
  XLONG handlePull;
  XDOUBLE virtualMoney;  // the seat's, before the spin was booked
};

class CSlotMachineTable {
public:
  virtual ~CSlotMachineTable() = default;

  // 0 .. n - 1: every draw of every machine.
  virtual XULONG SlotRand(XULONG n) = 0;
  // The user on the seat, 0 for none.
  virtual XULONG SeatUser(XLONG seat) = 0;
  virtual XLONG IsLocalPlay() = 0;
  virtual XDOUBLE GetCoinValue() = 0;
  virtual XDOUBLE GetMegaJPSize() = 0;
  // Removes the user from the table (a crash); 0 when that fails.
  virtual XLONG CrashUser(XULONG userId) = 0;
  // Records each waiting error of the table's database with `format` (one %s).
  virtual void RecordDbErrors(const char* format) = 0;

  // ---- The seat's money ----
  virtual void SetSeatCredits(XLONG seat, XLONG credits) = 0;
  virtual XDOUBLE GetVirtualMoney(XLONG seat) = 0;
  virtual XLONG UpDateVirtualMoney(XLONG seat) = 0;
  // Credits and virtual money of the seat back to 0.
  virtual void ZeroSeatMoney(XLONG seat) = 0;

  // ---- Packets; each 0 when a send step fails ----
  virtual XLONG PurgePlayerFromPacketLog(XULONG userId) = 0;
  virtual XLONG SendSpinResult(const TSpinResult& result) = 0;
  virtual XLONG BrCastMegaJackPot(XLONG seat, XDOUBLE amount) = 0;
  virtual XLONG SendCashOut(XLONG seat, XLONG credits) = 0;
  virtual XLONG SendSeatMoneyData(XLONG seat) = 0;

  // ---- The variable store of the reconnect store ----
  virtual XLONG StoreLong(XLONG value) = 0;
  virtual XLONG RestoreLong(XLONG& value) = 0;
};
