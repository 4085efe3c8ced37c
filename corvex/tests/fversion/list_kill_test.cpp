// A list being rewritten when its process is killed stays readable: the old text or the new.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "corvex/tests/fversion/fv_support.h"

namespace {

// A large list; `version` changes every CRC.
std::string BigList(XULONG version) {
  std::string text;
  for (int m = 0; m < 20; m++) {
    text += "{ = module, M" + std::to_string(m) +
            "\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n";
    for (int f = 0; f < 100; f++) {
      const std::string name = "m" + std::to_string(m) + "/file" + std::to_string(f) + ".so";
      text += FvFileItem(name, version * 7919u + static_cast<XULONG>(f), 1000u + f, name + ".zpk",
                         version, 12);
    }
    text += "}\n";
  }
  return text;
}

}  // namespace

class ListKillTest : public FvTest {};

TEST_F(ListKillTest, KilledWriterLeavesTheOldListOrTheNew) {
  CFVModuleHandler lists[2];
  std::string texts[2];
  for (int i = 0; i < 2; i++) {
    WriteFile("in.lst", BigList(static_cast<XULONG>(i + 1)));
    ASSERT_EQ(lists[i].ReadModuleList("in.lst", 1), 1) << LastError();
    ASSERT_EQ(lists[i].WriteModuleList("big.lst", 1), 1) << LastError();
    texts[i] = ReadFile("big.lst");
  }
  std::mt19937 rnd(20261212);
  for (int kill = 0; kill < 50; kill++) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child writes the two lists in turn until it is killed.
      for (int i = 0;; i ^= 1) lists[i].WriteModuleList("big.lst", 1);
    }
    usleep(1000 + rnd() % 30000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = ReadFile("big.lst");
    ASSERT_TRUE(now == texts[0] || now == texts[1]) << "kill " << kill << ": " << now.size();
  }
  // And the module reads it.
  for (CFVModuleHandler& l : lists) l.Clear();
  CFVModuleHandler check;
  EXPECT_EQ(check.ReadModuleList("big.lst", 1), 1) << LastError();
}
