/*
 * Runs the first step of a new account on top of the request loop of CRequestDialog. Run opens
 * window 152; online, Submit checks the typed fields, while offline the fixed pair is sent without
 * input. Once the user process accepts "UsernameCheck", the registration form is run with the
 * chosen pair. This dialog is closed only after the form returns.
 */
#include "std/main/newuser.h"

#include "corvex/core/xstring.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"
#include "std/main/login.h"
#include "std/main/userinfo.h"

namespace {

constexpr XLONG kName = 150;
constexpr XLONG kPassword = 151;
constexpr XLONG kRepeat = 153;

constexpr XLONG kTitle = 10300;
constexpr XLONG kNoName = 10301;
constexpr XLONG kNoPassword = 10302;
constexpr XLONG kNoRepeat = 10303;
constexpr XLONG kMismatch = 10304;

}  // namespace

CNewUser::CNewUser() : CRequestDialog("UsernameCheck", kTitle) {}

XLONG CNewUser::Run(const TLobbyContext& lobby) {
  if (!Open(lobby, WINDOW)) return 0;
  // Offline, the first turn of Wait calls Submit at once, so the player never types anything.
  if (lobby.IsOffline()) state = SUBMIT;
  XLONG result = 0;
  if (Wait()) {
    // The form follows over this dialog, which stays until the account is complete.
    CUserInfo form;
    // Run returns the form's result, not 1 for the accepted name alone.
    result = form.Run(lobby, userName, password, 1);
  }
  Close();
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
    // The first failing check chooses the message. For example, a name and a repeat with an empty
    // password gives kNoPassword.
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
    // At most sizeof - 1 characters are asked for, so the last byte keeps the zero from the
    // member's initializer.
    xStrncpy(userName, name, sizeof(userName) - 1);
    xStrncpy(password, pass, sizeof(password) - 1);
  }
  // The item name matches the answer item given to the base constructor, so ReadAnswer recognises
  // the reply.
  SendLobbyRequest(context->node, "UsernameCheck", KSTRING, userName, KSTRING, password);
  StartWait();
}
