// The offline cashier: deposits and withdrawals change the play-for-fun balance at once, and
// every real-money function answers with a fixed offline text. The requests stand in the packet's
// "PrivatePlayerData" chunk "Cashier"; the answers go back in one such chunk.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "corvex/comm/commnode.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/main/clientui.h"
#include "std/main/upserver.h"
#include "std/main/upserver_internal.h"

namespace {

const char kDbError[] = "DatabaseError, please contact the administrator.";

// One cashier window's transfer information: controls to disable and the first text.
struct TTransferInfo {
  const char* window;
  std::initializer_list<const char*> disable;
  const char* text;
};

const TTransferInfo kTransferInfo[] = {
    {"IDW_DCREDITCARD",
     {"IDB_ADDCC", "IDB_REMOVECC"},
     "There are no minimum or maximum amounts for deposits of fun money.\n\nDetailed information "
     "about deposits is found in the Help information."},
    {"IDW_DBANKDRAFT",
     {},
     "@Detailed information about deposits is found in the Help information."},
    {"IDW_WBANKDRAFT",
     {"IDE_SECURITYCODE"},
     "@Detailed information about withdrawals is found in the Help information."},
    {"IDW_WWIRETRANSFER",
     {"IDG_YESNO", "IDB_REMOVECC", "IDE_WIREBANKNAME", "IDE_WIREBANKADDR1", "IDE_WIREBANKADDR2",
      "IDE_WIREBANKADDR3", "IDE_WIREBANKCITY", "IDE_WIREBANKSTATE", "IDE_WIREBANKZIP",
      "IDG_WIREBANKSRA", "IDE_WIREBANKSRANO", "IDE_WIREACCOUNTNAME", "IDE_WIREACCOUNTNO",
      "IDE_WIRESECURITYCODE", "IDC_WIREBANKCOUNTRY"},
     "@Detailed information about withdrawals is found in the Help information."},
    {"IDW_SECURITYCODE", {"IDB_REQSECCODE"}, ""},
    {"IDW_LOG", {}, ""},
};

// Finds a plain item of the current chunk from its first item on.
bool FindHere(CKCBL& doc, const char* keyword) {
  doc.FirstItem();
  return doc.FindItem(keyword) && doc.ItemType() == 1;
}

XLONG AddTextCode(CKCBL& out, const char* text) {
  return out.NewItem("TextCode", KSTRING, "Message", KSTRING, text, KEND);
}

// The transfer's amount as the player typed it: a finite number above 0 is usable; a number of
// 0 or less is told apart from none, so the player learns which it was.
enum class TAmount { NONE, NOT_ABOVE_ZERO, USABLE };

TAmount ReadAmount(CKCBL& in, XDOUBLE* amount) {
  if (!FindHere(in, "IDE_AMOUNT") || !in.GetDouble(0, amount) || std::isnan(*amount))
    return TAmount::NONE;
  if (*amount <= 0.0) return TAmount::NOT_ABOVE_ZERO;
  return std::isfinite(*amount) ? TAmount::USABLE : TAmount::NONE;
}

}  // namespace

XLONG CUPServer::NodeProcessingCashierCmds() {
  CKCBL& in = node->RecvDocument();
  CKCBL& out = node->SendDocument();
  upserver::Rewind(in);
  const bool entered = in.FindSubChunk("PrivatePlayerData", "Cashier") && in.EnterChunk();
  if (!entered) upserver::Rewind(in);
  XLONG read = 0;
  const bool userRead = database->GetUserInfo(userId, user, read) && read;
  if (userRead) upserver::TerminateUser(user);

  bool started = false;
  bool startFailed = false;
  // Opens the one answer packet on the first request found.
  auto start = [&]() -> bool {
    if (started) return true;
    if (startFailed) return false;
    if (!node->SendInit()) {
      startFailed = true;
      ShowMessageBox("Cashier server error", "Unable to init sending of a KCBL packet", 0);
      return false;
    }
    out.SetDoublePrecision(2);
    out.NewChunk(KSTRING, "PrivatePlayerData", KSTRING, "Cashier", KLONG,
                 static_cast<XLONG>(userId), KLONG, 0, KEND);
    started = true;
    return true;
  };

  if (!userRead) {
    if (start()) {
      out.NewChunk(KSTRING, "CashierScript", KEND);
      AddDatabaseError(out, "NodeProcessingCashierCmds");
      out.ExitChunk();
    }
  } else {
    if (FindHere(in, "ReqTransferInfo") && start()) AddTransferInfo(out);
    if (FindHere(in, "ReqTextCodes") && start()) AddTextCodes(out);
    if (FindHere(in, "ReqReggedCreditcards") && start()) AddReggedCreditcards(out);
    if (FindHere(in, "RemoveCreditcard") && start()) {
      out.NewChunk(KSTRING, "CashierScript", KEND);
      out.NewItem("CloseWindows", KSTRING, "IDW_MESSAGEWAIT", KEND);
      out.ExitChunk();
    }
    if (FindHere(in, "ReqLog") && start()) AddLogAnswer(in, out);
    in.FirstItem();
    if (in.FindSubChunk("ReqTransfer") && start()) AddTransferAnswer(in, out);
  }

  if (entered) in.ExitChunk();
  if (started) {
    out.ExitChunk();
    if (!node->SendKCBLPacket()) dprintf("Unable to send Cashier KCBL packet.\n");
    out.SetDoublePrecision(-1);
  }
  return userRead && !startFailed ? 1 : 0;
}

XLONG CUPServer::AddTransferInfo(CKCBL& out) {
  XLONG ok = out.NewChunk(KSTRING, "TransferInfo", KEND);
  for (const TTransferInfo& t : kTransferInfo) {
    ok = ok && out.NewChunk(KSTRING, t.window, KEND);
    if (ok && t.disable.size()) {
      // The list of controls is one item of as many values as there are controls.
      TKCBLArg args[20];
      XLONG n = 0;
      for (const char* control : t.disable) {
        args[n].tag = KSTRING.number;
        args[n].count = 0;
        args[n].s = control;
        n++;
      }
      args[n].tag = KEND.number;
      ok = out.NewItemList("Disable", args);
    }
    ok = ok && out.NewItem("1", KSTRING, t.text, KEND) && out.NewItem("2", KSTRING, "", KEND) &&
         out.NewItem("3", KSTRING, "", KEND) && out.NewItem("4", KSTRING, "", KEND) &&
         out.ExitChunk();
  }
  return ok && out.ExitChunk();
}

namespace {

// Field A holds the name the player registered with; offline the form leaves it empty, and the
// player is greeted by the name the casino knows: the nickname, else the user name.
const char* GreetingName(const obdbUser& u) {
  if (u.textA[0]) return u.textA;
  return u.nickName[0] ? u.nickName : u.userName;
}

}  // namespace

XLONG CUPServer::AddTextCodes(CKCBL& out) {
  const obdbUser& u = *user;
  std::string address = std::string(u.textA) + "\n" + u.textB + "\n" + u.textC + "\n" + u.textD +
                        "\n" + u.textE + " " + u.textF + "\n" + u.textG + "\n" + u.textH;
  return out.NewChunk(KSTRING, "TextCodes", KEND) &&
         out.NewItem("Offline", KSTRING,
                     "You are playing in offline mode.\n No real money will be transferred.",
                     KEND) &&
         out.NewItem("UserName", KSTRING, GreetingName(u), KEND) &&
         out.NewItem("UserBalance", KDOUBLE, u.cash, KEND) &&
         out.NewItem("SecCodeAmount", KSTRING, "500", KEND) &&
         out.NewItem("Pincode", KSTRING, "OFFLINE", KEND) &&
         out.NewItem("UserAddress", KSTRING, address.c_str(), KEND) && out.ExitChunk();
}

XLONG CUPServer::AddReggedCreditcards(CKCBL& out) {
  return out.NewChunk(KSTRING, "ReggedCreditcards", KEND) &&
         out.NewChunk(KSTRING, "<No credit card registered>", KEND) &&
         out.NewItem("IDS_CARDTYPE", KSTRING, "", KEND) &&
         out.NewItem("IDS_CARDNO", KSTRING, "", KEND) &&
         out.NewItem("IDS_CARDHOLDER", KSTRING, "", KEND) &&
         out.NewItem("IDS_EXPDATE", KSTRING, "", KEND) && out.ExitChunk() && out.ExitChunk();
}

namespace {

// The games' booking reasons, by the game that books them; reason 0 is the cashier's. A later
// row names a narrower range: blackjack books its insurance apart from the hand's stake.
struct TReasonGame {
  XLONG first, last;
  const char* game;
};
const TReasonGame kReasonGames[] = {{50, 56, "Blackjack"},
                                    {56, 56, "Insurance"},
                                    {100, 101, "Roulette"},
                                    {150, 153, "Slots"},
                                    {200, 201, "Video Poker"}};

std::string BookingKind(const obdbOrder& o) {
  if (o.reason == 0) return o.debit ? "Withdrawal" : "Deposit";
  std::string game = "Game";
  for (const TReasonGame& g : kReasonGames)
    if (o.reason >= g.first && o.reason <= g.last) game = g.game;
  // What a game pays back is a payout: a push returns the stake, which is no win.
  return game + (o.debit ? " stake" : " payout");
}

// The first second of the period asked for: `days` days back, else `months` calendar months
// back; -1 for none.
long long PeriodStart(XLONG days, XLONG months) {
  const time_t now = time(nullptr);
  if (days > 0) return static_cast<long long>(now) - static_cast<long long>(days) * 86400;
  if (months <= 0) return -1;
  struct tm t;
  if (!localtime_r(&now, &t)) return -1;
  t.tm_mon -= months;
  t.tm_isdst = -1;
  return static_cast<long long>(mktime(&t));
}

}  // namespace

// The bookings of the period asked for, newest first, as the casino's cashier lists them: the
// column controls, then one row per booking. The overview list keeps the newest MAX_LOG_ROWS.
XLONG CUPServer::AddLogAnswer(CKCBL& in, CKCBL& out) {
  XLONG days = 0, months = 0;
  const bool numbers = in.GetLong(0, &days) && in.GetLong(1, &months);
  const char* message =
      "Unable to get how many days and/or how many months of log that was requested";
  XLONG ok = 1;
  if (numbers) {
    CLList orders;
    XLONG result = 0;
    const long long start = PeriodStart(days, months);
    const bool read = start < 0 || (database->GetOrders(&orders, userId,
                                                        static_cast<XLONG>(start < 0 ? 0 : start),
                                                        static_cast<XLONG>(0xFFFFFFFFu), result) &&
                                    result);
    ok = out.NewItem("CashierLogIds", KSTRING, "IDS_LOGDATE", KSTRING, "IDS_LOGTYPE", KSTRING,
                     "IDS_LOGAMOUNT", KSTRING, "IDS_LOGSTATUS", KEND) &&
         out.NewChunk(KSTRING, "CashierLog", KEND);
    // By time (another process's bookings, or a clock set back, may stand out of order); of
    // two in the same second, the later in the log is the newer.
    std::vector<const obdbOrder*> sorted;
    for (short more = orders.First(); more; more = orders.Next())
      sorted.push_back(static_cast<const obdbOrder*>(orders.Get()));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const obdbOrder* a, const obdbOrder* b) { return a->time < b->time; });
    XLONG rows = 0;
    for (auto it = sorted.rbegin(); ok && it != sorted.rend() && rows < MAX_LOG_ROWS; ++it) {
      const obdbOrder& o = **it;
      // A losing spin books a win of nothing: it is no movement of money.
      if (o.amount == 0) continue;
      char date[32] = "";
      const time_t when = static_cast<time_t>(o.time);
      struct tm t;
      if (localtime_r(&when, &t)) strftime(date, sizeof(date), "%Y-%m-%d %H:%M", &t);
      char amount[48];
      snprintf(amount, sizeof(amount), "%s%.2f", o.debit ? "-" : "", o.amount);
      ok = out.NewItem("Row", KSTRING, date, KSTRING, BookingKind(o).c_str(), KSTRING, amount,
                       KSTRING, "Booked", KEND);
      rows++;
    }
    orders.KillAllData();
    ok = ok && out.ExitChunk();
    if (!read) DropDatabaseErrors();
    message = read ? nullptr : kDbError;
  }
  ok = ok && out.NewChunk(KSTRING, "CashierScript", KEND) &&
       out.NewItem("CloseWindows", KSTRING, "IDW_MESSAGEWAIT", KEND);
  if (ok && message)
    ok = AddTextCode(out, message) && out.NewItem("Windows", KSTRING, "IDW_MESSAGEERROR", KEND);
  return ok && out.ExitChunk();
}

// The cursor stands on the "ReqTransfer" chunk item; its second value names the window.
XLONG CUPServer::AddTransferAnswer(CKCBL& in, CKCBL& out) {
  std::string name = in.GetString(1) ? in.GetString(1) : "";
  if (!out.NewChunk(KSTRING, "CashierScript", KEND)) return 0;
  XLONG transfer = 1;
  if (in.EnterChunk()) {
    transfer = DoTransfer(in, out, name.c_str());
    in.ExitChunk();
  } else {
    transfer = DoTransfer(in, out, "");
  }
  XLONG ok = out.NewItem("CloseWindows", KSTRING, "IDW_MESSAGEWAIT", KEND);
  static const char* const kResultWindows[] = {"IDW_MESSAGEERROR", "IDW_MESSAGEOK",
                                               "IDW_MESSAGEOKNOQUIT"};
  if (ok && transfer >= 0 && transfer <= 2)
    ok = out.NewItem("Windows", KSTRING, kResultWindows[transfer], KEND);
  return ok && out.ExitChunk();
}

XLONG CUPServer::DoTransfer(CKCBL& in, CKCBL& out, const char* name) {
  if (xStricmp(name, "IDW_DCREDITCARD") == 0) return DoCashTransfer(in, out, true);
  if (xStricmp(name, "IDW_WBANKDRAFT") == 0 || xStricmp(name, "IDW_WWIRETRANSFER") == 0)
    return DoCashTransfer(in, out, false);
  if (xStricmp(name, "IDW_ADDCC") == 0) {
    out.NewItem("CloseWindows", KSTRING, "IDW_ADDCC", KEND);
    out.NewItem("OldTransfer", KEND);
    return 3;
  }
  if (xStricmp(name, "IDW_SECURITYCODE") == 0) {
    AddTextCode(out,
                "You are playing in offline mode. Therefore no security code request was sent.");
    return 2;
  }
  if (xStricmp(name, "IDW_DBANKDRAFT") == 0) {
    // A draft is paper money sent to the casino: offline nobody is there to take it.
    AddTextCode(out,
                "Bank drafts are taken only when you play online.\nTo add play "
                "money, deposit by card.");
    return 0;
  }
  // The trace keeps what went wrong; the player reads one plain sentence in the error box.
  dprintf("Unable to get cashier transfer type. Malformed/corrupt KCBL packet recived\n");
  AddTextCode(out, "The cashier does not know this kind of transfer.");
  return 0;
}

// The account never goes below 0: a withdrawal of more than the balance withdraws the balance.
XLONG CUPServer::DoCashTransfer(CKCBL& in, CKCBL& out, bool deposit) {
  XDOUBLE amount = 0;
  const TAmount given = ReadAmount(in, &amount);
  if (given == TAmount::NONE) {
    AddTextCode(out, deposit ? "Please specify the amount to deposit"
                             : "Please specify amount to withdraw");
    return 0;
  }
  if (given == TAmount::NOT_ABOVE_ZERO) {
    AddTextCode(out, deposit ? "The amount to deposit must be more than $0."
                             : "The amount to withdraw must be more than $0.");
    return 0;
  }
  if (!deposit && amount > user->cash) amount = user->cash;
  XLONG result = 0;
  const bool booked = (deposit ? database->IncUserCash(userId, amount, 0, result)
                               : database->DecUserCash(userId, amount, 0, result)) &&
                      result;
  DropDatabaseErrors();
  if (!booked) {
    AddTextCode(out, kDbError);
    return 0;
  }
  // The cashier's balance line shows the booked balance while the cashier stays open.
  XLONG read = 0;
  if (database->GetUserInfo(userId, user, read) && read) {
    upserver::TerminateUser(user);
    char balance[400];
    snprintf(balance, sizeof(balance), "%.2f", user->cash);
    out.NewItem("TextCode", KSTRING, "UserBalance", KSTRING, balance, KEND);
  }
  DropDatabaseErrors();
  AddTextCode(out, deposit ? "The money was successfully deposited to your local play-for-fun "
                             "account."
                           : "The money was successfully withdrawn from your local play-for-fun "
                             "account.");
  return 1;
}
