#pragma once
// Two chat clients against the Python stand-in chat server (chat_server.py): client A driven
// by the test, client B as a table uses it, under the panel's chat window (dialog 304 of
// xrs/panel.xrs) that the player types into with SDL events. The frame loop runs on the real
// clock; the window is the framework's own (dummy driver, or X11 under xvfb-run).
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "corvex/gui/dialog.h"
#include "corvex/tests/gfx/driver_fixture.h"
#include "corvex/tests/support/player_driver.h"
#include "std/main/chatclient.h"
#include "std/table/chatwindow.h"

class ChatEndToEnd : public DriverTest {
protected:
  static constexpr XLONG kChatDialog = 304;

  void SetUp() override {
    DriverTest::SetUp();
    screen = Dib(800, 600, 24);
    ASSERT_EQ(CommBaseStartup(), 1);
    std::filesystem::create_directory_symlink(CORVEX_STAGE_DIR "/xrs", "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    ASSERT_EQ(panel.Load("xrs/panel.xrs"), 1) << LastError();
    const std::string command = std::string("/usr/bin/python3 -u ") +
                                std::getenv("CORVEX_TEST_SRC") +
                                "/corvex/tests/client/chat_server.py " + dir + "/connects.txt";
    server = popen(command.c_str(), "r");
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(fscanf(server, "%d %d", &port, &serverPid), 2);
    ASSERT_EQ(RegisterMsg(&player, 2, 1), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&player);
    window.Destroy();
    delete a;
    delete b;
    if (serverPid > 0) kill(serverPid, SIGKILL);
    if (server) pclose(server);
    panel.Free();
    defaults.Free();
    CommBaseExit();
    DriverTest::TearDown();
  }

  // One frame: the frame loop's turn, both clients' tickers, B's new lines into its window.
  void Turn() {
    xHandler();
    if (a) {
      a->Ticker();
      for (char* line; (line = a->GetNewLine()) != nullptr; delete[] line) aLines.push_back(line);
    }
    if (b) {
      b->Ticker();
      for (char* line; (line = b->GetNewLine()) != nullptr; delete[] line) {
        bLines.push_back(line);
        if (window.GetDialog()) window.AddLine(line);
      }
    }
  }
  // Frames until `done` holds, at most `frames` of them.
  bool TurnUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int i = 0; i < frames; i++) {
      if (done()) return true;
      Turn();
      const timespec tick = {0, 2 * 1000 * 1000};
      nanosleep(&tick, nullptr);
    }
    return done();
  }
  // A client started and connected with the join flag, frame by frame.
  CChatClient* Connected(const char* name, const char* second, XLONG userId) {
    auto* c = new CChatClient;
    EXPECT_EQ(c->Startup("127.0.0.1", port), 1) << LastError();
    EXPECT_TRUE(TurnUntil([&] { return c->Connect(userId, name, second, 1, 0) == 1; })) << name;
    return c;
  }
  // The user entries of A's list when it changed since the last look.
  void FollowUsers() {
    if (CLList* list = a->GetUserList(1)) {
      aUsers.clear();
      for (list->First(); list->Exists(); list->Next())
        aUsers.push_back(static_cast<const char*>(list->Get()));
    }
  }
  bool AListsBob(const std::string& channel) {
    FollowUsers();
    for (const std::string& u : aUsers)
      if (u == "bob<xy<" + channel) return true;
    return false;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  // The rows of B's window, "name:text" each.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (XLONG i = 0; i < CChatWindow::ROWS; i++)
      rows.push_back(std::string(window.GetDialog()->GetTextBuffer(CChatWindow::ID_NAME + i, 0)) +
                     ":" + window.GetDialog()->GetTextBuffer(CChatWindow::ID_TEXT + i, 0));
    return rows;
  }
  // The player clicks B's edit line, types `text` and presses Enter.
  void Type(const char* text) {
    player.Started();
    player.Click(kChatDialog, CChatWindow::ID_EDIT);
    player.Type(text);
    player.Key(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(TurnUntil([&] { return player.events.empty(); }));
  }

  // Both clients up, B under its window in "Lobby", A seeing B join.
  void StartBoth() {
    a = Connected("ann", "de", 1);
    ASSERT_TRUE(TurnUntil([&] { return a->GetUserList(0)->GetNumNodes() == 1; }));
    b = Connected("bob", "xy", 2);
    ASSERT_NE(window.Create(&panel, kChatDialog, b), nullptr) << LastError();
    ASSERT_TRUE(TurnUntil([&] { return AListsBob("Lobby"); }));
  }

  CDibScreen* screen = nullptr;
  CResData defaults, panel;
  FILE* server = nullptr;
  int port = 0;
  int serverPid = 0;
  CPlayerDriver player;
  CChatClient* a = nullptr;
  CChatClient* b = nullptr;
  CChatWindow window;
  std::vector<std::string> aLines, bLines, aUsers;
};
