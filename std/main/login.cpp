/*
 * Runs the login as a small state machine driven by its own loop: each pass turns the frame, reads
 * any answer on the lobby node, then advances the state. Button releases arrive through OnWindow,
 * which only records the next state. Step reads the fields, sends the Login and MachineInfo items,
 * and waits a bounded number of turns. A Login answer with a complete Success item ends the loop
 * logged in. Offline, a refused fixed account goes to the new-player dialog; otherwise the
 * server's message is shown and the window takes another try.
 */
#include "std/main/login.h"

#include <cmath>

#include "corvex/comm/commnode.h"
#include "corvex/core/frameloop.h"
#include "corvex/core/xstring.h"
#include "corvex/gui/dialog.h"
#include "std/main/clientui.h"
#include "std/main/customer.h"
#include "std/main/dialogtext.h"
#include "std/main/newuser.h"

namespace {

// Run loops while the state is below LOGGED_IN, so both LOGGED_IN and ABANDONED end it.
enum : XLONG {
  WAIT_BUTTON = 0,
  READ_FIELDS = 1,
  SEND = 2,
  WAIT_ANSWER = 3,
  NEW_USER = 4,
  LOGGED_IN = 5,
  ABANDONED = 7,
};

constexpr XLONG kOk = 141;
constexpr XLONG kNewUser = 142;
constexpr XLONG kName = 143;
constexpr XLONG kPassword = 144;
constexpr XLONG kCancel = 106;
constexpr XLONG kClose = 1002;
constexpr XLONG kGiveUp = 2000;

constexpr XLONG kTitle = 10400;
constexpr XLONG kNoName = 10401;
constexpr XLONG kNoPassword = 10402;
constexpr XLONG kRefused = 10403;

// Copies at most TEXT_LENGTH characters and always writes the terminator at index TEXT_LENGTH, so
// every field must hold TEXT_LENGTH + 1 bytes; null text becomes an empty field.
void CopyText(char* field, const char* text) {
  xStrncpy(field, text ? text : "", Login::TEXT_LENGTH);
  field[Login::TEXT_LENGTH] = 0;
}

}  // namespace

Login::~Login() { delete window; }

// Only a release of OK, new user, cancel or close changes the state, and each of those plays the
// click; any other control or message is ignored.
void Login::OnWindow(XLONG msg, XLONG, XLONG control, XLONG, void* data) {
  if (msg != GUIMSG_RELEASED) return;
  Login* self = static_cast<Login*>(data);
  XLONG next = -1;
  if (control == kOk) next = READ_FIELDS;
  if (control == kNewUser) next = NEW_USER;
  if (control == kCancel || control == kClose) next = ABANDONED;
  if (next < 0) return;
  self->context->Click();
  self->state = next;
}

XLONG Login::Run(const TLobbyContext& lobby) {
  context = &lobby;
  // The window is created even offline, because Step and Refuse use it in both modes.
  window = NewDialog(lobby.res, WINDOW, OnWindow, this);
  if (!window) return 0;
  if (CControlBase* name = window->GetCtrl(kName)) window->SetFocus(name);
  state = WAIT_BUTTON;
  FillMachineInfo(&machine);
  if (lobby.IsOffline()) {
    // Nothing is asked: the window stays hidden, or it would stand greyed on the screen while
    // the fixed account logs in and the lobby loads.
    window->HideWindow();
    CopyText(userName, OFFLINE_USER);
    CopyText(password, OFFLINE_PASSWORD);
    state = SEND;
  }
  // The frame and link turn first so ReadAnswer sees packets that just arrived, then Step acts on
  // the state that OnWindow or ReadAnswer set; a quit request abandons the login on any pass.
  while (state < LOGGED_IN) {
    lobby.Turn();
    ReadAnswer();
    Step();
    if (xDoUserWantToQuit()) state = ABANDONED;
  }
  delete window;
  window = nullptr;
  return state == LOGGED_IN;
}

void Login::Step() {
  switch (state) {
    case READ_FIELDS:
      CopyText(userName, ControlText(window, kName));
      CopyText(password, ControlText(window, kPassword));
      // An empty name is reported before an empty password, so with both empty the box names the
      // missing user name.
      if (!userName[0] || !password[0]) {
        ShowMessageBox(context->String(kTitle),
                       context->String(userName[0] ? kNoPassword : kNoName), 0);
        state = WAIT_BUTTON;
      } else {
        state = SEND;
      }
      break;
    case SEND:
      // The window is disabled while a request is out; a refusal or the give-up below enables it
      // again.
      window->Enable(0);
      ReadCustomerNumber();
      Send();
      turns = 0;
      state = WAIT_ANSWER;
      break;
    case WAIT_ANSWER:
      // With no answer after kGiveUp (2000) turns, the window waits for a button again and nothing
      // is shown; a late answer is still read by ReadAnswer.
      if (++turns >= kGiveUp) {
        window->Enable(1);
        state = WAIT_BUTTON;
      }
      break;
    case NEW_USER: {
      CNewUser newUser;
      // A new account's name and password are sent as a login at once; leaving that dialog without
      // an account abandons the whole login.
      if (newUser.Run(*context)) {
        CopyText(userName, newUser.userName);
        CopyText(password, newUser.password);
        state = SEND;
      } else {
        state = ABANDONED;
      }
      break;
    }
    default:
      break;
  }
}

void Login::Send() {
  CCommNode* node = context->node;
  if (!node || !node->SendInit()) return;
  char address[16];
  FormatLocalAddress(address);
  CKCBL& out = node->SendDocument();
  // Both items travel in one packet: the credentials with the address and customer number, then
  // the machine description.
  out.NewItem("Login", KSTRING, userName, KSTRING, password, KSTRING, address, KULONG,
              static_cast<XULONG>(customerNumber), KEND);
  out.NewItem("MachineInfo", KSTRING, machine.system, KSTRING, machine.directX, KSTRING,
              machine.processor, KSTRING, machine.features, KSTRING, machine.display, KULONG,
              machine.totalMemory, KULONG, machine.freeMemory, KEND);
  node->SendKCBLPacket();
}

bool Login::TakeSuccess(CKCBL& in) {
  if (!FindLobbyItem(in, "Success")) return false;
  // Values are read by position: 0 id, 1 balance, 2 and 3 names, 4 gender, 5 icon, 6 reconnect
  // data, 7 ticker; no field is written until all of them are present.
  XLONG id = 0, g = 0, icon = 0, reconnect = 0;
  double cash = 0;
  const char* name = in.GetString(2);
  const char* second = in.GetString(3);
  const char* ticker = in.GetString(7);
  if (!in.GetLong(0, &id) || !in.GetDouble(1, &cash) || !name || !second || !in.GetLong(4, &g) ||
      !in.GetLong(5, &icon) || !in.GetLong(6, &reconnect) || !ticker)
    return false;
  // A balance no account can hold is no login.
  if (!IsAccountBalance(cash)) return false;
  userId = id;
  balance = cash;
  CopyText(displayName, name);
  CopyText(secondName, second);
  gender = g;
  iconIndex = icon;
  reconnectData = reconnect;
  // The ticker is cut to its own 1000 characters, not to TEXT_LENGTH.
  xStrncpy(tickerText, ticker, sizeof(tickerText) - 1);
  tickerText[sizeof(tickerText) - 1] = 0;
  return true;
}

void Login::ReadAnswer() {
  CCommNode* node = context->node;
  if (!node || !node->IsDataAvailable()) return;
  if (!node->RecvKCBLPacket()) return;
  CKCBL& in = node->RecvDocument();
  // Only a packet that carries a Login item changes the state; every packet is freed afterwards.
  if (FindLobbyItem(in, "Login")) {
    if (TakeSuccess(in)) {
      state = LOGGED_IN;
    } else if (context->IsOffline()) {
      // The fixed account does not exist yet: it is made through the new-player dialog.
      state = NEW_USER;
    } else {
      // The server's own Message text is preferred, and the program's refusal string is used when
      // the answer carries none.
      const char* message = FindLobbyItem(in, "Message") ? in.GetString(0) : nullptr;
      Refuse(message ? message : context->String(kRefused));
    }
  }
  node->RecvKCBLFree();
}

void Login::Refuse(const char* text) {
  ShowMessageBox(context->String(kTitle), text, 0);
  state = WAIT_BUTTON;
  window->Enable(1);
}
