/*
 * Holds one slot seat's server state and how it starts and ends. The constructor builds the odds
 * tables and clears the state through Reset. CashOutClick broadcasts the cash-out and then resets.
 * StoreVariables and RestoreVariables carry eight values through the table's store in one shared
 * order.
 */
#include "std/reels/servermachine.h"

#include "corvex/core/debug.h"
#include "corvex/core/error.h"

CServerMachine::CServerMachine(CSlotMachineTable* owner, XLONG number, CDBConnBase* database)
    : machineNumber(number), table(owner), db(database) {
  tables.Build();
  // Reset already calls into the table, so the table pointer is set in the initializer list before
  // the body runs.
  Reset();
}

XLONG CServerMachine::Reset() {
  credits = 0;
  cashOutCredits = 0;
  reserved1 = 0;
  reserved2 = 0;
  coinsBet = 0;
  // The items stay: what a player collected belongs to the machine.
  table->ZeroSeatMoney(machineNumber);
  return 1;
}

XLONG CServerMachine::CashOutClick(XLONG numCredits) {
  cashOutCredits = numCredits;
  if (!table->SeatUser(machineNumber))
    return xErrorTxt("CServerMachine::CashOutClick(), machine number have got zero playerID!");
  if (!table->SendCashOut(machineNumber, numCredits))
    return xErrorTxt("CServerMachine::CashOutClick(), broadcast cashout on machine failed!");
  // Every spin was booked when it happened: a cash-out moves no money.
  table->SendSeatMoneyData(machineNumber);
  return Reset();
}

// The && chain stops at the first failed store. RestoreVariables reads the same eight values in
// this order, so the two lists must change together.
XLONG CServerMachine::StoreVariables() {
  return table->StoreLong(items[0]) && table->StoreLong(items[1]) && table->StoreLong(items[2]) &&
         table->StoreLong(reserved1) && table->StoreLong(coinValueIndex) &&
         table->StoreLong(credits) && table->StoreLong(reserved2) &&
         table->StoreLong(cashOutCredits);
}

XLONG CServerMachine::RestoreVariables() {
  return table->RestoreLong(items[0]) && table->RestoreLong(items[1]) &&
         table->RestoreLong(items[2]) && table->RestoreLong(reserved1) &&
         table->RestoreLong(coinValueIndex) && table->RestoreLong(credits) &&
         table->RestoreLong(reserved2) && table->RestoreLong(cashOutCredits);
}
