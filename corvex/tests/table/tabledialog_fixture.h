#pragma once
// The tables' windows over the gui tests' dialog fixture, with the framework's default look
// loaded as a program loads it.
#include <string>

#include "corvex/tests/gui/dialog_fixture.h"

// The text a scrolling control shows, without its lead-in blanks and its end code.
inline std::string ScrollShown(const CScrollText* s) {
  if (!s->scrollText) return "";
  std::string t(s->scrollText + s->blanks);
  if (!t.empty() && t.back() == CScrollText::END) t.pop_back();
  return t;
}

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
