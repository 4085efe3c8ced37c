/*
 * Each money call goes through Admit, which records it in calls and, when failWhen picks it, marks
 * it refused, queues an error text for GetLastDBError and chooses the value to return. A call that
 * passes goes to MemoryCall when inMemory is set, and to CDBConn otherwise. Inc and Dec then mark
 * the record refused when the booking did not go through, so Bookings and Net count only bookings
 * made. Get overwrites its recorded amount with the balance it read.
 */
#include "std/table/testing/recording_db.h"

#include <cstdio>
#include <cstring>

#include "corvex/core/memory.h"

bool CRecordingDB::Admit(const char* op, XULONG user, XDOUBLE amount, XLONG reason,
                         XLONG& result, XLONG& returned) {
  calls.push_back({op, user, amount, reason, false});
  if (!failWhen || !failWhen(calls.back())) return true;
  calls.back().refused = true;
  char text[128];
  snprintf(text, sizeof(text), "%sUserCash of user %u refused by the test", op,
           static_cast<unsigned>(user));
  errors.push_back(text);
  result = 0;
  // With REFUSE the caller returns 1 and result is 0; with ERROR it returns 0. In both cases the
  // queued text waits for GetLastDBError.
  returned = failure == REFUSE ? 1 : 0;
  return false;
}

XLONG CRecordingDB::MemoryCall(const SCall& call, XDOUBLE& cash, XLONG& result) {
  result = 0;
  // A user's first call reads his balance from the file into the map; later calls use only the
  // map.
  if (!balances.count(call.user) && !CDBConn::GetUserCash(call.user, balances[call.user], result))
    return 0;
  XDOUBLE& balance = balances[call.user];
  // An overdraft returns 1 with result 0 and the balance unchanged. For example, a balance of 5
  // and a Dec of 10 leave 5, and DecUserCash then marks the call refused.
  if (call.op == "Dec" && balance < call.amount) return 1;  // an overdraft, as the file refuses
  if (call.op == "Inc") balance += call.amount;
  if (call.op == "Dec") balance -= call.amount;
  if (call.op == "Set") balance = call.amount;
  cash = balance;
  result = 1;
  return 1;
}

XLONG CRecordingDB::GetUserCash(XULONG id, XDOUBLE& cash, XLONG& result) {
  XLONG returned = 0;
  if (!Admit("Get", id, 0.0, 0, result, returned)) return returned;
  if (inMemory) {
    const XLONG ok = MemoryCall(calls.back(), cash, result);
    // The record of a Get keeps the balance it saw, not the 0.0 it was admitted with.
    calls.back().amount = cash;
    return ok;
  }
  const XLONG ok = CDBConn::GetUserCash(id, cash, result);
  calls.back().amount = cash;
  return ok;
}

XLONG CRecordingDB::SetUserCash(XULONG id, XDOUBLE cash, XLONG& result) {
  XLONG returned = 0;
  if (!Admit("Set", id, cash, 0, result, returned)) return returned;
  if (inMemory) return MemoryCall(calls.back(), cash, result);
  return CDBConn::SetUserCash(id, cash, result);
}

XLONG CRecordingDB::IncUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) {
  XLONG returned = 0;
  if (!Admit("Inc", id, amount, reason, result, returned)) return returned;
  XDOUBLE cash = 0.0;
  const XLONG ok = inMemory ? MemoryCall(calls.back(), cash, result)
                            : CDBConn::IncUserCash(id, amount, reason, result);
  // Refused when the call failed or answered result 0, so a booking that did not happen stays out
  // of Bookings and Net.
  calls.back().refused = !ok || !result;
  return ok;
}

XLONG CRecordingDB::DecUserCash(XULONG id, XDOUBLE amount, XLONG reason, XLONG& result) {
  XLONG returned = 0;
  if (!Admit("Dec", id, amount, reason, result, returned)) return returned;
  XDOUBLE cash = 0.0;
  const XLONG ok = inMemory ? MemoryCall(calls.back(), cash, result)
                            : CDBConn::DecUserCash(id, amount, reason, result);
  calls.back().refused = !ok || !result;
  return ok;
}

XLONG CRecordingDB::UpdateTableInfo(XULONG tableId, obdbTable* table, XLONG& result) {
  if (table) tableUpdates.push_back(*table);
  return CDBConn::UpdateTableInfo(tableId, table, result);
}

obdbError* CRecordingDB::GetLastDBError() {
  // Texts queued by refusals are handed out oldest first, one per call, before the base's own last
  // error. Each is copied into a zeroed record and cut to the record's text buffer.
  if (errors.empty()) return CDBConn::GetLastDBError();
  auto* e = static_cast<obdbError*>(XALLOC(sizeof(obdbError)));
  if (!e) return nullptr;
  memset(e, 0, sizeof(*e));
  snprintf(e->text, sizeof(e->text), "%s", errors.front().c_str());
  e->length = static_cast<XULONG>(strlen(e->text));
  errors.erase(errors.begin());
  return e;
}

std::vector<std::string> CRecordingDB::Bookings(XULONG user) const {
  std::vector<std::string> out;
  for (const SCall& c : calls) {
    // Only Inc and Dec that went through are listed. For example, Inc 10 with reason 54 gives
    // "+10.00@54".
    if (c.refused || (c.op != "Inc" && c.op != "Dec") || (user && c.user != user)) continue;
    char text[64];
    snprintf(text, sizeof(text), "%c%.2f@%d", c.op == "Inc" ? '+' : '-', c.amount,
             static_cast<int>(c.reason));
    out.push_back(text);
  }
  return out;
}

XDOUBLE CRecordingDB::Net(XULONG user) const {
  XDOUBLE net = 0.0;
  for (const SCall& c : calls) {
    // Refused calls are skipped, and Get and Set change nothing. For example, Inc 10 followed by a
    // refused Dec 5 nets 10.
    if (c.refused || (user && c.user != user)) continue;
    if (c.op == "Inc") net += c.amount;
    if (c.op == "Dec") net -= c.amount;
  }
  return net;
}
