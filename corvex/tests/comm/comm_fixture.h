#pragma once
// A test with the comm layer started in its fresh folder and stopped after it.
#include "corvex/tests/support/fixture.h"

class CommBaseTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
  }
  void TearDown() override {
    CommBaseExit();
    CorvexTest::TearDown();
  }
};
