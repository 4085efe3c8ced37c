// Listing a user's bookings of a period from the booking log: read from the log's end back to the
// period, never more than a bounded list, and a record cut short at the end is no booking.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "corvex/tests/core/dbfixture.h"

namespace {

constexpr XULONG kAmy = 7, kBen = 8;
constexpr XULONG kFrom = 1700000000, kTo = kFrom + 3600;
constexpr XULONG kDay = 86400;

obdbOrder Booking(XULONG user, XULONG time, XDOUBLE amount) {
  return obdbOrder{user, time, amount, 0, 0, 0};
}

std::vector<obdbOrder> Joined(const std::vector<std::vector<obdbOrder>>& parts) {
  std::vector<obdbOrder> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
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
      {"what stands before a run of bookings more than a day older than the period is not read",
       Joined({{Booking(kAmy, kFrom + 1, 1)},
               std::vector<obdbOrder>(16, Booking(kBen, kFrom - kDay - 1, 2)),
               {Booking(kAmy, kFrom + 2, 3)}}),
       "",
       {3}},
      {"one booking more than a day older than the period does not end it",
       {Booking(kAmy, kFrom + 1, 1), Booking(kBen, kFrom - kDay - 1, 2),
        Booking(kAmy, kFrom + 2, 3)},
       "",
       {1, 3}},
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

// A record no booking could have made (an amount that is no number, below 0 or beyond exact
// cents; a date before the log or in the future) is no booking: it is not listed, and one at the
// log's end ends nothing.
TEST_F(DbLog, ARecordNoBookingCouldMakeIsLeftOut) {
  const XULONG future = static_cast<XULONG>(time(nullptr)) + 2 * kDay;
  obdbOrder debit = Booking(kAmy, kFrom + 20, -7);
  debit.debit = 1;
  const struct {
    const char* name;
    obdbOrder record;
  } cases[] = {
      {"not a number", Booking(kAmy, kFrom + 20, std::nan(""))},
      {"minus infinity", Booking(kAmy, kFrom + 20, -INFINITY)},
      {"infinity", Booking(kAmy, kFrom + 20, INFINITY)},
      {"a debit of a negative amount", debit},
      {"a credit of a negative amount", Booking(kAmy, kFrom + 20, -0.01)},
      {"47 digits", Booking(kAmy, kFrom + 20, 1.5e46)},
      {"dated in 2106", Booking(kAmy, 0xFFFFFFFFu, 6)},
      {"dated two days from now", Booking(kAmy, future, 6)},
      {"dated 1970", Booking(kAmy, 0, 6)},
      {"dated 1970 for someone else", Booking(kBen, 1, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLog({Booking(kAmy, kFrom + 1, 1), Booking(kAmy, kFrom + 2, 2), c.record});
    XLONG result = 0;
    // The listing asks up to the end of time, as the cashier does.
    CLList orders;
    ASSERT_EQ(db.GetOrders(&orders, kAmy, kFrom, static_cast<XLONG>(0xFFFFFFFFu), result), 1);
    std::vector<XDOUBLE> amounts;
    for (short more = orders.First(); more; more = orders.Next())
      amounts.push_back(static_cast<const obdbOrder*>(orders.Get())->amount);
    orders.KillAllData();
    EXPECT_EQ(amounts, (std::vector<XDOUBLE>{1, 2}));
    EXPECT_EQ(result, 1);
  }
  // The largest amount whose cents are exact is still one.
  WriteLog({Booking(kAmy, kFrom + 1, 90071992547409.91)});
  XLONG result = 0;
  EXPECT_EQ(Amounts(kAmy, result), std::vector<XDOUBLE>{90071992547409.91});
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
