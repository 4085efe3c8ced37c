// The FTP client against a scripted python3 server doing what real servers do only by chance:
// cut and joined replies, over-long lines, late refusals, bad passive replies, strangers on the
// active data port, short and long data, and silence (deadlines moved by the fake clock).
#include <string>
#include <vector>

#include "corvex/tests/comm/ftp_support.h"
#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

namespace {

constexpr size_t kSize = 40000;
constexpr XULONG kStart = 500000;

// Where the server falls silent: the test runs on real time up to there, then moves the clock.
enum Silence { NEVER, AFTER_CONNECT, AFTER_150, MID_DATA };

struct Row {
  const char* scenario;
  bool passive;
  Silence silence;
  XULONG event;      // the first event
  XULONG state;      // the state it leaves
  bool loggedIn;     // the login ends in state 5
  const char* text;  // part of the error text; null: no failed step
};

const Row kRows[] = {
    {"plain", true, NEVER, 1, 5, true, nullptr},
    {"plain", false, NEVER, 1, 5, true, nullptr},
    {"nosize", true, NEVER, 1, 5, true, nullptr},
    {"nosize", false, NEVER, 1, 5, true, nullptr},
    {"multiline", true, NEVER, 1, 5, true, nullptr},
    {"split", true, NEVER, 1, 5, true, nullptr},
    {"split", false, NEVER, 1, 5, true, nullptr},
    {"long2000", true, NEVER, 1, 5, true, nullptr},
    {"long5000", true, NEVER, 2, 1, false, "longer than 4096"},
    {"late4xx", true, NEVER, 2, 5, true, nullptr},
    {"refuse550", true, NEVER, 2, 5, true, nullptr},
    {"pasv300", true, NEVER, 2, 5, true, "outside 0 to 255"},
    {"intruder", false, NEVER, 1, 5, true, nullptr},
    {"short", true, NEVER, 2, 5, true, "closed after 39990 of 40000 bytes"},
    {"more", true, NEVER, 2, 5, true, "more data than it announced"},
    {"more", false, NEVER, 2, 5, true, "more data than it announced"},
    {"silent-greeting", true, AFTER_CONNECT, 2, 1, false, "did not answer in time"},
    {"silent-150", true, AFTER_150, 2, 5, true, "data connection timed out"},
    {"silent-150", false, AFTER_150, 2, 5, true, "data connection timed out"},
    {"silent-mid", true, MID_DATA, 2, 5, true, "data connection timed out"},
};

}  // namespace

class FtpScriptedTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    xTestSetFakeClock(true, kStart);
  }
  void TearDown() override {
    xTestSetFakeClock(false, 0);
    CorvexTest::TearDown();
  }

  bool Serve(FtpServerProcess& server, const char* scenario) {
    return server.Start(
        {"/usr/bin/python3", FtpSourceDir() + "ftp_scripted.py", scenario, std::to_string(kSize)},
        true);
  }
};

TEST_F(FtpScriptedTest, EachCaseEndsAsItShould) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.scenario) + (row.passive ? " passive" : " active"));
    FtpServerProcess server;
    ASSERT_TRUE(Serve(server, row.scenario));
    WriteFile("target.bin", "old");
    CFTP ftp;
    ASSERT_EQ(ftp.StartLog("ftp.log", 0), 1);
    FtpDriver d(ftp);
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.port, "user", "secret", row.passive ? 2 : 0), 1);

    if (row.silence == AFTER_CONNECT) {
      ASSERT_TRUE(d.Run([](const TFTPStatus& s) { return s.state == FTP_STATE_LOGIN; }));
    } else {
      ASSERT_TRUE(d.RunToReady());
      ASSERT_EQ(d.status.state == FTP_STATE_READY && d.events.empty(), row.loggedIn)
          << d.LastError();
    }
    if (row.loggedIn) {
      ASSERT_EQ(ftp.RetrieveFile("target.bin", "f(9).bin", 0), 1) << LastError();
      if (row.silence == AFTER_150) {
        ASSERT_TRUE(d.Run([](const TFTPStatus& s) { return s.expectedSize == kSize || s.event; }));
      }
      if (row.silence == MID_DATA) {
        ASSERT_TRUE(d.Run([](const TFTPStatus& s) { return s.received >= kSize / 2 || s.event; }));
      }
    }
    if (row.silence != NEVER) {
      // The deadline is 30 s of the client's clock, whatever the real time.
      const size_t before = d.events.size();
      int steps = 0;
      ASSERT_TRUE(d.Run(
          [&](const TFTPStatus& s) {
            steps++;
            return s.event != 0;
          },
          1000));
      EXPECT_EQ(before, 0u);
      EXPECT_GE(steps, 29);
      EXPECT_LE(steps, 32);
    } else if (row.loggedIn) {
      ASSERT_TRUE(d.RunToEvent());
    }

    ASSERT_FALSE(d.events.empty());
    EXPECT_EQ(d.events.front(), row.event);
    EXPECT_EQ(d.status.state, row.state);
    if (row.text) {
      ASSERT_FALSE(d.errors.empty());
      EXPECT_NE(d.LastError().find(row.text), std::string::npos) << d.LastError();
    } else {
      EXPECT_TRUE(d.errors.empty()) << d.LastError();
    }
    EXPECT_TRUE(ReadFile("target.bin") == (row.event == 1 ? FtpPayload(kSize) : "old"));
    EXPECT_FALSE(FtpFileExists("target.bin.part"));
    if (row.loggedIn) {
      const std::string log = ReadFile("ftp.log");
      EXPECT_EQ(log.find("USER user\r\n"), log.rfind("USER user\r\n"));
      EXPECT_NE(log.find("PASS xxxxx\n"), std::string::npos);
    }
    // Never blocked: a wait inside a step would show as a step of real seconds.
    EXPECT_LT(d.longestStepMs, 1000);

    // After an ended transfer the link still serves, or is down in state 1.
    ftp.Disconnect();
    ftp.GetStatus(&d.status);
    EXPECT_EQ(d.status.state, FTP_STATE_DISCONNECTED);
  }
}

namespace {

// The names below the test folder, sorted.
std::vector<std::string> Tree(const std::string& root) {
  return OutputLines("cd '" + root + "' && find . | sort");
}

}  // namespace

TEST_F(FtpScriptedTest, RefusedNamesSendAndCreateNothing) {
  FtpServerProcess server;
  ASSERT_TRUE(Serve(server, "plain"));
  CFTP ftp;
  ASSERT_EQ(ftp.StartLog("ftp.log", 0), 1);
  ASSERT_EQ(ftp.Connect("127.0.0.1", server.port, "user", "secret", FTP_PASSIVE), 1);
  FtpDriver d(ftp);
  ASSERT_TRUE(d.RunToReady());
  ASSERT_EQ(d.status.state, FTP_STATE_READY);

  struct Row {
    std::string local, remote, text;
  } const rows[] = {
      {"ok.bin", "a\r\nDELE b", "holds a line end"},
      {"ok.bin", "a\nb", "holds a line end"},
      {"ok.bin", std::string(200, 'r'), "longer than 128 characters"},
      {"../x", "f.bin", "climbs"},
      {"/abs/x", "f.bin", "absolute"},
      {"C:x", "f.bin", "drive"},
      {"a\\..\\b", "f.bin", "climbs"},
      {"a\x01z", "f.bin", "control byte"},
      {"", "f.bin", "missing"},
      {"ok.bin", "", "missing"},
  };
  const std::vector<std::string> before = Tree(dir);
  const std::string logBefore = ReadFile("ftp.log");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.local + " <- " + row.remote);
    EXPECT_EQ(ftp.RetrieveFile(row.local.c_str(), row.remote.c_str(), 0), 0);
    EXPECT_NE(LastError().find(row.text), std::string::npos) << LastError();
    ftp.GetStatus(&d.status);
    EXPECT_EQ(d.status.state, FTP_STATE_READY);
  }
  for (int i = 0; i < 20; i++) ftp.Update();
  EXPECT_EQ(ReadFile("ftp.log"), logBefore);
  EXPECT_EQ(Tree(dir), before);

  // Missing folders of an accepted name are made below the working folder.
  ASSERT_EQ(ftp.RetrieveFile("./sub/dir/f", "f.bin", 0), 1) << LastError();
  ASSERT_TRUE(d.RunToEvent());
  EXPECT_EQ(d.status.event, FTP_EVENT_DONE) << d.LastError();
  EXPECT_TRUE(ReadFile("sub/dir/f") == FtpPayload(kSize));
  // A name with "\" separators lands in the same place.
  ASSERT_EQ(ftp.RetrieveFile("sub\\dir\\g", "f.bin", 0), 1) << LastError();
  ASSERT_TRUE(d.RunToEvent());
  EXPECT_EQ(d.status.event, FTP_EVENT_DONE) << d.LastError();
  EXPECT_TRUE(ReadFile("sub/dir/g") == FtpPayload(kSize));
}

TEST_F(FtpScriptedTest, ConnectCanWaitInFrames) {
  FtpServerProcess server;
  ASSERT_TRUE(Serve(server, "plain"));
  CFTP ftp;
  EXPECT_EQ(ftp.Connect("127.0.0.1", server.port, "user\r\nDELE x", "pw", FTP_CONNECT_WAIT), 0);
  EXPECT_NE(LastError().find("line end"), std::string::npos);
  ASSERT_EQ(ftp.Connect("127.0.0.1", server.port, "user", "secret", FTP_CONNECT_WAIT), 1);
  TFTPStatus s;
  ftp.GetStatus(&s);
  EXPECT_EQ(s.state, FTP_STATE_LOGIN);
  FtpDriver d(ftp);
  ASSERT_TRUE(d.RunToReady());
  EXPECT_EQ(d.status.state, FTP_STATE_READY);

  // Nobody at the port: the connect fails inside Connect, with the text and state 1.
  server.Stop();
  const XUWORD closed = FtpFreePort();
  EXPECT_EQ(ftp.Connect("127.0.0.1", closed, "user", "secret", FTP_CONNECT_WAIT), 0);
  EXPECT_EQ(LastError(), "Unable to connection to the specfied ftp site");
  ftp.GetStatus(&s);
  EXPECT_EQ(s.state, FTP_STATE_DISCONNECTED);
}
