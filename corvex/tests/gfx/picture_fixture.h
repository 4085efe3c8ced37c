#pragma once
// A test whose library has been started, so that the picture types and the window exist.
#include "corvex/tests/support/fixture.h"

class PictureTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(xInit(0, nullptr), 1);
  }
  void TearDown() override {
    xExit();
    CorvexTest::TearDown();
  }
};
