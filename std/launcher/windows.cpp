/*
 * Runs the launcher's dialogs from polling loops. LauncherFrame runs one frame, and each window's
 * OnEvent callback stores the released control so that its owner reads it with TakePressed between
 * frames. Open and Close bound the dialog's life, and CMessageWin loops on one text until OK, the
 * close button, or the launcher quitting.
 */
#include "std/launcher/windows.h"

#include "corvex/corvex.h"
#include "std/launcher/launcher.h"
#include "std/main/dialogtext.h"

void LauncherFrame() {
  if (launcher)
    launcher->Frame();
  else
    xHandler();
}

XLONG LauncherAborted(bool withKey) {
  if (launcher && launcher->IsQuitting()) return 1;
  // Only bit 0 of IsPressed counts. With withKey false the key is ignored, so only the launcher
  // quitting aborts.
  return withKey && glb->keyboard && (glb->keyboard->IsPressed(CLauncher::KEY_ABORT) & 1);
}

void LauncherClick() {
  if (launcher) launcher->PlaySoundEffect(CLauncher::SOUND_CLICK);
}

const char* LauncherString(XLONG id) { return launcher ? launcher->GetString(id) : ""; }

CLauncherWindow::~CLauncherWindow() {
  delete dialog;
  dialog = nullptr;
}

void CLauncherWindow::OnEvent(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  LauncherClick();
  // `data` is the CLauncherWindow that Open registered. Only the latest release is kept, so an
  // earlier release not yet taken is overwritten.
  static_cast<CLauncherWindow*>(data)->pressed = control;
}

XLONG CLauncherWindow::Open(XLONG id) {
  pressed = 0;
  // A window that is already open is not opened again, and nothing can open without a launcher and
  // its resources.
  if (dialog || !launcher || !launcher->Res()) return 0;
  dialog = NewDialog(launcher->Res(), id, OnEvent, this);
  return dialog != nullptr;
}

void CLauncherWindow::Close() {
  if (!dialog) return;
  delete dialog;
  dialog = nullptr;
  LauncherFrame();
  LauncherFrame();
}

XLONG CLauncherWindow::SetText(XLONG control, const char* text) {
  return CopyControlText(dialog, control, text);
}

CProgress* CLauncherWindow::GetProgress(XLONG control) {
  TGuiCtrl* entry = dialog ? dialog->GetGuiCtrl(control) : nullptr;
  return entry && entry->type == XGUI_PROGRESS ? static_cast<CProgress*>(entry->control) : nullptr;
}

XLONG CLauncherWindow::TakePressed() {
  const XLONG p = pressed;
  // Cleared so that each press is reported to the owner only once.
  pressed = 0;
  return p;
}

XLONG CMessageWin::Show(const char* text) {
  if (!text) return xErrorTxt("CMessageWin::Show: Message is NULL, aborting\n");
  CLauncherWindow window;
  if (!window.Open(CLauncher::DLG_MESSAGE))
    return xErrorTxt("CMessageWin::Show: Unable to create message window\n");
  window.SetText(TEXT, text);
  for (;;) {
    LauncherFrame();
    const XLONG pressed = window.TakePressed();
    // LauncherAborted(false) ignores the abort key here, so only the launcher quitting closes the
    // message early.
    if (pressed == OK || pressed == ID_CLOSE_BUTTON || LauncherAborted(false)) break;
  }
  window.Close();
  return 1;
}

void ShowLauncherMessage(XLONG id) {
  CMessageWin message;
  message.Show(LauncherString(id));
}
