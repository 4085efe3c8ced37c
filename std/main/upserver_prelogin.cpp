// Requests before a login: the new-user name check, the login with its refill, and the new
// user's registration.
#include <cmath>
#include <cstring>

#include "corvex/comm/commnode.h"
#include "corvex/core/db/dbconn.h"
#include "corvex/core/error.h"
#include "corvex/core/xstring.h"
#include "std/main/lobbycontext.h"
#include "std/main/upserver.h"
#include "std/main/upserver_internal.h"

using upserver::FitsAccountField;

namespace {

const char kNotAlphanumeric[] = "Username may only consist of alphanumeric charachters\n";
const char kNameExists[] = "This name allready exists! please, choose another one.\n";
const char kLookupFailed[] = "DataBase error, please contact the administrator...\n";
const char kNoName[] = "Unable to parse login information!\n";
const char kWrongLogin[] = "Wrong username or password.\n";
const char kCreateFailed[] = "DatabaseError, please contact the administrator.\n";

bool IsAlphanumeric(const char* text) {
  for (; *text; text++)
    if (!xIsAsciiAlnum(*text)) return false;
  return true;
}

// An account's balance that play can go on with: a finite number above 0.
bool Playable(XDOUBLE cash) { return std::isfinite(cash) && cash > 0.0; }

}  // namespace

void CUPServer::NodeProcessingPreLogin(CKCBL& in) {
  if (FindLobbyItem(in, "UsernameCheck")) AnswerUsernameCheck(in, false);
  if (FindLobbyItem(in, "Login")) AnswerLogin(in);
  if (FindLobbyItem(in, "SetUserInfo")) AnswerNewUser(in);
}

// Before a login the name must be alphanumeric; after one (a name change) any name is looked up.
void CUPServer::AnswerUsernameCheck(CKCBL& in, bool loggedIn) {
  const char* name = in.GetString(0);
  dprintf("Node-->Recv UsernameCheck Msg:%s\n", name ? name : "");
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  out.NewItem("UsernameCheck", KEND);
  const char* message = nullptr;
  if (!name) {
    message = kNoName;
  } else if (!loggedIn && !IsAlphanumeric(name)) {
    message = kNotAlphanumeric;
  } else if (!FitsAccountField(name)) {
    // No account can hold it, so none may be made under it.
    message = kLookupFailed;
  } else {
    XULONG scratch = 0;
    XLONG found = 0;
    if (!database->GetUserId(name, scratch, found)) {
      dprintf("Node-->UsernameCheck Database error\n");
      message = kLookupFailed;
    } else if (found) {
      message = kNameExists;
    }
    DropDatabaseErrors();
  }
  AddOutcome(out, message);
  EndAnswer();
}

void CUPServer::AnswerLogin(CKCBL& in) {
  const char* name = in.GetString(0);
  const char* password = in.GetString(1);
  dprintf("Node-->Recv Login Msg:%s,%s\n", name ? name : "", "xxxxx");
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  out.NewItem("Login", KEND);
  XULONG id = 0;
  XLONG ok = 0;
  if (!FitsAccountField(name) || !FitsAccountField(password) ||
      !database->UserLogin(name, password, "", 0, id, ok) || !ok) {
    DropDatabaseErrors();
    out.NewItem("Message", KSTRING, kWrongLogin, KEND);
    EndAnswer();
    return;
  }
  XLONG read = 0;
  bool readOk = database->GetUserInfo(id, user, read) && read;
  if (readOk && !Playable(user->cash)) {
    // An empty (or unreadable) account is refilled, so that play for fun can always go on.
    XLONG set = 0;
    readOk = database->SetUserCash(id, 5000.0, set) && set &&
             database->GetUserInfo(id, user, read) && read;
  }
  if (!readOk) {
    AddDatabaseError(out, "NodeProcessingPreLogin");
    EndAnswer();
    return;
  }
  upserver::TerminateUser(user);
  userId = id;
  state = 1;
  out.NewItem("Success", KLONG, static_cast<XLONG>(user->id), KDOUBLE, user->cash, KSTRING,
              user->nickName, KSTRING, user->textH, KLONG, static_cast<XLONG>(user->numberK), KLONG,
              static_cast<XLONG>(user->picture), KLONG, loginFlag, KSTRING, "PLAY FOR FUN ONLY",
              KEND);
  EndAnswer();
}

// The registration form's layout: fourteen strings, an empty text, gender, age and icon, then
// the customer number. Reading stops at the first value missing; what was read is kept.
void CUPServer::AnswerNewUser(CKCBL& in) {
  dprintf("Node-->Sending NewUser response.\n");
  memset(user, 0, sizeof(*user));
  const bool accountFits = upserver::AccountTextsFit(in);
  if (upserver::ReadUserTexts(in, user) == upserver::USER_TEXTS && in.GetString(14)) {
    XULONG* numbers[] = {&user->numberK, &user->numberL, &user->picture};
    for (XLONG i = 0; i < 3; i++) {
      XLONG value;
      if (!in.GetLong(15 + i, &value)) break;
      *numbers[i] = static_cast<XULONG>(value);
    }
  }
  if (!BeginAnswer()) return;
  CKCBL& out = node->SendDocument();
  out.NewItem("SetUserInfo", KEND);
  XULONG newId = 0;
  XLONG created = 0;
  const bool ok = accountFits && database->CreateUser(user, newId, "", "", created) && created;
  DropDatabaseErrors();
  AddOutcome(out, ok ? nullptr : kCreateFailed);
  // The new password stands in the database as a hash only.
  memset(user->password, 0, sizeof(user->password));
  EndAnswer();
}
