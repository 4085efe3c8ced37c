#include <cstdio>
#include <cstdlib>
#include <string>

#include "corvex/tests/core/fakeclock.h"
#include "corvex/tests/support/output.h"

using ClockTest = FakeClockTest;

TEST(TimeDiff, WrapGivesOneLessThanModularDifference) {
  struct Case {
    XULONG first, second, diff;
  };
  for (const Case& c : {Case{10, 25, 15}, Case{7, 7, 0}, Case{0xFFFFFFF0u, 0x10u, 0x1Fu},
                        Case{1, 0, 0xFFFFFFFEu}}) {
    EXPECT_EQ(xTimeDiff(c.first, c.second), c.diff) << c.first << " " << c.second;
  }
}

TEST_F(ClockTest, FakeClockMovesOnlyBySleepAndTest) {
  EXPECT_EQ(xGetTime(), START);
  xSleep(30);
  xTestAdvanceClock(5);
  EXPECT_EQ(xGetTime(), START + 35);
  EXPECT_EQ(xTestSleptMs(), 30u);
  xTestSetClock(0xFFFFFFFFu);
  xSleep(2);
  EXPECT_EQ(xGetTime(), 1u);
  EXPECT_EQ(xTestSleptMs(), 32u);
}

TEST(SystemClock, SleepWaitsAtLeastItsTime) {
  const XULONG before = xGetTime();
  xSleep(15);
  EXPECT_GE(xGetTime() - before, 15u);
}

// The framework's date against date(1), both under the same faked time: a Sunday, the last day
// of a leap year, and its leap day. Run by the plain build only: under AddressSanitizer the
// allocator's first use of a size class reads the clock, which libfaketime intercepts while it
// starts up and allocates itself, and the probe deadlocks on the allocator's lock.
TEST(Dates, AgreeWithDateUnderFaketime) {
#ifdef CORVEX_SANITIZE
  GTEST_SKIP() << "libfaketime deadlocks the sanitizer's allocator";
#endif
  for (const char* when : {"2023-01-01 12:00:00", "2024-12-31 12:00:00", "2024-02-29 08:00:00"}) {
    SCOPED_TRACE(when);
    const std::string fake = std::string("/usr/bin/faketime '") + when + "' ";
    const std::string want = Output(fake + "date '+%Y-%m-%d %w %j'");
    ASSERT_EQ(want.size(), 17u) << want;
    const std::string got = Output(fake + "'" CORVEX_DATE_PROBE "'");
    EXPECT_EQ(got, want + want.substr(0, 10) + "\n");
  }
  EXPECT_EQ(Output("/usr/bin/faketime '2023-01-01 12:00:00' date '+%w'"), "0\n");
}

TEST(Dates, NullDateIsIgnored) { GetCurrentDate(nullptr); }
