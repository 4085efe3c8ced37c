#pragma once
// The client's holder over its resource containers: string resources and dialogs of the
// program's container ("xrs/mc_main.xrs") and the message box, window 16 of the message container
// ("xrs/message.xrs"), and the server's message box, window 10 of it. The main object loads both
// containers, builds the holder over them and registers it (SetClientUi) while it exists.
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
  // The casino server's messages: window 10 with the same controls, closed by 13.
  static constexpr XLONG SERVER_BOX = 10;
  static constexpr XLONG SERVER_CLOSE = 13;
  // "iconBm" holds square icons of this size side by side; kinds from ICON_KINDS on show icon 0.
  static constexpr XLONG ICON_SIZE = 48;
  static constexpr XULONG ICON_KINDS = 10;
  // The window manager draws the windows on message FRAME_MESSAGE at priority 100; a closed box
  // is removed just before, at BEFORE_DRAWING (the lobby's backdrop goes before that).
  static constexpr XULONG FRAME_MESSAGE = 2;
  static constexpr XLONG BEFORE_DRAWING = 101;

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

  // The server's message box (window 10), opened or refilled; 1 when it stands.
  XLONG ShowServerMessage(const char* title, const char* text, XULONG kind);
  XLONG IsServerMessageOpen();

  // The open message box, or null; the same for the server's.
  CDialog* GetMessageBox() { return boxes[0].dialog; }
  CDialog* GetServerMessageBox() { return boxes[1].dialog; }
  // Before each frame is drawn: removes a message box whose close button was clicked.
  XLONG MsgHandler(XULONG message, XLONG a, XLONG b) override;

private:
  // One of the two boxes: 0 the program's, 1 the server's.
  struct TBox {
    XLONG window, close;
    CDialog* dialog;
    CBitmap* icon;  // the icon shown by the box, owned
    XLONG closeClicked;
  };
  static void OnMessageBox(XLONG msg, XLONG window, XLONG control, XLONG value, void* data);
  CDialog* FindDialog(XLONG id);
  XLONG ShowBox(TBox& box, const char* title, const char* text, XULONG kind);
  // Gives the icon control the icon of `kind` cut out of "iconBm"; nothing when there is none.
  void SetIcon(TBox& box, XULONG kind);
  void DestroyBox(TBox& box);

  CResData* programRes;
  CResData* messageRes;
  CLList dialogs;  // CDialog*, owned: the open dialogs of the program's container
  TBox boxes[2] = {{MESSAGE_BOX, MESSAGE_CLOSE, nullptr, nullptr, 0},
                   {SERVER_BOX, SERVER_CLOSE, nullptr, nullptr, 0}};
  XLONG registered = 0;
};
