// The file database's life and the operations that only the hosted casino's database carries
// out: here they answer without doing anything.
#include "corvex/core/db/dbconn.h"

// Both flags start at 0 and are handed to the record files as their open flags.
CDBConn::CDBConn() : started(0), userFileOpen(0), tableFileOpen(0) {}

// Init only marks the database as started; operations that check started return 0 before this.
XLONG CDBConn::Init() {
  started = 1;
  return 1;
}

// Exit changes nothing: it returns 1 after Init and 0 before it.
XLONG CDBConn::Exit() { return started; }

// With no server to reach, connecting and disconnecting always succeed.
XLONG CDBConn::Connect(const char*, const char*, const char*, const char*) { return 1; }

XLONG CDBConn::Disconnect() { return 1; }

// No session is kept, so logging out always succeeds.
XLONG CDBConn::UserLogout(XULONG, XLONG& result) {
  result = 1;
  return 1;
}

XLONG CDBConn::SetUserMachineInfo(XULONG, obdbMachineInfo*, XLONG&) { return 1; }

// Every user id gets the fixed amount 500.0 with result 1.
XLONG CDBConn::GetSecAmount(XULONG, XDOUBLE& amount, XLONG& result) {
  amount = 500.0;
  result = 1;
  return 1;
}

// From here on, these operations return 0 without setting result, so callers must check the return
// value before reading result.
XLONG CDBConn::CheckUserRaw(XULONG, XLONG&) { return 0; }

XLONG CDBConn::IncUserCashJackpot(XULONG, XDOUBLE, XULONG, XLONG, XLONG&) { return 0; }
XLONG CDBConn::DecUserCashJackpot(XULONG, XDOUBLE, XULONG, XLONG, XLONG&) { return 0; }
XLONG CDBConn::WithdrawBankdraft(XULONG, XDOUBLE, const char*, char*&, XLONG&) { return 0; }
XLONG CDBConn::GetJackpotCash(XULONG, XDOUBLE&, XLONG&) { return 0; }
XLONG CDBConn::GetReconnectTableId(XULONG, XULONG&, XLONG&) { return 0; }
XLONG CDBConn::GetReservedTableId(XULONG, XULONG&, XLONG&) { return 0; }
XLONG CDBConn::SetReservedTableId(XULONG, XULONG&, XLONG&) { return 0; }
XLONG CDBConn::GetTableUserCount(XULONG, XULONG&, XLONG&) { return 0; }
XLONG CDBConn::GetUserCards(XULONG, CLList*, XLONG&) { return 0; }
XLONG CDBConn::DeleteUserCard(XULONG, const char*, XLONG&) { return 0; }
XLONG CDBConn::AddUserCard(obdbCard*, XLONG&) { return 0; }
XLONG CDBConn::DeleteRaw(XULONG, XLONG&) { return 0; }
XLONG CDBConn::GetOrderTypesText(CLList*, XLONG&) { return 0; }
XLONG CDBConn::GetScrollMessage(char*&, XLONG&) { return 0; }
XLONG CDBConn::RequestNewSecCode(XULONG, XLONG&) { return 0; }
XLONG CDBConn::DepositByCreditCard(XDOUBLE, XULONG, const char*, const char*, char*&, XLONG&) {
  return 0;
}
XLONG CDBConn::WithdrawWireTransfer(XULONG, XDOUBLE, obdbWireOrder*, const char*, XLONG, char*&,
                                    XLONG&) {
  return 0;
}
