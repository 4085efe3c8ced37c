/*
 * Tests the user records of CDBConn through the DbTest fixture: creating and finding users, cash
 * credits and debits, record updates, password storage and login, and the capped error queue.
 * Users come from AddUser or CreateUser, and each check compares the return value, the result
 * out-parameter and the texts Drain takes from the queue; here return 1 with result 0 is a
 * negative answer and return 0 a refusal. Some tests read or patch bytes of obuser.db directly to
 * see how passwords are stored and how an older plain entry is treated.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "corvex/tests/core/dbfixture.h"

using DbUserTest = DbTest;
using Texts = std::vector<std::string>;

// On a started connection the first look-up fails for the unknown id but leaves an empty user file
// and its journal, both with mode 0600.
TEST_F(DbUserTest, FirstUseCreatesPrivateFiles) {
  XDOUBLE cash = 0;
  XLONG result = 7;
  EXPECT_EQ(db.GetUserCash(4711, cash, result), 0);
  EXPECT_EQ(Drain(), Texts{"GetUserCash:Unable to find user: id=4711"});
  EXPECT_EQ(FileSize("obuser.db"), 0);
  EXPECT_EQ(FileMode("obuser.db"), 0600u);
  EXPECT_EQ(FileMode("obuser.db.jnl"), 0600u);

  // Not started: nothing is done and nothing queued.
  CDBConn idle;
  EXPECT_EQ(idle.GetUserCash(4711, cash, result), 0);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DbUserTest, CreateLookUpAndLifeCalls) {
  xSeedRandomizer(5);
  obdbUser u{};
  strcpy(u.userName, "alice");
  strcpy(u.password, "pw");
  strcpy(u.nickName, "Al");
  u.cash = 999.0;
  u.picture = 12;
  u.numberK = 0xDEADBEEF;
  XULONG number = 0;
  XLONG result = 0;
  // CreateUser writes the new id into both u.id and number and sets cash to 0 whatever was given,
  // while fields such as numberK and picture are kept, as the reads below show.
  ASSERT_EQ(db.CreateUser(&u, number, "a", "b", result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_GE(u.id, 1u);
  EXPECT_EQ(number, u.id);
  EXPECT_EQ(u.cash, 0.0);
  // The same name again is an answer, not a failure.
  obdbUser again = u;
  EXPECT_EQ(db.CreateUser(&again, number, nullptr, nullptr, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Drain(), Texts{"Username is already used by another user"});
  const XULONG bob = AddUser("bob");
  EXPECT_NE(bob, u.id);

  obdbUser read{};
  ASSERT_EQ(db.GetUserInfo(u.id, &read, result), 1);
  EXPECT_STREQ(read.userName, "alice");
  EXPECT_EQ(read.cash, 0.0);
  EXPECT_EQ(read.numberK, 0xDEADBEEFu);
  char name[21];
  ASSERT_EQ(db.GetUserNameA(bob, name, result), 1);
  EXPECT_STREQ(name, "bob");
  XULONG value = 0;
  ASSERT_EQ(db.GetUserPicture(u.id, value, result), 1);
  EXPECT_EQ(value, 12u);
  // The table set for a user is read back unchanged.
  ASSERT_EQ(db.SetUserTable(u.id, 3, result), 1);
  ASSERT_EQ(db.GetUserTable(u.id, value, result), 1);
  EXPECT_EQ(value, 3u);

  struct Lookup {
    bool nick;
    const char* text;
    XLONG ret;
    XLONG result;
    XULONG id;
    const char* queued;
  };
  // Name look-ups match case exactly, so Alice is not found; the nick look-up finds bob by his
  // nick, which AddUser sets to the name. A missing user is return 1 with result 0 and id left at
  // 0, a null text return 0.
  const Lookup lookups[] = {
      {false, "alice", 1, 1, u.id, nullptr},
      {false, "Alice", 1, 0, 0, "User not found"},
      {false, nullptr, 0, 0, 0, "GetUserId: No user name specified"},
      {true, "Al", 1, 1, u.id, nullptr},
      {true, "bob", 1, 1, bob, nullptr},
      {true, "nobody", 1, 0, 0, "User not found"},
      {true, nullptr, 0, 0, 0, "GetUserIdNick: No user name specified"},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.text ? l.text : "null");
    XULONG id = 0;
    result = 9;
    EXPECT_EQ(l.nick ? db.GetUserIdNick(l.text, id, result) : db.GetUserId(l.text, id, result),
              l.ret);
    EXPECT_EQ(result, l.result);
    EXPECT_EQ(id, l.id);
    EXPECT_EQ(Drain(), l.queued ? Texts{l.queued} : Texts{});
  }

  // The texts follow the order of the six calls below; GetUserNameA queues its text under the
  // GetUserName prefix.
  const Texts notFound = {"GetUserName:Unable to find user: id=77",
                          "GetUserPicture:Unable to find user: id=77",
                          "GetUserTable:Unable to find user: id=77",
                          "SetUserTable:Unable to find user: id=77",
                          "SetUserCash:Unable to find user: id=77",
                          "GetUserInfo:Unable to find the user specified id=77"};
  XDOUBLE cash;
  EXPECT_EQ(db.GetUserNameA(77, name, result), 0);
  EXPECT_EQ(db.GetUserPicture(77, value, result), 0);
  EXPECT_EQ(db.GetUserTable(77, value, result), 0);
  EXPECT_EQ(db.SetUserTable(77, 1, result), 0);
  EXPECT_EQ(db.SetUserCash(77, 1.0, result), 0);
  EXPECT_EQ(db.GetUserInfo(77, &read, result), 0);
  EXPECT_EQ(Drain(), notFound);
  // A null destination is refused even for an existing user.
  EXPECT_EQ(db.GetUserNameA(u.id, nullptr, result), 0);
  EXPECT_EQ(db.GetUserInfo(u.id, nullptr, result), 0);
  EXPECT_EQ(Drain(), (Texts{"GetUserName:NULL memory pointer passed to function",
                            "GetUserInfo: NULL memory pointer passed to function"}));

  // Exit, Connect and Disconnect all report success, and GetSecAmount gives 500 for any id, even
  // one with no user.
  EXPECT_EQ(db.Exit(), 1);
  EXPECT_EQ(db.Connect("host", "user", "pw", "app"), 1);
  EXPECT_EQ(db.Disconnect(), 1);
  EXPECT_EQ(db.GetSecAmount(u.id, cash, result), 1);
  EXPECT_EQ(cash, 500.0);
  EXPECT_EQ(db.GetSecAmount(12345, cash, result), 1);
  EXPECT_EQ(cash, 500.0);
  // result starts at 5 so UserLogout is seen to write 1.
  result = 5;
  EXPECT_EQ(db.UserLogout(u.id, result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(db.IncUserCashJackpot(u.id, 1.0, 1, 0, result), 0);
  EXPECT_EQ(result, 1);  // untouched
}

TEST_F(DbUserTest, CashBookings) {
  // carol starts at 100, set through SetUserCash by AddUser.
  const XULONG id = AddUser("carol", "pw", 100.0);
  XLONG result = 0;
  struct Booking {
    bool debit;
    XDOUBLE amount;
    XLONG ret;
    XDOUBLE balance;
    const char* queued;
  };
  const XDOUBLE nan = std::numeric_limits<XDOUBLE>::quiet_NaN();
  const XDOUBLE inf = std::numeric_limits<XDOUBLE>::infinity();
  // The bookings run in order on one balance: 100 + 25.5 = 125.5, a 200 debit is refused, 25.5
  // back gives 100, and NaN, both infinities and negative amounts are refused either way with the
  // balance kept. 100 + 1.7e308 rounds to 1.7e308 in double; another 1.7e308 would pass the
  // largest double, about 1.8e308, and is refused; debiting 1.7e308 leaves exactly 0, and 100 in
  // and out ends at 0.
  const Booking bookings[] = {
      {false, 25.5, 1, 125.5, nullptr},
      {false, 0.0, 1, 125.5, nullptr},  // a slot win of 0
      {true, 200.0, 0, 125.5, "DecUserCash:Not enough money to decrease cashamount"},
      {true, 25.5, 1, 100.0, nullptr},
      {false, nan, 0, 100.0, "IncUserCash:Invalid cash amount"},
      {false, inf, 0, 100.0, "IncUserCash:Invalid cash amount"},
      {false, -inf, 0, 100.0, "IncUserCash:Invalid cash amount"},
      {false, -1.0, 0, 100.0, "IncUserCash:Invalid cash amount"},
      {true, nan, 0, 100.0, "DecUserCash:Invalid cash amount"},
      {true, inf, 0, 100.0, "DecUserCash:Invalid cash amount"},
      {true, -inf, 0, 100.0, "DecUserCash:Invalid cash amount"},
      {true, -1.0, 0, 100.0, "DecUserCash:Invalid cash amount"},
      {false, 1.7e308, 1, 1.7e308, nullptr},
      {false, 1.7e308, 0, 1.7e308, "IncUserCash:Invalid cash amount"},  // the sum overflows
      {true, 1.7e308, 1, 0.0, nullptr},
      {false, 100.0, 1, 100.0, nullptr},
      {true, 100.0, 1, 0.0, nullptr},  // exactly the balance
  };
  for (const Booking& b : bookings) {
    SCOPED_TRACE(testing::Message() << (b.debit ? "debit " : "credit ") << b.amount);
    result = 9;
    const XLONG ret = b.debit ? db.DecUserCash(id, b.amount, 56, result)
                              : db.IncUserCash(id, b.amount, 56, result);
    EXPECT_EQ(ret, b.ret);
    // Every booking writes a result equal to its return value.
    EXPECT_EQ(result, b.ret);
    EXPECT_EQ(Cash(id), b.balance);
    EXPECT_EQ(Drain(), b.queued ? Texts{b.queued} : Texts{});
  }
  // SetUserCash refuses non-finite amounts too, leaving the balance at the 0 the bookings ended
  // with.
  for (XDOUBLE bad : {nan, inf, -inf}) {
    EXPECT_EQ(db.SetUserCash(id, bad, result), 0);
    EXPECT_EQ(Drain(), Texts{"SetUserCash:Invalid cash amount"});
  }
  EXPECT_EQ(Cash(id), 0.0);
  // A credit for an unknown user fails with the GetUserCash text, not an IncUserCash one.
  EXPECT_EQ(db.IncUserCash(4242, 1.0, 0, result), 0);
  EXPECT_EQ(Drain(), Texts{"GetUserCash:Unable to find user: id=4242"});
}

TEST_F(DbUserTest, UpdateUserInfo) {
  const XULONG dave = AddUser("dave", "pw", 50.0);
  AddUser("erin");
  obdbUser u{};
  XLONG result = 0;
  // u is the stored record, so each case differs from the database in the one field it changes.
  ASSERT_EQ(db.GetUserInfo(dave, &u, result), 1);

  struct Case {
    const char* what;
    void (*change)(obdbUser*);
    XLONG ret;
    XLONG result;
    std::string queued;
  };
  const std::string cashText =
      "UpdateUserInfo:Cash amount do not match existing database value, userid =" +
      std::to_string(dave);
  // A taken name is an answer, return 1 and result 0; a changed id or cash is refused with return
  // 0. Only the last case stores, and the read below shows its nick and text while cash stays 50.
  const Case cases[] = {
      {"other id", [](obdbUser* r) { r->id += 1000; }, 0, 0,
       "UpdateUserInfo:The userid in the structure is not the same specified to the function"},
      {"name taken", [](obdbUser* r) { strcpy(r->userName, "erin"); }, 1, 0,
       "Username is already used by another user"},
      {"cash changed", [](obdbUser* r) { r->cash += 1; }, 0, 0, cashText},
      {"nick and text", [](obdbUser* r) { strcpy(r->nickName, "Davey"), strcpy(r->textM, "m"); }, 1,
       1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the original record, so a refused change never carries into later
    // cases.
    obdbUser changed = u;
    c.change(&changed);
    result = 9;
    EXPECT_EQ(db.UpdateUserInfo(dave, &changed, result), c.ret);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Drain(), c.queued.empty() ? Texts{} : Texts{c.queued});
  }
  obdbUser read{};
  ASSERT_EQ(db.GetUserInfo(dave, &read, result), 1);
  EXPECT_STREQ(read.nickName, "Davey");
  EXPECT_STREQ(read.textM, "m");
  EXPECT_EQ(read.cash, 50.0);

  // A record for an id with no user is refused even though id and argument agree.
  u.id = 4444;
  strcpy(u.userName, "nobody");
  EXPECT_EQ(db.UpdateUserInfo(4444, &u, result), 0);
  EXPECT_EQ(Drain(), Texts{"UpdateUserInfo:Unable to find the user specified id=4444"});
}

TEST_F(DbUserTest, PasswordsAreStoredHashed) {
  const XULONG frank = AddUser("frank", "hunter2");
  AddUser("gina", "hunter2");
  const std::string file = ReadFile("obuser.db");
  // The plain password appears nowhere in the file.
  EXPECT_EQ(file.find("hunter2"), std::string::npos);
  obdbUser f{}, g{};
  XLONG result = 0;
  ASSERT_EQ(db.GetUserInfo(frank, &f, result), 1);
  ASSERT_EQ(db.GetUserInfo(AddUser("hal", "x"), &g, result), 1);
  // Frank's stored form is 20 characters beginning with '$', and differs from hal's.
  EXPECT_EQ(strlen(f.password), 20u);
  EXPECT_EQ(f.password[0], '$');
  EXPECT_NE(std::string(f.password), std::string(g.password));

  struct Login {
    const char* name;
    const char* password;
    XLONG ret;
    XLONG result;
    const char* queued;
  };
  // A wrong, empty or already stored password, and an unknown name, are answered with return 1 and
  // result 0; a null name or password is refused with return 0. id is set to frank only when the
  // login succeeds.
  const Login logins[] = {
      {"frank", "hunter2", 1, 1, nullptr},
      {"frank", "hunter3", 1, 0, "Incorrect password specified"},
      {"frank", "", 1, 0, "Incorrect password specified"},
      {"frank", f.password, 1, 0, "Incorrect password specified"},  // the stored form itself
      {"nobody", "hunter2", 1, 0, "Unable to find user"},
      {nullptr, "hunter2", 0, 0, "UserLogin:username or password is invalid (NULL)"},
      {"frank", nullptr, 0, 0, "UserLogin:username or password is invalid (NULL)"},
  };
  for (const Login& l : logins) {
    SCOPED_TRACE(testing::Message()
                 << (l.name ? l.name : "null") << " " << (l.password ? l.password : "null"));
    XULONG id = 0;
    result = 9;
    EXPECT_EQ(db.UserLogin(l.name, l.password, "", 0, id, result), l.ret);
    EXPECT_EQ(result, l.result);
    EXPECT_EQ(id, l.result ? frank : 0);
    EXPECT_EQ(Drain(), l.queued ? Texts{l.queued} : Texts{});
  }
  // CheckUserNamePass answers the same way but gives no id.
  EXPECT_EQ(db.CheckUserNamePass("frank", "hunter2", result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(db.CheckUserNamePass("frank", "wrong", result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(db.CheckUserNamePass("nobody", "wrong", result), 1);
  EXPECT_EQ(result, 0);
  // Drops the texts the failed checks queued.
  Drain();

  // The record as read keeps its stored form; a new plain text is hashed.
  obdbUser changed = f;
  strcpy(changed.nickName, "Frankie");
  ASSERT_EQ(db.UpdateUserInfo(frank, &changed, result), 1);
  XULONG id = 0;
  EXPECT_EQ(db.UserLogin("frank", "hunter2", "", 0, id, result), 1);
  EXPECT_EQ(result, 1);
  // Once the new plain text is stored, only newpass logs in and the file holds no copy of it.
  strcpy(changed.password, "newpass");
  ASSERT_EQ(db.UpdateUserInfo(frank, &changed, result), 1);
  EXPECT_EQ(ReadFile("obuser.db").find("newpass"), std::string::npos);
  EXPECT_EQ(db.UserLogin("frank", "hunter2", "", 0, id, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(db.UserLogin("frank", "newpass", "", 0, id, result), 1);
  EXPECT_EQ(result, 1);
}

TEST_F(DbUserTest, OlderPlainEntryLogsInAndIsRehashed) {
  const XULONG ivy = AddUser("ivy");
  // Put a plain password in the record, as an older file holds it.
  {
    // Offset 41 is where the first record's password lies in the file, where the '$' check below
    // also looks.
    std::fstream file("obuser.db", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(41);
    const char plain[21] = "opensesame";
    // The 21-byte write covers the ten letters and the NUL padding after them.
    file.write(plain, sizeof(plain));
  }
  XULONG id = 0;
  XLONG result = 0;
  // A prefix of the plain text fails and leaves the plain entry in place.
  EXPECT_EQ(db.UserLogin("ivy", "opensesam", "", 0, id, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile("obuser.db").find("opensesame"), 41u);
  // The right plain text logs in and is rewritten in hashed form, which CheckUserNamePass then
  // accepts.
  EXPECT_EQ(db.UserLogin("ivy", "opensesame", "", 0, id, result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(id, ivy);
  EXPECT_EQ(ReadFile("obuser.db").find("opensesame"), std::string::npos);
  EXPECT_EQ(ReadFile("obuser.db")[41], '$');
  EXPECT_EQ(db.CheckUserNamePass("ivy", "opensesame", result), 1);
  EXPECT_EQ(result, 1);
}

TEST_F(DbUserTest, QueueIsCappedAndDrainsOldestFirst) {
  EXPECT_EQ(db.GetLastDBError(), nullptr);
  // Of 10000 pushes only the last XDB_ERROR_QUEUE_CAP survive: the oldest kept is text 10000 -
  // XDB_ERROR_QUEUE_CAP and the newest text 9999, so the cap drops texts from the old end.
  for (int i = 0; i < 10000; i++) CDBConn::HandleError("text %d", i);
  const Texts texts = Drain();
  ASSERT_EQ(texts.size(), static_cast<size_t>(XDB_ERROR_QUEUE_CAP));
  EXPECT_EQ(texts.front(), "text " + std::to_string(10000 - XDB_ERROR_QUEUE_CAP));
  EXPECT_EQ(texts.back(), "text 9999");
  EXPECT_EQ(db.GetLastDBError(), nullptr);

  // A 925-character text is replaced by a fixed critical text while 924 characters are kept whole;
  // the replacement was queued first, so it comes out first.
  const std::string big(925, 'x');
  CDBConn::HandleError("%s", big.c_str());
  CDBConn::HandleError("%s", big.substr(1).c_str());
  obdbError* e = db.GetLastDBError();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->text, "CRITICAL ERROR: The real error msg is to big.");
  // The length field matches the replacement text.
  EXPECT_EQ(e->length, strlen(e->text));
  // Each entry from GetLastDBError is freed by the caller with XFREE.
  XFREE(e);
  EXPECT_EQ(Drain(), Texts{big.substr(1)});
  // Left queued on purpose: teardown frees them.
  for (int i = 0; i < 300; i++) CDBConn::HandleError("left %d", i);
}

// A password is at most 20 characters, the field's size: a longer one is refused everywhere, with
// a text, whether the stored entry is a hash or an older plain one.
TEST_F(DbUserTest, PasswordsLongerThanTheFieldAreRefused) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // twenty is the longest accepted password, the first 20 letters.
  const std::string twenty = letters.substr(0, 20);
  const XULONG hashed = AddUser("hashed", twenty.c_str());
  // plain is the second user created, so its record follows hashed's in the file, which is where
  // writePlain writes.
  const XULONG plain = AddUser("plain", "secret");
  obdbUser stored{};
  XLONG result = 0;
  ASSERT_EQ(db.GetUserInfo(hashed, &stored, result), 1);
  // The plain user's entry as an older file holds it: the 20 characters and the NUL.
  auto writePlain = [&] {
    std::fstream file("obuser.db", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(sizeof(obdbUser) + offsetof(obdbUser, password)));
    file.write(twenty.c_str(), 21);
  };
  // A record's field of 21 bytes holds what the caller copied in: a longer text fills it all.
  auto intoField = [](char* field, const std::string& password) {
    memset(field, 0, sizeof(obdbUser::password));
    memcpy(field, password.data(), std::min(password.size(), sizeof(obdbUser::password)));
  };

  // 19 and 20 fit, 21 and 26 do not; for those two intoField fills all 21 bytes with letters and
  // no NUL.
  for (size_t length : {19u, 20u, 21u, 26u}) {
    const std::string password = letters.substr(0, length);
    SCOPED_TRACE(length);
    const bool fits = length <= 20;
    const auto refused = [](const char* op) {
      return Texts{std::string(op) + ":Password is longer than 20 characters"};
    };

    obdbUser created{};
    const std::string name = "new" + std::to_string(length);
    strcpy(created.userName, name.c_str());
    intoField(created.password, password);
    XULONG number = 0;
    result = 9;
    // A too-long password is answered with return 1 and result 0, and no user is created, as the
    // GetUserId check shows.
    EXPECT_EQ(db.CreateUser(&created, number, nullptr, nullptr, result), 1);
    EXPECT_EQ(result, fits ? 1 : 0);
    EXPECT_EQ(Drain(), fits ? Texts{} : refused("CreateUser"));
    XULONG id = 0;
    EXPECT_EQ(db.GetUserId(name.c_str(), id, result), 1);
    EXPECT_EQ(result, fits ? 1 : 0);
    Drain();

    obdbUser changed = stored;
    intoField(changed.password, password);
    result = 9;
    // Updates of hashed's record keep the same limit.
    EXPECT_EQ(db.UpdateUserInfo(hashed, &changed, result), 1);
    EXPECT_EQ(result, fits ? 1 : 0);
    EXPECT_EQ(Drain(), fits ? Texts{} : refused("UpdateUserInfo"));
    // A refusal changed nothing. Then back to the twenty characters.
    const std::string now = fits ? password : twenty;
    EXPECT_EQ(db.UserLogin("hashed", now.c_str(), "", 0, id, result), 1);
    EXPECT_EQ(result, 1);
    intoField(changed.password, twenty);
    ASSERT_EQ(db.UpdateUserInfo(hashed, &changed, result), 1);
    ASSERT_EQ(result, 1);
    Drain();

    // Logging in against the twenty characters: only those themselves match.
    const Texts wrong{"Incorrect password specified"};
    for (const char* user : {"hashed", "plain"}) {
      SCOPED_TRACE(user);
      // The plain user's entry is written afresh before each call, since a successful login
      // rehashes a plain entry; hashed's record is not touched by it.
      writePlain();
      id = 0;
      result = 9;
      EXPECT_EQ(db.UserLogin(user, password.c_str(), "", 0, id, result), 1);
      // Only length 20 succeeds: 19 is a wrong password, while 21 and 26 are refused with the
      // method's own text.
      EXPECT_EQ(result, length == 20 ? 1 : 0);
      // user[0] tells hashed from plain.
      EXPECT_EQ(id, length == 20 ? (user[0] == 'h' ? hashed : plain) : 0);
      EXPECT_EQ(Drain(), length == 20 ? Texts{} : fits ? wrong : refused("UserLogin"));
      writePlain();
      result = 9;
      EXPECT_EQ(db.CheckUserNamePass(user, password.c_str(), result), 1);
      EXPECT_EQ(result, length == 20 ? 1 : 0);
      EXPECT_EQ(Drain(), length == 20 ? Texts{} : fits ? wrong : refused("CheckUserNamePass"));
    }
  }
}
