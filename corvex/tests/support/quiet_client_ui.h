#pragma once
// A client interface with no windows: strings and dialogs are missing and every message box is
// taken as shown and closed at once, so the code under test carries on after it. Tests and fuzz
// targets derive from it to keep what they need.
#include "std/main/clientui.h"

class CQuietClientUi : public CClientUi {
public:
  const char* GetString(XLONG) override { return nullptr; }
  XLONG OpenDialog(XLONG) override { return 0; }
  XLONG SetDialogText(XLONG, XLONG, const char*) override { return 0; }
  void CloseDialog(XLONG) override {}
  XLONG ShowMessageBox(const char*, const char*, XULONG) override { return 1; }
  XLONG IsMessageBoxOpen() override { return 0; }
};
