#include "std/main/namepassword.h"

#include "corvex/comm/commnode.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"

namespace {

enum : XLONG { EDITING = 0, SUBMIT = 1, WAITING = 2, CHANGED = 3, CANCELLED = 4 };

constexpr XLONG kName = 181;
constexpr XLONG kPassword = 182;
constexpr XLONG kNewName = 143;
constexpr XLONG kNewPassword = 144;
constexpr XLONG kRepeat = 153;
constexpr XLONG kOk = 101;
constexpr XLONG kCancel = 106;
constexpr XLONG kClose = 1002;
constexpr XLONG kGiveUp = 2000;

constexpr XLONG kTitle = 10600;
constexpr XLONG kEmpty = 10601;
constexpr XLONG kNoRepeat = 10602;
constexpr XLONG kWrongPair = 10604;
constexpr XLONG kRefusedTitle = 10300;
constexpr XLONG kMismatch = 10304;

void Copy(char* field, size_t size, const char* text) {
  xStrncpy(field, text ? text : "", size - 1);
  field[size - 1] = 0;
}

}  // namespace

CNamePassword::~CNamePassword() { delete window; }

void CNamePassword::OnWindow(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  CNamePassword* self = static_cast<CNamePassword*>(data);
  if (control == kOk) {
    self->context->Click();
    self->state = SUBMIT;
  } else if (control == kCancel || control == kClose) {
    self->context->Click();
    self->state = CANCELLED;
  }
}

XLONG CNamePassword::Run(const TLobbyContext& lobby, const char* name, const char* pass) {
  context = &lobby;
  Copy(currentName, sizeof(currentName), name);
  Copy(currentPassword, sizeof(currentPassword), pass);
  window = NewDialog(lobby.res, WINDOW, OnWindow, this);
  if (!window) return 0;
  CopyControlText(window, kName, currentName);
  state = EDITING;
  while (state != CHANGED && state != CANCELLED) {
    lobby.Turn();
    ReadAnswer();
    if (state == SUBMIT) Submit();
    if (state == WAITING && ++turns >= kGiveUp) {
      window->Enable(1);
      state = EDITING;
    }
    if (xDoUserWantToQuit()) state = CANCELLED;
  }
  delete window;
  window = nullptr;
  return state == CHANGED;
}

void CNamePassword::Refuse(XLONG title, const char* text) {
  ShowMessageBox(context->String(title), text, 0);
  state = EDITING;
}

void CNamePassword::Submit() {
  const char* name = ControlText(window, kName);
  const char* pass = ControlText(window, kPassword);
  const char* newName = ControlText(window, kNewName);
  const char* newPassword = ControlText(window, kNewPassword);
  const char* repeat = ControlText(window, kRepeat);
  if (!*name || !*pass) return Refuse(kTitle, context->String(kEmpty));
  if (*newPassword && !*repeat) return Refuse(kTitle, context->String(kNoRepeat));
  if (xStrcmp(name, currentName) != 0 || xStrcmp(pass, currentPassword) != 0)
    return Refuse(kRefusedTitle, context->String(kWrongPair));
  if (xStrcmp(newPassword, repeat) != 0) return Refuse(kRefusedTitle, context->String(kMismatch));
  Copy(userName, sizeof(userName), *newName ? newName : currentName);
  Copy(password, sizeof(password), *newPassword ? newPassword : currentPassword);
  window->Enable(0);
  SendLobbyRequest(context->node, "NamePassChange", KSTRING, userName, KSTRING, password);
  state = WAITING;
  turns = 0;
}

void CNamePassword::ReadAnswer() {
  CCommNode* node = context->node;
  if (!node || !node->IsDataAvailable()) return;
  if (!node->RecvKCBLPacket()) return;
  CKCBL& in = node->RecvDocument();
  if (state == WAITING && FindLobbyItem(in, "NamePassChange")) {
    if (FindLobbyItem(in, "Success")) {
      state = CHANGED;
    } else {
      const char* message = FindLobbyItem(in, "Message") ? in.GetString(0) : nullptr;
      if (message) ShowMessageBox(context->String(kRefusedTitle), message, 0);
      window->Enable(1);
      state = EDITING;
    }
  }
  node->RecvKCBLFree();
}
