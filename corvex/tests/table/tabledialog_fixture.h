#pragma once
// The tables' windows over the gui tests' dialog fixture, with the framework's default look
// loaded as a program loads it.
#include "corvex/tests/gui/dialog_fixture.h"

class TableDialogTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    sglb->bmpPicType = new CBMPPic;
    defaults = std::make_unique<CResData>();
    ASSERT_EQ(defaults->Load("xrs/default.xrs"), 1) << LastError();
  }
  void TearDown() override {
    defaults.reset();
    DialogTest::TearDown();
  }

  std::unique_ptr<CResData> defaults;
};
