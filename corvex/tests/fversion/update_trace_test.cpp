// The update procedure's call traces for its edge cases, and the unpack step's checks.
#include <sys/stat.h>

#include <filesystem>

#include "corvex/tests/fversion/fv_support.h"

namespace {

// The CRC and size of each of these contents go into the server list, and the recorder's unpack
// step writes them back for the packed names.
const char kCore[] = "core-bytes";
const char kOpt[] = "opt-bytes";
const char kOpt2[] = "opt2-bytes";
const char kShared[] = "shared-bytes";

// Each item gets the CRC and byte length of `bytes`, so a file with other contents fails the
// check.
std::string Item(const std::string& name, const std::string& bytes, const std::string& packed) {
  return "    " + FvFileItem(name, FvCrc(bytes), static_cast<XULONG>(bytes.size()), packed, 9, 9);
}

std::string Module(const std::string& name, const std::string& mode, const std::string& forced,
                   const std::string& body) {
  return "{ = module, " + name + "\n    Description = d\n    Classname = Game\n    Mode = " + mode +
         "\n    MustDownload = " + forced + "\n" + body + "}\n";
}

// Core (must-download), Opt (optional, uses the shared picture), Opt2 (optional) and Shared.
std::string ServerList(const std::string& extra = "", const std::string& optPacked = "opt.zpk") {
  // `extra` comes before the modules, for example a restartfile line. Passing "core.zpk" as
  // `optPacked` gives `core.so` and `opt.so` the same packed name.
  return extra + Module("Core", "NORMAL", "TRUE", Item("core.so", kCore, "core.zpk")) +
         Module("Opt", "NORMAL", "FALSE",
                Item("opt.so", kOpt, optPacked) + "    IndFile = pics/shared.bmp\n") +
         Module("Opt2", "NORMAL", "FALSE", Item("opt2.xrs", kOpt2, "opt2.zpk")) +
         Module("Shared", "INDIRECT", "FALSE", Item("pics/shared.bmp", kShared, "shared.zpk"));
}

// Loading always brackets itself with these two calls. The check gives one progress call for each
// of the four file items across Core, Opt, Opt2 and Shared.
const char kLoad[] = "LoadStart LoadEnd";
const char kCheck4[] = "CheckStart(4 4 1) CheckProgress CheckProgress CheckProgress CheckProgress";

// Non-empty parts are joined by single spaces and empty parts add nothing. For example, {"a", "",
// "b"} gives "a b".
std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() || p.empty() ? "" : " ") + p;
  return out;
}

}  // namespace

class UpdateTraceTest : public FvTest {
protected:
  void SetUp() override {
    FvTest::SetUp();
    // The player says yes to Opt only, and Opt2 gets no packed contents. So the success checks
    // expect Opt's flag to be 1 and Opt2's to be 0.
    rec.answers["Opt"] = 1;
    rec.unpackBytes = {{"core.zpk", kCore}, {"opt.zpk", kOpt}, {"shared.zpk", kShared}};
  }
  XLONG Run(XLONG mode) { return FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", mode); }
  // The installed versions of Core, Opt and the shared picture match the server list; Opt2 is
  // never installed.
  void Install() {
    WriteFile("core.so", kCore);
    WriteFile("opt.so", kOpt);
    mkdir("pics", 0700);
    WriteFile("pics/shared.bmp", kShared);
  }
};

TEST_F(UpdateTraceTest, EdgeCaseTraces) {
  const std::string available =
      "ModuleAvailable(Core 1 Game) ModuleAvailable(Opt 1 Game) ModuleAvailable(Opt2 0 Game)";
  struct Case {
    const char* what;
    std::string server;
    bool installed;
    XLONG mode;
    std::string failAt;
    XLONG result;
    std::string trace;
  } cases[] = {
      {"first run asks once per optional module; mode 0 never downloads", ServerList(), false, 0,
       "", 1,
       Join({kLoad, "AskNewModule(Opt) AskNewModule(Opt2)", kCheck4,
             "ModuleAvailable(Core 0 Game) MissingCriticalFiles ModuleAvailable(Opt 0 Game) "
             "ModuleAvailable(Opt2 0 Game) CheckEnd"})},
      {"installed files are available", ServerList(), true, 0, "", 1,
       Join({kLoad, "AskNewModule(Opt) AskNewModule(Opt2)", kCheck4, available, "CheckEnd"})},
      {"two files of one packed name give one download record; a check pass follows",
       ServerList("", "core.zpk"), false, 1, "", 1,
       Join({kLoad, "AskNewModule(Opt) AskNewModule(Opt2) CheckDownload", kCheck4,
             "CheckEnd DownloadFile(core.zpk shared.zpk) UnpackStart(2) UnpackProgress(core.zpk) "
             "UnpackFile(core.zpk) UnpackProgress(shared.zpk) UnpackFile(shared.zpk) "
             "EraseFile(core.zpk) EraseFile(shared.zpk) UnpackEnd",
             kLoad, kCheck4,
             "ModuleAvailable(Core 1 Game) ModuleAvailable(Opt 0 Game) ModuleAvailable(Opt2 0 "
             "Game) CheckEnd"})},
      {"a full-restart file ends the run with Restart(1)",
       ServerList("restartfile = core.so, core.so, TRUE\n"), false, 1, "", 1,
       Join({kLoad, "AskNewModule(Opt) AskNewModule(Opt2) CheckDownload", kCheck4,
             "CheckEnd DownloadFile(core.zpk opt.zpk shared.zpk) UnpackStart(3) "
             "UnpackProgress(core.zpk) UnpackFile(core.zpk) UnpackProgress(opt.zpk) "
             "UnpackFile(opt.zpk) UnpackProgress(shared.zpk) UnpackFile(shared.zpk) "
             "EraseFile(core.zpk) EraseFile(opt.zpk) EraseFile(shared.zpk) UnpackEnd Restart(1)"})},
      {"files found on disk are recorded, then checked", ServerList(), true, 1, "", 1,
       Join({kLoad, "AskNewModule(Opt) AskNewModule(Opt2) CheckDownload", kCheck4,
             "CheckEnd DownloadFile UnpackStart(0) UnpackEnd", kLoad, kCheck4, available,
             "CheckEnd"})},
      {"a failure while checking ends with CheckEnd", ServerList(), true, 0, "CheckProgress", 0,
       Join({kLoad,
             "AskNewModule(Opt) AskNewModule(Opt2) CheckStart(4 4 1) CheckProgress "
             "CheckEnd"})},
      {"a failure while unpacking ends with UnpackEnd", ServerList(), false, 1, "UnpackFile", 0,
       Join({kLoad, "AskNewModule(Opt) AskNewModule(Opt2) CheckDownload", kCheck4,
             "CheckEnd DownloadFile(core.zpk opt.zpk shared.zpk) UnpackStart(3) "
             "UnpackProgress(core.zpk) UnpackFile(core.zpk) UnpackEnd"})},
      {"a failure while loading ends with LoadEnd", ServerList(), false, 0, "", 0, kLoad},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The working folder is emptied before each case so that no list or file from an earlier case
    // changes its trace.
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e);
    WriteFile("srvmap.lst", c.server);
    if (c.installed) Install();
    // A broken local list fails the loading.
    if (c.result == 0 && c.failAt.empty()) WriteFile("filemap.lst", "{ = module\n");
    rec.trace.clear();
    rec.downloaded.clear();
    rec.failAt = c.failAt;
    EXPECT_EQ(Run(c.mode), c.result) << LastError();
    EXPECT_EQ(rec.Trace(), c.trace);
    // "opt" is looked up in lower case because module lookups ignore case.
    if (c.result) {
      CFVStatusList status;
      ASSERT_EQ(status.Load("modstatus.lst"), 1);
      XLONG flag = -1;
      EXPECT_EQ(FVStatusFlag(&status, "opt", &flag), 1);
      EXPECT_EQ(flag, 1);
      EXPECT_EQ(FVStatusFlag(&status, "Opt2", &flag), 1);
      EXPECT_EQ(flag, 0);
    } else {
      // A run that fails writes no status list and leaves the server list byte for byte as it was.
      EXPECT_FALSE(xDoFileExists("modstatus.lst"));
      EXPECT_EQ(ReadFile("srvmap.lst"), c.server);
    }
  }
  // The answers are kept: a second run asks nothing, and in mode 1 changes nothing.
  std::filesystem::remove("filemap.lst");
  WriteFile("srvmap.lst", ServerList());
  Install();
  rec.failAt.clear();
  ASSERT_EQ(Run(0), 1);
  rec.trace.clear();
  ASSERT_EQ(Run(0), 1);
  EXPECT_EQ(rec.Trace().find("AskNewModule"), std::string::npos);
  rec.trace.clear();
  // The local list already exists from the runs just before, so the update ends after an empty
  // unpack. Unlike the fifth case, no second load and check pass follows.
  ASSERT_EQ(Run(1), 1);
  EXPECT_EQ(rec.Trace(), Join({kLoad, "CheckDownload", kCheck4,
                               "CheckEnd DownloadFile UnpackStart(0) UnpackEnd"}));
}

TEST_F(UpdateTraceTest, UnpackedFileTakesThePlaceOnlyWithTheRightCrc) {
  // a.so is installed in an old version; the server has a new one.
  const std::string oldBytes = "old plug-in", newBytes = "new plug-in!";
  WriteFile("a.so", oldBytes);
  WriteFile("srvmap.lst", Module("A", "NORMAL", "TRUE", Item("a.so", newBytes, "a.zpk")));
  // File names that begin with a dot are the run's temporary files; none may be left after a
  // failed or a successful run.
  const auto leftovers = [] {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string()[0] == '.') names += e.path().filename().string() + " ";
    return names;
  };
  // These bytes differ from `newBytes`, so the unpacked file's CRC fails and the old file must
  // stay.
  rec.unpackBytes["a.zpk"] = "bad plug-in!";
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(LastError(), "The unpacked file don't have the correct crcvalue");
  EXPECT_EQ(ReadFile("a.so"), oldBytes);
  EXPECT_EQ(leftovers(), "");

  // The host's authenticity check sees the verified file before it is put in place.
  rec.unpackBytes["a.zpk"] = newBytes;
  // Here the contents pass the CRC, so only the host's check can refuse them. It must see the
  // final name with the new bytes exactly once.
  rec.authenticityAnswer = 0;
  rec.Install();
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(LastError(), "The unpacked file failed the authenticity check");
  ASSERT_EQ(rec.authenticityCalls.size(), 1u);
  EXPECT_EQ(rec.authenticityCalls[0].first, "a.so");
  EXPECT_EQ(rec.authenticityCalls[0].second, newBytes);
  EXPECT_EQ(ReadFile("a.so"), oldBytes);
  EXPECT_EQ(leftovers(), "");

  // An unpack that writes elsewhere than asked is refused.
  rec.authenticityAnswer = -1;
  rec.Install();
  // The unpack writes to a name that differs from the record's, and the run must fail without
  // touching `a.so`.
  rec.unpackWritesTo = "elsewhere.so";
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(LastError(), "Unpacked filename is not correct (not the name specified in filemap)");
  EXPECT_EQ(ReadFile("a.so"), oldBytes);
  EXPECT_EQ(leftovers(), "");

  rec.unpackWritesTo.clear();
  rec.trace.clear();
  EXPECT_EQ(Run(1), 1) << LastError();
  EXPECT_EQ(ReadFile("a.so"), newBytes);
  EXPECT_EQ(leftovers(), "");
  EXPECT_NE(rec.Trace().find("ModuleAvailable(A 1 Game)"), std::string::npos) << rec.Trace();
  struct stat st;
  ASSERT_EQ(stat("filemap.lst", &st), 0);
  // Only the owner can read or write the local list that the run writes back.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// One refused file keeps every file of the run out of place: the installation stays as it was.
TEST_F(UpdateTraceTest, OneRefusedFileKeepsTheWholeRunOutOfPlace) {
  WriteFile("a.so", "old a");
  WriteFile("b.so", "old b");
  WriteFile("srvmap.lst", Module("A", "NORMAL", "TRUE",
                                 Item("a.so", "new a", "a.zpk") + Item("b.so", "new b", "b.zpk")));
  // `a.zpk` is correct and unpacked before `b.zpk` fails. Even so, `a.so` keeps its old contents,
  // because no file is put in place until every file of the run has passed.
  rec.unpackBytes = {{"a.zpk", "new a"}, {"b.zpk", "bad b"}};
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(LastError(), "The unpacked file don't have the correct crcvalue");
  EXPECT_NE(rec.Trace().find("UnpackFile(b.zpk)"), std::string::npos) << rec.Trace();
  EXPECT_EQ(ReadFile("a.so"), "old a");
  EXPECT_EQ(ReadFile("b.so"), "old b");
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// A restart file goes in place under its own name, where its checks were made, whatever unpack
// name its record gives; the restart follows the unpacking with the record's flag. The unpack
// name chooses nothing: the file it names stays as it was.
TEST_F(UpdateTraceTest, RestartFileGoesInPlaceUnderItsOwnNameAndRestarts) {
  // The unpack name takes three forms: another existing file, a new name, and the same name in
  // other case. The file always lands in `core.so`. The full flag TRUE gives Restart(1) and FALSE
  // gives Restart(0).
  const struct {
    const char* unpack;
    const char* full;
    const char* restart;
  } cases[] = {{"other.so", "TRUE", "Restart(1)"},
               {"core.new", "FALSE", "Restart(0)"},
               {"CORE.SO", "FALSE", "Restart(0)"}};
  rec.authenticityAnswer = 1;
  rec.Install();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unpack);
    rec.trace.clear();
    rec.authenticityCalls.clear();
    std::filesystem::remove("filemap.lst");
    WriteFile("core.so", "running");
    WriteFile("other.so", "another file");
    WriteFile("srvmap.lst",
              "restartfile = core.so, " + std::string(c.unpack) + ", " + c.full + "\n" +
                  Module("Core", "NORMAL", "TRUE", Item("core.so", kCore, "core.zpk")));
    EXPECT_EQ(Run(1), 1) << LastError();
    EXPECT_EQ(ReadFile("core.so"), kCore);
    // The file named by the unpack name keeps its contents, and no file under the new name is
    // made.
    EXPECT_EQ(ReadFile("other.so"), "another file");
    EXPECT_FALSE(std::filesystem::exists("core.new"));
    ASSERT_EQ(rec.authenticityCalls.size(), 1u);
    EXPECT_EQ(rec.authenticityCalls[0], std::make_pair(std::string("core.so"), std::string(kCore)));
    EXPECT_NE(rec.Trace().find("UnpackEnd " + std::string(c.restart)), std::string::npos)
        << rec.Trace();
  }
}

// The check pass ignores a list it cannot write back (the client starts and reports what is
// available); the update pass fails on it.
TEST_F(UpdateTraceTest, AListThatCannotBeWrittenBackFailsOnlyTheUpdatePass) {
  // A folder with a list's name makes writing that list back fail.
  const struct {
    const char* list;
    const char* text;
  } cases[] = {
      {"filemap.lst",
       "CFVModuleHandler::WriteModuleList: Unable to save kcblPacket to file (filename: "
       "filemap.lst)"},
      {"modstatus.lst",
       "FVersion: Unable to save the module status list (filename: modstatus.lst)"},
  };
  WriteFile("srvmap.lst", ServerList());
  Install();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::filesystem::remove("filemap.lst");
    std::filesystem::remove("modstatus.lst");
    ASSERT_EQ(mkdir(c.list, 0700), 0);
    rec.trace.clear();
    // The check pass still succeeds and reports Core as available, not as missing critical files.
    EXPECT_EQ(Run(0), 1) << LastError();
    EXPECT_NE(rec.Trace().find("ModuleAvailable(Core 1 Game)"), std::string::npos) << rec.Trace();
    EXPECT_EQ(rec.Trace().find("MissingCriticalFiles"), std::string::npos) << rec.Trace();
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(LastError(), c.text);
    // The folder goes so the next case can write this list.
    ASSERT_EQ(rmdir(c.list), 0);
  }
}

// Backslashes become slashes: `sub/old.so` is found, so only `core.zpk` is fetched, and `core.so`
// is written under the new `new/dir` path.
TEST_F(UpdateTraceTest, BackslashesInListNamesReadAsSlashes) {
  mkdir("sub", 0700);
  WriteFile("sub/old.so", kOpt);
  WriteFile("srvmap.lst", Module("Core", "NORMAL", "TRUE",
                                 Item("sub\\old.so", kOpt, "old.zpk") +
                                     Item("new\\dir\\core.so", kCore, "core.zpk")));
  EXPECT_EQ(Run(1), 1) << LastError();
  EXPECT_EQ(ReadFile("new/dir/core.so"), kCore);
  EXPECT_NE(rec.Trace().find("DownloadFile(core.zpk)"), std::string::npos) << rec.Trace();
  EXPECT_NE(rec.Trace().find("ModuleAvailable(Core 1 Game)"), std::string::npos) << rec.Trace();
}

// The local list keeps only the modules the current map names: a module an earlier map brought
// goes, with the entries that pointed to its files, and the list written back reads again. The
// player's answers stay for a module that comes back.
TEST_F(UpdateTraceTest, TheLocalListKeepsOnlyTheModulesTheMapNames) {
  Install();
  const struct {
    const char* what;
    std::string server;
    std::vector<std::string> modules;
    std::string available;
  } cases[] = {
      {"an indirect module's only user goes",
       Module("Core", "NORMAL", "TRUE", Item("core.so", kCore, "core.zpk")) +
           Module("Shared", "INDIRECT", "FALSE", ""),
       {"Core", "Shared"}, "ModuleAvailable(Core 1 Game)"},
      {"the indirect module holding a used file goes",
       Module("Opt", "NORMAL", "FALSE",
              Item("opt.so", kOpt, "opt.zpk") + "    IndFile = pics/shared.bmp\n") +
           Module("Pics", "INDIRECT", "FALSE", Item("pics/shared.bmp", kShared, "shared.zpk")),
       {"Opt", "Pics"}, "ModuleAvailable(Opt 1 Game)"},
  };
  // Each case first runs the full server list in check mode, so the local and status lists name
  // every module. It then runs the smaller map in both modes.
  for (const auto& c : cases)
    for (const XLONG mode : {FV_MODE_CHECK, FV_MODE_UPDATE}) {
      SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(mode));
      for (const char* list : {"filemap.lst", "modstatus.lst"}) std::remove(list);
      WriteFile("srvmap.lst", ServerList());
      ASSERT_EQ(Run(FV_MODE_CHECK), 1) << LastError();
      const std::string status = ReadFile("modstatus.lst");
      WriteFile("srvmap.lst", c.server);
      rec.trace.clear();
      ASSERT_EQ(Run(mode), 1) << LastError();
      CFVModuleHandler local;
      ASSERT_EQ(local.ReadModuleList("filemap.lst", 1), 1) << LastError();
      std::vector<std::string> names;
      // Normal modules come before indirect ones, each in list order, which matches the order of
      // `modules` in the cases.
      for (CLList* list : {local.NormalModules(), local.IndirectModules()})
        for (list->First(); list->Exists(); list->Next())
          names.push_back(static_cast<CFVModule*>(list->Get())->name);
      EXPECT_EQ(names, c.modules);
      // The files are already installed, so even the update pass fetches nothing.
      EXPECT_TRUE(rec.downloaded.empty());
      if (mode == FV_MODE_CHECK) {
        EXPECT_NE(rec.Trace().find(c.available), std::string::npos) << rec.Trace();
      }
      // The status list stays byte for byte as the full map left it: answers for modules the map
      // dropped are kept.
      EXPECT_EQ(ReadFile("modstatus.lst"), status);
    }
}
