/*
 * Holds the client's resource dialogs and two message boxes. Dialogs opened by id from the program
 * resources live in a list, at most one per id. boxes[0] serves general messages and boxes[1]
 * server messages, both built from the message resources. A close click only sets a flag in the
 * GUI callback. The frame handler, registered by the first ShowBox, then destroys flagged boxes
 * before drawing.
 */
#include "std/main/clientdialogs.h"

#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/window.h"
#include "std/main/dialogtext.h"

CClientDialogs::CClientDialogs(CResData* program, CResData* message)
    : programRes(program), messageRes(message) {}

// Unregistering first stops frame messages from reaching an object that is being torn down.
CClientDialogs::~CClientDialogs() {
  UnRegisterMsgAll(this);
  for (TBox& box : boxes) DestroyBox(box);
  for (dialogs.First(); dialogs.Exists(); dialogs.Next())
    delete static_cast<CDialog*>(dialogs.Get());
  // A list leaves its nodes to its owner.
  dialogs.KillAll();
}

const char* CClientDialogs::GetString(XLONG id) {
  return programRes ? programRes->GetResString(id) : nullptr;
}

CDialog* CClientDialogs::FindDialog(XLONG id) {
  for (dialogs.First(); dialogs.Exists(); dialogs.Next()) {
    CDialog* d = static_cast<CDialog*>(dialogs.Get());
    if (d->GetID() == id) return d;
  }
  return nullptr;
}

XLONG CClientDialogs::OpenDialog(XLONG id) {
  if (!programRes) return 0;
  // Opening an id that is already open returns 1 without making a second dialog.
  if (FindDialog(id)) return 1;
  CDialog* dialog = new CDialog;
  if (!dialog) return 0;
  if (!dialog->Create(programRes, id, nullptr, 0, nullptr) || !dialogs.InsertLast(dialog)) {
    delete dialog;
    return 0;
  }
  return 1;
}

XLONG CClientDialogs::SetDialogText(XLONG id, XLONG control, const char* text) {
  CDialog* dialog = FindDialog(id);
  return dialog ? CopyControlText(dialog, control, text) : 0;
}

void CClientDialogs::CloseDialog(XLONG id) {
  CDialog* dialog = FindDialog(id);
  if (!dialog) return;
  // The node is dropped before the dialog is deleted, so the list never points at a freed dialog.
  dialogs.DeleteItem(dialog);
  delete dialog;
}

void CClientDialogs::OnMessageBox(XLONG msg, XLONG window, XLONG control, XLONG, void* data) {
  // A box is removed outside its own button's event, before the next frame is drawn.
  if (msg != GUIMSG_RELEASED) return;
  // data is the CClientDialogs passed to Create, so the static callback can reach the boxes. Both
  // the box's own close control and the generic close button count.
  for (TBox& box : static_cast<CClientDialogs*>(data)->boxes)
    if (box.window == window && (control == box.close || control == ID_CLOSE_BUTTON))
      box.closeClicked = 1;
}

// The box's dialog is reused when it exists, so showing it again only replaces the title, text and
// icon and clears a pending close.
XLONG CClientDialogs::ShowBox(TBox& box, const char* title, const char* text, XULONG kind) {
  if (!messageRes) return 0;
  if (!registered) {
    if (!RegisterMsg(this, FRAME_MESSAGE, BEFORE_DRAWING)) return 0;
    registered = 1;
  }
  if (!box.dialog) {
    box.dialog = new CDialog;
    if (!box.dialog) return 0;
    if (!box.dialog->Create(messageRes, box.window, OnMessageBox, 0, this)) {
      DestroyBox(box);
      return 0;
    }
  }
  box.closeClicked = 0;
  CopyControlText(box.dialog, MESSAGE_TITLE, title);
  CopyControlText(box.dialog, MESSAGE_TEXT, text);
  SetIcon(box, kind);
  return 1;
}

XLONG CClientDialogs::ShowMessageBox(const char* title, const char* text, XULONG kind) {
  return ShowBox(boxes[0], title, text, kind);
}

XLONG CClientDialogs::ShowServerMessage(const char* title, const char* text, XULONG kind) {
  return ShowBox(boxes[1], title, text, kind);
}

void CClientDialogs::SetIcon(TBox& box, XULONG kind) {
  // Only the low byte picks the icon, and out-of-range kinds show icon 0. Example: kind 2 cuts the
  // strip at x = 2 * ICON_SIZE.
  XULONG k = kind & 0xFF;
  if (k >= ICON_KINDS) k = 0;
  ShowPictureCut(box.dialog->GetCtrl(MESSAGE_ICON), messageRes->GetBm("iconBm"),
                 static_cast<XLONG>(k) * ICON_SIZE, 0, ICON_SIZE, ICON_SIZE, box.icon);
}

void CClientDialogs::DestroyBox(TBox& box) {
  delete box.dialog;
  box.dialog = nullptr;
  delete box.icon;
  box.icon = nullptr;
  box.closeClicked = 0;
}

// A box counts as closed as soon as its close is clicked, even before the frame handler destroys
// it.
XLONG CClientDialogs::IsMessageBoxOpen() { return boxes[0].dialog && !boxes[0].closeClicked; }

XLONG CClientDialogs::IsServerMessageOpen() { return boxes[1].dialog && !boxes[1].closeClicked; }

XLONG CClientDialogs::MsgHandler(XULONG message, XLONG, XLONG) {
  if (message != FRAME_MESSAGE) return 1;
  for (TBox& box : boxes)
    if (box.closeClicked) DestroyBox(box);
  return 1;
}
