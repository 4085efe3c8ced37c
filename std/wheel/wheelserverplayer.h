#pragma once
// One seat of the roulette server table: the seat's bets of the round, their answers to the
// players, and the spin that pays the seat and books its money.
#include "corvex/core/types.h"
#include "std/wheel/betchecker.h"
#include "std/wheel/bettable.h"

class CRouletteServerTable;

class CRouletteServerPlayer {
public:
  CRouletteServerPlayer() { Clear(); }

  void Clear();
  void Exit() { checker.FreeStrings(); }
  void SetTable(CRouletteServerTable* owner, XLONG seatIndex) {
    table = owner;
    seat = seatIndex;
  }

  // Answers the seat's "WheelPlayerBet" chunk that the table has entered on its table node.
  XLONG GetIncomingBets();
  // The seat's "WheelPlayerTableInfo": the whole table, or one spot and its amount. With `send`
  // set the chunk goes out as a packet of its own.
  XLONG SendTableToPlayers(XLONG send, XLONG success);
  XLONG SendTableToPlayers(XLONG send, XLONG success, XLONG spot);
  // Pays the seat for `number`, books it and adds its "WheelPlayerSpin" chunk to the packet the
  // table is building.
  XLONG Spin(XLONG number);
  XLONG StoreBets();
  XLONG RestoreBets();

  XDOUBLE GetPendingCash() const;
  const XDOUBLE* GetBets() const { return bets; }
  XDOUBLE* GetBets() { return bets; }
  XLONG GetBetFlag() const { return betFlag; }
  CBetChecker& GetChecker() { return checker; }

private:
  XLONG SpotBet(XULONG user);
  XLONG TableBet(XULONG user);
  // The user's cash; 0 with the database's texts recorded under `format`.
  XLONG ReadCash(XULONG user, XDOUBLE& cash, const char* format);
  XLONG AcceptTable(const XDOUBLE work[WHEEL_NUM_SPOTS], XLONG final);
  XLONG SendTableChunk(XLONG send, XLONG success, XLONG spot);

  XDOUBLE bets[WHEEL_NUM_SPOTS];
  XLONG betFlag = 0;
  XLONG seat = 0;
  CRouletteServerTable* table = nullptr;
  CBetChecker checker;
};
