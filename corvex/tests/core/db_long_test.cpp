// Bookings from several processes at once, and from a process killed at random moments.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "corvex/tests/core/dbfixture.h"

using DbProcesses = DbTest;

namespace {

// Forks a child that runs `body` with a database of its own and ends with body's exit code.
template <class Body>
pid_t Spawn(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    CDBConn child;
    child.Init();
    _exit(body(child));
  }
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST_F(DbProcesses, TwoProcessesBookEveryAmountOnce) {
  const XULONG id = AddUser("both", "pw", 100.0);
  AddUser("other", "pw", 7.0);
  auto book = [id](CDBConn& child) {
    int failures = 0;
    for (int i = 0; i < 1000; i++) {
      XLONG result = 0;
      if (!child.IncUserCash(id, 1.00, 0, result) || result != 1) failures++;
    }
    return failures ? 1 : 0;
  };
  const pid_t a = Spawn(book);
  const pid_t b = Spawn(book);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(ExitCode(a), 0);
  EXPECT_EQ(ExitCode(b), 0);
  EXPECT_EQ(Cash(id), 2100.0);
  EXPECT_EQ(FileSize("obuser.db"), 2 * 616);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DbProcesses, KilledAtRandomMomentsEveryBookingLandsOnce) {
  const XULONG id = AddUser("victim", "pw", 1000.0);
  AddUser("bystander", "pw", 5.0);
  std::mt19937 gen(2024);
  XDOUBLE start = Cash(id);
  for (int kill = 0; kill < 200; kill++) {
    SCOPED_TRACE(kill);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Each finished booking is reported with one byte, a failed one with 'F'.
    const pid_t pid = Spawn([&](CDBConn& child) {
      close(pipeFds[0]);
      for (;;) {
        XLONG result = 0;
        const char done = child.IncUserCash(id, 1.00, 0, result) && result == 1 ? '+' : 'F';
        if (write(pipeFds[1], &done, 1) != 1) return 2;
      }
    });
    ASSERT_GT(pid, 0);
    close(pipeFds[1]);
    usleep(gen() % 12000);
    ::kill(pid, SIGKILL);
    EXPECT_EQ(ExitCode(pid), 128 + SIGKILL);
    std::string reported;
    char buf[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof(buf))) > 0) reported.append(buf, n);
    close(pipeFds[0]);
    ASSERT_EQ(reported.find('F'), std::string::npos);

    // The kill may fall after a booking was made and before it was reported.
    const XDOUBLE cash = Cash(id);
    const XDOUBLE finished = start + static_cast<XDOUBLE>(reported.size());
    EXPECT_TRUE(cash == finished || cash == finished + 1) << cash << " " << finished;
    EXPECT_EQ(FileSize("obuser.db"), 2 * 616);
    XLONG result = 0;
    ASSERT_EQ(db.IncUserCash(id, 1.00, 0, result), 1);
    ASSERT_EQ(result, 1);
    start = cash + 1;
    EXPECT_EQ(Cash(id), start);
    ASSERT_TRUE(Drain().empty());
  }
  XULONG other = 0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserId("bystander", other, result), 1);
  EXPECT_EQ(Cash(other), 5.0);
}
