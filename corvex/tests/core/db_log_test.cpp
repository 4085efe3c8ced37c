// Listing a user's bookings of a period from the booking log: read from the log's end back to the
// period, never more than a bounded list, and a record cut short at the end is no booking.
#include <cstdio>

#include "corvex/tests/core/dbfixture.h"

namespace {

constexpr XULONG kAmy = 7, kBen = 8;
constexpr XULONG kFrom = 1700000000, kTo = kFrom + 3600;
constexpr XULONG kDay = 86400;

obdbOrder Booking(XULONG user, XULONG time, XDOUBLE amount) {
  return obdbOrder{user, time, amount, 0, 0, 0};
}

void WriteLog(const std::vector<obdbOrder>& log, const std::string& tail = "") {
  FILE* f = fopen("oblog.db", "wb");
  ASSERT_NE(f, nullptr);
  if (!log.empty()) {
    ASSERT_EQ(fwrite(log.data(), sizeof(obdbOrder), log.size(), f), log.size());
  }
  ASSERT_EQ(fwrite(tail.data(), 1, tail.size(), f), tail.size());
  fclose(f);
}

}  // namespace

class DbLog : public DbTest {
protected:
  // The amounts GetOrders lists for `user` from kFrom to kTo, in the list's order; its result flag
  // in `result`.
  std::vector<XDOUBLE> Amounts(XULONG user, XLONG& result) {
    CLList orders;
    result = -1;
    EXPECT_EQ(db.GetOrders(&orders, user, kFrom, kTo, result), 1);
    std::vector<XDOUBLE> amounts;
    for (short more = orders.First(); more; more = orders.Next())
      amounts.push_back(static_cast<const obdbOrder*>(orders.Get())->amount);
    orders.KillAllData();
    return amounts;
  }
};

// Each log is in time order as bookings add it; the listed amounts are amy's of the period.
TEST_F(DbLog, ListsThePeriodsBookingsOnly) {
  struct SCase {
    const char* name;
    std::vector<obdbOrder> log;
    std::string tail;
    std::vector<XDOUBLE> listed;
  };
  const std::vector<SCase> cases = {
      {"the period's first and last seconds are in it, the ones around them not",
       {Booking(kAmy, kFrom - 1, 1), Booking(kAmy, kFrom, 2), Booking(kBen, kFrom + 5, 3),
        Booking(kAmy, kTo, 4), Booking(kAmy, kTo + 1, 5)},
       "",
       {2, 4}},
      {"a record cut short at the end is no booking, and the whole ones are read in their places",
       {Booking(kAmy, kFrom + 1, 1), Booking(kAmy, kFrom + 2, 2), Booking(kAmy, kFrom + 3, 3)},
       std::string("\x07\0\0\0 cut", 8),
       {1, 2, 3}},
      {"a booking a little late, from another process, does not end the period",
       {Booking(kAmy, kFrom - 2 * kDay, 1), Booking(kAmy, kFrom + 9, 2),
        Booking(kBen, kFrom - 60, 3), Booking(kAmy, kFrom + 8, 4)},
       "",
       {2, 4}},
      {"what stands before a booking more than a day older than the period is not read",
       {Booking(kAmy, kFrom + 1, 1), Booking(kBen, kFrom - kDay - 1, 2),
        Booking(kAmy, kFrom + 2, 3)},
       "",
       {3}},
      {"an empty log lists none", {}, "", {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLog(c.log, c.tail);
    XLONG result = 0;
    EXPECT_EQ(Amounts(kAmy, result), c.listed);
    EXPECT_EQ(result, 1);
  }
  EXPECT_EQ(Drain(), std::vector<std::string>{});
}

// A period with more bookings than one answer holds lists the newest and says so.
TEST_F(DbLog, AListIsBoundedAndSaysItWasCut) {
  const XLONG cap = CDBConn::MAX_LISTED_ORDERS;
  std::vector<obdbOrder> log;
  for (XLONG i = 0; i < cap + 5; i++) {
    log.push_back(Booking(kAmy, kFrom + static_cast<XULONG>(i) % 3600, i));
    log.push_back(Booking(kBen, kFrom + static_cast<XULONG>(i) % 3600, -1));
  }
  WriteLog(log);
  XLONG result = 0;
  std::vector<XDOUBLE> amounts = Amounts(kAmy, result);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(amounts.size(), static_cast<size_t>(cap));
  EXPECT_EQ(amounts.front(), 5);
  EXPECT_EQ(amounts.back(), cap + 4);
  // Exactly as many as the list holds is a whole answer.
  log.erase(log.begin(), log.begin() + 10);
  WriteLog(log);
  amounts = Amounts(kAmy, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(amounts.size(), static_cast<size_t>(cap));
}
