// A step's bookings on the file database: held from BeginBookings to the outermost
// CommitBookings, then written as one journaled write, so that a crash between two bookings of
// one step cannot keep the first and lose the second.
#include <cmath>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbrecords_internal.h"
#include "corvex/core/memory.h"

// Held bookings come only from the cash calls, which need a started database; a group alone
// needs nothing.
XLONG CDBConn::BeginBookings() {
  ++groupDepth;
  return 1;
}

XLONG CDBConn::CommitBookings() {
  if (groupDepth == 0) return 0;
  if (--groupDepth > 0) return 1;
  const XLONG ok = heldCount == 0 || WriteHeld();
  heldCount = 0;
  return ok;
}

bool CDBConn::ApplyHeld(XULONG id, XDOUBLE& cash) const {
  for (XLONG i = 0; i < heldCount; i++) {
    if (held[i].user != id) continue;
    cash = held[i].debit ? cash - held[i].amount : cash + held[i].amount;
    if (held[i].debit && cash < 0) return false;
  }
  return std::isfinite(cash);
}

// The records from the first to the last user of the group are read, changed and written back in
// one write; records between them are written as they were read, under the same lock.
XLONG CDBConn::WriteHeld() {
  CDbRecordFile f(kDbUsers, &userFileOpen);
  if (!f.Ok()) return HandleError("CommitBookings:Nothing booked");
  XULONG first = 0, last = 0;
  XULONG indexes[MAX_HELD_BOOKINGS];
  for (XLONG i = 0; i < heldCount; i++) {
    obdbUser u;
    if (!xDbFindUser(f, held[i].user, &u, &indexes[i], "CommitBookings"))
      return HandleError("CommitBookings:Nothing booked");
    if (i == 0 || indexes[i] < first) first = indexes[i];
    if (i == 0 || indexes[i] > last) last = indexes[i];
  }
  const XULONG count = last - first + 1;
  auto* users = static_cast<obdbUser*>(XALLOC(XULONGLONG{count} * sizeof(obdbUser)));
  if (!users) return HandleError("CommitBookings:Nothing booked (out of memory)");
  XLONG ok = f.ReadRun(first, count, users);
  XDOUBLE opening[MAX_HELD_BOOKINGS];
  for (XLONG i = 0; ok && i < heldCount; i++) opening[i] = users[indexes[i] - first].cash;
  for (XULONG r = 0; ok && r < count; r++) {
    obdbUser& u = users[r];
    bool booked = false;
    for (XLONG i = 0; i < heldCount && !booked; i++) booked = indexes[i] == first + r;
    if (!booked) continue;
    // Another process may have booked since the group's calls were answered.
    if (!ApplyHeld(u.id, u.cash)) {
      ok = HandleError("DecUserCash:Not enough money to decrease cashamount");
      break;
    }
    xDbTerminateUser(&u);
  }
  // Each booking with the balance it left, in the order the group made them, written to the log
  // with the balances.
  obdbOrder orders[MAX_HELD_BOOKINGS];
  if (ok) {
    for (XLONG i = 0; i < heldCount; i++) {
      XDOUBLE cash = opening[i];
      for (XLONG j = i - 1; j >= 0; j--)
        if (held[j].user == held[i].user) {
          cash = orders[j].balance;
          break;
        }
      cash = held[i].debit ? cash - held[i].amount : cash + held[i].amount;
      orders[i] = {held[i].user, 0, held[i].amount, cash, held[i].reason, held[i].debit ? 1u : 0u};
    }
    xDbLogWithNextWrite(f, orders, heldCount);
    ok = f.WriteRun(first, count, users);
  }
  XFREE(users);
  return ok ? 1 : HandleError("CommitBookings:Nothing booked");
}
