#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/session.h"

namespace fs = std::filesystem;

namespace {

std::string Cwd() {
  char buf[4096];
  return getcwd(buf, sizeof(buf)) ? buf : "";
}

// Waits up to 10 s for a file that a started program writes.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000; i++) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// A program that writes its argument count and arguments, one a line, to `out` (atomically),
// then its process id to `out.pid` (atomically too: a reader may come between create and write).
const char kRecorder[] =
    "{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> \"$REC.tmp\"\n"
    "mv \"$REC.tmp\" \"$REC\"\n"
    "echo $$ > \"$REC.pid.tmp\"\n"
    "mv \"$REC.pid.tmp\" \"$REC.pid\"\n";

class SystemTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    oldPath = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("REC");
    CorvexTest::TearDown();
  }
  std::string oldPath;
};

}  // namespace

TEST_F(SystemTest, WorkingDirectoryUpTo256Bytes) {
  char* d = xGetWorkingDirectory();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(d), Cwd());
  EXPECT_EQ(xFreeMem(d, __FILE__, __LINE__), 1);

  // Folders that make the path exactly 256 and then 257 bytes long.
  const size_t room = 256 - Cwd().size() - 1;
  ASSERT_GT(room, 2u);
  const std::string exact = std::string(room, 'e');
  ASSERT_EQ(mkdir(exact.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((exact + "/x").c_str(), 0755), 0);
  ASSERT_EQ(xSetWorkingDirectory(exact.c_str()), 1);
  d = xGetWorkingDirectory();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(strlen(d), 256u);
  xFreeMem(d, __FILE__, __LINE__);

  ASSERT_EQ(xSetWorkingDirectory("x"), 1);
  ASSERT_EQ(Cwd().size(), 258u);
  EXPECT_EQ(xGetWorkingDirectory(), nullptr);
  EXPECT_NE(LastError().find("xGetWorkingDirectory:"), std::string::npos);
  ASSERT_EQ(xSetWorkingDirectory(dir.c_str()), 1);
}

TEST_F(SystemTest, SetWorkingDirectoryAndDirectoryExists) {
  WriteFile("file", "x");
  ASSERT_EQ(mkdir("sub", 0755), 0);
  EXPECT_EQ(xDoDirectoryExists("sub"), 1);
  EXPECT_EQ(xDoDirectoryExists("file"), 0);
  EXPECT_EQ(xDoDirectoryExists("missing"), 0);
  EXPECT_EQ(Cwd(), dir);

  EXPECT_EQ(xSetWorkingDirectory("missing"), 0);
  EXPECT_EQ(LastError(), "xSetWorkingDirectory: Unable to set the directory");
  EXPECT_EQ(Cwd(), dir);
  EXPECT_EQ(xSetWorkingDirectory("sub"), 1);
  EXPECT_EQ(Cwd(), dir + "/sub");
}

TEST_F(SystemTest, CreateDirsForFileKeepsWorkingFolder) {
  struct Case {
    const char* path;
    const char* made;  // the deepest folder that must exist afterwards
  } cases[] = {
      {"a/b/f", "a/b"},
      {"./c/", "c"},
      {"d\\e\\f.txt", "d/e"},
      {"g//h///file", "g/h"},
      {"/abs/f", "abs"},  // leading separators are passed over: made below
                          // the current folder
      {"k:m/f", "m"},     // a drive prefix is not used
      {"plainfile", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(xCreateDirsForFile(c.path), 1);
    EXPECT_EQ(Cwd(), dir);
    if (c.made) {
      EXPECT_TRUE(fs::is_directory(c.made));
    }
  }
  EXPECT_FALSE(fs::exists("a/b/f"));
  EXPECT_FALSE(fs::exists("plainfile"));
  // Existing folders are fine.
  EXPECT_EQ(xCreateDirsForFile("a/b/other"), 1);
}

TEST_F(SystemTest, CreateDirsForFileBlockedByFile) {
  WriteFile("a", "not a folder");
  EXPECT_EQ(xCreateDirsForFile("a/b/f"), 0);
  EXPECT_EQ(LastError(), "Unable to create dir a/b/. Errorcode: 17");
  EXPECT_EQ(Cwd(), dir);
  EXPECT_EQ(ReadFile("a"), "not a folder");
}

TEST_F(SystemTest, LastWriteTimeIn100nsSince1601) {
  WriteFile("f", "x");
  ASSERT_EQ(std::system("touch -d '2001-02-03 04:05:06.5 UTC' f"), 0);
  XULONG t[2] = {0, 0};
  ASSERT_EQ(xFileGetLastWriteTime("f", t), 1);
  const unsigned long long v = (static_cast<unsigned long long>(t[1]) << 32) | t[0];
  EXPECT_EQ(v, 126256467065000000ULL);

  EXPECT_EQ(xFileGetLastWriteTime("missing", t), 0);
  EXPECT_EQ(LastCode(), XERR_OPEN);
}

TEST_F(SystemTest, ExecuteFileGivesWordsNeverAShell) {
  WriteScript("stub", kRecorder);
  setenv("REC", (dir + "/out").c_str(), 1);
  // A bare name found in the working folder starts from there.
  ASSERT_EQ(xExecuteFile("stub", "x; touch pwned"), 1) << LastError();
  ASSERT_TRUE(WaitForFile("out"));
  EXPECT_EQ(ReadFile("out"), "3\nx;\ntouch\npwned\n");
  EXPECT_FALSE(fs::exists("pwned"));

  ASSERT_TRUE(WaitForFile("out.pid"));
  // Blanks in runs, quotes and $ stay plain.
  fs::remove("out");
  fs::remove("out.pid");
  ASSERT_EQ(xExecuteFile((dir + "/stub").c_str(), "  'a  b' $HOME\t`id` "), 1);
  ASSERT_TRUE(WaitForFile("out"));
  EXPECT_EQ(ReadFile("out"), "4\n'a\nb'\n$HOME\n`id`\n");
  // Let the stub finish before the folder goes.
  EXPECT_TRUE(WaitForFile("out.pid"));
}

TEST_F(SystemTest, ExecuteFileSearchesPath) {
  ASSERT_EQ(mkdir("bin", 0755), 0);
  WriteScript("bin/corvex-stub", kRecorder);
  setenv("PATH", (dir + "/bin:" + oldPath).c_str(), 1);
  setenv("REC", (dir + "/out").c_str(), 1);
  ASSERT_EQ(xExecuteFile("corvex-stub", nullptr), 1) << LastError();
  ASSERT_TRUE(WaitForFile("out"));
  EXPECT_EQ(ReadFile("out"), "0\n");
  EXPECT_TRUE(WaitForFile("out.pid"));
}

TEST_F(SystemTest, ExecuteFileFailuresUseTheTable) {
  WriteFile("plain.txt", "text");
  WriteFile("garbage", "\x7f\x01 not a program\n");
  chmod("garbage", 0755);
  struct Case {
    const char* file;
    const char* params;
    const char* text;
  } cases[] = {
      {"corvex-no-such-program", "a b",
       "Unable to execute file (corvex-no-such-program a b) The specified file was not found."},
      {"plain.txt", "x",
       "Unable to execute file (plain.txt x) The operating system denied access to the specified "
       "file."},
      {"plain.txt/prog", "",
       "Unable to execute file (plain.txt/prog ) The specified path was not found."},
      {"garbage", "-v",
       "Unable to execute file (garbage -v) The .exe file is invalid (non-Win32® .exe or error in "
       ".exe image)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(xExecuteFile(c.file, c.params), 0);
    EXPECT_EQ(LastError(), c.text);
  }
}

TEST_F(SystemTest, ExecuteFileReapsEndedChildren) {
  WriteScript("stub", kRecorder);
  setenv("REC", (dir + "/out").c_str(), 1);
  ASSERT_EQ(xExecuteFile("stub", ""), 1);
  ASSERT_TRUE(WaitForFile("out.pid"));
  const pid_t pid = std::stoi(ReadFile("out.pid"));
  // Wait until it has ended (a zombie until someone waits for it).
  std::string state;
  for (int i = 0; i < 1000 && state != "Z"; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    state = close == std::string::npos ? "" : stat.substr(close + 2, 1);
  }
  ASSERT_EQ(state, "Z");
  xReapChildren();
  EXPECT_EQ(kill(pid, 0), -1);
}

TEST_F(SystemTest, ExecuteArgsPassesEachArgumentWholeAndDetachesOnRequest) {
  WriteScript("stub", kRecorder + std::string("sleep 5\n"));
  setenv("REC", (dir + "/out").c_str(), 1);
  const char* args[] = {"a b", "", "x; touch pwned", "$HOME", nullptr};
  for (XULONG flags : {0u, static_cast<XULONG>(XEXEC_DETACH)}) {
    SCOPED_TRACE(flags);
    fs::remove("out");
    fs::remove("out.pid");
    ASSERT_EQ(xExecuteArgs("stub", args, flags), 1) << LastError();
    ASSERT_TRUE(WaitForFile("out.pid"));
    EXPECT_EQ(ReadFile("out"), "4\na b\n\nx; touch pwned\n$HOME\n");
    std::string pidText;
    for (int i = 0; i < 1000 && pidText.find('\n') == std::string::npos; i++)
      pidText = ReadFile("out.pid");
    const pid_t pid = std::stoi(pidText);
    // Detached, the child leads a session of its own; else it stays in ours.
    EXPECT_EQ(SessionOf(pid), flags ? pid : getsid(0));
    kill(pid, SIGKILL);
  }
  EXPECT_FALSE(fs::exists("pwned"));
  // No arguments at all, and a missing program.
  fs::remove("out");
  fs::remove("out.pid");
  ASSERT_EQ(xExecuteArgs("stub", nullptr, 0), 1);
  ASSERT_TRUE(WaitForFile("out"));
  EXPECT_EQ(ReadFile("out"), "0\n");
  EXPECT_TRUE(WaitForFile("out.pid"));
  EXPECT_EQ(xExecuteArgs("corvex-no-such-program", args, XEXEC_DETACH), 0);
  EXPECT_EQ(LastError(),
            "Unable to execute file (corvex-no-such-program) The specified file was not found.");
}

TEST_F(SystemTest, MakeExecutableGivesEveryoneRunAndOnlyTheOwnerWrite) {
  char temp[256];
  ASSERT_EQ(xFileTempBeside("prog", temp, sizeof(temp)), 1);
  struct stat st {};
  ASSERT_EQ(stat(temp, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(xFileMakeExecutable(temp), 1) << LastError();
  ASSERT_EQ(stat(temp, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // The mode goes with the file when it replaces its target.
  ASSERT_EQ(xFileReplaceWith("prog", temp), 1);
  ASSERT_EQ(stat("prog", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(xFileMakeExecutable("missing"), 0);
  EXPECT_NE(LastError().find("Unable to make missing executable"), std::string::npos);
}

TEST_F(SystemTest, ShowUrlPassesOnlyWebAddressesWhole) {
  ASSERT_EQ(mkdir("bin", 0755), 0);
  WriteScript("bin/xdg-open", kRecorder);
  setenv("PATH", (dir + "/bin:" + oldPath).c_str(), 1);
  setenv("REC", (dir + "/out").c_str(), 1);
  const char* refused[] = {
      "file:///etc/passwd",
      "javascript:x",
      "https://example.com/\nx",
      "https://a\x7f",
      "ftp://example.com/",
      "httpx://a",
      "",
      nullptr,
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url ? url : "(null)");
    EXPECT_EQ(xShowURL(url), 0);
  }
  const char good[] = "HTTPS://example.com/a b?x=1&y=2;z|w";
  ASSERT_EQ(xShowURL(good), 1);
  ASSERT_TRUE(WaitForFile("out"));
  // One run of the stub, with the address as its only argument.
  EXPECT_EQ(ReadFile("out"), std::string("1\n") + good + "\n");
}

// Whether an address opened: no opener on the path, or one that finds no browser (xdg-open's
// status 3), is a failure the caller can show; one that ends well or goes on running the
// browser is a success.
TEST_F(SystemTest, ShowUrlTellsWhetherABrowserOpened) {
  struct Case {
    const char* what;
    const char* opener;  // the script, or null for none on the path
    XLONG opened;
  };
  const Case cases[] = {
      {"no opener", nullptr, 0},
      {"no browser", "#!/bin/sh\nexit 3\n", 0},
      {"a browser started", "#!/bin/sh\nexit 0\n", 1},
      {"a browser running", "#!/bin/sh\nexec /bin/sleep 5\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bin = dir + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    if (c.opener) WriteScript(bin + "/xdg-open", c.opener);
    setenv("PATH", bin.c_str(), 1);
    EXPECT_EQ(xShowURL("https://example.com/"), c.opened);
    setenv("PATH", oldPath.c_str(), 1);
  }
}

TEST_F(SystemTest, ProcessId) { EXPECT_EQ(xGetProcessId(), static_cast<XULONG>(getpid())); }
