#pragma once
// The client's holder over its resource containers: string resources and dialogs of the
// program's container ("xrs/mc_main.xrs") and the message box, window 16 of the message container
// ("xrs/message.xrs"). The main object loads both containers, builds the holder over them and
// registers it (SetClientUi) while it exists.
#include "corvex/core/llist.h"
#include "corvex/core/msgsys.h"
#include "corvex/core/types.h"
#include "std/main/clientui.h"

class CBitmap;
class CDialog;
class CResData;

class CClientDialogs : public CClientUi, public CMsgSys {
public:
  static constexpr XLONG MESSAGE_BOX = 16;
  static constexpr XLONG MESSAGE_ICON = 11;
  static constexpr XLONG MESSAGE_TITLE = 12;
  static constexpr XLONG MESSAGE_TEXT = 14;
  static constexpr XLONG MESSAGE_CLOSE = 15;
  // "iconBm" holds square icons of this size side by side; kinds from ICON_KINDS on show icon 0.
  static constexpr XLONG ICON_SIZE = 48;
  static constexpr XULONG ICON_KINDS = 10;

  // Both containers outlive the holder; the dialogs use their texts in place.
  CClientDialogs(CResData* programRes, CResData* messageRes);
  ~CClientDialogs() override;
  CClientDialogs(const CClientDialogs&) = delete;
  CClientDialogs& operator=(const CClientDialogs&) = delete;

  const char* GetString(XLONG id) override;
  XLONG OpenDialog(XLONG id) override;
  XLONG SetDialogText(XLONG id, XLONG control, const char* text) override;
  void CloseDialog(XLONG id) override;
  XLONG ShowMessageBox(const char* title, const char* text, XULONG kind) override;
  XLONG IsMessageBoxOpen() override;

  // The open message box, or null.
  CDialog* GetMessageBox() { return messageBox; }
  // Before each frame is drawn: removes a message box whose close button was clicked.
  XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override;

private:
  static void OnMessageBox(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  CDialog* FindDialog(XLONG id);
  // Copies `text` into the buffer of the dialog's control, cut to its size; 0 without a buffer.
  static XLONG CopyText(CDialog* dialog, XLONG control, const char* text);
  // Gives the icon control the icon of `kind` cut out of "iconBm"; nothing when there is none.
  void SetIcon(XULONG kind);
  void DestroyMessageBox();

  CResData* programRes;
  CResData* messageRes;
  CLList dialogs;  // CDialog*, owned: the open dialogs of the program's container
  CDialog* messageBox = nullptr;
  CBitmap* icon = nullptr;  // the icon shown by the box, owned
  XLONG closeClicked = 0;
};
