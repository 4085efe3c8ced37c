// User operations of the file database: each is one open of "obuser.db" under its lock.
#include <cmath>
#include <cstring>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbrecords_internal.h"

namespace {

bool ValidAmount(XDOUBLE amount) { return std::isfinite(amount); }

// Gives one field of user `id`.
template <class T>
XLONG ReadField(XLONG* openFlag, const char* op, XULONG id, T obdbUser::*field, T& value,
                XLONG& result) {
  CDbRecordFile f(kDbUsers, openFlag);
  obdbUser u;
  XULONG index;
  if (!xDbFindUser(f, id, &u, &index, op)) return 0;
  value = u.*field;
  result = 1;
  return 1;
}

// Sets one field of user `id` and writes the record back in place.
template <class T>
XLONG WriteField(XLONG* openFlag, const char* op, XULONG id, T obdbUser::*field, T value,
                 XLONG& result) {
  result = 0;
  CDbRecordFile f(kDbUsers, openFlag);
  obdbUser u;
  XULONG index;
  if (!xDbFindUser(f, id, &u, &index, op)) return 0;
  u.*field = value;
  result = xDbWriteUser(f, index, &u);
  return result;
}

}  // namespace

XLONG CDBConn::GetUserNameA(XULONG id, char* name, XLONG& result) {
  if (!started) return 0;
  if (!name) return HandleError("GetUserName:NULL memory pointer passed to function");
  CDbRecordFile f(kDbUsers, &userFileOpen);
  obdbUser u;
  XULONG index;
  if (!xDbFindUser(f, id, &u, &index, "GetUserName")) return 0;
  const size_t n = xDbFieldLength(u.userName, XDB_NAME_MAX);
  memcpy(name, u.userName, n);
  name[n] = 0;
  result = 1;
  return 1;
}

XLONG CDBConn::GetUserPicture(XULONG id, XULONG& picture, XLONG& result) {
  if (!started) return 0;
  return ReadField(&userFileOpen, "GetUserPicture", id, &obdbUser::picture, picture, result);
}

XLONG CDBConn::GetUserTable(XULONG id, XULONG& tableId, XLONG& result) {
  if (!started) return 0;
  return ReadField(&userFileOpen, "GetUserTable", id, &obdbUser::tableId, tableId, result);
}

XLONG CDBConn::GetUserCash(XULONG id, XDOUBLE& cash, XLONG& result) {
  if (!started) return 0;
  if (!ReadField(&userFileOpen, "GetUserCash", id, &obdbUser::cash, cash, result)) return 0;
  // A step's own bookings count for it before they are written.
  ApplyHeld(id, cash);
  return 1;
}

XLONG CDBConn::SetUserTable(XULONG id, XULONG tableId, XLONG& result) {
  if (!started) return 0;
  return WriteField(&userFileOpen, "SetUserTable", id, &obdbUser::tableId, tableId, result);
}

XLONG CDBConn::SetUserCash(XULONG id, XDOUBLE cash, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!ValidAmount(cash)) return HandleError("SetUserCash:Invalid cash amount");
  return WriteField(&userFileOpen, "SetUserCash", id, &obdbUser::cash, cash, result);
}

XLONG CDBConn::IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) {
  return CashChange("IncUserCash", id, amount, reason, false, result);
}

XLONG CDBConn::DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) {
  return CashChange("DecUserCash", id, amount, reason, true, result);
}

// Reads and writes the balance within one open and one lock, so that no other process's booking
// can fall between the two. Within a group the booking is checked against the balance with the
// group's earlier bookings and held for the commit.
XLONG CDBConn::CashChange(const char* op, XULONG id, XDOUBLE amount, XLONG reason, bool debit,
                          XLONG& result) {
  if (!started) return 0;
  result = 0;
  // A negative amount would turn a debit into a credit and a credit into a debit.
  if (!ValidAmount(amount) || amount < 0) return HandleError("%s:Invalid cash amount", op);
  if (groupDepth > 0 && heldCount == MAX_HELD_BOOKINGS)
    return HandleError("%s:Too many bookings in one step", op);
  CDbRecordFile f(kDbUsers, &userFileOpen);
  obdbUser u;
  XULONG index;
  if (!xDbFindUser(f, id, &u, &index, "GetUserCash")) return 0;
  if (groupDepth > 0 && !ApplyHeld(id, u.cash))
    return HandleError("DecUserCash:Not enough money to decrease cashamount");
  const XDOUBLE cash = debit ? u.cash - amount : u.cash + amount;
  if (debit && cash < 0) return HandleError("DecUserCash:Not enough money to decrease cashamount");
  if (!ValidAmount(cash)) return HandleError("%s:Invalid cash amount", op);
  if (groupDepth > 0) {
    held[heldCount++] = {id, amount, reason, debit};
    result = 1;
    return 1;
  }
  u.cash = cash;
  obdbOrder order = {id, 0, amount, cash, reason, debit ? 1u : 0u};
  xDbLogWithNextWrite(f, &order, 1);
  result = xDbWriteUser(f, index, &u);
  return result;
}
