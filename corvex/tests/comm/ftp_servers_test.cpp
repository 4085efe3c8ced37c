// The FTP client against real servers started on 127.0.0.1 at their own ports: vsftpd
// (anonymous, multi-line banner, sizes announced) and pyftpdlib (a user and password, no size
// announced). Every download is compared with the served file and with curl's download.
#include <sys/resource.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "corvex/tests/comm/ftp_support.h"
#include "corvex/tests/support/fixture.h"

namespace {

const char kUser[] = "alice";
const char kPassword[] = "s3cret-Word";
// Covers an empty file, one byte, one below, at and one above 16384, and 2 MiB (2u << 20 =
// 2097152).
const size_t kSizes[] = {0, 1, 16383, 16384, 16385, 2u << 20};

// For example, 16385 gives "f16385.bin".
std::string Name(size_t size) { return "f" + std::to_string(size) + ".bin"; }

}  // namespace

class FtpServersTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    served = dir + "/served";
    mkdir(served.c_str(), 0755);
    // vsftpd drops to its unprivileged user inside the served folder.
    chmod(dir.c_str(), 0755);
    // Each size is served with its own random bytes.
    for (size_t size : kSizes) Serve(Name(size), RandomBytes(size));
  }

  void Serve(const std::string& name, const std::string& data) {
    WriteFile("served/" + name, data);
    chmod((served + "/" + name).c_str(), 0644);
  }

  static std::string RandomBytes(size_t size) {
    // Seeded from the size, so each file's content is the same on every run.
    std::mt19937 gen(static_cast<unsigned>(size) + 1);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
  }

  // Logs in; true in state 5 without an event.
  static bool LogIn(CFTP& ftp, XUWORD port, const char* user, const char* password, XULONG flags) {
    // A refused Connect returns false without running the driver.
    if (!ftp.Connect("127.0.0.1", port, user, password, flags)) return false;
    FtpDriver d(ftp);
    // Requiring no event matters because a refused login still reaches state 5 with an event, as
    // PyftpdlibRefusals shows.
    return d.RunToReady() && d.status.state == FTP_STATE_READY && d.events.empty();
  }

  // Downloads every served size into got/ and compares with the served file and curl's copy.
  void FetchAll(CFTP& ftp, const std::string& urlBase, bool active, const char* mode) {
    for (size_t size : kSizes) {
      SCOPED_TRACE(std::string(mode) + " " + Name(size));
      // Downloads go to got/<mode>/, which the client must create below the working folder.
      const std::string local = std::string("got/") + mode + "/" + Name(size);
      ASSERT_EQ(ftp.RetrieveFile(local.c_str(), Name(size).c_str(), 0), 1) << LastError();
      // A fresh driver per file, so its events and errors belong to this download only.
      FtpDriver d(ftp);
      ASSERT_TRUE(d.RunToEvent());
      EXPECT_EQ(d.status.event, FTP_EVENT_DONE) << d.LastError();
      EXPECT_EQ(d.status.state, FTP_STATE_READY);
      // The received count must match the size exactly, including 0 for the empty file.
      EXPECT_EQ(d.status.received, size);
      const std::string ours = ReadFile(local);
      EXPECT_TRUE(ours == ReadFile("served/" + Name(size)));
      const std::string curled = dir + "/curl-" + mode + "-" + Name(size);
      // curl uses the same mode as our client, and its copy is a second, independent reading of
      // the served file.
      ASSERT_TRUE(CurlFetch(urlBase + Name(size), curled, active));
      EXPECT_TRUE(ours == FtpReadFile(curled));
    }
  }

  std::string served;
};

TEST_F(FtpServersTest, PyftpdlibPassiveAndActive) {
  FtpServerProcess server;
  ASSERT_TRUE(StartPyftpd(server, served, kUser, kPassword));
  // curl needs the user and password in the URL, since pyftpdlib has no anonymous login here.
  const std::string url = "ftp://" + std::string(kUser) + ":" + kPassword +
                          "@127.0.0.1:" + std::to_string(server.port) + "/";
  for (const bool active : {false, true}) {
    CFTP ftp;
    // The log survives Connect, which sets up the rest of the client afresh.
    ASSERT_EQ(ftp.StartLog("ftp.log", 1), 1);
    ASSERT_TRUE(LogIn(ftp, server.port, kUser, kPassword, active ? 0 : FTP_PASSIVE));
    FetchAll(ftp, url, active, active ? "active" : "passive");
    TFTPStatus s;
    ftp.GetStatus(&s);
    // Holds after the last download, whose 150 reply from pyftpdlib carries no size.
    EXPECT_EQ(s.expectedSize, 0u);  // pyftpdlib names no size
  }
  const std::string log = ReadFile("ftp.log");
  // The password shows only masked, and the raw text appears nowhere in the log across both
  // connections.
  EXPECT_NE(log.find("PASS xxxxx\n"), std::string::npos);
  EXPECT_EQ(log.find(kPassword), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat("ftp.log", &st), 0);
  // The log is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FtpServersTest, VsftpdPassiveAndActive) {
  // The name has its own "(7)", so the 150 reply holds two bracketed groups; expectedSize 1 below
  // shows the size came from "(1 bytes)".
  Serve("r(7).bin", "R");
  FtpServerProcess server;
  ASSERT_TRUE(StartVsftpd(server, dir, served));
  const std::string url = "ftp://127.0.0.1:" + std::to_string(server.port) + "/";
  for (const bool active : {false, true}) {
    CFTP ftp;
    ASSERT_EQ(ftp.StartLog("ftp.log", 0), 1);
    ASSERT_TRUE(LogIn(ftp, server.port, "anonymous", "guest@", active ? 0 : FTP_PASSIVE));
    // The banner's lines form one reply, answered once.
    const std::string log = ReadFile("ftp.log");
    EXPECT_NE(log.find("220-Welcome to the test site."), std::string::npos);
    EXPECT_NE(log.find("USER anonymous\r\n"), std::string::npos);
    // First and last match are the same, so USER was sent once although the banner spans several
    // lines.
    EXPECT_EQ(log.find("USER anonymous\r\n"), log.rfind("USER anonymous\r\n"));
    FetchAll(ftp, url, active, active ? "active" : "passive");

    // "150 ... r(7).bin (1 bytes)." and often "226" in the same read.
    ASSERT_EQ(ftp.RetrieveFile("r.bin", "r(7).bin", 0), 1);
    FtpDriver d(ftp);
    ASSERT_TRUE(d.RunToEvent());
    EXPECT_EQ(d.status.event, FTP_EVENT_DONE) << d.LastError();
    EXPECT_EQ(d.status.expectedSize, 1u);
    EXPECT_EQ(ReadFile("r.bin"), "R");
  }
}

TEST_F(FtpServersTest, PyftpdlibRefusals) {
  FtpServerProcess server;
  ASSERT_TRUE(StartPyftpd(server, served, kUser, kPassword));
  {
    CFTP ftp;
    // A wrong password still lets Connect return 1; the refusal comes later as an event, with the
    // state left at 5.
    ASSERT_EQ(ftp.Connect("127.0.0.1", server.port, kUser, "wrong", FTP_PASSIVE), 1);
    FtpDriver d(ftp);
    ASSERT_TRUE(d.RunToEvent());
    EXPECT_EQ(d.status.event, FTP_EVENT_LOGIN_REFUSED);
    EXPECT_EQ(d.status.state, FTP_STATE_READY);
  }
  for (const bool active : {false, true}) {
    CFTP ftp;
    ASSERT_TRUE(LogIn(ftp, server.port, kUser, kPassword, active ? 0 : FTP_PASSIVE));
    WriteFile("keep.bin", "the old file");
    // A missing remote file ends in FAILED, leaves the old local file as it was, and leaves no
    // .part file behind.
    ASSERT_EQ(ftp.RetrieveFile("keep.bin", "missing.bin", 0), 1);
    FtpDriver d(ftp);
    ASSERT_TRUE(d.RunToEvent());
    EXPECT_EQ(d.status.event, FTP_EVENT_FAILED);
    EXPECT_EQ(d.status.state, FTP_STATE_READY);
    EXPECT_EQ(ReadFile("keep.bin"), "the old file");
    EXPECT_FALSE(FtpFileExists("keep.bin.part"));
    // The link serves the next file.
    ASSERT_EQ(ftp.RetrieveFile("keep.bin", Name(16385).c_str(), 0), 1);
    ASSERT_TRUE(d.RunToEvent());
    EXPECT_EQ(d.status.event, FTP_EVENT_DONE);
    EXPECT_TRUE(ReadFile("keep.bin") == ReadFile("served/" + Name(16385)));
  }
}

TEST_F(FtpServersTest, PassiveAddressIsNotTrusted) {
  FtpServerProcess server;
  ASSERT_TRUE(StartPyftpd(server, served, kUser, kPassword, "127.0.0.2"));
  CFTP ftp;
  ASSERT_EQ(ftp.StartLog("ftp.log", 0), 1);
  ASSERT_TRUE(LogIn(ftp, server.port, kUser, kPassword, FTP_PASSIVE));
  ASSERT_EQ(ftp.RetrieveFile("m.bin", Name(16384).c_str(), 0), 1);
  FtpDriver d(ftp);
  ASSERT_TRUE(d.RunToEvent());
  // DONE shows the data connection went to the control peer, not to the address in the 227 reply.
  EXPECT_EQ(d.status.event, FTP_EVENT_DONE) << d.LastError();
  EXPECT_TRUE(ReadFile("m.bin") == ReadFile("served/" + Name(16384)));
  // The server named 127.0.0.2, where nothing listens; the data came from the control peer.
  EXPECT_NE(ReadFile("ftp.log").find("227 Entering passive mode (127,0,0,2,"), std::string::npos);
}

TEST_F(FtpServersTest, FailedWritesLeaveNothing) {
  // 1 MiB, well above the 64 KiB file size limit the child sets.
  Serve("big.bin", RandomBytes(1u << 20));
  FtpServerProcess server;
  ASSERT_TRUE(StartPyftpd(server, served, kUser, kPassword));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // The child takes the size limit so the test process is not bound by it; results go back through
  // the pipe as text.
  const pid_t child = fork();
  if (child == 0) {
    // A file size limit of 64 KiB; the signal ignored, so writes past it fail with EFBIG.
    const rlimit limit = {64 << 10, 64 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    std::string report = "no login";
    CFTP ftp;
    if (LogIn(ftp, server.port, kUser, kPassword, FTP_PASSIVE) &&
        ftp.RetrieveFile("big.bin", "big.bin", 0)) {
      FtpDriver d(ftp);
      d.RunToEvent();
      report = std::to_string(d.status.event) + " " + d.LastError();
    }
    // _exit leaves the child without running the parent's cleanup; exit code 2 marks a failed
    // report write.
    if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(2);
    _exit(0);
  }
  // The parent closes its write end, so read returns 0 once the child has exited.
  close(pipeEnds[1]);
  std::string report;
  char buf[512];
  ssize_t n;
  while ((n = read(pipeEnds[0], buf, sizeof(buf))) > 0) report.append(buf, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Event 2 is what the failing rows of the scripted test expect, followed by the error text.
  EXPECT_EQ(report.substr(0, 2), "2 ") << report;
  EXPECT_NE(report.find("Unable to write the file \"big.bin\""), std::string::npos) << report;
  // Neither the target nor its partial file may remain after the failed write.
  EXPECT_FALSE(FtpFileExists("big.bin"));
  EXPECT_FALSE(FtpFileExists("big.bin.part"));
}
