/*
 * Runs the change-of-name-and-password dialog on top of the shared request loop of CRequestDialog.
 * Run keeps the present pair, opens the window with the present name filled in and hands control
 * to Wait. Wait calls Submit once OK has set the state to SUBMIT. Submit either refuses and
 * returns to editing, or sends "NamePassChange" and waits for the answer that ReadAnswer matches.
 */
#include "std/main/namepassword.h"

#include "corvex/core/xstring.h"
#include "std/main/clientui.h"
#include "std/main/dialogtext.h"

namespace {

constexpr XLONG kName = 181;
constexpr XLONG kPassword = 182;
constexpr XLONG kNewName = 143;
constexpr XLONG kNewPassword = 144;
constexpr XLONG kRepeat = 153;

constexpr XLONG kTitle = 10600;
constexpr XLONG kEmpty = 10601;
constexpr XLONG kNoRepeat = 10602;
constexpr XLONG kWrongPair = 10604;
constexpr XLONG kRefusedTitle = 10300;
constexpr XLONG kMismatch = 10304;

void Copy(char* field, size_t size, const char* text) {
  // A null text is copied as empty. The last byte is always set to zero, so a text longer than the
  // field is cut to size - 1 characters; size must be at least 1.
  xStrncpy(field, text ? text : "", size - 1);
  field[size - 1] = 0;
}

}  // namespace

CNamePassword::CNamePassword() : CRequestDialog("NamePassChange", kRefusedTitle) {}

XLONG CNamePassword::Run(const TLobbyContext& lobby, const char* name, const char* pass) {
  Copy(currentName, sizeof(currentName), name);
  Copy(currentPassword, sizeof(currentPassword), pass);
  if (!Open(lobby, WINDOW)) return 0;
  // Only the name is filled in; the present password has to be typed again.
  CopyControlText(window, kName, currentName);
  const XLONG changed = Wait();
  Close();
  return changed;
}

void CNamePassword::Refuse(XLONG title, const char* text) {
  ShowMessageBox(context->String(title), text, 0);
  // Without leaving SUBMIT here, the next turn of Wait would call Submit again and show the same
  // message box once more.
  state = EDITING;
}

void CNamePassword::Submit() {
  const char* name = ControlText(window, kName);
  const char* pass = ControlText(window, kPassword);
  const char* newName = ControlText(window, kNewName);
  const char* newPassword = ControlText(window, kNewPassword);
  const char* repeat = ControlText(window, kRepeat);
  // The checks run in this order and the first failure wins. A repeat typed with an empty new
  // password fails the mismatch test below, since "" differs from the repeat.
  if (!*name || !*pass) return Refuse(kTitle, context->String(kEmpty));
  if (*newPassword && !*repeat) return Refuse(kTitle, context->String(kNoRepeat));
  if (xStrcmp(name, currentName) != 0 || xStrcmp(pass, currentPassword) != 0)
    return Refuse(kRefusedTitle, context->String(kWrongPair));
  if (xStrcmp(newPassword, repeat) != 0) return Refuse(kRefusedTitle, context->String(kMismatch));
  // An empty new name keeps the present one: changing only the password sends the present name
  // with the new password.
  Copy(userName, sizeof(userName), *newName ? newName : currentName);
  Copy(password, sizeof(password), *newPassword ? newPassword : currentPassword);
  SendLobbyRequest(context->node, "NamePassChange", KSTRING, userName, KSTRING, password);
  // The window stays disabled until the answer arrives or the wait gives up.
  StartWait();
}
