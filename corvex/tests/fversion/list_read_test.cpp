// Module lists: the writer's layout byte for byte, and every refusal with its own text.
#include <functional>

#include "corvex/tests/fversion/fv_support.h"

namespace {

// Planted as the FTP password in kLoose and in the ftp chunks below, so the loop over refusals can
// check that no error text ever carries it.
const char kMarker[] = "Pw0rdMarker";

// A full list in loose spelling: keywords and values in mixed case, "MustDownload = 1".
const char kLoose[] =
    "; server map\n"
    "restartfile = main.exe, main.new, TRUE\n"
    "RESTARTFILE = corvex.so, corvex.new, false\n"
    "{ = FileFtps\n"
    "    ftp = ftp1.example, user1, Pw0rdMarker, updates\n"
    "}\n"
    "{ = fileftps\n"
    "    ftp = ftp2.example, user2, other, \"mirror/updates\"\n"
    "}\n"
    "{ = module, Blackjack\n"
    "    Description = \"Blackjack table\"\n"
    "    classname = Game\n"
    "    Mode = normal\n"
    "    MustDownload = 1\n"
    "    File = TRUE, twentyone.so, TRUE, 12345, TRUE, 2000, TRUE, twentyone.zpk, TRUE, 777, "
    "TRUE, 900\n"
    "    file = true, xrs\\bj.xrs, TRUE, 4294967295, TRUE, 0, TRUE, xrs/bj.zpk, TRUE, 1, TRUE, 2\n"
    "    IndFile = shared/cards.bmp\n"
    "}\n"
    "{ = Module, Shared\n"
    "    Description = \"Shared pictures\"\n"
    "    Classname = Data\n"
    "    Mode = INDIRECT\n"
    "    MustDownload = FALSE\n"
    "    File = TRUE, shared/cards.bmp, TRUE, 5, TRUE, 6, TRUE, shared/cards.zpk, TRUE, 7, TRUE, "
    "8\n"
    "}\n"
    "{ = module, Poker\n"
    "    Description = Poker\n"
    "    Classname = game\n"
    "    Mode = Normal\n"
    "    MustDownload = 0\n"
    "    File = TRUE, poker.so, TRUE, 1, TRUE, 2, FALSE, \"\", FALSE, 0, FALSE, 0\n"
    "    File = TRUE, twentyone.so, FALSE, 0, FALSE, 0, FALSE, \"\", FALSE, 0, FALSE, 0\n"
    "    IndFile = shared/cards.bmp\n"
    "}\n";

// What the writer makes of it.
const char kGolden[] =
    "\n"
    "{ = module, Blackjack\n"
    "    Description = \"Blackjack table\"\n"
    "    Classname = Game\n"
    "    Mode = Normal\n"
    "    MustDownload = TRUE\n"
    "    \n"
    "    File = TRUE, twentyone.so, TRUE, 12345, TRUE, 2000, TRUE, twentyone.zpk, TRUE, 777, "
    "TRUE, 900\n"
    "    File = TRUE, xrs\\bj.xrs, TRUE, 4294967295, TRUE, 0, TRUE, xrs/bj.zpk, TRUE, 1, TRUE, 2\n"
    "    \n"
    "    IndFile = shared/cards.bmp\n"
    "}\n"
    "\n"
    "{ = module, Poker\n"
    "    Description = Poker\n"
    "    Classname = game\n"
    "    Mode = Normal\n"
    "    MustDownload = FALSE\n"
    "    \n"
    "    File = TRUE, poker.so, TRUE, 1, TRUE, 2, FALSE, \"\", FALSE, 0, FALSE, 0\n"
    "    File = TRUE, twentyone.so, FALSE, 0, FALSE, 0, FALSE, \"\", FALSE, 0, FALSE, 0\n"
    "    \n"
    "    IndFile = shared/cards.bmp\n"
    "}\n"
    "\n"
    "{ = module, Shared\n"
    "    Description = \"Shared pictures\"\n"
    "    Classname = Data\n"
    "    Mode = Indirect\n"
    "    MustDownload = FALSE\n"
    "    \n"
    "    File = TRUE, shared/cards.bmp, TRUE, 5, TRUE, 6, TRUE, shared/cards.zpk, TRUE, 7, TRUE, "
    "8\n"
    "    \n"
    "}\n"
    "restartfile = main.exe, main.new, TRUE\n"
    "restartfile = corvex.so, corvex.new, FALSE\n"
    "{ = FileFtps\n"
    "    ftp = ftp1.example, user1, Pw0rdMarker, updates\n"
    "    ftp = ftp2.example, user2, other, mirror/updates\n"
    "}\n";

// A module chunk with the given header lines and body.
std::string Module(const std::string& name, const std::string& header, const std::string& body) {
  // Each header line must end in its own newline; the body follows the header and the closing
  // brace comes last, so an empty body gives a module with no files.
  return "{ = module, " + name + "\n" + header + body + "}\n";
}

// All four keys the reader demands of a module, spelled out; each module case in
// BadListsAreRefusedWithTheirOwnText drops or spoils exactly one of them.
const char kNormalHeader[] =
    "Description = d\nClassname = Game\nMode = NORMAL\nMustDownload = FALSE\n";
// The same four keys with Mode = INDIRECT, for modules whose files other modules name with IndFile
// lines.
const char kIndirectHeader[] =
    "Description = d\nClassname = Data\nMode = INDIRECT\nMustDownload = FALSE\n";

// One full-form File item whose packed name is the normal name plus ".zpk". For example,
// File("a.so") packs to "a.so.zpk", so two calls with one name collide on both names.
std::string File(const std::string& name) { return FvFileItem(name, 1, 2, name + ".zpk", 3, 4); }

// Builds the head of a ReadModuleList error for one kind of item. For example, Prefix("module")
// gives "CFVModuleHandler::ReadModuleList [module]: ".
std::string Prefix(const std::string& kind) {
  return "CFVModuleHandler::ReadModuleList [" + kind + "]: ";
}

}  // namespace

// Fixture whose single handler serves every read of a test, one case after another.
class ListTest : public FvTest {
protected:
  // Reads the text as a full list.
  XLONG Read(const std::string& text) {
    // Every read goes through in.lst, written over each time, so a case only ever sees its own
    // text.
    WriteFile("in.lst", text);
    CorvexFuzzSeed("fversion", text);
    // The flag 1 asks for the full File form of twelve fields; ShortFormCarriesTheNormalNameAlone
    // passes 0, where a File line holds the name alone.
    return handler.ReadModuleList("in.lst", 1);
  }
  void TearDown() override {
    // Clears the shared handler before the base fixture tears down.
    handler.Clear();
    FvTest::TearDown();
  }
  // Shared across cases, so a refused read must leave it holding nothing;
  // BadListsAreRefusedWithTheirOwnText checks this after each case.
  CFVModuleHandler handler;
};

TEST_F(ListTest, ReadThenWriteGivesTheWritersLayout) {
  ASSERT_EQ(Read(kLoose), 1) << LastError();
  // Three modules; five File lines (two in Blackjack, one in Shared, two in Poker); and the two
  // IndFile lines.
  EXPECT_EQ(handler.GetNumModules(), 3);
  EXPECT_EQ(handler.GetNumNormalFiles(), 5);
  EXPECT_EQ(handler.GetNumIndirectFiles(), 2);
  const char* unpack = nullptr;
  XLONG full = -1;
  // The list spells corvex.so in lower case and the query in upper case, so this lookup ignores
  // case.
  ASSERT_EQ(handler.DoRestartFileExists("CORVEX.SO", &unpack, &full), 1);
  EXPECT_STREQ(unpack, "corvex.new");
  // The restart line says "false" in lower case, which reads as 0.
  EXPECT_EQ(full, 0);
  ASSERT_EQ(handler.WriteModuleList("out.lst", 1), 1) << LastError();
  // The writer settles the layout: canonical keywords, TRUE or FALSE for MustDownload, the modules
  // as Blackjack, Poker, Shared rather than in read order, comments gone, quotes dropped from
  // "mirror/updates", and both ftp lines in one FileFtps chunk after the restart files.
  EXPECT_EQ(ReadFile("out.lst"), kGolden);
  // The list carries the FTP password, so only its owner may read it.
  struct stat st;
  ASSERT_EQ(stat("out.lst", &st), 0);
  // Exactly owner read and write: no execute bit and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The written list reads back into the same list.
  CFVModuleHandler again;
  // Reading the writer's own output and writing it again must give kGolden unchanged, so the
  // layout is a fixed point.
  ASSERT_EQ(again.ReadModuleList("out.lst", 1), 1) << LastError();
  ASSERT_EQ(again.WriteModuleList("again.lst", 1), 1);
  EXPECT_EQ(ReadFile("again.lst"), kGolden);
}

TEST_F(ListTest, ShortFormCarriesTheNormalNameAlone) {
  WriteFile("short.lst", Module("M", kNormalHeader, "File = a.so\nFile = b/c.xrs\n"));
  // Flag 0 both reads and writes the short form; the written list still ends in an empty FileFtps
  // chunk.
  ASSERT_EQ(handler.ReadModuleList("short.lst", 0), 1) << LastError();
  ASSERT_EQ(handler.WriteModuleList("short.out", 0), 1) << LastError();
  EXPECT_EQ(ReadFile("short.out"),
            "\n{ = module, M\n    Description = d\n    Classname = Game\n    Mode = Normal\n"
            "    MustDownload = FALSE\n    \n    File = a.so\n    File = b/c.xrs\n    \n}\n"
            "{ = FileFtps\n}\n");
}

TEST_F(ListTest, BadListsAreRefusedWithTheirOwnText) {
  // One valid module, put before a second module so that the duplicate-name and unused-indirect
  // cases fail only on the second.
  const std::string good = Module("M", kNormalHeader, File("a.so"));
  // A well-formed FTP chunk carrying the marker as password. The two size and CRC cases put it
  // first, so their refusals come after the password has already been read.
  const std::string ftp = "{ = FileFtps\nftp = site, login, " + std::string(kMarker) + ", sub\n}\n";
  struct Case {
    // The whole list text that is read.
    std::string list;
    // The exact error expected, compared whole rather than by prefix.
    std::string text;
  } cases[] = {
      {Module("M", "Description = d\nMode = NORMAL\nMustDownload = FALSE\n", ""),
       Prefix("module") + "Unable to find classname (module: M)"},
      {Module("M", "Classname = c\nMode = NORMAL\nMustDownload = FALSE\n", ""),
       Prefix("module") + "Unable to find Description (module: M)"},
      {Module("M", "Description = d\nClassname = c\nMustDownload = FALSE\n", ""),
       Prefix("module") + "Unable to find Mode (module: M)"},
      {Module("M", "Description = d\nClassname = c\nMode = NORMAL\n", ""),
       Prefix("module") + "Unable to find MustDownload (module: M)"},
      {Module("M", "Description = d\nClassname\nMode = NORMAL\nMustDownload = FALSE\n", ""),
       Prefix("module") + "Unable to read module classname"},
      {Module("M", "Description = d\nClassname = c\nMode = SPECIAL\nMustDownload = FALSE\n", ""),
       Prefix("module") + "Mode for this module is invalid (module: M)"},
      {Module("M", "Description = d\nClassname = c\nMode = NORMAL\nMustDownload = 2\n", ""),
       Prefix("module") + "MustDownload for this module is invalid (module: M)"},
      {"{ = module\n}\n", Prefix("module") + "Unable to read modulename"},
      {good + Module("M", kNormalHeader, ""),
       "CFVModuleHandler::AddModule:Unable to add module, modulename already exists "
       "(moduleName:M moduleMode:1 forcedFlag:0)"},
      {"restartfile = a.exe, a.new\n", Prefix("restartfile") + "Unable to read fullrestartflag"},
      {"restartfile = a.exe, a.new, maybe\n",
       Prefix("restartfile") + "fullrestartflag is invalid (not TRUE or FALSE)"},
      {"restartfile\n", Prefix("restartfile") + "Unable to read filename"},
      {"{ = FileFtps\nftp = site, login, " + std::string(kMarker) + "\n}\n",
       Prefix("FileFtps") + "Unable to read ftp subdir"},
      {"{ = FileFtps\nftp = site, login\n}\n", Prefix("FileFtps") + "Unable to read ftp password"},
      {ftp +
           Module("M", kNormalHeader,
                  "File = TRUE, a.so, TRUE, 4294967296, TRUE, 2, TRUE, a.zpk, TRUE, 3, TRUE, 4\n"),
       Prefix("adding files:File") + "NormCRC string is invalid (module: M)"},
      {ftp + Module("M", kNormalHeader,
                    "File = TRUE, a.so, TRUE, 1, TRUE, 2, TRUE, a.zpk, TRUE, 3, TRUE, -1\n"),
       Prefix("adding files:File") + "PackedFileSize string is invalid (module: M)"},
      {Module("M", kNormalHeader,
              "File = TRUE, a.so, TRUE, 1, TRUE, size, TRUE, a.zpk, TRUE, 3, TRUE, 4\n"),
       Prefix("adding files:File") + "NormFileSize string is invalid (module: M)"},
      {Module("M", kNormalHeader, "File = TRUE, a.so, TRUE, 1\n"),
       Prefix("adding files:File") + "NormFileSize string is invalid (module: M)"},
      {Module("M", kNormalHeader,
              "File = TRUE, a.so, TRUE, 1, TRUE, 2, TRUE, a.zpk, TRUE, +3, TRUE, 4\n"),
       Prefix("adding files:File") + "PackedCRC string is invalid (module: M)"},
      {Module("M", kNormalHeader,
              "File = TRUE, a.so, YES, 1, TRUE, 2, TRUE, a.zpk, TRUE, 3, TRUE, 4\n"),
       Prefix("adding files:File") + "HaveNormCRC string is invalid (module: M)"},
      {Module("M", kNormalHeader,
              "File = TRUE, a.so, TRUE, 1, TRUE, 2, TRUE, a.zpk, TRUE, 3, 1, 4\n"),
       Prefix("adding files:File") + "HavePackedFileSize string is invalid (module: M)"},
      {Module("M", kNormalHeader, File("a.so") + File("a.so")),
       "CFVModuleHandler::AddNormalFile:File already exists (>normalname< filename: a.so "
       "modulename: M)"},
      {Module("M", kNormalHeader, File("a.so") + FvFileItem("b.so", 1, 2, "a.so.zpk", 3, 4)),
       "CFVModuleHandler::AddNormalFile:File already exists (>packedname< filename: a.so.zpk "
       "modulename: M)"},
      {Module("S", kIndirectHeader, File("s.bmp") + "IndFile = s.bmp\n"),
       Prefix("adding files:IndFile") +
           "A module marked as a indirect module contains indirect files, and this is not "
           "permitted (module: S)"},
      {Module("M", kNormalHeader, "IndFile = nowhere.bmp\n"),
       "CFVModuleHandler::ValidateNormalModule_CheckIndirectFilesExists: The indirect file "
       "nowhere.bmp in module M do not exist in any indirect module"},
      {good + Module("S", kIndirectHeader, File("s.bmp")),
       "CFVModuleHandler::ValidateIndirectModule_CheckFilesUsed: In indirect module S file s.bmp "
       "is not used indirectly anywhere"},
  };
  for (const Case& c : cases) {
    // A refusal returns 0, not a partial success.
    EXPECT_EQ(Read(c.list), 0) << c.list;
    EXPECT_EQ(LastError(), c.text) << c.list;
    // Holds even for the FileFtps cases that stop right after reading the password.
    EXPECT_EQ(LastError().find(kMarker), std::string::npos);
    // Nothing read before the failing line is kept. For example, in the ftp cases neither the
    // module nor the FTP site that parsed fine survives.
    EXPECT_EQ(handler.GetNumModules(), 0);
    EXPECT_EQ(handler.FtpSites()->GetNumNodes(), 0);
  }
  // The same file name in two modules is allowed.
  EXPECT_EQ(Read(good + Module("N", kNormalHeader, File("a.so"))), 1) << LastError();
}

// Names from the server choose what is checked, unpacked over and erased: each must stay below
// the installation folder.
TEST_F(ListTest, OutsidePathsAreRefused) {
  // Every bad File name, in either the normal or the packed field, gets this one text.
  const std::string file = Prefix("adding files:File") + "FileName string is invalid (module: M)";
  const std::string ind = Prefix("adding files:IndFile") + "FileName string is invalid (module: M)";
  struct Case {
    // The body of module M; each case spoils one name.
    std::string body;
    std::string text;
  } cases[] = {
      {File("../up.so"), file},
      {File("/etc/passwd"), file},
      {File("c:game.so"), file},
      {File("a\\..\\..\\b.so"), file},
      {File("\"tab\\tbyte.so\""), file},
      {"File = TRUE, \"\", TRUE, 1, TRUE, 2, TRUE, a.zpk, TRUE, 3, TRUE, 4\n", file},
      {"File = TRUE, a.so, TRUE, 1, TRUE, 2, TRUE, ../a.zpk, TRUE, 3, TRUE, 4\n", file},
      {"IndFile = ../shared.bmp\n", ind},
  };
  for (const Case& c : cases) {
    WriteFile("srvmap.lst", Module("M", kNormalHeader, c.body));
    rec.trace.clear();
    // A whole run in mode 0 on a server map with one bad name.
    EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", 0), 0) << c.body;
    EXPECT_EQ(LastError(), c.text) << c.body;
    // Only the load callbacks fire, so the run stops while loading, before any file is checked,
    // unpacked or erased.
    EXPECT_EQ(rec.Trace(), "LoadStart LoadEnd") << c.body;
  }
  // Restart lines are checked as well, with their own texts: the first name reports "filename" and
  // the second "unpackfilename".
  const struct {
    const char* line;
    const char* text;
  } restarts[] = {
      {"restartfile = ../main.exe, main.new, TRUE\n", "Unable to read filename"},
      {"restartfile = main.exe, /tmp/main.new, TRUE\n", "Unable to read unpackfilename"}};
  for (const auto& r : restarts) {
    WriteFile("srvmap.lst", r.line);
    rec.trace.clear();
    EXPECT_EQ(FVersion("srvmap.lst", "filemap.lst", "modstatus.lst", 0), 0);
    EXPECT_EQ(LastError(), Prefix("restartfile") + r.text);
    EXPECT_EQ(rec.Trace(), "LoadStart LoadEnd");
  }
  // None of these refused runs writes the local list.
  EXPECT_FALSE(xDoFileExists("filemap.lst"));
}

TEST_F(ListTest, EveryCallbackMustBeSetInSlotOrder) {
  WriteFile("in.lst", Module("M", kNormalHeader, File("a.so")));
  // Each entry pairs a call that clears one callback with the name the error text is expected to
  // give.
  const std::vector<std::pair<std::function<void()>, const char*>> slots = {
      {[] { SetSysFunc_FileExists(nullptr); }, "sysFunc_FileExists"},
      {[] { SetSysFunc_FileCalcCRC(nullptr); }, "sysFunc_FileCalcCRC"},
      {[] { SetSysFunc_FileFileSize(nullptr); }, "sysFunc_FileFileSize"},
      {[] { SetSysFunc_PackFile(nullptr); }, "sysFunc_UnpackFile"},
      {[] { SetSysFunc_UnpackFile(nullptr); }, "sysFunc_UnpackFile"},
      {[] { SetSysFunc_EraseFile(nullptr); }, "sysFunc_EraseFile"},
      {[] { SetSysFunc_DownloadFile(nullptr); }, "sysFunc_DownloadFile"},
      {[] { SetSysFunc_CopyFile(nullptr); }, "sysFunc_CopyFile"},
      {[] { SetSysFunc_CheckStart(nullptr); }, "sysFunc_CheckStart"},
      {[] { SetSysFunc_CheckProgress(nullptr); }, "sysFunc_CheckProgress"},
      {[] { SetSysFunc_CheckEnd(nullptr); }, "sysFunc_CheckEnd"},
      {[] { SetSysFunc_LoadStart(nullptr); }, "sysFunc_LoadStart"},
      {[] { SetSysFunc_LoadEnd(nullptr); }, "sysFunc_LoadEnd"},
      {[] { SetSysFunc_SaveStart(nullptr); }, "sysFunc_SaveStart"},
      {[] { SetSysFunc_SaveEnd(nullptr); }, "sysFunc_SaveEnd"},
      {[] { SetSysFunc_UnpackStart(nullptr); }, "sysFunc_UnpackStart"},
      {[] { SetSysFunc_UnpackProgress(nullptr); }, "sysFunc_UnpackProgress"},
      {[] { SetSysFunc_UnpackEnd(nullptr); }, "sysFunc_UnpackEnd"},
      {[] { SetSysFunc_AskNewModule(nullptr); }, "sysFunc_AskNewModule"},
      {[] { SetSysFunc_CheckDownload(nullptr); }, "sysFunc_CheckDownload"},
      {[] { SetSysFunc_Restart(nullptr); }, "sysFunc_Restart"},
      {[] { SetSysFunc_MissingCriticalFiles(nullptr); }, "sysFunc_MissingCriticalFiles"},
      {[] { SetSysFunc_ModuleAvailable(nullptr); }, "sysFunc_ModuleAvailable"},
  };
  // Unset from the last slot backwards, so that each read and each write reports the slot just
  // cleared, with the same text.
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    // Slots cleared earlier in the loop stay cleared, so several slots are unset at once from the
    // second pass on.
    it->first();
    const std::string text =
        std::string("CFVModuleHandler::ReadModuleList: ") + it->second + " callback is not set";
    // Reading and writing both refuse while a callback is unset, and both say ReadModuleList in
    // the text.
    EXPECT_EQ(handler.ReadModuleList("in.lst", 1), 0);
    EXPECT_EQ(LastError(), text);
    EXPECT_EQ(handler.WriteModuleList("out.lst", 1), 0);
    EXPECT_EQ(LastError(), text);
  }
  // No refused write created the output file.
  EXPECT_FALSE(xDoFileExists("out.lst"));
  // Installing the recorder sets every callback again, after which the same read succeeds.
  rec.Install();
  EXPECT_EQ(handler.ReadModuleList("in.lst", 1), 1);
}

TEST_F(ListTest, FailedWriteReportsAndKeepsNoTemporary) {
  ASSERT_EQ(Read(kLoose), 1) << LastError();
  // A folder in place of the target makes saving the list fail.
  ASSERT_EQ(mkdir("folder.lst", 0700), 0);
  EXPECT_EQ(handler.WriteModuleList("folder.lst", 1), 0);
  EXPECT_EQ(LastError(),
            "CFVModuleHandler::WriteModuleList: Unable to save kcblPacket to file (filename: "
            "folder.lst)");
  // After the failed write the handler holds no module.
  EXPECT_EQ(handler.GetNumModules(), 0);
  // Succeeds only if the working folder holds nothing but in.lst and folder.lst, so the failed
  // write left no temporary file behind.
  EXPECT_EQ(system("test -z \"$(ls -A | grep -v -e '^in.lst$' -e '^folder.lst$')\""), 0);
}
