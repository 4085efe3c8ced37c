// The real program from a copy of the staged installation: one casino process per user. A second
// start while the first runs says so and ends at once, and util-linux flock(1) finds the lock
// taken meanwhile.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "corvex/platform/namedmutex.h"
#include "corvex/tests/support/envscope.h"
#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

class MainInstanceTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    std::filesystem::copy(CORVEX_STAGE_DIR, dir + "/casino",
                          std::filesystem::copy_options::recursive);
    env.Set("XDG_RUNTIME_DIR", dir);
    env.Set("XDG_CONFIG_HOME", dir + "/config");
  }
  void TearDown() override {
    if (first > 0) {
      kill(first, SIGKILL);
      waitpid(first, nullptr, 0);
    }
    env.Restore();
    CorvexTest::TearDown();
  }
  CEnvScope env;
  pid_t first = -1;
};

TEST_F(MainInstanceTest, SecondStartEndsAtOnceWhileTheFirstRuns) {
  const std::string program = dir + "/casino/main";
  first = fork();
  if (first == 0) {
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(first, 0);
  // The first holds the casino's mutex once it has started.
  for (int i = 0; i < 200 && !xNamedMutexExists("ORLA_Casino"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(xNamedMutexExists("ORLA_Casino"), 1);
  char lock[4096];
  ASSERT_EQ(xNamedMutexFile("ORLA_Casino", lock, sizeof(lock)), 1);
  int status = 0;
  Output(std::string("flock -n '") + lock + "' true", &status);
  EXPECT_NE(status, 0);

  const auto start = std::chrono::steady_clock::now();
  const std::string said = Output("'" + program + "' 2>&1", &status);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(said, "Error: A casino process is already running on this computer!\n");
  EXPECT_EQ(status, 0);
  // At once: before any screen or check of the installation.
  EXPECT_LT(took, std::chrono::seconds(5));
  // The first is still there.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
}
