// The database files against an independent reader and writer in Python (stdlib struct only).
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "corvex/tests/core/dbfixture.h"
#include "corvex/tests/support/output.h"

using DbPeer = DbTest;
using Lines = std::vector<std::string>;

namespace {

// Runs the Python peer in the given mode from the tree in CORVEX_TEST_SRC, or else the current
// directory, and returns its lines sorted, so they match the sorted expected list whatever order
// the peer prints in.
Lines RunPeer(const char* mode) {
  const char* src = getenv("CORVEX_TEST_SRC");
  const std::string command = "/usr/bin/python3 " + std::string(src ? src : ".") +
                              "/corvex/tests/core/peers/obdb.py " + mode;
  int status;
  Lines lines = OutputLines(command, &status);
  // A status of -1 returns no lines and skips the exit check; the dump test's comparison then
  // fails against its thirteen expected lines.
  if (status == -1) return Lines();
  EXPECT_EQ(status, 0) << command;
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Renders each byte as two lowercase hex digits, so the bytes 0x05 and 0xff become "05ff"; b holds
// the two digits plus the NUL that snprintf writes.
std::string Hex(const void* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; i++) {
    snprintf(b, sizeof(b), "%02x", static_cast<const unsigned char*>(p)[i]);
    s += b;
  }
  return s;
}

}  // namespace

TEST_F(DbPeer, ReaderListsWhatTheLibraryReturns) {
  xSeedRandomizer(3);
  XLONG result = 0;
  const XULONG ids[] = {AddUser("ann", "a1"), AddUser("bert", "b2"), AddUser("cleo", "c3")};
  // Adding 0.1 and then 0.2 leaves cash that only 17 significant digits show exactly; the user
  // line prints it with %.17g, so the peer must decode the stored double bit for bit.
  ASSERT_EQ(db.IncUserCash(ids[0], 0.1, 0, result), 1);
  ASSERT_EQ(db.IncUserCash(ids[0], 0.2, 0, result), 1);
  ASSERT_EQ(db.SetUserCash(ids[1], 5000.0, result), 1);
  ASSERT_EQ(db.DecUserCash(ids[1], 1234.56, 50, result), 1);
  ASSERT_EQ(db.SetUserTable(ids[2], 17, result), 1);
  obdbUser u{};
  ASSERT_EQ(db.GetUserInfo(ids[2], &u, result), 1);
  strcpy(u.nickName, "Cleopatra");
  u.picture = 4;
  ASSERT_EQ(db.UpdateUserInfo(ids[2], &u, result), 1);

  XULONG code;
  for (XULONG t = 1; t <= 4; t++) {
    // Owners cycle as ids[t % 3], so tables 1 to 4 go to ids[1], ids[2], ids[0] and ids[1].
    obdbTable table{t, ids[t % 3], {t, 2 * t, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}};
    ASSERT_EQ(db.CreateTable(&table, table.owner, code, result), 1);
  }
  // After deleting 2, creating 5 and deleting 4, tables 1, 3 and 5 remain; table 5's owner 99 is
  // no user here.
  ASSERT_EQ(db.DeleteTable(2, result), 1);
  obdbTable five{5, 99, {5}};
  ASSERT_EQ(db.CreateTable(&five, 99, code, result), 1);
  ASSERT_EQ(db.DeleteTable(4, result), 1);

  const std::string blob(300, '\x7f');
  ASSERT_EQ(db.WriteRaw(ids[0], 0, "varStore", 0, "abc", 3, result), 1);
  ASSERT_EQ(db.WriteRaw(ids[0], 0, "reconnectLog", 3, blob.data(), 300, result), 1);
  ASSERT_EQ(db.WriteRaw(ids[1], 0, "pendingCash", 1, "12345678", 8, result), 1);
  ASSERT_EQ(db.WriteRaw(ids[1], 0, nullptr, 0, "", 0, result), 1);
  // The peer is expected to report this deleted 300-byte record as the "deleted 300" line added
  // below.
  ASSERT_EQ(db.DeleteRaw(ids[0], "reconnectLog", result), 1);
  EXPECT_TRUE(Drain().empty());

  // What the library's calls return, in the reader's words.
  Lines expected;
  char line[512];
  for (XULONG id : ids) {
    ASSERT_EQ(db.GetUserInfo(id, &u, result), 1);
    snprintf(line, sizeof(line), "user %u %.17g %u %s %s %u", id, u.cash, u.tableId, u.userName,
             u.nickName, u.picture);
    expected.push_back(line);
    expected.push_back(std::string("password ") + u.password);
  }
  for (XULONG id = 1; id <= 5; id++) {
    obdbTable t{};
    if (!db.GetTableInfo(id, &t, result)) continue;
    snprintf(line, sizeof(line), "table %u %u ", t.tableId, t.owner);
    expected.push_back(line + Hex(t.words, sizeof(t.words)));
  }
  struct Raw {
    XULONG user;
    const char* ident;
    XULONG key;
  };
  for (const Raw& r : {Raw{ids[0], "varStore", 0}, Raw{ids[0], "reconnectLog", 3},
                       Raw{ids[1], "pendingCash", 1}, Raw{ids[1], "", 0}}) {
    void* data = nullptr;
    XULONG size = 0;
    // The deleted reconnectLog record fails to read and is skipped, so three raw lines remain.
    if (!db.ReadRaw(r.user, r.ident, r.key, data, size, result)) continue;
    snprintf(line, sizeof(line), "raw %u %s %u ", r.user, r.ident, r.key);
    expected.push_back(line + Hex(data, size));
    XFREE(data);
  }
  expected.push_back("deleted 300");
  std::sort(expected.begin(), expected.end());
  Drain();

  EXPECT_EQ(RunPeer("dump"), expected);
  EXPECT_EQ(expected.size(), 6u + 3u + 3u + 1u);
}

// The peer's nonul mode writes fields that fill their whole width with no NUL; the library must
// read each as at most that width, so 20 A's match user 7 and 21 do not.
TEST_F(DbPeer, FieldsWithoutNulAreReadWithinBounds) {
  RunPeer("nonul");
  const std::string a20(20, 'A'), a21(21, 'A'), nick(23, 'a'), p20(20, 'P'), i19(19, 'I');
  XLONG result = 0;
  XULONG id = 0;
  char name[21];
  ASSERT_EQ(db.GetUserNameA(7, name, result), 1);
  EXPECT_EQ(std::string(name), a20);
  EXPECT_EQ(db.GetUserId(a20.c_str(), id, result), 1);
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(db.GetUserId(a21.c_str(), id, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(db.GetUserIdNick(nick.c_str(), id, result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(db.CheckUserNamePass(a20.c_str(), (p20 + "P").c_str(), result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(db.UserLogin(a20.c_str(), p20.c_str(), "", 0, id, result), 1);
  EXPECT_EQ(result, 1);
  obdbUser u{};
  ASSERT_EQ(db.GetUserInfo(7, &u, result), 1);
  EXPECT_EQ(u.password[0], '$');  // rehashed, and the fields now end in a NUL
  EXPECT_EQ(std::string(u.userName), a20);
  EXPECT_EQ(std::string(u.nickName), nick);
  ASSERT_EQ(db.GetUserInfo(8, &u, result), 1);
  memset(u.userName, 'A', sizeof(u.userName));  // the other user's name, unterminated
  // Refused with result 0, since the unterminated 20 A's match user 7's name; the 20 Z's below are
  // accepted.
  EXPECT_EQ(db.UpdateUserInfo(8, &u, result), 1);
  EXPECT_EQ(result, 0);
  memset(u.userName, 'Z', sizeof(u.userName));
  EXPECT_EQ(db.UpdateUserInfo(8, &u, result), 1);
  EXPECT_EQ(result, 1);
  u.id = 0;
  XULONG number;
  EXPECT_EQ(db.CreateUser(&u, number, nullptr, nullptr, result), 1);
  EXPECT_EQ(result, 0);
  // User 8's cash goes from 100 to 101, so the peer stored 100 for it.
  EXPECT_EQ(db.IncUserCash(8, 1.0, 0, result), 1);
  EXPECT_EQ(Cash(8), 101.0);

  obdbTable t{};
  ASSERT_EQ(db.GetTableInfo(5, &t, result), 1);
  EXPECT_EQ(db.SetTableOwner(5, 8, result), 0);

  // A stored identifier of 20 characters matches no identifier that may be given.
  void* data = nullptr;
  XULONG size = 0;
  EXPECT_EQ(db.CheckExistingRaw(7, i19.c_str(), 1, result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(db.ReadRaw(7, i19.c_str(), 1, data, size, result), 0);
  EXPECT_EQ(db.DeleteRaw(7, i19.c_str(), result), 1);
  // The 19-character identifier can be written because the stored 20-character one does not count
  // as the same.
  EXPECT_EQ(db.WriteRaw(7, 0, i19.c_str(), 1, "x", 1, result), 1);
  EXPECT_EQ(result, 1);
  Drain();
}
