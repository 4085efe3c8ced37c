// Named mutexes between processes: the holder, a child that finds it taken, util-linux flock(1)
// as a peer on the same lock file, and a holder killed outright.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "corvex/platform/namedmutex.h"
#include "corvex/tests/support/envscope.h"
#include "corvex/tests/support/fixture.h"

namespace {

// Runs `fn` in a child process; its exit status.
template <class F>
int InChild(F fn) {
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// util-linux flock(1) taking the lock without waiting: its exit status.
int FlockPeer(const std::string& file) {
  const std::string command = "flock -n '" + file + "' true";
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

class MutexTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    // Lock files of this test only.
    env.Set("XDG_RUNTIME_DIR", dir);
    name = "corvex_test_" + std::to_string(getpid());
    char path[4096];
    ASSERT_EQ(xNamedMutexFile(name.c_str(), path, sizeof(path)), 1);
    file = path;
    EXPECT_EQ(file, dir + "/" + name + ".lock");
  }
  void TearDown() override {
    env.Restore();
    CorvexTest::TearDown();
  }

  std::string name, file;
  CEnvScope env;
};

TEST_F(MutexTest, HolderIsSeenByOtherProcessesUntilItLetsGo) {
  EXPECT_EQ(xNamedMutexExists(name.c_str()), 0);
  XLONG existed = -1;
  TNamedMutex* held = xNamedMutexCreate(name.c_str(), &existed);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(existed, 0);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A child finds it existing, and so does the probe, here and there.
  EXPECT_EQ(InChild([&] {
              XLONG e = -1;
              TNamedMutex* m = xNamedMutexCreate(name.c_str(), &e);
              return m == nullptr && e == 1 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(xNamedMutexExists(name.c_str()), 1);
  EXPECT_EQ(InChild([&] { return xNamedMutexExists(name.c_str()) == 1 ? 0 : 1; }), 0);
  EXPECT_NE(FlockPeer(file), 0);

  xNamedMutexRelease(held);
  EXPECT_EQ(xNamedMutexExists(name.c_str()), 0);
  EXPECT_EQ(FlockPeer(file), 0);
  // Probing took nothing: it can be created again.
  TNamedMutex* again = xNamedMutexCreate(name.c_str(), &existed);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(existed, 0);
  xNamedMutexRelease(again);
  xNamedMutexRelease(nullptr);
}

TEST_F(MutexTest, KilledHolderFreesTheMutex) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    XLONG e = 0;
    TNamedMutex* m = xNamedMutexCreate(name.c_str(), &e);
    const char answer = m ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  EXPECT_EQ(answer, 'y');
  XLONG existed = 0;
  EXPECT_EQ(xNamedMutexCreate(name.c_str(), &existed), nullptr);
  EXPECT_EQ(existed, 1);
  EXPECT_EQ(xNamedMutexExists(name.c_str()), 1);

  ASSERT_EQ(kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_EQ(xNamedMutexExists(name.c_str()), 0);
  TNamedMutex* mine = xNamedMutexCreate(name.c_str(), &existed);
  EXPECT_NE(mine, nullptr);
  EXPECT_EQ(existed, 0);
  xNamedMutexRelease(mine);
}

TEST_F(MutexTest, LockFilesNotOursAreNotUsed) {
  // A symbolic link where the lock file goes is not followed: nothing is created at its target.
  ASSERT_EQ(symlink((dir + "/target").c_str(), file.c_str()), 0);
  XLONG existed = -1;
  EXPECT_EQ(xNamedMutexCreate(name.c_str(), &existed), nullptr);
  EXPECT_EQ(existed, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/target"));
  EXPECT_EQ(xNamedMutexExists(name.c_str()), 0);
  std::filesystem::remove(file);

  // Neither is a folder, nor a FIFO (which must not hang the open).
  std::filesystem::create_directory(file);
  EXPECT_EQ(xNamedMutexCreate(name.c_str(), &existed), nullptr);
  std::filesystem::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(xNamedMutexCreate(name.c_str(), &existed), nullptr);
  EXPECT_EQ(xNamedMutexExists(name.c_str()), 0);
  std::filesystem::remove(file);

  // Another user's file, as anyone could plant in /tmp, is not ours to lock (root alone can
  // make one here).
  if (geteuid() == 0) {
    WriteFile(file, "");
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(xNamedMutexCreate(name.c_str(), &existed), nullptr);
    EXPECT_EQ(existed, 0);
    EXPECT_EQ(xNamedMutexExists(name.c_str()), 0);
    std::filesystem::remove(file);
  }

  // Names that would leave the folder, or are empty, are refused.
  for (const char* bad : {"", "../x", "a/b", "a.b", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(xNamedMutexCreate(bad, &existed), nullptr) << (bad ? bad : "(null)");
    EXPECT_EQ(existed, 0);
    EXPECT_EQ(xNamedMutexExists(bad), 0);
  }
}

TEST_F(MutexTest, WithoutARuntimeFolderTheLockLivesInTmpUnderTheUser) {
  unsetenv("XDG_RUNTIME_DIR");
  char path[4096];
  ASSERT_EQ(xNamedMutexFile("ORLA_Casino", path, sizeof(path)), 1);
  EXPECT_EQ(std::string(path), "/tmp/ORLA_Casino-" + std::to_string(geteuid()) + ".lock");
  // A relative runtime folder is no runtime folder.
  setenv("XDG_RUNTIME_DIR", "relative", 1);
  ASSERT_EQ(xNamedMutexFile("ORLA_Casino", path, sizeof(path)), 1);
  EXPECT_EQ(std::string(path), "/tmp/ORLA_Casino-" + std::to_string(geteuid()) + ".lock");
}
