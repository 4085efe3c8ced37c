#include "std/main/clientdialogs.h"

#include "corvex/core/globals.h"
#include "corvex/core/xstring.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/dialog.h"
#include "corvex/gui/resdata.h"
#include "corvex/gui/window.h"

namespace {
// The window manager draws the windows on message 2 at priority 100; a closed box is removed
// just before.
constexpr XULONG kFrameMessage = 2;
constexpr XLONG kBeforeDrawing = 101;
}  // namespace

CClientDialogs::CClientDialogs(CResData* program, CResData* message)
    : programRes(program), messageRes(message) {}

CClientDialogs::~CClientDialogs() {
  DestroyMessageBox();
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
  if (FindDialog(id)) return 1;
  CDialog* dialog = new CDialog;
  if (!dialog) return 0;
  if (!dialog->Create(programRes, id, nullptr, 0, nullptr) || !dialogs.InsertLast(dialog)) {
    delete dialog;
    return 0;
  }
  return 1;
}

XLONG CClientDialogs::CopyText(CDialog* dialog, XLONG control, const char* text) {
  const XLONG size = dialog->GetTextBufferSize(control);
  char* buffer = dialog->GetTextBuffer(control, 1);
  if (!buffer || size < 1) return 0;
  xStrncpy(buffer, text ? text : "", static_cast<size_t>(size - 1));
  buffer[size - 1] = 0;
  return 1;
}

XLONG CClientDialogs::SetDialogText(XLONG id, XLONG control, const char* text) {
  CDialog* dialog = FindDialog(id);
  return dialog ? CopyText(dialog, control, text) : 0;
}

void CClientDialogs::CloseDialog(XLONG id) {
  CDialog* dialog = FindDialog(id);
  if (!dialog) return;
  dialogs.DeleteItem(dialog);
  delete dialog;
}

void CClientDialogs::OnMessageBox(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  // The box is removed outside its own button's event, before the next frame is drawn.
  if (msg == GUIMSG_RELEASED && (control == MESSAGE_CLOSE || control == ID_CLOSE_BUTTON))
    static_cast<CClientDialogs*>(data)->closeClicked = 1;
}

XLONG CClientDialogs::ShowMessageBox(const char* title, const char* text, XULONG kind) {
  if (!messageRes) return 0;
  if (!messageBox) {
    messageBox = new CDialog;
    if (!messageBox) return 0;
    if (!messageBox->Create(messageRes, MESSAGE_BOX, OnMessageBox, 0, this) ||
        !RegisterMsg(this, kFrameMessage, kBeforeDrawing)) {
      DestroyMessageBox();
      return 0;
    }
  }
  closeClicked = 0;
  CopyText(messageBox, MESSAGE_TITLE, title);
  CopyText(messageBox, MESSAGE_TEXT, text);
  SetIcon(kind);
  return 1;
}

void CClientDialogs::SetIcon(XULONG kind) {
  XULONG k = kind & 0xFF;
  if (k >= ICON_KINDS) k = 0;
  CBitmap* strip = messageRes->GetBm("iconBm");
  CControlBase* control = messageBox->GetCtrl(MESSAGE_ICON);
  const XLONG x = static_cast<XLONG>(k) * ICON_SIZE;
  if (!strip || !control || strip->width < x + ICON_SIZE || strip->height < ICON_SIZE) return;
  CBitmap* cut = new CBitmap;
  if (!cut || !cut->CreateRGB(ICON_SIZE, ICON_SIZE, 24, 8, 8, 8, 16, 8, 0, 1)) {
    delete cut;
    return;
  }
  cut->Blt(strip, x, 0, 0, 0, ICON_SIZE, ICON_SIZE, 0, 0, 0);
  CScreenBase* screen = glb ? glb->activeScreen : nullptr;
  if (screen) screen->MakeScreenBitmap(cut, 1);
  control->SetBitmap(cut, cut, cut, cut);
  control->SetFlag(CF_BITMAP);
  control->Validate();
  // The control now shows the new icon; the old one can go.
  delete icon;
  icon = cut;
}

void CClientDialogs::DestroyMessageBox() {
  UnRegisterMsgAll(this);
  delete messageBox;
  messageBox = nullptr;
  delete icon;
  icon = nullptr;
  closeClicked = 0;
}

XLONG CClientDialogs::IsMessageBoxOpen() { return messageBox && !closeClicked; }

XLONG CClientDialogs::MsgHandler(XULONG message, XLONG, XLONG) {
  if (message == kFrameMessage && closeClicked) DestroyMessageBox();
  return 1;
}
