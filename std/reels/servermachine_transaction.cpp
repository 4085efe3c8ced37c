// A spin and its booking. The stake is checked before anything is drawn, and the result is shown
// only after every booking of the spin went through: a player never sees a win, nor the table a
// jackpot, that the database did not take.
#include <cstdio>
#include <cstring>

#include "corvex/core/error.h"
#include "std/reels/servermachine.h"

XLONG CServerMachine::CoinValueOf(XLONG index, XDOUBLE& value) const {
  if (index < 0 || index >= TSlotTables::COIN_VALUES) return 0;
  value = TSlotTables::COIN_VALUE[index];
  return 1;
}

void CServerMachine::DrainDbErrors(const char* format) { table->RecordDbErrors(format); }

XLONG CServerMachine::SpinClick(XLONG coins, XLONG creditsInMachine, XLONG handlePull) {
  if (coins == 0) return 1;
  if (coins < 0 || coins > TSlotTables::MAX_COINS)
    return xErrorf("CServerMachine::SpinClick(), %d coins is no bet on machine %d!", coins,
                   machineNumber);
  // Without a coin value the odds have no column: nothing is drawn.
  if (coinValueIndex < 0 || coinValueIndex >= TSlotTables::COIN_VALUES)
    return xErrorf("CServerMachine::SpinClick(), machine %d has no coin value yet!", machineNumber);
  credits = creditsInMachine;
  coinsBet = coins;

  switch (CheckStake(coins)) {
    case STAKE_OK:
      break;
    case STAKE_REFUSED:
      coinsBet = 0;
      return 1;
    case STAKE_ERROR:
      coinsBet = 0;
      return 0;
  }

  TReelResult spin;
  if (!CalcReelPositions(coins, spin)) {
    coinsBet = 0;
    return xErrorTxt("CServerMachine::SpinClick(), CalcReelPositions() failed on machine!");
  }
  TSpinResult result;
  result.machine = machineNumber;
  result.winCoins = spin.winCoins;
  for (XLONG reel = 0; reel < 3; reel++) result.stops[reel] = spin.stops[reel];
  result.winId = spin.winId;
  result.bonusId = spin.bonusId;
  result.bonusCoins = spin.bonusCoins;
  result.credits = credits + spin.bonusCoins + spin.winCoins;
  result.coinsBet = coins;
  result.itemsMask = GetItemsMask();
  result.handlePull = handlePull;
  result.virtualMoney = table->GetVirtualMoney(machineNumber);

  if (!BookSpin(coins, spin.winCoins, spin.bonusCoins, spin.megaJackpot)) {
    coinsBet = 0;
    return table->IsLocalPlay() ? 0 : 1;
  }

  table->PurgePlayerFromPacketLog(table->SeatUser(machineNumber));
  if (!table->SendSpinResult(result)) {
    coinsBet = 0;
    return xErrorTxt("CServerMachine::SpinClick(), unable to send spinresult!");
  }
  if (spin.megaJackpot != 0.0 && !table->BrCastMegaJackPot(machineNumber, spin.megaJackpot)) {
    coinsBet = 0;
    return xErrorTxt("CServerMachine::SpinClick(), unable to broadcast Mega Jackpot!");
  }
  credits = result.credits;
  coinsBet = 0;
  return 1;
}

XLONG CServerMachine::MakeTransaction(XLONG coins, XLONG winCoins, XLONG bonusCoins,
                                      XDOUBLE megaJackpot) {
  if (coins < 1 || coins > TSlotTables::MAX_COINS) return 1;
  switch (CheckStake(coins)) {
    case STAKE_OK:
      break;
    case STAKE_REFUSED:
      return 1;
    case STAKE_ERROR:
      return 0;
  }
  if (BookSpin(coins, winCoins, bonusCoins, megaJackpot)) return 1;
  return table->IsLocalPlay() ? 0 : 1;
}

CServerMachine::TStakeCheck CServerMachine::CheckStake(XLONG coins) {
  XDOUBLE coinValue = 0.0;
  if (!CoinValueOf(coinValueIndex, coinValue)) {
    xErrorTxt("CServerMachine::MakeTransaction(), unable to get coinVal!");
    return STAKE_ERROR;
  }
  const XDOUBLE stake = coins * coinValue;
  const XULONG user = table->SeatUser(machineNumber);
  if (!user) {
    xErrorf("CServerMachine::MakeTransaction(), machine %d has no player!", machineNumber);
    return STAKE_ERROR;
  }
  XDOUBLE cash = 0.0;
  XLONG result = 0;
  if (!db || !db->GetUserCash(user, cash, result) || !result) {
    DrainDbErrors("CServerMachine::MakeTransaction: db call returned error:%s");
    cash = 0.0;
  }
  if (cash < stake) {
    xErrorf("CServerMachine::MakeTransaction(), playerId %d tried to play without money!",
            static_cast<XLONG>(user));
    table->CrashUser(user);
    return STAKE_REFUSED;
  }
  return STAKE_OK;
}

XLONG CServerMachine::BookSpin(XLONG coins, XLONG winCoins, XLONG bonusCoins, XDOUBLE megaJackpot) {
  XDOUBLE coinValue = 0.0;
  CoinValueOf(coinValueIndex, coinValue);
  const XULONG user = table->SeatUser(machineNumber);
  const XDOUBLE winMoney = winCoins * coinValue + bonusCoins * coinValue;
  const XDOUBLE stake = coins * coinValue;
  const XULONG jackpotId = static_cast<XULONG>(coinValueIndex + 1);
  const bool local = table->IsLocalPlay();
  const bool fourCoins = coins == TSlotTables::MAX_COINS;
  // Debits before credits, stopping at the first failure, so no win is paid on an unpaid stake.
  const TBooking steps[] = {
      {"decusercash", DEC, stake, REASON_STAKE, local},
      {"incusercash", INC, winMoney, REASON_WIN, local},
      {"mjincusercash", INC, megaJackpot, REASON_JACKPOT, local && megaJackpot != 0.0},
      {"decusercash.1", DEC, stake, REASON_STAKE, !local && !fourCoins},
      {"decusercash.2", DEC, 3 * coinValue, REASON_STAKE, !local && fourCoins},
      // The fourth coin goes into the mega jackpot of the coin value.
      {"decusercash.3", DEC_JACKPOT, coinValue, REASON_STAKE, !local && fourCoins},
      {"incusercash", INC, winMoney, bonusCoins ? REASON_BONUS : REASON_WIN,
       !local && winMoney != 0.0},
      // The database pays the winner the pool of that id.
      {"mjincusercash", INC_JACKPOT, 0.0, REASON_JACKPOT, !local && megaJackpot != 0.0},
  };
  // The spin's bookings are stored together or not at all.
  CDbBookingStep group(db);
  for (const TBooking& step : steps) {
    if (!step.due || Book(step, user, jackpotId)) continue;
    // The steps that went through are named only when one fails, not on every spin.
    char booked[256] = "";
    for (const TBooking* done = steps; done != &step; ++done) {
      if (!done->due) continue;
      const size_t used = strlen(booked);
      snprintf(booked + used, sizeof(booked) - used, "%s[%s] %.2f (%d)", used ? ", " : "",
               done->tag, done->call == INC_JACKPOT ? megaJackpot : done->amount, done->reason);
    }
    // What went through stays booked; the player is taken off the table, so no client
    // waits for a result that will not come. The hosted table's text names the step first.
    if (!local)
      xErrorf(
          "CServerMachine::MakeTransaction() [%s] (pId=%d;userGain=%d;userLoose=%d;"
          "megaJPWin=%.6f), booked before: %s",
          step.tag, static_cast<XLONG>(user), static_cast<XLONG>(winMoney),
          static_cast<XLONG>(stake), megaJackpot, booked[0] ? booked : "nothing");
    else
      xErrorf(
          "CServerMachine::MakeTransaction(), playerId %d: booking stopped at [%s], "
          "booked before: %s",
          static_cast<XLONG>(user), step.tag, booked[0] ? booked : "nothing");
    table->CrashUser(user);
    return 0;
  }
  if (!group.Commit()) {
    DrainDbErrors("CServerMachine::MakeTransaction: bookings not stored:%s");
    xErrorf("CServerMachine::MakeTransaction(), playerId %d: nothing booked",
            static_cast<XLONG>(user));
    table->CrashUser(user);
    return 0;
  }
  // The credits the client reported are those left after the coins were bet.
  const XLONGLONG seatCredits =
      static_cast<XLONGLONG>(credits) + winCoins + static_cast<XLONGLONG>(bonusCoins);
  table->SetSeatCredits(machineNumber, static_cast<XLONG>(seatCredits));
  table->UpDateVirtualMoney(machineNumber);
  return 1;
}

XLONG CServerMachine::Book(const TBooking& step, XULONG user, XULONG jackpotId) {
  XLONG result = 0;
  XLONG called = 0;
  switch (step.call) {
    case DEC:
      called = db->DecUserCash(user, step.amount, step.reason, result);
      break;
    case DEC_JACKPOT:
      called = db->DecUserCashJackpot(user, step.amount, jackpotId, step.reason, result);
      break;
    case INC:
      called = db->IncUserCash(user, step.amount, step.reason, result);
      break;
    case INC_JACKPOT:
      called = db->IncUserCashJackpot(user, step.amount, jackpotId, step.reason, result);
      break;
  }
  if (called && result) return 1;
  DrainDbErrors(called ? "CServerMachine::MakeTransaction: db call returned error:%s"
                       : "CServerMachine::MakeTransaction: db call failed:%s");
  if (!table->IsLocalPlay()) return 0;
  // Local play names the failure with the texts its callers look for: the stake's either way,
  // the later steps' "returned failed" except a win whose call failed outright.
  const bool stakeStep = step.call == DEC;
  const bool winFailed = step.reason == REASON_WIN && !called;
  return xErrorTxt(stakeStep || winFailed
                       ? "CServerMachine::MakeTransaction(), db call failed!"
                       : "CServerMachine::MakeTransaction(), db call returned failed!");
}
