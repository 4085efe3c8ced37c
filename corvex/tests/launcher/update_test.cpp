// The real-money update over FTP: two pyftpdlib sites (127.0.0.1 and 127.0.0.2 at one port)
// serve the files of a server map that the info stand-in hands over; the launcher fetches each
// file from the first site that has it, with the operator's signature (Ed25519, a key made at
// test time with openssl), and installs only what holds.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "corvex/core/testing/failpoints.h"
#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/memory_measured.h"
#include "corvex/tests/support/output.h"
#include "std/fversion/fvcallbacks.h"
#include "std/fversion/fvhandler.h"
#include "std/launcher/realmode.h"

namespace {

struct TFile {
  std::string name, data, pack = "zpk", sign = "good";
  std::vector<std::string> on = {"A", "B"};
  // The release the signature is made for, the name it is made for (empty: the file's own), the
  // packed name and sizes the map gives (empty or -1: the real ones).
  int release = 1;
  std::string signAs = "", packedName = "";
  long mapPackedSize = -1, mapNormSize = -1;
};

// A restart record of the map: normal name, unpack name, full-restart flag.
// A file of some MiB, its end off the page size, in letters that the layout's JSON carries as
// they are.
std::string LargeFile() {
  std::string data((4 << 20) + 123, 'a');
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>('a' + i % 26);
  return data;
}

struct TRestart {
  std::string name, unpack, full;
};

struct TSite {
  std::string name, host;
  bool refuseLogin = false, stop = false, down = false;
};

const char kPassword[] = "s3cret pw";

}  // namespace

class UpdateTest : public LauncherTest {
protected:
  void SetUp() override {
    LauncherTest::SetUp();
    WriteScript(install + "/update", Recorder(dir + "/update.out"));
    work = dir + "/sites";
    fs::create_directory(work);
    // The operator's key pair: the private half signs the sites' files, the public half is the
    // installation's.
    ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out '" + work +
                           "/private.pem' 2>/dev/null && openssl pkey -in '" + work +
                           "/private.pem' -pubout -out '" + install + "/update_key.pem'")
                              .c_str()),
              0);
  }
  void TearDown() override {
    Reset();
    LauncherTest::TearDown();
  }

  static pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  static std::string Py(const char* script) { return std::string(CORVEX_TESTS_SRC) + "/" + script; }

  // Writes the sites and the map, starts the FTP sites and the info stand-in handing the map.
  void Prepare(const std::vector<TFile>& files, const std::vector<TSite>& sites,
               const std::vector<TRestart>& restarts = {}, bool serve = true) {
    std::string layout = "{\"sites\": [";
    for (size_t i = 0; i < sites.size(); i++) {
      const TSite& s = sites[i];
      layout += std::string(i ? "," : "") + "{\"name\": " + Json(s.name) +
              ", \"host\": " + Json(s.host) +
              ", \"user\": \"player\", \"password\": " + Json(kPassword) +
              ", \"folder\": \"upd\", \"refuse_login\": " + (s.refuseLogin ? "true" : "false") +
              ", \"stop\": " + (s.stop ? "true" : "false") +
              ", \"down\": " + (s.down ? "true" : "false") + "}";
    }
    layout += "], \"files\": [";
    for (size_t i = 0; i < files.size(); i++) {
      const TFile& f = files[i];
      std::string on;
      for (const std::string& s : f.on) on += (on.empty() ? "" : ",") + Json(s);
      layout += std::string(i ? "," : "") + "{\"name\": " + Json(f.name) +
              ", \"data\": " + Json(f.data) + ", \"pack\": " + Json(f.pack) +
              ", \"sign\": " + Json(f.sign) + ", \"on\": [" + on +
              "], \"release\": " + std::to_string(f.release);
      if (!f.signAs.empty()) layout += ", \"sign_as\": " + Json(f.signAs);
      if (!f.packedName.empty()) layout += ", \"packed_name\": " + Json(f.packedName);
      if (f.mapPackedSize >= 0)
        layout += ", \"map_packed_size\": " + std::to_string(f.mapPackedSize);
      if (f.mapNormSize >= 0) layout += ", \"map_norm_size\": " + std::to_string(f.mapNormSize);
      layout += "}";
    }
    layout += "], \"restart\": [";
    for (size_t i = 0; i < restarts.size(); i++)
      layout += std::string(i ? "," : "") + "[" + Json(restarts[i].name) + ", " +
                Json(restarts[i].unpack) + ", " + Json(restarts[i].full) + "]";
    WriteFile(work + "/sites.json", layout + "]}");
    int status = 0;
    Output("/usr/bin/python3 '" + Py("update_sites.py") + "' make '" + work + "' '" + work +
               "/sites.json' '" + work + "/private.pem'",
           &status);
    ASSERT_EQ(status, 0);
    if (serve) Serve();
  }
  // Starts the FTP sites of the layout written last and the info stand-in handing the map
  // WORK/srvmap.lst.
  void Serve() {
    ftp = Spawn({"/usr/bin/python3", Py("update_sites.py"), "serve", work, work + "/sites.json",
                 work + "/ftpport"});
    ASSERT_TRUE(WaitForFile(work + "/ftpport"));
    std::string script = ReadFile(install + "/xrs/lc_main.xrs");
    fs::remove(install + "/xrs/lc_main.xrs");
    script = std::regex_replace(script, std::regex("FTP_PORT = [0-9]+"),
                                "FTP_PORT = " + ReadFile(work + "/ftpport"));
    WriteFile(install + "/xrs/lc_main.xrs", script);
    const std::string steps =
        "[{\"expect\": \"RequestConnection = ORLA Casino\"}, {\"send\": \"Connection = "
        "Accepted\"}, {\"expect\": \"RequestInfo = ORLA Casino\"}, {\"send\": \"Info = "
        "h,1;c = d,2\"}, {\"expect_map\": " +
        Json(install + "/srvmap.lst") + "}, {\"send_map_file\": " + Json(work + "/srvmap.lst") +
        "}, {\"wait_close\": 1}]";
    WriteFile(dir + "/info.json", steps);
    info = Spawn({"/usr/bin/python3", Py("info_server.py"), dir + "/infoport", dir + "/info.json",
                  dir + "/info.log", dir + "/info.handled"});
    ASSERT_TRUE(WaitForFile(dir + "/infoport"));
    HoldFramesFor(info, dir + "/infoport", dir + "/info.handled");
    SetString(CLauncher::STR_INFOPORT, ReadFile(dir + "/infoport"));
  }

  // Runs the launcher into the real-money flow; `during` watches each frame. The status texts
  // of the update window are collected in order.
  XLONG RunUpdate(const std::function<void(CFrameScript&)>& more = {}) {
    CFrameScript script;
    Click(script, CLauncher::DLG_MAIN, CLauncher::BTN_REALMONEY);
    Click(script, CLauncher::DLG_LICENCE, CLauncher::BTN_ACCEPT);
    if (more) more(script);
    script.idle = [&] {
      if (eachFrame) eachFrame();
      const std::string t = Text(CLauncher::DLG_UPDATE, 121);
      if (t != "(none)" && (statuses.empty() || statuses.back() != t)) statuses.push_back(t);
      if (Window(CLauncher::DLG_MESSAGE)) {
        messages.push_back(Text(CLauncher::DLG_MESSAGE, 102));
        Click(script, CLauncher::DLG_MESSAGE, 101);
        Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
      }
    };
    return RunLauncher();
  }
  // Stops the sites and the stand-in and clears what a run left, for another run.
  void Reset() {
    for (pid_t* pid : {&info, &ftp}) {
      if (*pid > 0) {
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
      }
      *pid = -1;
    }
    fs::remove_all(work + "/A");
    fs::remove_all(work + "/B");
    for (const char* f : {"/ftpport", "/A.log", "/B.log"}) fs::remove(work + f);
    for (const char* f :
         {"/infoport", "/info.log", "/info.handled", "/update.out", "/update.out.pid"})
      fs::remove(dir + f);
    statuses.clear();
    messages.clear();
  }
  bool Saw(const std::string& status) const {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
  }
  std::string SiteLog(const std::string& site) { return ReadFile(work + "/" + site + ".log"); }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  // Every entry of the installation but the server's map (the info server's, written before the
  // update): a file's mode and a hash of its bytes, a link's target, a folder.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(install)) {
      const std::string name = e.path().lexically_relative(install).string();
      if (name == "srvmap.lst") continue;
      if (e.is_symlink())
        out[name] = "link " + fs::read_symlink(e.path()).string();
      else if (e.is_regular_file())
        out[name] = "file " + std::to_string(Mode(e.path())) + " " +
                    std::to_string(std::hash<std::string>()(ReadFile(e.path())));
      else
        out[name] = "folder";
    }
    return out;
  }
  // The entries that differ between two snapshots, one a line.
  static std::string Changes(const std::map<std::string, std::string>& before,
                             const std::map<std::string, std::string>& after) {
    std::string out;
    for (const auto& [name, what] : before) {
      const auto found = after.find(name);
      if (found == after.end())
        out += name + ": gone\n";
      else if (found->second != what)
        out += name + ": changed\n";
    }
    for (const auto& entry : after)
      if (!before.count(entry.first)) out += entry.first + ": new\n";
    return out;
  }
  // The installed programs, plug-in, library and certificate an update site aims at.
  void InstallKit() {
    WriteScript(install + "/main", "echo main\n");
    WriteFile(install + "/libcorvex.so", "\x7f" "ELF library");
    fs::create_directories(install + "/games");
    WriteFile(install + "/games/dice.so", "\x7f" "ELF dice");
    WriteFile(install + "/casino-ca.pem", "-----BEGIN CERTIFICATE-----\nCA\n");
  }

  // A fresh folder outside the installation holding the file `name` of `bytes`: that file's path.
  std::string Outside(const std::string& name, const std::string& bytes) {
    const std::string outside = work + "/outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteFile(outside + "/" + name, bytes);
    return outside + "/" + name;
  }
  // Nothing changed in the installation since `before` but in the staging folder, and no update
  // program started.
  void ExpectNothingInstalled(const std::map<std::string, std::string>& before) {
    std::istringstream changes(Changes(before, Snapshot()));
    for (std::string line; std::getline(changes, line);)
      if (line.rfind("update-staging", 0) != 0) ADD_FAILURE() << line;
    EXPECT_FALSE(fs::exists(dir + "/update.out"));
  }

  std::string work;
  pid_t info = -1, ftp = -1;
  std::vector<std::string> statuses, messages;
  std::function<void()> eachFrame;  // called first at each frame of RunUpdate
  const std::vector<TSite> kTwoSites = {{"A", "127.0.0.1"}, {"B", "127.0.0.2"}};
};

TEST_F(UpdateTest, SignedFilesInstallAndAFileMissingOnTheFirstSiteComesFromTheSecond) {
  Prepare({{"casino", "#!/bin/sh\necho casino\n"},
           {"games/dice.so",
            std::string("\x7f"
                        "ELF plug-in",
                        12),
            "rpk"},
           {"xrs/extra.xrs", "; script\n{ = Strings\n}\n", "ZPK"},
           {"xrs/extra.bmp", "BM not really a picture"},
           {"large.dat", LargeFile(), "rpk"},
           {"late.txt", "only B has me", "zpk", "good", {"B"}}},
          kTwoSites, {{"casino", "casino.new", "FALSE"}});
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  EXPECT_EQ(exitMode, CLauncher::EXIT_UPDATE);
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(ReadFile(install + "/casino"), "#!/bin/sh\necho casino\n");
  // A restart file goes in place under its own name; its unpack name places nothing.
  EXPECT_FALSE(fs::exists(install + "/casino.new"));
  EXPECT_EQ(ReadFile(install + "/games/dice.so"), std::string("\x7f"
                                                              "ELF plug-in",
                                                              12));
  EXPECT_EQ(ReadFile(install + "/xrs/extra.xrs"), "; script\n{ = Strings\n}\n");
  EXPECT_EQ(ReadFile(install + "/xrs/extra.bmp"), "BM not really a picture");
  EXPECT_EQ(ReadFile(install + "/late.txt"), "only B has me");
  EXPECT_TRUE(ReadFile(install + "/large.dat") == LargeFile());
  // Programs and plug-ins run; the rest stays private.
  EXPECT_EQ(Mode(install + "/casino"), 0755u);
  EXPECT_EQ(Mode(install + "/games/dice.so"), 0755u);
  EXPECT_EQ(Mode(install + "/xrs/extra.xrs"), 0600u);
  // The missing file was tried again on A, then taken from B.
  EXPECT_TRUE(Saw("Failed to recive file. Trying again."));
  EXPECT_TRUE(Saw("A file could not be received. Trying the next server."));
  EXPECT_EQ(SiteLog("B"), "upd/late.txt.zpk\nupd/late.txt.sig\n");
  // Nothing of the download is left behind.
  for (const char* gone : {"casino.zpk", "games/dice.so.rpk", "download.sig", "late.txt.zpk"})
    EXPECT_FALSE(fs::exists(install + "/" + gone)) << gone;
  // The update program got the info server's values.
  ASSERT_TRUE(WaitForFile(dir + "/update.out"));
  EXPECT_EQ(ReadFile(dir + "/update.out"), install + "\n4\nh\n1\nd\n2\n");
}

TEST_F(UpdateTest, ALostOrRefusingSiteGivesWayToTheNext) {
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "login refused" : "stopped mid-transfer");
    Reset();
    TSite a = {"A", "127.0.0.1"};
    a.refuseLogin = refuse;
    a.stop = !refuse;
    Prepare({{"big.txt", std::string(60000, 'b')}, {"casino", "#!/bin/sh\n"}},
            {a, {"B", "127.0.0.2"}});
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Saw("The connection to the update server was lost. Trying the next server."));
    EXPECT_TRUE(ReadFile(install + "/big.txt") == std::string(60000, 'b'));
    for (const std::string& m : messages) ADD_FAILURE() << m;
    EXPECT_EQ(ReadFile(install + "/casino"), "#!/bin/sh\n");
    EXPECT_NE(SiteLog("B").find("upd/casino.zpk"), std::string::npos);
    for (const char* f : {"/big.txt", "/casino", "/srvmap.lst", "/filemap.lst", "/modstatus.lst"})
      fs::remove(install + f);
  }
}

TEST_F(UpdateTest, NoSiteWithTheFileFailsAndInstallsNothing) {
  WriteFile(install + "/casino", "old casino\n");
  Prepare({{"casino", "#!/bin/sh\nnew\n"}, {"nowhere.txt", "gone", "zpk", "good", {}}}, kTwoSites);
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
  EXPECT_TRUE(Saw("Unable to get all the new files. Please try again later."));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Unable to get all the new files. Please try again later");
  EXPECT_EQ(ReadFile(install + "/casino"), "old casino\n");
  EXPECT_FALSE(fs::exists(install + "/casino.zpk"));
  EXPECT_FALSE(fs::exists(install + "/nowhere.txt"));
  EXPECT_FALSE(fs::exists(dir + "/update.out"));
}

// A run of many files that no site has clears what it fetched reading each folder once, not once
// for every file of the map, and looks only for what it asked the sites for: the downloads stop
// at the first that fails.
TEST_F(UpdateTest, AFailedRunOfManyFilesReadsEachFolderOnceToClearUp) {
  std::vector<TFile> files;
  for (int i = 0; i < 300; i++)
    files.push_back({"pics/p" + std::to_string(i) + ".bmp", "x", "zpk", "good", {}});
  Prepare(files, kTwoSites);
  const auto before = Snapshot();
  const XULONG reads = xTestFolderReads();
  const XULONG lookups = xTestNameLookups();
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  EXPECT_LT(xTestFolderReads() - reads, 100u);
  // Two for each file (its check and its check against the kept files); clearing up each file
  // not asked for took two more.
  EXPECT_LT(xTestNameLookups() - lookups, 900u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Unable to get all the new files. Please try again later");
  const std::string changes = Changes(before, Snapshot());
  EXPECT_EQ(changes.find("pics"), std::string::npos) << changes;
  EXPECT_EQ(changes.find("staging"), std::string::npos) << changes;
}

// The run's table of its downloads names each by the download list's own names: a copy of both
// long names of each of a map's files took more than the map's records.
TEST_F(UpdateTest, TheDownloadsOfAManyFileRunKeepNoCopyOfTheirNames) {
  constexpr size_t kFiles = 2000;
  std::vector<TFile> files;
  for (size_t i = 0; i < kFiles; i++)
    files.push_back({"pics/p" + std::to_string(i) + std::string(64, 'a') + ".bmp", "x", "zpk",
                     "good", {}});
  Prepare(files, kTwoSites);
  // The heap at the last frame of the check, and at the first of the downloads.
  size_t checking = 0, downloading = 0;
  EXPECT_EQ(RunUpdate([&](CFrameScript& script) {
              script.steps.push_back([&] {
                if (!Window(CLauncher::DLG_UPDATE)) {
                  checking = mallinfo2().uordblks;
                  return false;
                }
                downloading = mallinfo2().uordblks;
                return true;
              });
            }),
            1)
      << LastError();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Unable to get all the new files. Please try again later");
  if (!kMemoryMeasured) return;
  ASSERT_GT(checking, 0u);
  ASSERT_GT(downloading, 0u);
  // The list's record of a file and the table's entry take about 100 bytes; copies of the
  // names took 300 more.
  EXPECT_LT(downloading - checking, kFiles * 200);
}

TEST_F(UpdateTest, BadOrMissingSignaturesKeepTheOldFile) {
  for (const char* kind : {"none", "other"}) {
    SCOPED_TRACE(kind);
    Reset();
    WriteFile(install + "/casino", "old casino\n");
    Prepare({{"casino", "#!/bin/sh\nevil\n", "zpk", kind}}, kTwoSites);
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string(kind) == "none"
                               ? "No signature was received for casino"
                               : "The operator's signature of casino does not hold");
    EXPECT_EQ(ReadFile(install + "/casino"), "old casino\n");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(install)) left.insert(e.path().filename());
    EXPECT_EQ(left.count("casino.zpk"), 0u);
  }
}

TEST_F(UpdateTest, WithoutTheKeyNothingIsDownloaded) {
  fs::remove(install + "/update_key.pem");
  Prepare({{"casino", "#!/bin/sh\n"}}, kTwoSites);
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
  ASSERT_GE(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "The installation has no update key, so no update can be installed. Please install "
            "the casino again.");
  EXPECT_EQ(SiteLog("A") + SiteLog("B"), "");
  EXPECT_FALSE(fs::exists(install + "/casino"));
}

TEST_F(UpdateTest, CancelInstallsNothingAndReturnsToTheMainWindow) {
  Prepare({{"big.txt", std::string(200000, 'c')}}, {{"A", "127.0.0.1"}});
  bool back = false;
  EXPECT_EQ(RunUpdate([&](CFrameScript& script) {
              Click(script, CLauncher::DLG_UPDATE, 122);
              script.steps.push_back([&] {
                CDialog* main = Window(CLauncher::DLG_MAIN);
                if (!main || (main->GetFlags() & XWIN_HIDDEN) || Window(CLauncher::DLG_UPDATE))
                  return false;
                back = true;
                return true;
              });
              Click(script, CLauncher::DLG_MAIN, ID_CLOSE_BUTTON);
            }),
            1)
      << LastError();
  EXPECT_TRUE(back);
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
  EXPECT_FALSE(fs::exists(install + "/big.txt"));
  EXPECT_FALSE(fs::exists(install + "/big.txt.zpk"));
}

TEST_F(UpdateTest, ThePasswordIsNeverWritten) {
  Prepare({{"casino", "#!/bin/sh\n"}}, kTwoSites);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  const std::string out =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find(kPassword), std::string::npos);
  // Only the server map holds it, and only its owner reads that.
  for (const auto& e : fs::recursive_directory_iterator(install)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    const std::string name = e.path().filename();
    if (name == "srvmap.lst") {
      EXPECT_EQ(Mode(e.path()), 0600u);
      continue;
    }
    EXPECT_EQ(ReadFile(e.path()).find(kPassword), std::string::npos) << name;
  }
}

// The unpack callback on its own: packed names it takes and refuses.
TEST_F(UpdateTest, UnpackTakesZpkInAnyCaseAndRpkAndRefusesTheRest) {
  const std::string text = "some text to pack, some text to pack";
  CLzss codec;
  XULONG length = static_cast<XULONG>(text.size());
  XUBYTE* packed = codec.CompressBuffer(reinterpret_cast<const XUBYTE*>(text.data()), &length);
  ASSERT_NE(packed, nullptr);
  WriteFile("a.ZPK", std::string(reinterpret_cast<char*>(packed), length));
  XFREE(packed);
  WriteFile("b.rpk", "copied as it is");
  WriteFile("c.bin", "x");
  char name[FV_NAME_SIZE] = "";
  EXPECT_EQ(CRealMode::Callback_UnpackFile(install.c_str(), install.c_str(), "a.ZPK", name), 1)
      << LastError();
  EXPECT_STREQ(name, "a");
  EXPECT_EQ(ReadFile("a"), text);
  xStrcpy(name, "given");
  EXPECT_EQ(CRealMode::Callback_UnpackFile(install.c_str(), install.c_str(), "b.rpk", name), 1);
  EXPECT_STREQ(name, "given");
  EXPECT_EQ(ReadFile("given"), "copied as it is");
  name[0] = 0;
  EXPECT_EQ(CRealMode::Callback_UnpackFile(install.c_str(), install.c_str(), "c.bin", name), 0);
  EXPECT_EQ(LastError(), "Callback_UnpackFile: Invalid file extension");
  for (const char* bad : {"../x.zpk", "/etc/x.rpk", "noextension"}) {
    SCOPED_TRACE(bad);
    name[0] = 0;
    EXPECT_EQ(CRealMode::Callback_UnpackFile(install.c_str(), install.c_str(), bad, name), 0);
  }
  xStrcpy(name, "../escape");
  EXPECT_EQ(CRealMode::Callback_UnpackFile(install.c_str(), install.c_str(), "b.rpk", name), 0);
  EXPECT_FALSE(fs::exists(dir + "/escape"));
}

// A site that serves what the operator never signed for that place changes nothing of the
// installation, byte for byte, and says why.
TEST_F(UpdateTest, AHostileSiteLeavesTheInstallationAsItWas) {
  const std::string plugin = "\x7f" "ELF hostile plug-in";
  const std::string big(50000, 'b');
  const std::vector<std::string> both = {"A", "B"};
  struct Case {
    const char* what;
    std::vector<TFile> files;
    std::vector<TRestart> restarts;
    std::string installedRelease;
    std::string message;
  } cases[] = {
      {"a restart record over a plug-in",
       {{"pic.bmp", plugin, "zpk", "none"}},
       {{"pic.bmp", "games/dice.so", "FALSE"}},
       "",
       "No signature was received for pic.bmp"},
      {"a restart record over the key",
       {{"pic.bmp", "not the key", "zpk", "none"}},
       {{"pic.bmp", "update_key.pem", "FALSE"}},
       "",
       "No signature was received for pic.bmp"},
      {"a restart record over the CA file",
       {{"pic.bmp", "not the CA", "rpk", "none"}},
       {{"pic.bmp", "casino-ca.pem", "TRUE"}},
       "",
       "No signature was received for pic.bmp"},
      {"a packed name that is the key",
       {{"games/dice.so", plugin, "zpk", "other", both, 1, "", "update_key.pem"}},
       {},
       "",
       "The update list names a packed file that is neither .zpk nor .rpk: update_key.pem"},
      {"a packed name that is a program",
       {{"games/dice.so", plugin, "zpk", "other", both, 1, "", "main"}},
       {},
       "",
       "The update list names a packed file that is neither .zpk nor .rpk: main"},
      {"a packed name that is a library",
       {{"games/dice.so", plugin, "rpk", "other", both, 1, "", "libcorvex.so"}},
       {},
       "",
       "The update list names a packed file that is neither .zpk nor .rpk: libcorvex.so"},
      {"signed bytes under another name",
       {{"main", plugin, "zpk", "good", both, 1, "games/dice.so"}},
       {},
       "",
       "The operator's signature of main does not hold"},
      {"the key under another spelling",
       {{"./update_key.pem", "a key of the site's", "zpk", "good"}},
       {},
       "",
       "The update list names a file in a roundabout way: ./update_key.pem"},
      {"the staging folder under another spelling",
       {{"./update-staging/casino.zpk/x.bmp", "bytes", "zpk", "none"}},
       {},
       "",
       "The update list names a file in a roundabout way: ./update-staging/casino.zpk/x.bmp"},
      {"the staging folder behind an empty part",
       {{"update-staging//x.txt", "bytes", "zpk", "good"}},
       {},
       "",
       "The update list names a file in a roundabout way: update-staging//x.txt"},
      {"a picture without a signature",
       {{"xrs/extra.bmp", "BM the site's bytes", "zpk", "none"}},
       {},
       "",
       "No signature was received for xrs/extra.bmp"},
      {"a sound signed over other bytes",
       {{"xrs/extra.wav", "RIFF the site's bytes", "rpk", "other"}},
       {},
       "",
       "The operator's signature of xrs/extra.wav does not hold"},
      {"a picture signed for another name",
       {{"xrs/lobby.jpg", "the site's bytes", "zpk", "good", both, 1, "xrs/other.jpg"}},
       {},
       "",
       "The operator's signature of xrs/lobby.jpg does not hold"},
      {"the record of the installed release",
       {{"./release-installed.txt", "0\n", "zpk", "good"}},
       {},
       "",
       "The update list names a file in a roundabout way: ./release-installed.txt"},
      {"an older release",
       {{"games/dice.so", plugin, "zpk", "good", both, 4}},
       {},
       "5\n",
       "games/dice.so was signed for release 4, older than the installed release 5"},
      {"a large file signed over other bytes",
       {{"large.dat", LargeFile(), "rpk", "other"}},
       {},
       "",
       "The operator's signature of large.dat does not hold"},
      {"an oversized download",
       {{"big.txt", big, "rpk", "good", both, 1, "", "", 1000}},
       {},
       "",
       "big.txt.rpk is larger than the update list says (1000 bytes): the update was stopped"},
      {"a file through the install journal",
       {{"fvinstall.jnl/x", "bytes", "zpk", "none"}},
       {},
       "",
       "The update may not write fvinstall.jnl/x: fvinstall.jnl is the installation's own"},
      {"an unsigned file through a plug-in's name",
       {{"games/poker.so/x", "bytes", "zpk", "none"}},
       {},
       "",
       "No signature was received for games/poker.so/x"},
      {"a signed file through a signed plug-in of the same list",
       {{"games/poker.so", plugin, "zpk", "good"}, {"games/poker.so/x", "bytes", "zpk", "good"}},
       {},
       "",
       "The update cannot put games/poker.so in place: a folder has that name"},
      {"a file in place of an installed folder",
       {{"games", plugin, "zpk", "good"}},
       {},
       "",
       "The update cannot put games in place: a folder has that name"},
      {"a file through the record of the installed release",
       {{"release-installed.txt/x", "bytes", "zpk", "none"}},
       {},
       "",
       "The update may not write release-installed.txt/x: release-installed.txt is the "
       "installation's own"},
      {"a signed file through the player's accounts",
       {{"obuser.db/x", "bytes", "zpk", "good"}},
       {},
       "",
       "The update may not write obuser.db/x: obuser.db is the installation's own"},
      {"the player's options",
       {{"Options.cfg", "bytes", "zpk", "good"}},
       {},
       "",
       "The update may not write Options.cfg: options.cfg is the installation's own"},
      {"the local list under another spelling",
       {{"./filemap.lst", "bytes", "zpk", "good"}},
       {},
       "",
       "The update list names a file in a roundabout way: ./filemap.lst"},
      {"one large file under two spellings",
       {{"large.dat", LargeFile(), "rpk", "good"}, {"LARGE.dat", LargeFile(), "rpk", "good"}},
       {},
       "",
       "The update list names one file twice: LARGE.dat"},
      {"an oversized expansion",
       {{"big.txt", big, "zpk", "good", both, 1, "", "", -1, 1000}},
       {},
       "",
       "Unable to unpack big.txt.zpk within the 1000 bytes the update list gives it"},
  };
  InstallKit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    fs::remove(install + "/release.txt");
    if (!c.installedRelease.empty()) WriteFile(install + "/release.txt", c.installedRelease);
    Prepare(c.files, kTwoSites, c.restarts);
    const std::map<std::string, std::string> before = Snapshot();
    const std::string key = ReadFile(install + "/update_key.pem");
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.empty() ? "(none)" : messages[0], c.message);
    EXPECT_EQ(Changes(before, Snapshot()), "");
    EXPECT_EQ(ReadFile(install + "/update_key.pem"), key);
    EXPECT_FALSE(fs::exists(dir + "/update.out"));
  }
}

// A write that fails as a file is unpacked, a full disk's or here the process's cap on the size
// of a file, is said with the system's reason, not blamed on the size the update list gives the
// file; nothing is installed.
TEST_F(UpdateTest, AFailedWriteAsAFileIsUnpackedIsSaidAsSuch) {
  InstallKit();
  Prepare({{"big.txt", std::string(3 << 20, 'b')}}, kTwoSites);
  const std::map<std::string, std::string> before = Snapshot();
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  signal(SIGXFSZ, SIG_IGN);
  // Once downloaded, as the unpacking shows, no file may grow past 1 MiB.
  bool capped = false;
  eachFrame = [&] {
    const struct rlimit cap = {1 << 20, old.rlim_max};
    if (!capped && Window(CLauncher::DLG_UNPACK)) capped = setrlimit(RLIMIT_FSIZE, &cap) == 0;
  };
  RunUpdate();
  eachFrame = nullptr;
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(capped);
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to unpack big.txt.zpk: File too large"});
  EXPECT_EQ(Changes(before, Snapshot()), "");
}

// A staging folder swapped for a link to a folder outside during the run, as the downloads begin
// or once they are in and before they unpack, fails the run with nothing outside read, written
// or deleted: the downloads, the unpack and the clean-up reach the staged files with no link on
// the way.
TEST_F(UpdateTest, AStagingFolderSwappedForALinkLeadsNothingOutside) {
  const struct {
    const char* what;
    XLONG window;               // the swap comes as this window first shows
    std::string folder;         // the staging folder swapped, and the victim outside there
    std::string victim;
    std::string message;
  } cases[] = {
      {"the staging folder as the downloads begin", CLauncher::DLG_UPDATE, "update-staging",
       "download.sig",
       "Unable to open file \"update-staging/games/dice.so.zpk.part\": a link stands on its way"},
      {"a staged file's folder before it unpacks", CLauncher::DLG_UNPACK, "update-staging/games",
       "dice.so.zpk", "The update cannot unpack games/dice.so.zpk: a link stands on its way"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    InstallKit();
    for (const char* f : {"/casino", "/filemap.lst", "/modstatus.lst", "/release-installed.txt"})
      fs::remove(install + f);
    const std::string outside = work + "/outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteFile(outside + "/" + c.victim, "the player's bytes");
    Prepare({{"games/dice.so", std::string(50000, 'd')}, {"casino", "#!/bin/sh\n"}}, kTwoSites);
    const std::map<std::string, std::string> before = Snapshot();
    bool swapped = false;
    eachFrame = [&] {
      const std::string folder = install + "/" + c.folder;
      if (swapped || !Window(c.window)) return;
      swapped = true;
      if (fs::exists(folder)) fs::rename(folder, folder + ".real");
      fs::create_directories(fs::path(folder).parent_path());
      fs::create_directory_symlink(outside, folder);
    };
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    eachFrame = nullptr;
    EXPECT_TRUE(swapped);
    EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.empty() ? "(none)" : messages[0], c.message);
    EXPECT_EQ(ReadFile(outside + "/" + c.victim), "the player's bytes");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside)) entries++;
    EXPECT_EQ(entries, 1u);
    // The link and what it replaced stay for the next run's start to clear.
    std::istringstream changes(Changes(before, Snapshot()));
    for (std::string line; std::getline(changes, line);)
      if (line.rfind("update-staging", 0) != 0) ADD_FAILURE() << line;
    EXPECT_FALSE(fs::exists(dir + "/update.out"));
    fs::remove_all(install + "/update-staging");
  }
}

// The operator's side: one run of the release tool over a release folder signs what the sites
// serve; the launcher installs it, and refuses a later update signed for an older release.
TEST_F(UpdateTest, AReleaseSignedByTheToolInstallsAndAnOlderOneIsRefused) {
  const std::string source = std::string(CORVEX_TESTS_SRC) + "/../../..";
  const std::string fvlists = std::string(CORVEX_STAGE_DIR) + "/../tools/fvlists";
  const std::string release = dir + "/release";
  const std::string sites =
      "{ = FileFtps\n    ftp = \"127.0.0.1\", \"player\", \"" + std::string(kPassword) +
      "\", \"upd\"\n}\n";
  auto Publish = [&](const std::string& number, const std::string& casino) {
    Reset();
    fs::create_directories(release + "/games");
    WriteFile(release + "/casino", casino);
    WriteFile(release + "/games/dice.so", "\x7f" "ELF dice " + number);
    WriteFile(release + "/xrs.txt", "release " + number + "\n");
    fs::copy_file(install + "/update_key.pem", release + "/update_key.pem",
                  fs::copy_options::overwrite_existing);
    Prepare({}, {{"A", "127.0.0.1"}}, {}, false);
    int status = 0;
    const std::string out =
        Output("cd '" + source + "' && FVLISTS='" + fvlists + "' bash tools/sign-release.sh '" +
                   release + "' '" + work + "/private.pem' " + number + " '" + work +
                   "/A/upd' 2>&1",
               &status);
    ASSERT_EQ(status, 0) << out;
    WriteFile(work + "/srvmap.lst", ReadFile(release + "/srvmap.lst") + sites);
    Serve();
  };
  Publish("7", "#!/bin/sh\necho release 7\n");
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(exitMode, CLauncher::EXIT_UPDATE);
  for (const char* name : {"casino", "games/dice.so", "xrs.txt", "release.txt"})
    EXPECT_EQ(ReadFile(install + "/" + name), ReadFile(release + "/" + name)) << name;
  EXPECT_EQ(ReadFile(install + "/release.txt"), "7\n");
  EXPECT_EQ(Mode(install + "/casino"), 0755u);
  EXPECT_FALSE(fs::exists(install + "/update-staging"));

  Publish("6", "#!/bin/sh\necho release 6\n");
  const std::map<std::string, std::string> before = Snapshot();
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("was signed for release 6, older than the installed release 7"),
            std::string::npos)
      << messages[0];
  EXPECT_EQ(Changes(before, Snapshot()), "");
}

// A list that leaves release.txt out installs a newer plug-in alone; the next run that offers the
// older plug-in back is refused all the same, with or without release.txt.
TEST_F(UpdateTest, ARunRemembersTheHighestReleaseItInstalled) {
  InstallKit();
  WriteFile(install + "/release.txt", "5\n");
  Prepare({{"games/dice.so", "ELF dice 6", "zpk", "good", {"A", "B"}, 6}}, kTwoSites);
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(ReadFile(install + "/games/dice.so"), "ELF dice 6");
  EXPECT_EQ(ReadFile(install + "/release.txt"), "5\n");
  for (bool releaseFile : {true, false}) {
    SCOPED_TRACE(releaseFile ? "release.txt at 5" : "no release.txt");
    Reset();
    if (!releaseFile) fs::remove(install + "/release.txt");
    Prepare({{"games/dice.so", "ELF dice 5", "zpk", "good", {"A", "B"}, 5}}, kTwoSites);
    const std::map<std::string, std::string> before = Snapshot();
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "games/dice.so was signed for release 5, older than the installed release 6");
    EXPECT_EQ(Changes(before, Snapshot()), "");
  }
}

// The release tool signs the number as the launcher writes it back when it checks: a number it
// would write otherwise is refused before anything is signed.
TEST_F(UpdateTest, TheReleaseToolRefusesANumberTheLauncherWritesOtherwise) {
  const std::string source = std::string(CORVEX_TESTS_SRC) + "/../../..";
  for (const char* number : {"007", "07", "00", "+7", "7a", "", "1234567890"}) {
    SCOPED_TRACE(number);
    int status = 0;
    const std::string out =
        Output("cd '" + source + "' && bash tools/sign-release.sh '" + dir + "/none' '" + work +
                   "/private.pem' '" + number + "' '" + dir + "/site' 2>&1",
               &status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(out,
              "sign-release: the release must be a decimal number without leading zeros, "
              "not \"" +
                  std::string(number) + "\"\n");
    EXPECT_FALSE(fs::exists(dir + "/site"));
  }
}

// "update" is the installation's own program: one of that name elsewhere on the PATH is never
// started, and its absence is said.
TEST_F(UpdateTest, TheUpdateProgramStartsOnlyFromTheInstallation) {
  fs::remove(install + "/update");
  WriteScript(dir + "/bin/update", Recorder(dir + "/path-update.out"));
  Prepare({{"casino", "#!/bin/sh\n"}}, kTwoSites);
  EXPECT_EQ(RunUpdate(), 0);
  EXPECT_EQ(exitMode, CLauncher::EXIT_UPDATE);
  EXPECT_EQ(LastError(), "The update program is not installed. Please install the casino again.");
  EXPECT_EQ(ReadFile(install + "/casino"), "#!/bin/sh\n");
  EXPECT_FALSE(fs::exists(dir + "/path-update.out"));
}

// A run killed mid-way left its staging folder and temporary files beside its targets: the next
// run clears them, and nothing that is not of its making (a link's target, a file of another
// shape or beside a file no list names).
TEST_F(UpdateTest, WhatAKilledRunLeftIsClearedAndNothingElse) {
  InstallKit();
  fs::create_directories(install + "/update-staging/games");
  WriteFile(install + "/update-staging/games/dice.so.zpk", "half a download");
  WriteFile(install + "/update-staging/download.sig", "a signature");
  fs::create_symlink(install + "/casino-ca.pem", install + "/update-staging/ca-link");
  fs::create_directory_symlink(install + "/games", install + "/update-staging/games-link");
  const std::vector<std::string> left = {".release-installed.txt.Ab12Cd", "games/.dice.so.Qw12Er",
                                         ".srvmap.lst.x1Y2z3"};
  const std::vector<std::string> kept = {".dice.so.keep", "games/.other.so.Ab12Cd",
                                         "games/.dice.so.Qw12E", "games/dice.so.Qw12Er"};
  for (const std::string& f : left) WriteFile(install + "/" + f, "a killed run's bytes");
  for (const std::string& f : kept) WriteFile(install + "/" + f, "the player's bytes");
  const std::string dice = std::string("\x7f") + "ELF dice 2";
  Prepare({{"games/dice.so", dice}}, kTwoSites);
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(ReadFile(install + "/games/dice.so"), dice);
  EXPECT_FALSE(fs::exists(install + "/update-staging"));
  for (const std::string& f : left) EXPECT_FALSE(fs::exists(install + "/" + f)) << f;
  for (const std::string& f : kept) EXPECT_EQ(ReadFile(install + "/" + f), "the player's bytes");
  EXPECT_EQ(ReadFile(install + "/casino-ca.pem"), "-----BEGIN CERTIFICATE-----\nCA\n");
}

// A journal that seemingly an earlier run left, naming the installation's own files as its
// targets, puts nothing in place: the run removes it and says why.
TEST_F(UpdateTest, AJournalOverTheInstallationsOwnFilesIsRemoved) {
  InstallKit();
  const std::string dice = std::string("\x7f") + "ELF dice 2";
  for (const char* target : {"update_key.pem", "release-installed.txt", "obuser.db", "filemap.lst"}) {
    SCOPED_TRACE(target);
    Reset();
    Prepare({{"games/dice.so", dice}}, kTwoSites);
    const std::string temp = std::string(".") + target + ".Ab12Cd";
    WriteFile(install + "/" + temp, "the site's bytes");
    WriteFile(install + "/fvinstall.jnl",
              "fvinstall 1\n" + temp + "\n" + target + "\nend\n");
    const std::map<std::string, std::string> before = Snapshot();
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_EQ(messages,
              std::vector<std::string>{
                  "The install journal fvinstall.jnl of an earlier update is damaged; it was removed"});
    // A temporary named as ours beside a record the run writes anew is cleared with it.
    std::string changes = Changes(before, Snapshot());
    const std::string tempGone = temp + ": gone\n";
    if (changes.rfind(tempGone, 0) == 0) changes.erase(0, tempGone.size());
    EXPECT_EQ(changes, "fvinstall.jnl: gone\n");
    fs::remove(install + "/" + temp);
  }
}

// A signed file whose folder is a link to a folder outside the installation is not put there, and
// the clean-up of a killed run's temporary files deletes nothing there, the link spelled as the
// list spells the folder or in other case.
TEST_F(UpdateTest, NoFileGoesInPlaceThroughALinkedFolder) {
  for (const char* link : {"games", "GAMES"}) {
    SCOPED_TRACE(link);
    Reset();
    InstallKit();
    const std::string outside = work + "/outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteFile(outside + "/dice.so", "outside bytes");
    WriteFile(outside + "/.dice.so.AAAAAA", "the player's bytes");
    fs::remove_all(install + "/games");
    fs::create_directory_symlink(outside, install + "/" + link);
    Prepare({{"games/dice.so", std::string("\x7f") + "ELF dice 2"}}, kTwoSites);
    const std::map<std::string, std::string> before = Snapshot();
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_EQ(messages, std::vector<std::string>{"The update cannot put games/dice.so in place: a "
                                                 "link stands on its way"});
    EXPECT_EQ(Changes(before, Snapshot()), "");
    EXPECT_EQ(ReadFile(outside + "/dice.so"), "outside bytes");
    EXPECT_EQ(ReadFile(outside + "/.dice.so.AAAAAA"), "the player's bytes");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside)) entries++;
    EXPECT_EQ(entries, 2u);
    fs::remove(install + "/" + link);
  }
}

// The folder outside the installation a swap makes games/ lead to, and the swaps made so far.
std::string swapTo;
int swaps = 0;

// Swaps the installation's games/ for a link to `swapTo` the first time a file is about to move
// there, as someone with write access to the installation racing the update would.
void SwapGamesForALink(const char* target) {
  if (swaps++ || std::string(target) != "games/dice.so") return;
  if (rename("games", "games.real") != 0 || symlink(swapTo.c_str(), "games") != 0)
    ADD_FAILURE() << "swap: " << strerror(errno);
}

// A folder of a file's path swapped for a link to a folder outside the installation after the
// update looked at it, as the file moves beside its target or as an earlier run's journal puts it
// in place, leads nothing there: the moves stay in the folders opened.
TEST_F(UpdateTest, AFolderSwappedForALinkAsAFileMovesLeadsNothingOut) {
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "journal replay" : "update");
    Reset();
    InstallKit();
    swapTo = work + "/outside";
    fs::remove_all(swapTo);
    fs::create_directories(swapTo);
    WriteFile(swapTo + "/dice.so", "outside bytes");
    WriteFile(swapTo + "/.dice.so.Ab12Cd", "the player's bytes");
    if (replay) {
      WriteFile(install + "/games/.dice.so.Ab12Cd", "the site's bytes");
      WriteFile(install + "/fvinstall.jnl", "fvinstall 1\ngames/.dice.so.Ab12Cd\ngames/dice.so\nend\n");
    }
    Prepare({{"games/dice.so", std::string("\x7f") + "ELF dice 2"}}, kTwoSites);
    swaps = 0;
    xTestFileHookBeside(SwapGamesForALink);
    RunUpdate();
    xTestFileHookBeside(nullptr);
    EXPECT_GE(swaps, 1);
    EXPECT_EQ(ReadFile(swapTo + "/dice.so"), "outside bytes");
    EXPECT_EQ(ReadFile(swapTo + "/.dice.so.Ab12Cd"), "the player's bytes");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(swapTo)) entries++;
    EXPECT_EQ(entries, 2u);
    fs::remove(install + "/fvinstall.jnl");
    if (fs::is_symlink(install + "/games")) {
      fs::remove(install + "/games");
      fs::rename(install + "/games.real", install + "/games");
    }
  }
}

// The temporary file an update unpacks into, in the installation's own folder, or "".
std::string UnpackTemp() {
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().rfind(".fvinstall.jnl.", 0) == 0) return e.path().string();
  return "";
}

// Puts the file `swapTo` names over the unpack's temporary file as soon as it is made, as someone
// with write access to the installation racing the update would: a link to it, or it renamed.
bool swapLink = true;
void SwapUnpackTemp(const char* target) {
  if (swaps || std::string(target) != "fvinstall.jnl") return;
  swaps++;
  const std::string temp = UnpackTemp();
  if (temp.empty() || unlink(temp.c_str()) != 0 ||
      (swapLink ? symlink(swapTo.c_str(), temp.c_str()) : rename(swapTo.c_str(), temp.c_str())) != 0)
    ADD_FAILURE() << "swap: " << strerror(errno);
}

// The unpack's temporary file swapped before the unpack writes it, for a link to a file outside or
// for a file of someone else's, fails the run: nothing outside is written, nothing goes in place,
// and nothing of the swap is kept.
TEST_F(UpdateTest, AnUnpackTempSwappedBeforeItIsWrittenTakesNothing) {
  const struct {
    const char* what;
    bool link;
    const char* message;
  } cases[] = {
      {"a link to a file outside", true,
       "The update cannot unpack games/dice.so.zpk: a link stands on its way"},
      {"a file renamed over it", false,
       "The unpacked file games/dice.so was replaced as it was written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    InstallKit();
    swapTo = Outside("victim.txt", "the player's bytes");
    Prepare({{"games/dice.so", std::string(50000, 'd')}}, kTwoSites);
    const std::map<std::string, std::string> before = Snapshot();
    swaps = 0;
    swapLink = c.link;
    xTestFileHookBeside(SwapUnpackTemp);
    RunUpdate();
    xTestFileHookBeside(nullptr);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    if (c.link) EXPECT_EQ(ReadFile(swapTo), "the player's bytes");
    EXPECT_EQ(ReadFile(install + "/games/dice.so"), "\x7f" "ELF dice");
    ExpectNothingInstalled(before);
  }
}

// Renames a file of someone else's over the unpack's checked temporary file as that file is about
// to move beside its target.
void RenameOverCheckedTemp(const char* target) {
  if (swaps || std::string(target) != "games/dice.so") return;
  swaps++;
  const std::string temp = UnpackTemp();
  if (temp.empty() || rename(swapTo.c_str(), temp.c_str()) != 0)
    ADD_FAILURE() << "swap: " << strerror(errno);
}

// A file renamed over the unpacked and checked file before it moves into place is not installed:
// the run fails, the old file stays and the file put there is not kept.
TEST_F(UpdateTest, AFileRenamedOverTheCheckedUnpackIsNotInstalled) {
  InstallKit();
  swapTo = Outside("unsigned.so", "UNSIGNED!!");
  Prepare({{"games/dice.so", std::string("\x7f") + "ELF dice 2"}}, kTwoSites);
  const std::map<std::string, std::string> before = Snapshot();
  swaps = 0;
  xTestFileHookBeside(RenameOverCheckedTemp);
  RunUpdate();
  xTestFileHookBeside(nullptr);
  EXPECT_EQ(swaps, 1);
  EXPECT_FALSE(fs::exists(swapTo));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "The update cannot put games/dice.so in place: its checked file was "
                          "replaced"});
  EXPECT_EQ(ReadFile(install + "/games/dice.so"), "\x7f" "ELF dice");
  ExpectNothingInstalled(before);
}

// A map that brought thousands of must-download modules without files installs, taking the local
// list near its bound; the next genuine release still installs, and the local list then holds
// only the modules that release names.
TEST_F(UpdateTest, AnEarlierMapsModulesKeepNoLaterReleaseOut) {
  InstallKit();
  Prepare({{"casino", "#!/bin/sh\necho 1\n"}}, kTwoSites, {}, false);
  // Each module takes 8 entries of the local list: this many leave room for the first run only.
  std::string junk;
  for (int m = 0; m < (FV_MAX_ENTRIES - 16) / 8; m++)
    junk += "{ = module, Junk" + std::to_string(m) +
            "\nDescription = d\nClassname = Game\nMode = NORMAL\nMustDownload = TRUE\n}\n";
  WriteFile(work + "/srvmap.lst", ReadFile(work + "/srvmap.lst") + junk);
  Serve();
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  for (const std::string& m : messages) ADD_FAILURE() << m;
  ASSERT_NE(ReadFile(install + "/filemap.lst").find("Junk8000"), std::string::npos);
  Reset();
  std::vector<TFile> release = {{"casino", "#!/bin/sh\necho 2\n"}};
  for (int f = 0; f < 8; f++)
    release.push_back({"xrs/note" + std::to_string(f) + ".txt", "note " + std::to_string(f)});
  Prepare(release, kTwoSites);
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(ReadFile(install + "/casino"), "#!/bin/sh\necho 2\n");
  EXPECT_EQ(ReadFile(install + "/xrs/note7.txt"), "note 7");
  const std::string local = ReadFile(install + "/filemap.lst");
  EXPECT_EQ(local.find("Junk"), std::string::npos);
  EXPECT_NE(local.find("Casino"), std::string::npos);
}

// The map received waits under a temporary name until the run over it succeeded: a refused run
// leaves the last good map in place (or none), so the client's start checks the installation
// against what was installed, and nothing of the refused map is left.
TEST_F(UpdateTest, ARefusedRunLeavesTheLastGoodMap) {
  const auto temps = [&] {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(install))
      if (e.path().filename().string().rfind(".srvmap.lst.", 0) == 0) found.push_back(e.path());
    return found;
  };
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "after a good run" : "first run");
    Reset();
    for (const char* f : {"/casino", "/srvmap.lst", "/filemap.lst", "/modstatus.lst"})
      fs::remove(install + f);
    std::string good;
    if (earlier) {
      Prepare({{"casino", "#!/bin/sh\necho 1\n"}}, kTwoSites);
      EXPECT_EQ(RunUpdate(), 1) << LastError();
      for (const std::string& m : messages) ADD_FAILURE() << m;
      good = ReadFile(install + "/srvmap.lst");
      ASSERT_NE(good.find("casino.zpk"), std::string::npos);
      Reset();
    }
    Prepare({{"casino", "#!/bin/sh\necho 2\n", "zpk", "other"}}, kTwoSites);
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_EQ(messages,
              std::vector<std::string>{"The operator's signature of casino does not hold"});
    EXPECT_EQ(fs::exists(install + "/srvmap.lst"), earlier);
    if (earlier) {
      EXPECT_EQ(ReadFile(install + "/srvmap.lst"), good);
    }
    EXPECT_EQ(temps(), std::vector<std::string>{});
  }
  // The next good run puts its map in place.
  Reset();
  Prepare({{"casino", "#!/bin/sh\necho 3\n"}}, kTwoSites);
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  for (const std::string& m : messages) ADD_FAILURE() << m;
  EXPECT_EQ(ReadFile(install + "/casino"), "#!/bin/sh\necho 3\n");
  EXPECT_EQ(Mode(install + "/srvmap.lst"), 0600u);
  EXPECT_EQ(temps(), std::vector<std::string>{});
}
