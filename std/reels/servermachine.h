#pragma once
// The server half of one slot machine: a spin draws an outcome from the compiled-in odds,
// composes three reel stops that show it, pays it by the coins bet, keeps the reels' bonus items
// across spins and players, and books the spin before its result is shown.
#include "corvex/core/db/dbconn.h"
#include "corvex/core/types.h"
#include "std/reels/slotmachinetable.h"
#include "std/reels/slottables.h"

// What CalcReelPositions draws for one spin.
struct TReelResult {
  XLONG stops[3];
  XLONG winCoins;
  XLONG winId;
  XLONG bonusCoins;
  XLONG bonusId;
  XDOUBLE megaJackpot;
};

class CServerMachine {
public:
  // Reason codes of the bookings.
  enum : XLONG { REASON_STAKE = 150, REASON_WIN = 151, REASON_JACKPOT = 152, REASON_BONUS = 153 };
  // A source that keeps giving rejected values makes a draw give up after this many rounds.
  static constexpr XLONG MAX_REDRAWS = 1000;

  CServerMachine(CSlotMachineTable* table, XLONG machineNumber, CDBConnBase* db);

  XLONG Reset();
  void SetCoinValueIndex(XLONG index) { coinValueIndex = index; }
  XLONG GetCoinValueIndex() const { return coinValueIndex; }

  // One spin; 1, or 0 after recording an error.
  XLONG SpinClick(XLONG coins, XLONG credits, XLONG handlePull);
  XLONG CashOutClick(XLONG credits);

  XLONG CalcReelPositions(XLONG coins, TReelResult& out);
  XLONG RandomizeMainSpin(XLONG coins);
  XLONG randomizeBonusID(XLONG coins);
  XLONG getBonusCoins(XLONG coins, XLONG bonusId);
  // Fills the stops still -1 with a picture that wins nothing; 0 when the source never lets it.
  XLONG RandNonWin(XLONG& stop1, XLONG& stop2, XLONG& stop3);
  XLONG HasCollectedItems() const { return items[0] || items[1] || items[2]; }

  // Books one spin: the cash check, then the bookings; 1 or 0 as SpinClick's booking step.
  XLONG MakeTransaction(XLONG coins, XLONG winCoins, XLONG bonusCoins, XDOUBLE megaJackpot);

  XLONG StoreVariables();
  XLONG RestoreVariables();

  // ---- State, for the table and tests ----
  const TSlotTables& Tables() const { return tables; }
  XLONG GetItem(XLONG reel) const { return items[reel]; }
  void SetItem(XLONG reel, XLONG flag) { items[reel] = flag; }
  XLONG GetItemsMask() const { return items[0] | items[1] << 1 | items[2] << 2; }
  XLONG GetCredits() const { return credits; }
  void SetCredits(XLONG value) { credits = value; }
  XLONG GetCashOutCredits() const { return cashOutCredits; }
  XLONG GetCoinsBet() const { return coinsBet; }
  XLONG GetMachineNumber() const { return machineNumber; }

private:
  enum TStakeCheck { STAKE_OK, STAKE_REFUSED, STAKE_ERROR };
  // Steps 1-5 of the transaction: the coin value and whether the user's cash covers the stake.
  TStakeCheck CheckStake(XLONG coins);
  // The bookings (steps 6-8); 0 when one failed in local mode.
  XLONG BookSpin(XLONG coins, XLONG winCoins, XLONG bonusCoins, XDOUBLE megaJackpot);
  enum TCall { DEC, DEC_JACKPOT, INC, INC_JACKPOT };
  struct TBooking {
    const char* tag;  // the step's name in the texts
    TCall call;
    XDOUBLE amount;
    XLONG reason;
    bool due;
  };
  // One database call of the booking; 0 after recording its texts.
  XLONG Book(const TBooking& step, XULONG user, XULONG jackpotId);
  // Records each waiting database error with `format` (one %s).
  void DrainDbErrors(const char* format);
  XLONG CoinValueOf(XLONG index, XDOUBLE& value) const;
  XLONG RandomReel() { return static_cast<XLONG>(table->SlotRand(3)); }
  XLONG SinglePayStop() {
    return table->SlotRand(2) == 1 ? SLOT_STOP_SINGLE_HIGH : SLOT_STOP_SINGLE_LOW;
  }
  XLONG PairStop(XLONG pairClass);
  // Every reel but `freeReel` (-1: all three) gets `stop` and the item flag `flag`.
  void SetReels(XLONG* stops, XLONG freeReel, XLONG stop, XLONG flag);
  // A random reel gets `stop` and the item flag `flag`.
  void SetOneReel(XLONG* stops, XLONG stop, XLONG flag);

  TSlotTables tables;
  XLONG reserved1 = 0;
  XLONG reserved2 = 0;
  XLONG machineNumber;
  XLONG items[3] = {0, 0, 0};
  CSlotMachineTable* table;
  XLONG credits = 0;
  XLONG cashOutCredits = 0;
  CDBConnBase* db;
  XLONG coinsBet = 0;
  XLONG coinValueIndex = -1;
};
