#pragma once
// The cashier inside the client program: the ids of its kit's windows and controls that the
// program's tests use, and a log of the message windows seen.
#include <set>

#include "corvex/corvex.h"

namespace cashier_program {

constexpr XLONG kLobby = 2000, kBar = 2002, kQuit = 135;
constexpr XLONG kCashierButton = 202;
constexpr XLONG kMain = 1000, kDeposit = 1100, kWire = 1103, kSecurity = 1104, kLog = 1105;
constexpr XLONG kWait = 1110, kError = 1111, kOk = 1112;
constexpr XLONG kAmount = 1200, kOffline = 1220, kDepositInfo = 1230, kCards = 1231;
constexpr XLONG kAddCard = 1236, kSecNote = 1238, kDepositSend = 1240, kWireSend = 1289;
constexpr XLONG kDepositButton = 1210, kWireButton = 1213, kSecurityButton = 1214;
constexpr XLONG kLogButton = 1215, kQuitButton = 1216;
constexpr XLONG kWireAccount = 1287, kWireSecurityCode = 1288, kPincode = 1301;
constexpr XLONG kMessage = 1320, kErrorOk = 1321, kOkButton = 1322;
constexpr XLONG kBalance = 1222, kDraft = 1101, kDraftButton = 1211, kDraftSend = 1262;
// The program's own message box, where a "ShowMessage" of the cashier lands.
constexpr XLONG kMessageBox = 16;
// The server's text, shown with no blank starting its second line.
inline const char kOfflineText[] =
    "You are playing in offline mode.\nNo real money will be transferred.";

// Every message window (wait, error, success, the program's box) the window manager listed in any
// frame.
class CCashierMessageLog : public CMsgSys {
public:
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message == 2 && glb->winCtrl)
      for (XLONG id : {kWait, kOk, kError, kMessageBox})
        if (glb->winCtrl->FindWindow(id)) seen.insert(id);
    return 1;
  }
  std::set<XLONG> seen;
};

}  // namespace cashier_program

using namespace cashier_program;
