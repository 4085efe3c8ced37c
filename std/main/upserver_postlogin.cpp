// Requests after a login: the player's details, name and password, balance and the table
// window's requests. The cashier's requests of a packet are answered first.
#include <cstring>

#include "corvex/comm/commnode.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/core/error.h"
#include "std/main/lobbycontext.h"
#include "std/main/upserver.h"
#include "std/main/upserver_internal.h"

using upserver::FitsAccountField;

namespace {

const char kContext[] = "NodeProcessingPostLogin";
const char kUserInfoSendFailed[] = "Unable to send Userinfo KCBL packet.\n";
const char kUpdateRefused[] = "Unable to update user information.\n";
const char kUpdateFailed[] = "DataBase error, please contact the administrator...\n";
const char kNamePassRead[] = "Unable to get old name / pass";
const char kNamePassSet[] = "Unable to set new name / pass";
const char kNamePassUpdate[] = "Unable to update database with new name / pass";

}  // namespace

// All handlers run over the same packet in this fixed order, so a packet with several requests
// gets several answers, the cashier's first. Each handler reads its values from the item
// FindLobbyItem just found.
void CUPServer::NodeProcessingPostLogin(CKCBL& in) {
  NodeProcessingCashierCmds();
  if (FindLobbyItem(in, "GetPlayerInfo")) AnswerPlayerInfo(in);
  if (FindLobbyItem(in, "GetUserInfo")) AnswerUserInfo();
  if (FindLobbyItem(in, "NamePassChange")) AnswerNamePassChange(in);
  if (FindLobbyItem(in, "UsernameCheck")) AnswerUsernameCheck(in, true);
  if (FindLobbyItem(in, "SetUserInfo")) AnswerSetUserInfo(in);
  if (FindLobbyItem(in, "BalanceCheck")) AnswerBalance();
  if (FindLobbyItem(in, "JoinTable")) AnswerTableRequest("RequestAnswer");
  if (FindLobbyItem(in, "CreateTable")) AnswerTableRequest("ProcessCreated");
  if (FindLobbyItem(in, "GetTableSettings")) AnswerTableSettings(in);
  // "UserLeftCashier" and "UserQuit" are heard and need no answer.
}

// Another player's public details, read into a record of its own: the logged-in user's record
// stays his.
void CUPServer::AnswerPlayerInfo(CKCBL& in) {
  const char* nick = in.GetString(0);
  dprintf("Node-->Recv GetPlayerInfo Msg:%s\n", nick ? nick : "");
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  // A separate zeroed record, so the lookup never overwrites the logged-in user's record.
  obdbUser other{};
  XULONG id = 0;
  XLONG found = 0, read = 0;
  // A missing nickname makes no database call, so AddDatabaseError may find nothing and the answer
  // may hold no item.
  if (nick && database->GetUserIdNick(nick, id, found) && found &&
      database->GetUserInfo(id, &other, read) && read) {
    // The record comes from a file, so its texts are ended before being sent as strings.
    upserver::TerminateUser(&other);
    out.NewItem("PlayerInfo", KLONG, static_cast<XLONG>(other.numberK), KLONG,
                static_cast<XLONG>(other.picture), KSTRING, other.nickName, KLONG,
                static_cast<XLONG>(other.numberL), KSTRING, other.textH, KSTRING, other.textM,
                KEND);
  } else {
    AddDatabaseError(out, kContext);
  }
  EndAnswer(kUserInfoSendFailed);
}

void CUPServer::AnswerUserInfo() {
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  XLONG read = 0;
  // Reads into the shared record, refreshing it with the stored values.
  if (database->GetUserInfo(userId, user, read) && read) {
    upserver::TerminateUser(user);
    const obdbUser& u = *user;
    out.NewItem("UserInfo", KSTRING, u.textA, KSTRING, u.textB, KSTRING, u.textC, KSTRING, u.textD,
                KSTRING, u.textE, KSTRING, u.textF, KSTRING, u.textG, KSTRING, u.textH, KSTRING,
                u.textI, KSTRING, u.textJ, KSTRING, u.nickName, KSTRING, u.textM, KLONG,
                static_cast<XLONG>(u.id), KLONG, static_cast<XLONG>(u.numberK), KLONG,
                static_cast<XLONG>(u.numberL), KLONG, static_cast<XLONG>(u.picture), KEND);
  } else {
    AddDatabaseError(out, kContext);
  }
  EndAnswer(kUserInfoSendFailed);
}

void CUPServer::AnswerNamePassChange(CKCBL& in) {
  const char* name = in.GetString(0);
  const char* password = in.GetString(1);
  if (!BeginAnswer("CUPServer::NodeProcessingPostLogin: Unable to send NamePassChange KCBL packet. "
                   "(Node->SendInit failed)"))
    return;
  CKCBL& out = node->SendDocument();
  if (!out.NewItem("NamePassChange", KEND))
    xErrorTxt(
        "CUPServer::NodeProcessingPostLogin: Unable to send NamePassChange KCBL packet. "
        "(Node->sendKCBL.NewItem failed)");
  XLONG result = 0;
  const char* message = nullptr;
  // The fresh read gives the other fields their stored values before the write.
  if (!database->GetUserInfo(userId, user, result) || !result) {
    message = kNamePassRead;
  } else if (!FitsAccountField(name) || !FitsAccountField(password)) {
    message = kNamePassSet;
  } else {
    strcpy(user->userName, name);
    strcpy(user->password, password);
    const XLONG written = WriteUserRecord();
    // The write result maps as 0 to the update-failed text, 1 to the set-failed text, and 2 to
    // "Success".
    message = written == 0 ? kNamePassUpdate : written == 1 ? kNamePassSet : nullptr;
  }
  // The answer carries its own text, so queued database errors are dropped.
  DropDatabaseErrors();
  AddOutcome(out, message);
  EndAnswer(
      " CUPServer::NodeProcessingPostLogin: Unable to send NamePassChange KCBL packet on node "
      "(Node->SendKCBLPacket failed");
}

// The information form's layout: fourteen strings, then gender, age and icon. The record was read
// at the start of the packet, so its cash is the stored one.
void CUPServer::AnswerSetUserInfo(CKCBL& in) {
  // The fit is checked before ReadUserTexts, which silently cuts long texts. A name or password
  // that does not fit skips the write and reports as refused (1), but the shared record still
  // keeps the read texts and numbers.
  const bool accountFits = upserver::AccountTextsFit(in);
  upserver::ReadUserTexts(in, user);
  XULONG* numbers[] = {&user->numberK, &user->numberL, &user->picture};
  for (XLONG i = 0; i < 3; i++) {
    XLONG value;
    // Values 14 to 16 go to numberK, numberL and picture; a missing value keeps the field's
    // previous number.
    if (in.GetLong(14 + i, &value)) *numbers[i] = static_cast<XULONG>(value);
  }
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  out.NewItem("SetUserInfo", KEND);
  const XLONG written = accountFits ? WriteUserRecord() : 1;
  AddOutcome(out, written == 0 ? kUpdateFailed : written == 1 ? kUpdateRefused : nullptr);
  EndAnswer();
}

XLONG CUPServer::WriteUserRecord() {
  XLONG result = 0;
  const XLONG called = database->UpdateUserInfo(userId, user, result);
  DropDatabaseErrors();
  // The database keeps a new password as a hash; this record does not keep it at all.
  memset(user->password, 0, sizeof(user->password));
  return !called ? 0 : result ? 2 : 1;
}

void CUPServer::AnswerBalance() {
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  out.NewItem("BalanceCheck", KEND);
  XDOUBLE cash = 0;
  XLONG result = 0;
  // Cash is sent only when the call and its result both succeed.
  if (database->GetUserCash(userId, cash, result) && result)
    out.NewItem("Success", KDOUBLE, cash, KEND);
  else
    AddDatabaseError(out, kContext);
  EndAnswer();
}

// Offline every table may be joined and created at once.
void CUPServer::AnswerTableRequest(const char* answer) {
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  out.NewItem(answer, KEND);
  out.NewItem("Answer", KLONG, 1, KEND);
  EndAnswer();
}

// Without a "TableId" item or value, the answer is a "Message" item and no lookup is made.
void CUPServer::AnswerTableSettings(CKCBL& in) {
  dprintf("UserProcess->GetTableSettings, user:%ld\n", static_cast<long>(userId));
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  out.NewItem("GetTableSettings", KEND);
  XLONG tableId = 0;
  if (!FindLobbyItem(in, "TableId") || !in.GetLong(0, &tableId)) {
    dprintf("UserProcess->GetTableSettings, No table id, user:%ld\n", static_cast<long>(userId));
    out.NewItem("Message", KSTRING, "Unable to get tableId for request!\n", KEND);
    EndAnswer();
    return;
  }
  dprintf("UserProcess->GetTableSettings, table %ld user:%ld\n", static_cast<long>(tableId),
          static_cast<long>(userId));
  obdbTable table{};
  XLONG result = 0;
  if (database->GetTableInfo(static_cast<XULONG>(tableId), &table, result) && result) {
    XULONG w[12];
    // The record is sent as twelve raw XULONG words in field order, and the assert ties its size
    // to exactly that.
    static_assert(sizeof(w) == sizeof(obdbTable));
    memcpy(w, &table, sizeof(w));
    auto l = [&w](int i) { return static_cast<XLONG>(w[i]); };
    out.NewItem("Success", KLONG, l(0), KLONG, l(1), KLONG, l(2), KLONG, l(3), KLONG, l(4), KLONG,
                l(5), KLONG, l(6), KLONG, l(7), KLONG, l(8), KLONG, l(9), KLONG, l(10), KLONG,
                l(11), KEND);
  } else {
    dprintf("UserProcess->Table does not exist id:%ld\n", static_cast<long>(tableId));
    out.NewItem("Failed", KLONG, tableId, KEND);
  }
  // Any database texts the lookup queued are dropped, because the answer reports the outcome as
  // "Success" or "Failed".
  DropDatabaseErrors();
  EndAnswer();
}
