#include "std/main/newuser.h"

#include "corvex/comm/commnode.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"
#include "std/main/login.h"
#include "std/main/userinfo.h"

namespace {

enum : XLONG { EDITING = 0, SUBMIT = 1, WAITING = 2, ACCEPTED = 3, CANCELLED = 4 };

constexpr XLONG kName = 150;
constexpr XLONG kPassword = 151;
constexpr XLONG kRepeat = 153;
constexpr XLONG kOk = 101;
constexpr XLONG kCancel = 106;
constexpr XLONG kClose = 1002;
constexpr XLONG kGiveUp = 2000;

constexpr XLONG kTitle = 10300;
constexpr XLONG kNoName = 10301;
constexpr XLONG kNoPassword = 10302;
constexpr XLONG kNoRepeat = 10303;
constexpr XLONG kMismatch = 10304;

}  // namespace

CNewUser::~CNewUser() { delete window; }

void CNewUser::OnWindow(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  CNewUser* self = static_cast<CNewUser*>(data);
  if (control == kOk) {
    self->context->Click();
    self->state = SUBMIT;
  } else if (control == kCancel || control == kClose) {
    self->context->Click();
    self->state = CANCELLED;
  }
}

XLONG CNewUser::Run(const TLobbyContext& lobby) {
  context = &lobby;
  window = NewDialog(lobby.res, WINDOW, OnWindow, this);
  if (!window) return 0;
  state = lobby.IsOffline() ? SUBMIT : EDITING;
  XLONG result = 0;
  for (;;) {
    lobby.Turn();
    ReadAnswer();
    if (state == SUBMIT) Submit();
    if (state == WAITING && ++turns >= kGiveUp) {
      window->Enable(1);
      state = EDITING;
    }
    if (state == ACCEPTED) {
      // The form follows over this dialog, which stays until the account is complete.
      CUserInfo form;
      result = form.Run(lobby, userName, password, 1);
      break;
    }
    if (state == CANCELLED || xDoUserWantToQuit()) break;
  }
  delete window;
  window = nullptr;
  return result;
}

void CNewUser::Submit() {
  if (context->IsOffline()) {
    xStrcpy(userName, Login::OFFLINE_USER);
    xStrcpy(password, Login::OFFLINE_PASSWORD);
  } else {
    const char* name = ControlText(window, kName);
    const char* pass = ControlText(window, kPassword);
    const char* repeat = ControlText(window, kRepeat);
    XLONG problem = 0;
    if (!*name)
      problem = kNoName;
    else if (!*pass)
      problem = kNoPassword;
    else if (!*repeat)
      problem = kNoRepeat;
    else if (xStrcmp(pass, repeat) != 0)
      problem = kMismatch;
    if (problem) {
      ShowMessageBox(context->String(kTitle), context->String(problem), 0);
      state = EDITING;
      return;
    }
    xStrncpy(userName, name, sizeof(userName) - 1);
    xStrncpy(password, pass, sizeof(password) - 1);
  }
  window->Enable(0);
  SendLobbyRequest(context->node, "UsernameCheck", KSTRING, userName, KSTRING, password);
  state = WAITING;
  turns = 0;
}

void CNewUser::ReadAnswer() {
  CCommNode* node = context->node;
  if (!node || !node->IsDataAvailable()) return;
  if (!node->RecvKCBLPacket()) return;
  CKCBL& in = node->RecvDocument();
  if (FindLobbyItem(in, "UsernameCheck")) {
    if (FindLobbyItem(in, "Success")) {
      state = ACCEPTED;
    } else {
      const char* message = FindLobbyItem(in, "Message") ? in.GetString(0) : nullptr;
      if (message) ShowMessageBox(context->String(kTitle), message, 0);
      window->Enable(1);
      state = EDITING;
    }
  }
  node->RecvKCBLFree();
}
