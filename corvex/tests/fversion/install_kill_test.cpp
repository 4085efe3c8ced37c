// An update killed at each rename it makes (the journal, each file put in place, each list
// written) and the runs after it: the installation holds one release, and nothing the killed run
// made is left behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "corvex/tests/fversion/fv_support.h"
#include "std/fversion/fvjournal.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"a.so", "pics/b.bmp", "c.xrs", "pics/d.txt"};

std::string Bytes(const std::string& release, const std::string& name) {
  return release + " release of " + name;
}

// One must-download module holding every file of the release.
std::string Map(const std::string& release) {
  std::string text =
      "{ = module, Core\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n";
  for (const char* f : kFiles) {
    const std::string bytes = Bytes(release, f);
    text += FvFileItem(f, FvCrc(bytes), static_cast<XULONG>(bytes.size()), std::string(f) + ".zpk",
                       1, 1);
  }
  return text + "}\n";
}

// Temporary files (".name.XXXXXX") and journals anywhere in the installation.
std::string Leftovers() {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    const std::string name = e.path().filename();
    if (name[0] == '.' || name == FV_INSTALL_JOURNAL) out += e.path().string() + " ";
  }
  return out;
}

}  // namespace

class InstallKillTest : public FvTest {
protected:
  void SetUp() override {
    FvTest::SetUp();
    for (const char* f : kFiles) rec.unpackBytes[std::string(f) + ".zpk"] = Bytes("new", f);
  }
  // The old release installed and listed; the server offers the new one.
  void InstallOld() {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::create_directory("pics");
    for (const char* f : kFiles) WriteFile(f, Bytes("old", f));
    WriteFile("filemap.lst", Map("old"));
    WriteFile("modstatus.lst", "");
    WriteFile("srvmap.lst", Map("new"));
  }
  // The files' releases ("old", "new", or "?" for anything else).
  std::set<std::string> Releases() {
    std::set<std::string> releases;
    for (const char* f : kFiles) {
      const std::string bytes = ReadFile(f);
      releases.insert(bytes == Bytes("old", f) ? "old" : bytes == Bytes("new", f) ? "new" : "?");
    }
    return releases;
  }
  XLONG Run(XLONG mode) { return FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", mode); }
};

TEST_F(InstallKillTest, AKillAtAnyRenameLeavesOneReleaseAndNoLeftovers) {
  XLONG renames = 0;
  for (XLONG stop = 1; stop < 40 && !renames; stop++) {
    SCOPED_TRACE("killed at rename " + std::to_string(stop));
    InstallOld();
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      xTestFileStopAtRename(stop);
      _exit(Run(FV_MODE_UPDATE) == 1 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // Fewer renames than `stop`: the update ran to its end.
      renames = stop - 1;
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The client's start: whatever the kill interrupted, the files are of one release.
    EXPECT_EQ(Run(FV_MODE_CHECK), 1) << LastError();
    const std::set<std::string> releases = Releases();
    EXPECT_EQ(releases.size(), 1u) << *releases.begin() << " " << *releases.rbegin();
    EXPECT_EQ(releases.count("?"), 0u);
    // The launcher's next update completes it and clears what the killed run left.
    EXPECT_EQ(Run(FV_MODE_UPDATE), 1) << LastError();
    EXPECT_EQ(Releases(), std::set<std::string>{"new"});
    EXPECT_EQ(Leftovers(), "");
  }
  // The journal, each file, and the lists of the update and of its check pass.
  EXPECT_EQ(renames, 1 + 4 + 3 + 3);
}

// A journal that is not what the update writes names nothing that is then renamed: it is
// removed, and the run says so. Each rename must be one the update makes: a regular temporary
// file beside its target and named after it, and a target reached through no link that is no
// folder.
TEST_F(InstallKillTest, ADamagedJournalRenamesNothing) {
  struct Case {
    const char* what;
    std::string journal;
    void (*prepare)();
  } cases[] = {
      {"no header", "victim\na.so\nend\n", nullptr},
      {"no end", "fvinstall 1\n.a.so.Ab12Cd\na.so\n", nullptr},
      {"a source that is no temporary file", "fvinstall 1\nvictim\na.so\nend\n", nullptr},
      {"a target outside", "fvinstall 1\n.a.so.Ab12Cd\n../a.so\nend\n", nullptr},
      {"a lone name", "fvinstall 1\n.a.so.Ab12Cd\nend\n", nullptr},
      {"a target reached through a linked folder",
       "fvinstall 1\nlinked/.victim.Ab12Cd\nlinked/victim\nend\n",
       [] {
         fs::create_directory("elsewhere");
         WriteFile("elsewhere/victim", "the player's own file");
         WriteFile("elsewhere/.victim.Ab12Cd", "some bytes");
         fs::create_directory_symlink("elsewhere", "linked");
       }},
      {"a temporary file that is a link", "fvinstall 1\n.a.so.Xy12Zw\na.so\nend\n",
       [] { fs::create_symlink("victim", ".a.so.Xy12Zw"); }},
      {"a temporary file of another folder", "fvinstall 1\npics/.a.so.Ab12Cd\na.so\nend\n",
       [] { WriteFile("pics/.a.so.Ab12Cd", "some bytes"); }},
      {"a temporary file named for another file", "fvinstall 1\n.c.xrs.Ab12Cd\na.so\nend\n",
       [] { WriteFile(".c.xrs.Ab12Cd", "some bytes"); }},
      {"a target that is a folder", "fvinstall 1\n.folder.Ab12Cd\nfolder\nend\n",
       [] {
         fs::create_directory("folder");
         WriteFile(".folder.Ab12Cd", "some bytes");
       }},
      {"the journal as a target", "fvinstall 1\n.fvinstall.jnl.Ab12Cd\nFVINSTALL.JNL\nend\n",
       [] { WriteFile(".fvinstall.jnl.Ab12Cd", "some bytes"); }},
      {"the installation's key", "fvinstall 1\n.victim.Ab12Cd\nvictim\nend\n",
       [] { WriteFile(".victim.Ab12Cd", "some bytes"); }},
      {"a file of the player's", "fvinstall 1\n.obuser.db.Ab12Cd\nobuser.db\nend\n",
       [] { WriteFile(".obuser.db.Ab12Cd", "some bytes"); }},
  };
  FVJournalSetKeptCheck("victim");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallOld();
    WriteFile("victim", "the player's own file");
    WriteFile(".a.so.Ab12Cd", "some bytes");
    if (c.prepare) c.prepare();
    WriteFile(FV_INSTALL_JOURNAL, c.journal);
    EXPECT_EQ(Run(FV_MODE_CHECK), 0);
    EXPECT_EQ(LastError(),
              "The install journal fvinstall.jnl of an earlier update is damaged; it was removed");
    EXPECT_FALSE(fs::exists(FV_INSTALL_JOURNAL));
    EXPECT_EQ(ReadFile("victim"), "the player's own file");
    if (fs::exists("elsewhere")) {
      EXPECT_EQ(ReadFile("elsewhere/victim"), "the player's own file");
    }
    EXPECT_FALSE(fs::is_symlink("a.so"));
    EXPECT_TRUE(fs::is_directory("folder") || !fs::exists("folder"));
    EXPECT_EQ(Releases(), std::set<std::string>{"old"});
    // The next start is not held up by it.
    EXPECT_EQ(Run(FV_MODE_CHECK), 1) << LastError();
  }
  FVJournalSetKeptCheck(nullptr);
}
