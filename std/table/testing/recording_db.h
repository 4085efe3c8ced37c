#pragma once
// A database double for the games' server tests: the file database of the working folder, with
// every money call recorded in order, and any of them refused on request.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corvex/core/db/dbconn.h"

class CRecordingDB : public CDBConn {
public:
  // One money call: "Get", "Set", "Inc" or "Dec"; the reason is 0 for "Get" and "Set".
  struct SCall {
    std::string op;
    XULONG user;
    XDOUBLE amount;
    XLONG reason;
    bool refused;
  };
  // How a call chosen by failWhen goes wrong.
  enum TFailure {
    REFUSE,  // carried out as a refusal: returns 1 with result 0, nothing booked
    ERROR    // returns 0, nothing booked
  };

  // Every money call, in order (the refused ones too).
  std::vector<SCall> calls;
  // True for a call to make fail; the call is recorded first.
  std::function<bool(const SCall&)> failWhen;
  TFailure failure = REFUSE;
  // Table records written by UpdateTableInfo, in order.
  std::vector<obdbTable> tableUpdates;
  // Balances kept here instead of the file, for long runs (each booking of the file database
  // waits for the disk): a user's first call takes his balance from the file.
  bool inMemory = false;

  XLONG GetUserCash(XULONG id, XDOUBLE& cash, XLONG& result) override;
  XLONG SetUserCash(XULONG id, XDOUBLE cash, XLONG& result) override;
  XLONG IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override;
  XLONG DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) override;
  XLONG UpdateTableInfo(XULONG tableId, obdbTable* table, XLONG& result) override;
  obdbError* GetLastDBError() override;

  // The bookings (Inc and Dec, not refused) as "+10.00@54" / "-5.00@56", in order; of one user
  // when `user` is not 0.
  std::vector<std::string> Bookings(XULONG user = 0) const;
  // The net of the bookings that went through, of one user when `user` is not 0.
  XDOUBLE Net(XULONG user = 0) const;

private:
  // Records the call; true when it goes on to the file database.
  bool Admit(const char* op, XULONG user, XDOUBLE amount, XLONG reason, XLONG& result,
             XLONG& returned);
  // The money call on the balances kept here.
  XLONG MemoryCall(const SCall& call, XDOUBLE& cash, XLONG& result);
  std::vector<std::string> errors;
  std::map<XULONG, XDOUBLE> balances;
};
