#pragma once
// The client program run in-process from a copy of the staged installation, headless, on the
// fake clock: xMain runs as the program does, and a driver listening to every frame plays the
// player's part, one step after another, by SDL events pushed at controls found by id.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "corvex/gfx/screens/screendrivers.h"
#include "corvex/startup/main.h"
#include "corvex/tests/support/envscope.h"
#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/player_driver.h"
#include "std/main/mainclient.h"

// Every state the lobby machine was seen in, frame by frame.
class CStateLog : public CMsgSys {
public:
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message == 2 && mainClient) seen.insert(mainClient->GetState());
    return 1;
  }
  std::set<XLONG> seen;
};

class MainClientTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    for (const auto& entry : std::filesystem::directory_iterator(CORVEX_STAGE_DIR))
      std::filesystem::copy(entry.path(), std::filesystem::path(dir) / entry.path().filename(),
                            std::filesystem::copy_options::recursive);
    env.Set("XDG_CONFIG_HOME", dir + "/config");
    env.Set("XDG_RUNTIME_DIR", dir);
    xTestSetFakeClock(true, 100000);
    ASSERT_EQ(CommBaseStartup(), 1);
    ASSERT_EQ(RegisterMsg(&player, 2, 1), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&player);
    CommBaseExit();
    xTestSetFakeClock(false, 0);
    env.Restore();
    CorvexTest::TearDown();
  }

  // Runs the program with these arguments; xMain's result.
  XLONG Run(std::vector<std::string> args = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    player.Started();
    const XLONG result = xMain(static_cast<XLONG>(args.size()), argv.data());
    EXPECT_TRUE(player.steps.empty()) << "left: " << player.steps.front().what;
    return result;
  }
  // Makes the account of play for fun as a first run leaves it, with the details of `u`.
  static void MakeAccount(obdbUser u) {
    strcpy(u.userName, "quillon");
    strcpy(u.password, "moltrane");
    if (!u.nickName[0]) strcpy(u.nickName, "quillon");
    CDBConn db;
    db.Init();
    XULONG id = 0;
    XLONG made = 0;
    ASSERT_EQ(db.CreateUser(&u, id, "", "", made), 1);
    ASSERT_EQ(made, 1);
  }
  // The user's cash in the account's database; -1 when it cannot be read.
  static XDOUBLE DatabaseCash(XULONG user) {
    CDBConn db;
    db.Init();
    XDOUBLE cash = -1;
    XLONG result = 0;
    db.GetUserCash(user, cash, result);
    db.Exit();
    return cash;
  }
  // Details of a player who filled in the form: nickname, place, words, gender, age, picture.
  static obdbUser QuillDetails() {
    obdbUser u{};
    strcpy(u.nickName, "Quill");
    strcpy(u.textH, "Norway");
    strcpy(u.textM, "Plays for fun");
    u.numberK = 1;
    u.numberL = 40;
    u.picture = 3;
    return u;
  }
  // From the table window: back to the lobby (2000), its bar's (2002) Quit, then the quit
  // question (135) answered.
  void LeaveAndQuit() {
    player.Then(
        "the lobby again", [] { return InState(10) && CPlayerDriver::Window(2000); },
        [this] { player.Click(2002, 1002); });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(135) != nullptr; },
        [this] { player.Click(135, 101); });
  }
  static bool InState(XLONG state) { return mainClient && mainClient->GetState() == state; }

  CPlayerDriver player;
  CEnvScope env;
};
