#pragma once
// What the start-up check uses of the client's resources: its string resources, its
// dialogs and its message box. The client's main object owns the holder built from
// "xrs/mc_main.xrs" and "xrs/message.xrs" and registers it while it exists; tests register their
// own.
#include "corvex/core/types.h"

class CClientUi {
public:
  virtual ~CClientUi() = default;
  // The string resource `id`, or null.
  virtual const char* GetString(XLONG id) = 0;
  // Opens dialog `id` of the client's resource container; 0 when it cannot be created.
  virtual XLONG OpenDialog(XLONG id) = 0;
  // Sets the text of control `control` of the open dialog `id`; 0 when there is no such control.
  virtual XLONG SetDialogText(XLONG id, XLONG control, const char* text) = 0;
  virtual void CloseDialog(XLONG id) = 0;
  // Shows the message box (window 16 of "xrs/message.xrs") with the title, the text and the icon
  // of the kind's low byte; 1 when it stands. It stays open until the player closes it.
  virtual XLONG ShowMessageBox(const char* title, const char* text, XULONG kind) = 0;
  virtual XLONG IsMessageBoxOpen() = 0;
};

// The main object's holder, or null before it exists and after it ends.
void SetClientUi(CClientUi* ui);
CClientUi* GetClientUi();

// The client's message box: 0 when there is no main object or the box cannot be created.
XLONG ShowMessageBox(const char* title, const char* text, XULONG kind);
// 1 while the box of ShowMessageBox is open; callers that wait run xHandler until it is 0.
XLONG IsMessageBoxOpen();
