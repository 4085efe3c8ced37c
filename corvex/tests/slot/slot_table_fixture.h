#pragma once
// The slot table's tests run on the fake clock with the comm layer started.
#include "corvex/tests/slot/slot_testing.h"
#include "corvex/tests/support/fixture.h"
#include "corvex/tests/table/table_fixture.h"
#include "std/table/testing/table_harness.h"

class SlotTableFixture : public CorvexTest {
protected:
  static constexpr XULONG START = 100000;

  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
    xTestSetFakeClock(true, START);
  }
  void TearDown() override {
    xTestSetFakeClock(false, 0);
    CommBaseExit();
    CorvexTest::TearDown();
  }
};
