// The real-money way in against a Python stand-in of the info server (stdlib and crcmod, on
// 127.0.0.1) that checks every frame the launcher sends byte for byte: the licence window, the
// refusal, the info answer's form, the file map's sizes and blocks, and the update program
// started with the four values.
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>

#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/peak_memory.h"
#include "std/launcher/infoconnection.h"

namespace {}  // namespace

class InfoTest : public LauncherTest {
protected:
  void SetUp() override {
    LauncherTest::SetUp();
    WriteScript(install + "/main", Recorder(dir + "/main.out"));
    WriteScript(install + "/update", Recorder(dir + "/update.out"));
  }
  void TearDown() override {
    StopServer();
    LauncherTest::TearDown();
  }

  // Starts the stand-in with these steps (JSON objects) and points the kit at it.
  void Serve(const std::vector<std::string>& steps) {
    StopServer();
    std::string script = "[";
    for (size_t i = 0; i < steps.size(); i++) script += (i ? "," : "") + steps[i];
    WriteFile(dir + "/script.json", script + "]");
    for (const char* f : {"/port", "/log", "/handled"}) fs::remove(dir + f);
    server = fork();
    if (server == 0) {
      const std::string py = std::string(CORVEX_TESTS_SRC) + "/info_server.py";
      execl("/usr/bin/python3", "python3", py.c_str(), (dir + "/port").c_str(),
            (dir + "/script.json").c_str(), (dir + "/log").c_str(), (dir + "/handled").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_TRUE(WaitForFile(dir + "/port"));
    HoldFramesFor(server, dir + "/port", dir + "/handled");
    SetString(CLauncher::STR_INFOHOST, "127.0.0.1");
    SetString(CLauncher::STR_INFOPORT, ReadFile(dir + "/port"));
  }
  // What the stand-in found.
  std::string ServerLog() {
    WaitForFile(dir + "/log");
    return ReadFile(dir + "/log");
  }
  void StopServer() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = -1;
  }
  static std::string Expect(const std::string& t) { return "{\"expect\": " + Json(t) + "}"; }
  static std::string Send(const std::string& t) { return "{\"send\": " + Json(t) + "}"; }
  std::string ExpectMap() { return "{\"expect_map\": " + Json(install + "/srvmap.lst") + "}"; }

  // Steps through the main window and the licence into the real-money flow, with the update
  // procedure switched off (the flow then ends after the file map).
  void EnterRealMoney(CFrameScript& script) {
    script.steps.push_back([] {
      glb->debugByte = 1;
      return true;
    });
    Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_REALMONEY);
    Click(script, CLauncher::DLG_LICENCE, CLauncher::BTN_ACCEPT);
  }
  // Reads the message window's text, closes it and then the launcher.
  void MessageThenQuit(CFrameScript& script, std::string* text) {
    Read(script, CLauncher::DLG_MESSAGE, 102, text);
    Click(script, CLauncher::DLG_MESSAGE, 101);
    Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
  }
  pid_t server = -1;
  const std::string kMap = "{ = FileFtps\n    ftp = \"127.0.0.1\", user, \"pa ss\", \"a dir\"\n}\n";
};

TEST_F(InfoTest, LicenceDeclinedReturnsToTheMainWindowAndAcceptedRunsTheFlow) {
  Serve({Expect("RequestConnection = ORLA Casino"), Send("Connection = Accepted"),
         Expect("RequestInfo = ORLA Casino"),
         // Dropped: not the launcher's form; then the answer it takes.
         Send("Info = x,y;z a,b"), Send("Info = casino.example.com,4000;Chat = chat.example.com,4001"),
         ExpectMap(), "{\"send_map\": " + Json(kMap) + ", \"pieces\": 2}", "{\"wait_close\": 1}"});
  CFrameScript script;
  bool licenceShown = false, mainHidden = false, mainBack = false;
  script.steps.push_back([] {
    glb->debugByte = 1;
    return true;
  });
  Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_REALMONEY);
  script.steps.push_back([&] {
    CDialog* main = Window(CLauncher::DLG_MAIN);
    licenceShown = Window(CLauncher::DLG_LICENCE) != nullptr;
    mainHidden = main && (main->GetFlags() & XWIN_HIDDEN);
    return licenceShown;
  });
  Click(script, CLauncher::DLG_LICENCE, CLauncher::BTN_DECLINE);
  script.steps.push_back([&] {
    CDialog* main = Window(CLauncher::DLG_MAIN);
    mainBack = !Window(CLauncher::DLG_LICENCE) && main && !(main->GetFlags() & XWIN_HIDDEN);
    return mainBack;
  });
  Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_REALMONEY);
  Click(script, CLauncher::DLG_LICENCE, CLauncher::BTN_ACCEPT);
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  EXPECT_TRUE(licenceShown);
  EXPECT_TRUE(mainHidden);
  EXPECT_TRUE(mainBack);
  EXPECT_EQ(ServerLog(), "OK");
  EXPECT_EQ(exitMode, CLauncher::EXIT_UPDATE);
  // The map as the stand-in wrote it, kept private; the update program gets the four values.
  EXPECT_EQ(ReadFile(install + "/srvmap.lst"), kMap);
  struct stat st {};
  ASSERT_EQ(stat((install + "/srvmap.lst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(WaitForFile(dir + "/update.out.pid"));
  EXPECT_EQ(ReadFile(dir + "/update.out"),
            install + "\n4\ncasino.example.com\n4000\nchat.example.com\n4001\n");
  EXPECT_FALSE(fs::exists(dir + "/main.out"));
}

TEST_F(InfoTest, LicenceAcceptedOnceIsNotAskedAgainInTheSameRun) {
  // Nothing listens on the info server's port: each try ends in the message window.
  Serve({"{\"wait_close\": 1}"});
  StopServer();
  CFrameScript script;
  EnterRealMoney(script);
  std::string first, second;
  Read(script, CLauncher::DLG_MESSAGE, 102, &first);
  Click(script, CLauncher::DLG_MESSAGE, 101);
  Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_REALMONEY);
  bool askedAgain = false;
  script.steps.push_back([&] {
    askedAgain = askedAgain || Window(CLauncher::DLG_LICENCE) != nullptr;
    if (!Window(CLauncher::DLG_MESSAGE) && !askedAgain) return false;
    second = Text(CLauncher::DLG_MESSAGE, 102);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return true;
  });
  RunLauncher();
  EXPECT_TRUE(script.steps.empty());
  EXPECT_FALSE(askedAgain);
  EXPECT_EQ(first, "Unable to connect to the casino. Please try again later.");
  EXPECT_EQ(second, first);
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
}

TEST_F(InfoTest, RefusalShowsItsReasonAndNothingStarts) {
  Serve({Expect("RequestConnection = ORLA Casino"), Send("Connection = Refused = Server full"),
         "{\"wait_close\": 1}"});
  CFrameScript script;
  EnterRealMoney(script);
  std::string text;
  MessageThenQuit(script, &text);
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  EXPECT_EQ(text, "Server full");
  EXPECT_EQ(ServerLog(), "OK");
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
  ASSERT_TRUE(AwaitStartedPrograms({server}));
  EXPECT_FALSE(fs::exists(dir + "/update.out"));
}

// The request to be let in goes out only after more than 30 turns connected, and the wait for
// its answer then counts its own 2000 turns, whatever the connect took.
TEST_F(InfoTest, ConnectionRequestWaitsItsConnectedTurnsAndThenItsAnswerTurns) {
  Serve({Expect("RequestConnection = ORLA Casino"), "{\"wait_close\": 1}"});
  CFrameScript script;
  EnterRealMoney(script);
  long connecting = -1, waiting = -1, shown = -1;
  const auto shows = [&](const char* text, long* frame) {
    return [&script, text, frame] {
      if (!Window(CLauncher::DLG_PROGRESS) || Text(CLauncher::DLG_PROGRESS, 121) != text)
        return false;
      *frame = script.frames;
      return true;
    };
  };
  script.steps.push_back(shows("Connecting to the casino...", &connecting));
  script.steps.push_back(shows("Waiting for the casino to answer...", &waiting));
  script.steps.push_back([&] {
    if (!Window(CLauncher::DLG_MESSAGE)) return false;
    shown = script.frames;
    return true;
  });
  std::string text;
  MessageThenQuit(script, &text);
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  EXPECT_EQ(text, "The casino did not answer. Please try again later.");
  EXPECT_GT(waiting - connecting, CInfoConnection::CONNECTED_TURNS);
  EXPECT_GE(shown - waiting, CInfoConnection::WAIT_TURNS - 2);
  EXPECT_LE(shown - waiting, CInfoConnection::WAIT_TURNS + 5);
  EXPECT_EQ(ServerLog(), "OK");
}

TEST_F(InfoTest, InfoAnswersOutOfFormAreDroppedUntilTheWaitEnds) {
  const std::string longValue(100, 'v');
  Serve({Expect("RequestConnection = ORLA Casino"), Send("Connection = Accepted"),
         Expect("RequestInfo = ORLA Casino"),
         Send("Info = a,b;c"),                                    // 7 characters after the "="
         Send("Info = host,4000;Chat chat,4001"),                 // no second "="
         Send("Info = host;4000,Chat = chat,4001"),               // ";" before ","
         Send("Info = host,4000,Chat = chat;4001"),               // "=" and "," out of order
         Send("Info = " + longValue + ",4000;Chat = chat,4001"),  // a value of 100 characters
         // Values the update program would take for something else: an option, no port, a
         // port out of range, a host with a blank.
         Send("Info = -oProxy,4000;Chat = chat,4001"), Send("Info = host,40x0;Chat = chat,4001"),
         Send("Info = host,70000;Chat = chat,4001"), Send("Info = host,4000;Chat = ch at,4001"),
         Send("Info = host,4000;Chat = chat,0"),
         "{\"wait_close\": 1}"});
  CFrameScript script;
  EnterRealMoney(script);
  long requested = -1, shown = -1;
  std::string text;
  script.steps.push_back([&] {
    if (!Window(CLauncher::DLG_PROGRESS) ||
        Text(CLauncher::DLG_PROGRESS, 121) != "Receiving the connection data...")
      return false;
    requested = script.frames;
    return true;
  });
  script.steps.push_back([&] {
    if (!Window(CLauncher::DLG_MESSAGE)) return false;
    shown = script.frames;
    return true;
  });
  MessageThenQuit(script, &text);
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  EXPECT_EQ(text, "The casino did not send the connection data. Please try again later.");
  EXPECT_GE(shown - requested, CInfoConnection::WAIT_TURNS - 2);
  // A dropped answer takes a turn of its own: ten of them.
  EXPECT_LE(shown - requested, CInfoConnection::WAIT_TURNS + 10);
  EXPECT_EQ(ServerLog(), "OK");
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
}

TEST_F(InfoTest, FileMapSizesOutOfRangeAndOverlongMapsAreRefused) {
  const std::vector<std::string> answers = {
      Send("Filesize = 0"),
      Send("Filesize = 1"),
      Send("Filesize = -1"),
      Send("Filesize = 1099511627776"),
      Send("Filesize = 16777217"),
      // More bytes than announced.
      "{\"send_map\": " + Json(kMap) + ", \"extra\": 3, \"announce\": 20}",
      // A map that would unpack to more than 16 MiB.
      "{\"send_bomb\": 16777217}",
  };
  WriteFile(install + "/srvmap.lst", "old map\n");
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    Serve({Expect("RequestConnection = ORLA Casino"), Send("Connection = Accepted"),
           Expect("RequestInfo = ORLA Casino"), Send("Info = host,1;Chat = chat,2"), ExpectMap(),
           answer, "{\"wait_close\": 1}"});
    CFrameScript script;
    EnterRealMoney(script);
    std::string text;
    MessageThenQuit(script, &text);
    EXPECT_EQ(RunLauncher(), 1) << LastError();
    EXPECT_EQ(text, "Unable to receive the list of files. Please try again later.");
    EXPECT_EQ(ServerLog(), "OK");
    EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
    EXPECT_EQ(ReadFile(install + "/srvmap.lst"), "old map\n");
  }
}

// The largest map taken is unpacked straight into its file: its text never stood in memory
// beside the packed map.
TEST_F(InfoTest, TheLargestMapIsWrittenWithoutHoldingItsText) {
  constexpr size_t kSize = CInfoConnection::MAP_MAX_SIZE;
  // The peak of a run over a small map, the first time and again, and over the largest map.
  const std::string small = "{\"send_map\": " + Json(kMap) + "}";
  std::vector<size_t> grown;
  for (const std::string& answer :
       {small, small, "{\"send_bomb\": " + std::to_string(kSize) + "}"}) {
    Serve({Expect("RequestConnection = ORLA Casino"), Send("Connection = Accepted"),
           Expect("RequestInfo = ORLA Casino"), Send("Info = host,1;Chat = chat,2"), ExpectMap(),
           answer, "{\"wait_close\": 1}"});
    CFrameScript script;
    EnterRealMoney(script);
    // Memory freed by the runs before goes back, so a run's blocks are its own pages.
    malloc_trim(0);
    PeakSinceLast();
    const size_t before = ResidentNow();
    EXPECT_EQ(RunLauncher(), 1) << LastError();
    grown.push_back(PeakSinceLast() - before);
    EXPECT_EQ(ServerLog(), "OK");
    EXPECT_EQ(exitMode, CLauncher::EXIT_UPDATE);
  }
  EXPECT_EQ(ReadFile(install + "/srvmap.lst"), std::string(kSize, 'A'));
#ifndef CORVEX_SANITIZE
  // Over what a run takes again: the packed map (2 MiB here) and its frame; the text took 16 MiB
  // more.
  EXPECT_LT(grown[2], grown[1] + kSize / 2) << grown[0] << " " << grown[1] << " " << grown[2];
#endif
}

TEST_F(InfoTest, SkipLeavesTheMapAsItIs) {
  const std::string old = std::string("{ = FileFtps\n}\n\x01\xff tail", 20);
  WriteFile(install + "/srvmap.lst", old);
  Serve({Expect("RequestConnection = ORLA Casino"), Send("Connection = Accepted"),
         Expect("RequestInfo = ORLA Casino"), Send("Info = host,1;Chat = chat,2"), ExpectMap(),
         Send("Skip"), "{\"wait_close\": 1}"});
  CFrameScript script;
  EnterRealMoney(script);
  EXPECT_EQ(RunLauncher(), 1) << LastError();
  EXPECT_EQ(ServerLog(), "OK");
  EXPECT_EQ(exitMode, CLauncher::EXIT_UPDATE);
  EXPECT_EQ(ReadFile(install + "/srvmap.lst"), old);
  ASSERT_TRUE(WaitForFile(dir + "/update.out"));
  EXPECT_EQ(ReadFile(dir + "/update.out"), install + "\n4\nhost\n1\nchat\n2\n");
}
