// The offline user process: the lobby's requests before and after a login, answered over the
// in-process "InfoNode" from the file database.
#include <sys/stat.h>

#include <cmath>

#include "corvex/tests/offline/upserver_support.h"

namespace {

// Value `i` of the first line of the dump that begins with `keyword=`; "<none>" without one.
std::string ValueOf(const std::string& dump, const std::string& keyword, size_t i) {
  // Finds the keyword only at the start of the dump or right after a line feed, so a keyword
  // inside another line's values is never matched. For example, with dump
  // "Login\nSuccess=7|5000|nick\n", keyword "Success" and i = 1: at = 5, then 6, start = 14, line
  // = "7|5000|nick", one bar is skipped and "5000" comes back.
  const std::string key = keyword + "=";
  size_t at = dump.compare(0, key.size(), key) == 0 ? 0 : dump.find("\n" + key);
  if (at == std::string::npos) return "<none>";
  if (at != 0) at++;
  const size_t start = at + key.size();
  // On the last line without a line feed, end is npos and substr takes the rest of the dump.
  const size_t end = dump.find('\n', start);
  std::string line = dump.substr(start, end - start);
  for (size_t n = 0; n < i; n++) {
    const size_t bar = line.find('|');
    if (bar == std::string::npos) return "<none>";
    line = line.substr(bar + 1);
  }
  return line.substr(0, line.find('|'));
}

}  // namespace

class UpServerLoginTest : public UpServerTest {
protected:
  // A fresh user process over the same files: a login again from state 0.
  void Restart() {
    // The old process is destroyed before the new one is built, so two never exist at once over
    // the same files.
    up.reset();
    up = std::make_unique<CUPServer>();
    ASSERT_EQ(up->Init(111111, 1111), 1) << LastError();
  }
};

// An account whose cash is zero, negative or not a finite number is answered and stored with 5000
// at login, while a small positive amount such as 0.01 is kept as it stands.
TEST_F(UpServerLoginTest, RefillsAnAccountThatCannotPlay) {
  struct Case {
    const char* cash;  // as Python's float() reads it, written raw into "obuser.db"
    double answered;
  };
  const Case cases[] = {{"-10", 5000.0}, {"0", 5000.0},   {"0.01", 0.01},
                        {"nan", 5000.0}, {"inf", 5000.0}, {"-inf", 5000.0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash);
    const std::string name = "refill" + std::to_string(n++);
    // The three-argument AddUser from DbTest, brought in by the using declaration, with no
    // nickname.
    const XULONG id = AddUser(name.c_str(), "pw", 0);
    // The Python peer writes the cash text straight into the file, so values such as nan and -inf
    // reach the record.
    ASSERT_EQ(Shell(Peer("offline/obdb_cash.py") + " " + name + " " + c.cash), 0);
    // The previous case left the process logged in in state 1, and a fresh one is needed for
    // another login.
    Restart();
    const std::string a = AskOne("Login = " + name + ", pw\n");
    // rfind with position 0 only tests for a prefix, so the answer must begin with the Success
    // line.
    ASSERT_EQ(a.rfind("Login\nSuccess=", 0), 0u) << a;
    EXPECT_EQ(ValueOf(a, "Success", 0), std::to_string(id));
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(a, "Success", 1)), c.answered);
    // The refilled amount is also written to the database, not only answered.
    EXPECT_DOUBLE_EQ(Cash(id), c.answered);
    EXPECT_EQ(ValueOf(a, "Success", 6), "0");
    EXPECT_EQ(ValueOf(a, "Success", 7), "PLAY FOR FUN ONLY");
    EXPECT_EQ(up->GetState(), 1);
    EXPECT_EQ(up->GetUserId(), id);
  }
}

// Before a login, the name check refuses characters other than letters and digits before any
// database lookup.
TEST_F(UpServerLoginTest, NameCheckBeforeLogin) {
  AddUser("taken", "pw", 10);
  // A marker in the database's queue shows whether the name was looked up at all.
  CDBConn::HandleError("marker");
  EXPECT_EQ(AskOne("UsernameCheck = a_b, pw\n"),
            "UsernameCheck\nMessage=Username may only consist of alphanumeric charachters\\x0A\n");
  EXPECT_EQ(Drain(), std::vector<std::string>{"marker"});
  struct Case {
    const char* request;
    const char* answer;
  };
  // An empty name passes. A 21-character name, one too long for the record, gets the database
  // error answer. A request without values cannot be parsed.
  const Case cases[] = {
      {"UsernameCheck = \"\", pw\n", "UsernameCheck\nSuccess\n"},
      {"UsernameCheck = free1, pw\n", "UsernameCheck\nSuccess\n"},
      {"UsernameCheck = taken, pw\n",
       "UsernameCheck\nMessage=This name allready exists! please, choose another one.\\x0A\n"},
      {"UsernameCheck = abcdefghijklmnopqrstu, pw\n",
       "UsernameCheck\nMessage=DataBase error, please contact the administrator...\\x0A\n"},
      {"UsernameCheck\n", "UsernameCheck\nMessage=Unable to parse login information!\\x0A\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AskOne(c.request), c.answer) << c.request;
    // The refusal was the answer: no stale text waits for a later database error answer.
    EXPECT_TRUE(Drain().empty()) << c.request;
  }
}

// A wrong password, an unknown name, a missing password and a password too long for the record all
// get the same answer and keep state 0.
TEST_F(UpServerLoginTest, WrongLoginStaysLoggedOut) {
  AddUser("quillon", "moltrane", 20);
  for (const char* request :
       {"Login = quillon, wrong\n", "Login = nobody, moltrane\n", "Login = quillon\n",
        "Login = quillon, moltrane_but_far_too_long\n"}) {
    EXPECT_EQ(AskOne(request), "Login\nMessage=Wrong username or password.\\x0A\n") << request;
    EXPECT_EQ(up->GetState(), 0);
    // Logged out, the process does not answer the lobby's requests.
    EXPECT_EQ(AskOne("BalanceCheck\n"), "");
  }
  LogIn("quillon", "moltrane");
  // The balance is answered with six decimals.
  EXPECT_EQ(ValueOf(AskOne("BalanceCheck\n"), "Success", 0), "20.000000");
}

TEST_F(UpServerLoginTest, RegistrationStoresTheFormsLayout) {
  // The new-user form: 14 strings, an empty text, gender, age, icon, then the customer number.
  const std::string form =
      "SetUserInfo = newbie, secretpw, A1, B2, C3, D4, E5, F6, G7, H8, I9, J10, nicky, M11, \"\", "
      "1, 33, 4, 77\n";
  // The form's last four numbers are gender, age, icon and customer number, and the customer
  // number is not checked below.
  EXPECT_EQ(AskOne(form), "SetUserInfo\nSuccess\n");
  XULONG id = 0;
  XLONG found = 0;
  ASSERT_EQ(db.GetUserId("newbie", id, found), 1);
  ASSERT_EQ(found, 1);
  const obdbUser u = Record(id);
  // Gender, age and icon land in numberK, numberL and picture.
  EXPECT_EQ(u.numberK, 1u);
  EXPECT_EQ(u.numberL, 33u);
  EXPECT_EQ(u.picture, 4u);
  EXPECT_STREQ(u.textA, "A1");
  EXPECT_STREQ(u.textJ, "J10");
  EXPECT_STREQ(u.nickName, "nicky");
  EXPECT_STREQ(u.textM, "M11");
  EXPECT_EQ(u.cash, 0.0);
  // The stored password field does not hold the plain text.
  EXPECT_EQ(std::string(u.password).find("secretpw"), std::string::npos);
  // The same name again is refused.
  EXPECT_EQ(AskOne(form),
            "SetUserInfo\nMessage=DatabaseError, please contact the administrator.\\x0A\n");
  // A name too long for the record makes no user under a cut name.
  const std::string longName = std::string(21, 'x');
  // A 21-character name is refused as a whole instead of being shortened to 20.
  EXPECT_EQ(AskOne("SetUserInfo = " + longName + ", pw, a, b, c, d, e, f, g, h, i, j, n, m\n"),
            "SetUserInfo\nMessage=DatabaseError, please contact the administrator.\\x0A\n");
  EXPECT_EQ(db.GetUserId(std::string(20, 'x').c_str(), id, found), 1);
  EXPECT_EQ(found, 0);
  // The only queued text comes from the lookup of the cut name, so the refused registration queued
  // nothing.
  EXPECT_EQ(Drain(), std::vector<std::string>{"User not found"});

  // The login answer carries gender (K) and icon (the picture number); the empty account is
  // refilled.
  const std::string a = AskOne("Login = newbie, secretpw\n");
  // Field 1 is the cash, refilled from 0. Fields 2 to 5 are nickname, textH, gender and icon.
  EXPECT_EQ(ValueOf(a, "Success", 1), "5000.000000");
  EXPECT_EQ(ValueOf(a, "Success", 2), "nicky");
  EXPECT_EQ(ValueOf(a, "Success", 3), "H8");
  EXPECT_EQ(ValueOf(a, "Success", 4), "1");
  EXPECT_EQ(ValueOf(a, "Success", 5), "4");
}

TEST_F(UpServerLoginTest, RegistrationKeepsWhatStoodBeforeAMissingValue) {
  // A form that stops after two texts still succeeds, and the missing texts and numbers stay empty
  // and zero.
  EXPECT_EQ(AskOne("SetUserInfo = short, pw, A1, B2\n"), "SetUserInfo\nSuccess\n");
  XULONG id = 0;
  XLONG found = 0;
  ASSERT_EQ(db.GetUserId("short", id, found), 1);
  const obdbUser u = Record(id);
  EXPECT_STREQ(u.textB, "B2");
  EXPECT_STREQ(u.textC, "");
  EXPECT_EQ(u.numberK, 0u);
  // A text longer than its field is cut to it, never into the next one.
  EXPECT_EQ(AskOne("SetUserInfo = cut, pw, a, b, c, d, 123456789012345, f, GGGG\n"),
            "SetUserInfo\nSuccess\n");
  ASSERT_EQ(db.GetUserId("cut", id, found), 1);
  const obdbUser c = Record(id);
  // Each text field has its own width: textE keeps 10 characters and textG keeps 2, and the next
  // field holds only its own value.
  EXPECT_STREQ(c.textE, "1234567890");
  EXPECT_STREQ(c.textF, "f");
  EXPECT_STREQ(c.textG, "GG");
}

class UpServerPlayerTest : public UpServerTest {
protected:
  // The other account is made first, then the player logs in, so every test starts in state 1 as
  // the player.
  void SetUp() override {
    UpServerTest::SetUp();
    other = AddUser("other", "otherpw", 50, "othernick");
    player = AddUser("player", "playerpw", 123.45, "playernick");
    LogIn("player", "playerpw");
  }
  XULONG player = 0;
  XULONG other = 0;
};

// Whatever the order of requests in the packet, the user info answer comes first and the balance
// second.
TEST_F(UpServerPlayerTest, EachRequestOfAPacketGetsItsOwnAnswerInTableOrder) {
  for (const char* request : {"BalanceCheck\nGetUserInfo\n", "GetUserInfo\nBalanceCheck\n"}) {
    const std::vector<std::string> a = Ask(request);
    ASSERT_EQ(a.size(), 2u) << request;
    EXPECT_EQ(a[0].rfind("UserInfo=", 0), 0u) << a[0];
    // Field 10 of UserInfo is the nickname and field 12 is the account id.
    EXPECT_EQ(ValueOf(a[0], "UserInfo", 10), "playernick");
    EXPECT_EQ(ValueOf(a[0], "UserInfo", 12), std::to_string(player));
    EXPECT_EQ(a[1], "BalanceCheck\nSuccess=123.450000\n");
  }
  // The table requests need no database.
  EXPECT_EQ(AskOne("JoinTable\nTableId = 3\n"), "RequestAnswer\nAnswer=1\n");
  EXPECT_EQ(AskOne("CreateTable\nTableId = 3\n"), "ProcessCreated\nAnswer=1\n");
  // Leaving the cashier and quitting get no answer at all.
  EXPECT_EQ(AskOne("UserLeftCashier\nUserQuit\n"), "");
}

// After login, unlike before it, a name with an underscore passes the check. The check changes
// neither the balance nor the logged-in user.
TEST_F(UpServerPlayerTest, NameCheckAfterLoginLeavesThePlayerAlone) {
  EXPECT_EQ(AskOne("UsernameCheck = other\n"),
            "UsernameCheck\nMessage=This name allready exists! please, choose another one.\\x0A\n");
  EXPECT_EQ(AskOne("UsernameCheck = with_underscore\n"), "UsernameCheck\nSuccess\n");
  EXPECT_EQ(AskOne("BalanceCheck\n"), "BalanceCheck\nSuccess=123.450000\n");
  EXPECT_EQ(up->GetUserId(), player);
}

TEST_F(UpServerPlayerTest, PlayerInfoOfAnotherPlayer) {
  // Only the nickname is filled; the other fields answer 0 or empty.
  EXPECT_EQ(AskOne("GetPlayerInfo = othernick\n"), "PlayerInfo=0|0|othernick|0||\n");
  // The player's own record is untouched: his details come back as his.
  EXPECT_EQ(ValueOf(AskOne("GetUserInfo\n"), "UserInfo", 10), "playernick");
}

TEST_F(UpServerPlayerTest, TableSettings) {
  obdbTable stored{};
  stored.tableId = 10240007;
  stored.owner = player;
  // Word 3 holds 0xFFFFFFFE, which the answer prints as -2. The others hold 0, 11, 22 and so on.
  for (XULONG i = 0; i < 10; i++) stored.words[i] = i == 3 ? 0xFFFFFFFEu : i * 11;
  obdbTable erased{};
  erased.tableId = 10240008;
  erased.owner = other;
  XULONG code = 0;
  XLONG result = 0;
  ASSERT_EQ(db.CreateTable(&stored, player, code, result), 1);
  // A table that is created and then deleted must answer Failed, just like an id that never
  // existed.
  ASSERT_EQ(db.CreateTable(&erased, other, code, result), 1) << Drain()[0];
  ASSERT_EQ(db.DeleteTable(10240008, result), 1);
  Drain();
  // The answer lists the id, the owner and the ten words in order.
  EXPECT_EQ(AskOne("GetTableSettings\nTableId = 10240007\n"),
            "GetTableSettings\nSuccess=10240007|" + std::to_string(player) +
                "|0|11|22|-2|44|55|66|77|88|99\n");
  EXPECT_EQ(AskOne("GetTableSettings\nTableId = 10240008\n"),
            "GetTableSettings\nFailed=10240008\n");
  EXPECT_EQ(AskOne("GetTableSettings\nTableId = -1\n"), "GetTableSettings\nFailed=-1\n");
  // A request without a TableId gets a message instead of Failed.
  EXPECT_EQ(AskOne("GetTableSettings\n"),
            "GetTableSettings\nMessage=Unable to get tableId for request!\\x0A\n");
  EXPECT_TRUE(Drain().empty());
}

// With two texts queued, the answer gives the older one, LastError holds the newer, and nothing
// remains queued afterwards.
TEST_F(UpServerPlayerTest, DatabaseErrorAnswerGivesTheOldestAndRecordsEvery) {
  CDBConn::HandleError("the older text");
  // An unknown nickname: the lookup queues the newer text.
  EXPECT_EQ(AskOne("GetPlayerInfo = nobody\n"), "Message=the older text\n");
  EXPECT_EQ(LastError(), "NodeProcessingPostLogin: Unable to make db call:User not found");
  EXPECT_TRUE(Drain().empty());
}

TEST_F(UpServerPlayerTest, NameAndPasswordChange) {
  EXPECT_EQ(AskOne("NamePassChange = renamed, newsecret\n"), "NamePassChange\nSuccess\n");
  // A name that another account holds, a 21-character password and a request without values are
  // all refused with the same message.
  EXPECT_EQ(AskOne("NamePassChange = other, again\n"),
            "NamePassChange\nMessage=Unable to set new name / pass\n");
  EXPECT_EQ(AskOne("NamePassChange = renamed, " + std::string(21, 'p') + "\n"),
            "NamePassChange\nMessage=Unable to set new name / pass\n");
  EXPECT_EQ(AskOne("NamePassChange\n"), "NamePassChange\nMessage=Unable to set new name / pass\n");
  EXPECT_TRUE(Drain().empty());
  // A fresh process forces a new login, which checks what the change stored.
  up.reset();
  up = std::make_unique<CUPServer>();
  ASSERT_EQ(up->Init(111111, 1111), 1);
  // Neither the old name nor the old password logs in any more.
  EXPECT_EQ(AskOne("Login = player, playerpw\n"),
            "Login\nMessage=Wrong username or password.\\x0A\n");
  EXPECT_EQ(AskOne("Login = renamed, playerpw\n"),
            "Login\nMessage=Wrong username or password.\\x0A\n");
  LogIn("renamed", "newsecret");
  const std::string file = ReadFile("obuser.db");
  // The database file holds neither password in plain text.
  EXPECT_EQ(file.find("newsecret"), std::string::npos);
  EXPECT_EQ(file.find("playerpw"), std::string::npos);
}

TEST_F(UpServerPlayerTest, SetUserInfoStoresTheInformationForm) {
  EXPECT_EQ(AskOne("SetUserInfo = player, playerpw, a1, b2, c3, d4, e5, f6, g7, h8, i9, j10, "
                   "newnick, m11, 0, 42, 7\n"),
            "SetUserInfo\nSuccess\n");
  const obdbUser u = Record(player);
  EXPECT_STREQ(u.textA, "a1");
  EXPECT_STREQ(u.textD, "d4");
  EXPECT_STREQ(u.textJ, "j10");
  EXPECT_STREQ(u.nickName, "newnick");
  EXPECT_STREQ(u.textM, "m11");
  EXPECT_EQ(u.numberK, 0u);
  EXPECT_EQ(u.numberL, 42u);
  EXPECT_EQ(u.picture, 7u);
  // The form leaves the cash untouched.
  EXPECT_DOUBLE_EQ(u.cash, 123.45);
  // A form naming another account is refused, and the player's user name stays as it was.
  EXPECT_EQ(AskOne("SetUserInfo = other, playerpw, a, b, c, d, e, f, g, h, i, j, n, m, 1, 2, 3\n"),
            "SetUserInfo\nMessage=Unable to update user information.\\x0A\n");
  EXPECT_STREQ(Record(player).userName, "player");
  // The form's password logs in as before.
  up.reset();
  up = std::make_unique<CUPServer>();
  ASSERT_EQ(up->Init(111111, 1111), 1);
  LogIn("player", "playerpw");
}

// With the node log on, the log file is created with owner-only read and write permission. It
// records the request names but neither the old nor the new password.
TEST_F(UpServerLoginTest, TheNodeLogHoldsNoPassword) {
  AddUser("logger", "firstsecret", 10);
  up->SetNodeLog(1);
  LogIn("logger", "firstsecret");
  EXPECT_EQ(AskOne("NamePassChange = logger, secondsecret\n"), "NamePassChange\nSuccess\n");
  struct stat st;
  ASSERT_EQ(stat("UserProc.LOG", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string log = ReadFile("UserProc.LOG");
  EXPECT_NE(log.find("NamePassChange"), std::string::npos) << log;
  EXPECT_EQ(log.find("firstsecret"), std::string::npos) << log;
  EXPECT_EQ(log.find("secondsecret"), std::string::npos) << log;
}
