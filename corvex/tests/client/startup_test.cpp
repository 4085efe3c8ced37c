// The start-up as a program meets it: a probe program on the header, started from another
// folder with the environment and arguments of each case; its stdout, stderr and exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"

// The test's own environment, copied into each probe run.
extern char** environ;

namespace {

// status stays -1 when the probe could not be started.
struct TRun {
  int status = -1;
  std::string out, err;
};

// The probe's folder with links resolved, which is what getcwd reports in the probe, since the
// start-up moves the working folder there.
std::string ProbeFolder() {
  return std::filesystem::canonical(std::filesystem::path(CORVEX_STARTUP_PROBE).parent_path())
      .string();
}

// What the probe prints for a run that reaches xMain with `words`.
std::string Reached(const std::vector<std::string>& words) {
  // After the words, "after null" says argv ends with a null slot and "comm started" says glb's
  // remote client list exists. The last line comes from the probe's exit report once the records
  // are freed.
  std::string text = "cwd " + ProbeFolder() + "\nargc " + std::to_string(words.size()) + "\n";
  for (const std::string& w : words) text += "word " + w + "\n";
  return text + "after null\ncomm started\nrecords null null\n";
}

}  // namespace

class StartupTest : public CorvexTest {
protected:
  // Runs the probe in the working folder with `args` and `env` added to the environment.
  static TRun RunProbe(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
    std::vector<char*> argv = {const_cast<char*>(CORVEX_STARTUP_PROBE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText = env;
    // PROBE_ variables of the test's own environment are dropped, so only the case's settings,
    // placed first, reach the probe.
    for (char** e = environ; *e; e++)
      if (strncmp(*e, "PROBE_", 6) != 0) envText.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The probe's stdout and stderr go to files in the test's working folder, emptied at each run.
    posix_spawn_file_actions_addopen(&actions, 1, "probe.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "probe.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    TRun run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    if (rc != 0) return run;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // An exit gives its status and a signal gives 128 plus its number, as shells report it, so a
    // crash never reads as 0 or 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFile("probe.out");
    run.err = ReadFile("probe.err");
    return run;
  }
};

TEST_F(StartupTest, WorkingFolderAndWordsReachXMain) {
  std::vector<std::string> many;
  for (int i = 0; i < 300; i++) many.push_back("w" + std::to_string(i));
  const std::string huge(10000, 'q');
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> words;
  } cases[] = {
      {{}, {}},
      {{""}, {}},
      {{"   "}, {}},
      {{"a"}, {"a"}},
      {{"  a  b  "}, {"a", "b"}},
      {{"", "a", "", "b", ""}, {"a", "b"}},
      {{"a\tb"}, {"a\tb"}},
      {{"\"a b\""}, {"\"a", "b\""}},
      {{"casino.example", "6000", "chat.example", "6001"},
       {"casino.example", "6000", "chat.example", "6001"}},
      {many, many},
      {{huge}, {huge}},
  };
  // Arguments are split at blanks as the command-line splitter does, so empty arguments vanish,
  // one argument "  a  b  " becomes two words, and quotes stay inside the words.
  for (const auto& c : cases) {
    const TRun run = RunProbe(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Reached(c.words));
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(StartupTest, ErrorLeftByXMainIsShownAndTheResultSetsTheStatus) {
  TRun run = RunProbe({"a"}, {"PROBE_ERROR=the table is gone"});
  // An error left by xMain is printed on stderr, but the status follows xMain's result: nonzero
  // gives 0 and 0 gives 1.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Error: the table is gone\n");
  EXPECT_EQ(run.out, Reached({"a"}));

  run = RunProbe({}, {"PROBE_RESULT=0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  run = RunProbe({}, {"PROBE_RESULT=7"});
  EXPECT_EQ(run.status, 0);
}

TEST_F(StartupTest, FailedStepsAreReportedAndTakenDown) {
  const struct {
    const char* step;
    std::string text;
  } cases[] = {
      {"records", "Out of memory error\n\nUnable to allocate memory for glb or/and sglb"},
      {"globals", "Out of memory"},
      {"commbase", "CommStartup: Function failed"},
      {"arguments", "Out of memory"},
  };
  // Each step made to fail ends the program with status 1 and its error line before xMain runs.
  for (const auto& c : cases) {
    const TRun run = RunProbe({"a", "b"}, {std::string("PROBE_FAIL=") + c.step});
    EXPECT_EQ(run.status, 1) << c.step;
    EXPECT_EQ(run.err, "Error: " + c.text + "\n") << c.step;
    // xMain never ran, and the records are gone again.
    EXPECT_EQ(run.out, "records null null\n") << c.step;
  }
}
