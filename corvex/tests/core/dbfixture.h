#pragma once
// A started file database in the test's folder, and helpers to make users and read the queue.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"

class DbTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    db.Init();
  }

  // Every queued text, oldest first; the queue is empty afterwards.
  std::vector<std::string> Drain() {
    std::vector<std::string> texts;
    while (obdbError* e = db.GetLastDBError()) {
      texts.emplace_back(e->text);
      XFREE(e);
    }
    return texts;
  }

  // Creates a user and gives its id; the test fails when that does not work.
  XULONG AddUser(const char* name, const char* password = "secret", XDOUBLE cash = 0) {
    obdbUser u{};
    strncpy(u.userName, name, sizeof(u.userName) - 1);
    strncpy(u.password, password, sizeof(u.password) - 1);
    strncpy(u.nickName, name, sizeof(u.nickName) - 1);
    XULONG number = 0;
    XLONG result = 0;
    EXPECT_EQ(db.CreateUser(&u, number, nullptr, nullptr, result), 1);
    EXPECT_EQ(result, 1) << name;
    if (cash) {
      EXPECT_EQ(db.SetUserCash(u.id, cash, result), 1);
    }
    return u.id;
  }

  XDOUBLE Cash(XULONG id) {
    XDOUBLE cash = -12345;
    XLONG result = 0;
    EXPECT_EQ(db.GetUserCash(id, cash, result), 1);
    return cash;
  }

  static long FileSize(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : -1;
  }

  static unsigned FileMode(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 ? (st.st_mode & 0777) : 0;
  }

  CDBConn db;
};
