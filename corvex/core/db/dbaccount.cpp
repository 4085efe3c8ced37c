// Accounts of the file database: logins, look-ups by name, creating and updating users.
#include <cstring>

#include "corvex/core/db/dbconn.h"
#include "corvex/core/db/dbpassword_internal.h"
#include "corvex/core/db/dbrecords_internal.h"
#include "corvex/core/random.h"

namespace {

// The first user whose text field at `offset` (at most `max` characters) equals `text`: 1, 0
// when there is none, -1 on error (queued).
XLONG FindByText(CDbRecordFile& f, size_t offset, size_t max, const char* text, obdbUser* u,
                 XULONG* index) {
  return f.Find(u, index, [=](const void* p) {
    return xDbFieldEquals(static_cast<const char*>(p) + offset, max, text);
  });
}

XLONG FindByName(CDbRecordFile& f, const char* name, obdbUser* u, XULONG* index) {
  return FindByText(f, offsetof(obdbUser, userName), XDB_NAME_MAX, name, u, index);
}

// GetUserId and GetUserIdNick: the id of the first user whose field equals `text`.
XLONG LookUpId(XLONG* openFlag, const char* op, size_t offset, size_t max, const char* text,
               XULONG& id, XLONG& result) {
  result = 0;
  if (!text) return CDBConn::HandleError("%s: No user name specified", op);
  CDbRecordFile f(kDbUsers, openFlag);
  if (!f.Ok()) return 0;
  obdbUser u;
  XULONG index;
  const XLONG found = FindByText(f, offset, max, text, &u, &index);
  if (found < 0) return 0;
  if (found == 0) {
    CDBConn::HandleError("User not found");
    return 1;
  }
  id = u.id;
  result = 1;
  return 1;
}

// A password that does not fit is refused as an answer (1 with result 0), before any file is read.
XLONG RefuseLongPassword(const char* op) {
  CDBConn::HandleError("%s:Password is longer than %u characters", op, XDB_PASSWORD_MAX);
  return 1;
}

// Two password fields of 21 bytes, NUL or not, hold the same text.
bool SamePassword(const char* a, const char* b) {
  const size_t n = xDbFieldLength(a, XDB_PASSWORD_MAX + 1);
  return xDbFieldLength(b, XDB_PASSWORD_MAX + 1) == n && memcmp(a, b, n) == 0;
}

}  // namespace

XLONG CDBConn::UserLogin(const char* name, const char* password, const char*, XULONG, XULONG& id,
                         XLONG& result) {
  return CheckLogin("UserLogin", name, password, &id, result);
}

XLONG CDBConn::CheckUserNamePass(const char* name, const char* password, XLONG& result) {
  return CheckLogin("CheckUserNamePass", name, password, nullptr, result);
}

// A wrong password or name is an answer (1 with result 0); an older plain entry that matches is
// replaced by its hash.
XLONG CDBConn::CheckLogin(const char* op, const char* name, const char* password, XULONG* id,
                          XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!name || !password) return HandleError("%s:username or password is invalid (NULL)", op);
  if (!xDbPasswordFits(password)) return RefuseLongPassword(op);
  CDbRecordFile f(kDbUsers, &userFileOpen);
  if (!f.Ok()) return 0;
  obdbUser u;
  XULONG index;
  const XLONG found = FindByName(f, name, &u, &index);
  if (found < 0) return 0;
  if (found == 0) {
    HandleError("Unable to find user");
    return 1;
  }
  bool plain = false;
  if (!xDbCheckPassword(u.password, password, &plain)) {
    HandleError("Incorrect password specified");
    return 1;
  }
  if (plain) {
    // What was compared: the field's first 20 characters, even where a foreign file left no NUL.
    xDbTerminateUser(&u);
    if (xDbHashPassword(u.password, u.password)) xDbWriteUser(f, index, &u);
  }
  if (id) *id = u.id;
  result = 1;
  return 1;
}

XLONG CDBConn::GetUserId(const char* name, XULONG& id, XLONG& result) {
  if (!started) return 0;
  return LookUpId(&userFileOpen, "GetUserId", offsetof(obdbUser, userName), XDB_NAME_MAX, name, id,
                  result);
}

XLONG CDBConn::GetUserIdNick(const char* nickName, XULONG& id, XLONG& result) {
  if (!started) return 0;
  return LookUpId(&userFileOpen, "GetUserIdNick", offsetof(obdbUser, nickName), XDB_NICK_MAX,
                  nickName, id, result);
}

XLONG CDBConn::GetUserInfo(XULONG id, obdbUser* user, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!user) return HandleError("GetUserInfo: NULL memory pointer passed to function");
  CDbRecordFile f(kDbUsers, &userFileOpen);
  XULONG index;
  if (!xDbFindUser(f, id, user, &index, "GetUserInfo", true)) return 0;
  result = 1;
  return 1;
}

XLONG CDBConn::UpdateUserInfo(XULONG id, obdbUser* user, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!user) return HandleError("UpdateUserInfo: NULL memory pointer passed to function");
  if (user->id != id)
    return HandleError(
        "UpdateUserInfo:The userid in the structure is not the same specified to the function");
  obdbUser update = *user;
  xDbTerminateUser(&update);
  CDbRecordFile f(kDbUsers, &userFileOpen);
  if (!f.Ok()) return 0;
  obdbUser stored;
  XULONG index;
  // Another user of the new name.
  const XLONG taken = f.Find(&stored, &index, [&update](const void* p) {
    const obdbUser* u = static_cast<const obdbUser*>(p);
    return u->id != update.id && xDbFieldEquals(u->userName, XDB_NAME_MAX, update.userName);
  });
  if (taken < 0) return 0;
  if (taken > 0) {
    HandleError("Username is already used by another user");
    return 1;
  }
  if (!xDbFindUser(f, id, &stored, &index, "UpdateUserInfo", true)) return 0;
  // Cash only changes through the cash operations.
  if (stored.cash != user->cash)
    return HandleError(
        "UpdateUserInfo:Cash amount do not match existing database value, userid =%d",
        static_cast<XLONG>(id));
  // The password comes as it was read (the stored form, kept as it is) or as a new plain text.
  if (SamePassword(user->password, stored.password)) {
    memcpy(update.password, stored.password, sizeof(update.password));
  } else {
    if (!xDbPasswordFits(user->password)) return RefuseLongPassword("UpdateUserInfo");
    if (!xDbHashPassword(update.password, update.password)) return HandleError("Update failed");
  }
  if (!xDbWriteUser(f, index, &update)) return HandleError("Update failed");
  result = 1;
  return 1;
}

XLONG CDBConn::CreateUser(obdbUser* user, XULONG& number, const char*, const char*, XLONG& result) {
  if (!started) return 0;
  result = 0;
  if (!user) return HandleError("CreateUser: NULL memory pointer passed to function");
  if (!xDbPasswordFits(user->password)) return RefuseLongPassword("CreateUser");
  obdbUser record = *user;
  xDbTerminateUser(&record);
  CDbRecordFile f(kDbUsers, &userFileOpen);
  if (!f.Ok()) return 0;
  obdbUser other;
  XULONG index;
  const XLONG taken = FindByName(f, record.userName, &other, &index);
  if (taken < 0) return 0;
  if (taken > 0) {
    HandleError("Username is already used by another user");
    return 1;
  }
  const XULONG end = f.EndIndex();
  // A new id: from a random start, the next one that no user has.
  XULONG newId = xRand(65535);
  XLONG used;
  do {
    if (++newId == 0) newId = 1;
    used = f.Find(&other, &index,
                  [newId](const void* p) { return static_cast<const obdbUser*>(p)->id == newId; });
    if (used < 0) return 0;
  } while (used > 0);

  record.id = newId;
  record.cash = 0.0;
  if (!xDbHashPassword(record.password, record.password) || !f.Add(end, &record))
    return HandleError("Unable to create user");
  user->id = newId;
  user->cash = 0.0;
  number = newId;
  result = 1;
  return 1;
}
