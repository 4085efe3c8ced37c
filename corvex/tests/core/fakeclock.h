#pragma once
// A test on the fake clock: time moves only when the test or a sleep moves it.
#include "corvex/tests/support/fixture.h"

class FakeClockTest : public CorvexTest {
protected:
  static constexpr XULONG START = 100000;
  void SetUp() override {
    CorvexTest::SetUp();
    xTestSetFakeClock(true, START);
  }
  void TearDown() override {
    xTestSetFakeClock(false, 0);
    CorvexTest::TearDown();
  }
};
