#pragma once
// The offline user process with a client-type "InfoNode" (id 1111) as the lobby's, in the test's
// own folder, and a second handle on the same file database to set up and look at accounts.
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/core/dbfixture.h"
#include "corvex/tests/core/kcbl_dump.h"
#include "std/main/upserver.h"

// The offline user process and the lobby's client-type node that talks to it.
class CUserProcessLink {
protected:
  // The comm base is started.
  void OpenLink() {
    up = std::make_unique<CUPServer>();
    ASSERT_EQ(up->Init(111111, 1111), 1) << Error();
    lobbyNode = std::make_unique<CCommNode>();
    lobby = lobbyNode.get();
    lobby->SetId(1111);
    lobby->SetName("InfoNode");
    lobby->SetObjName("ClientInfoNode");
    ASSERT_EQ(lobby->InitCommNode(CNODE_CLIENT), 1) << Error();
  }
  static std::string Error() {
    CErrorBase* e = xGetErrorObject();
    return e ? e->GetError(nullptr) : "";
  }
  void CloseLink() {
    lobbyNode.reset();
    if (up) up->Disconnect();
    up.reset();
  }

  // Sends the KCBL text as one packet of the lobby node, runs the user process once and gives
  // every answer packet as a dump (KcblDump: "keyword=v1|v2", two blanks per chunk level).
  std::vector<std::string> Ask(const std::string& text) {
    // The fuzz target sends what stands after a NUL once logged in.
    CorvexFuzzSeed("upserver", up->GetState() ? std::string(1, '\0') + text : text);
    EXPECT_EQ(lobby->SendInit(), 1);
    EXPECT_EQ(lobby->SendDocument().Import(text.c_str()), 1) << text;
    EXPECT_EQ(lobby->SendKCBLPacket(), 1) << Error();
    up->Poll();
    std::vector<std::string> answers;
    while (lobby->IsDataAvailable()) {
      if (!lobby->RecvKCBLPacket()) {
        answers.push_back("<unreadable>");
        continue;
      }
      answers.push_back(KcblDump(lobby->RecvDocument()));
      lobby->RecvKCBLFree();
    }
    return answers;
  }

  std::unique_ptr<CUPServer> up;
  std::unique_ptr<CCommNode> lobbyNode;
  CCommNode* lobby = nullptr;
};

class UpServerTest : public DbTest, public CUserProcessLink {
protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
    OpenLink();
  }
  void TearDown() override {
    CloseLink();
    Drain();
    CommBaseExit();
    DbTest::TearDown();
  }

  // The one answer of a request; "" when there was none, all of them when there were more.
  std::string AskOne(const std::string& text) {
    std::vector<std::string> a = Ask(text);
    std::string all;
    for (const std::string& s : a) all += (all.empty() ? "" : "----\n") + s;
    return all;
  }

  // Makes an account straight in the database, with a nickname of its own: its id.
  XULONG AddUser(const char* name, const char* password, XDOUBLE cash, const char* nick) {
    const XULONG id = DbTest::AddUser(name, password, cash);
    obdbUser u = Record(id);
    snprintf(u.nickName, sizeof(u.nickName), "%s", nick);
    XLONG result = 0;
    EXPECT_EQ(db.UpdateUserInfo(id, &u, result), 1);
    return id;
  }
  using DbTest::AddUser;
  obdbUser Record(XULONG id) {
    obdbUser u{};
    XLONG result = 0;
    EXPECT_EQ(db.GetUserInfo(id, &u, result), 1);
    return u;
  }
  // Logs the account in; the test fails when that does not work.
  void LogIn(const char* name, const char* password) {
    const std::string a = AskOne(std::string("Login = \"") + name + "\", \"" + password + "\"\n");
    ASSERT_NE(a.find("Success="), std::string::npos) << a;
    ASSERT_EQ(up->GetState(), 1);
  }
  // Runs a command in the test's folder: its exit status.
  static int Shell(const std::string& command) { return system(command.c_str()); }
  static std::string Peer(const char* script) {
    return std::string("/usr/bin/python3 ") + getenv("CORVEX_TEST_SRC") + "/corvex/tests/" + script;
  }
};
