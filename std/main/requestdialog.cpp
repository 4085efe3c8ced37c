/*
 * The base of modal request dialogs. Open creates the window with OnWindow as its callback and
 * dims what lies below it. Wait turns the lobby, reads answers, and calls the derived Submit when
 * OK was pressed. Submit sends its request and calls StartWait, and ReadAnswer ends the wait on
 * the reply named answerItem. Close deletes the window.
 */
#include "std/main/requestdialog.h"

#include "corvex/comm/commnode.h"
#include "corvex/core/frameloop.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"

namespace {

constexpr XLONG kOk = 101;
constexpr XLONG kCancel = 106;
constexpr XLONG kClose = 1002;
constexpr XLONG kGiveUp = 2000;

}  // namespace

// Close can run twice, because it nulls the window and resets the dimming.
CRequestDialog::~CRequestDialog() { Close(); }

void CRequestDialog::OnWindow(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  CRequestDialog* self = static_cast<CRequestDialog*>(data);
  // Submit is not called from the callback; it runs on the next pass of Wait.
  if (control == kOk) {
    self->context->Click();
    self->state = SUBMIT;
  } else if (control == kCancel || control == kClose) {
    self->context->Click();
    self->state = CANCELLED;
  }
}

XLONG CRequestDialog::Open(const TLobbyContext& lobby, XLONG id) {
  context = &lobby;
  window = NewDialog(lobby.res, id, OnWindow, this);
  // Dimming exists only with a window, and Close removes it after the window is deleted.
  if (window) dimmed = std::make_unique<CDimmedBelow>(window);
  state = EDITING;
  return window != nullptr;
}

void CRequestDialog::Close() {
  delete window;
  window = nullptr;
  dimmed.reset();
}

void CRequestDialog::StartWait() {
  // StartWait needs an open window.
  window->Enable(0);
  state = WAITING;
  turns = 0;
}

XLONG CRequestDialog::Wait() {
  for (;;) {
    context->Turn();
    ReadAnswer();
    if (state == SUBMIT) Submit();
    // After kGiveUp turns without an answer, editing resumes silently; any late answer is still
    // read.
    if (state == WAITING && ++turns >= kGiveUp) {
      window->Enable(1);
      state = EDITING;
    }
    if (state == ACCEPTED) return 1;
    // A quit request ends the dialog with 0, even while an answer is awaited.
    if (state == CANCELLED || xDoUserWantToQuit()) return 0;
  }
}

void CRequestDialog::ReadAnswer() {
  CCommNode* node = context->node;
  if (!node || !node->IsDataAvailable()) return;
  if (!node->RecvKCBLPacket()) return;
  CKCBL& in = node->RecvDocument();
  // Packets for other items are freed unread. A refusal shows its message only when one was sent,
  // and it re-enables the window either way.
  if (FindLobbyItem(in, answerItem)) {
    if (FindLobbyItem(in, "Success")) {
      state = ACCEPTED;
    } else {
      const char* message = FindLobbyItem(in, "Message") ? in.GetString(0) : nullptr;
      if (message) ShowMessageBox(context->String(refusedTitle), message, 0);
      window->Enable(1);
      state = EDITING;
    }
  }
  node->RecvKCBLFree();
}
