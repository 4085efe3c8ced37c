// The staged launcher program as a process: it refuses to run while util-linux flock(1) holds
// the client's lock, and holds its own lock while it runs.
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include "corvex/platform/namedmutex.h"
#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/output.h"

namespace {

std::string LockFile(const char* name) {
  char path[4096];
  return xNamedMutexFile(name, path, sizeof(path)) ? path : "";
}

int Status(int rc) { return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1; }

}  // namespace

class ProgramTest : public LauncherTest {
protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // The staged program (a copy: it works in its own folder) with a stub client beside it.
    fs::copy_file(CORVEX_STAGE_DIR "/launcher", install + "/launcher");
    fs::create_symlink(CORVEX_STAGE_DIR "/libcorvex.so", install + "/libcorvex.so");
    WriteScript(install + "/main", Recorder(dir + "/main.out"));
  }
  std::string Quoted(const std::string& s) { return "'" + s + "'"; }
  // Starts the program, waits for its lock, sends `signal` and checks how it ended.
  void RunUntilSignal(int signal);
};

TEST_F(ProgramTest, RefusesToRunBesideTheClientAndStartsNothing) {
  const std::string client = LockFile("ORLA_Casino");
  ASSERT_EQ(client, runtime + "/ORLA_Casino.lock");
  // flock holds the client's lock while the launcher runs.
  const std::string command = "flock " + Quoted(client) + " " + Quoted(install + "/launcher") +
                              " 2>" + Quoted(dir + "/err.txt");
  EXPECT_EQ(Status(std::system(command.c_str())), 0);
  EXPECT_EQ(ReadFile(dir + "/err.txt"),
            "Error: A casino process is already running on this computer!\n");
  ASSERT_TRUE(AwaitStartedPrograms());
  EXPECT_FALSE(fs::exists(dir + "/main.out"));
}

// A logout (SIGHUP), `kill` (SIGTERM) or Ctrl+C (SIGINT) closes it as the window's close would:
// in order, with status 0.
TEST_F(ProgramTest, HoldsItsLockWhileItRunsAndEndsInOrderOnEachEndSignal) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    RunUntilSignal(signal);
  }
}

void ProgramTest::RunUntilSignal(int signal) {
  const std::string own = LockFile("ORLA_Casino_Launcher");
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string program = install + "/launcher";
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  const std::string probe = "flock -n " + Quoted(own) + " true";
  bool held = false;
  // A loaded machine may take long to start it: its signals count only once it holds the lock.
  // The lock its open lock file carries tells (the file opens before it is locked); a probe
  // taking the lock meanwhile could make it start without. The limit only ends a hung run.
  const std::string proc = "/proc/" + std::to_string(pid);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!held && std::chrono::steady_clock::now() < end) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(proc + "/fd", ec))
      if (fs::read_symlink(fd.path(), ec) == own)
        held |= ReadFile(proc + "/fdinfo/" + fd.path().filename().string()).find("FLOCK") !=
                std::string::npos;
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Status(std::system(probe.c_str())), 1) << "the lock is not held";
  if (!held) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the launcher never took its lock";
  }
  kill(pid, signal);
  int rc = 0;
  waitpid(pid, &rc, 0);
  EXPECT_TRUE(WIFEXITED(rc)) << "ended by signal " << (WIFSIGNALED(rc) ? WTERMSIG(rc) : 0);
  EXPECT_EQ(Status(rc), 0);
  EXPECT_EQ(Status(std::system(probe.c_str())), 0);
  ASSERT_TRUE(AwaitStartedPrograms());
  EXPECT_FALSE(fs::exists(dir + "/main.out"));
}
