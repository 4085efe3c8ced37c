// The real-money update over FTP: two pyftpdlib sites (127.0.0.1 and 127.0.0.2 at one port)
// serve the files of a server map that the info stand-in hands over; the launcher fetches each
// file from the first site that has it, with the operator's signature (Ed25519, a key made at
// test time with openssl), and installs only what holds.
#include <signal.h>
#include <sys/wait.h>

#include <set>

#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/output.h"
#include "std/fversion/fvcallbacks.h"
#include "std/launcher/realmode.h"

namespace {

struct TFile {
  std::string name, data, pack = "zpk", sign = "good";
  std::vector<std::string> on = {"A", "B"};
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
  void Prepare(const std::vector<TFile>& files, const std::vector<TSite>& sites) {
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
              ", \"sign\": " + Json(f.sign) + ", \"on\": [" + on + "]}";
    }
    WriteFile(work + "/sites.json", layout + "]}");
    int status = 0;
    Output("/usr/bin/python3 '" + Py("update_sites.py") + "' make '" + work + "' '" + work +
               "/sites.json' '" + work + "/private.pem'",
           &status);
    ASSERT_EQ(status, 0);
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
                  dir + "/info.log"});
    ASSERT_TRUE(WaitForFile(dir + "/infoport"));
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
    for (const char* f : {"/infoport", "/info.log", "/update.out", "/update.out.pid"})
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

  std::string work;
  pid_t info = -1, ftp = -1;
  std::vector<std::string> statuses, messages;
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
           {"xrs/extra.bmp", "BM not really a picture", "zpk", "none"},
           {"late.txt", "only B has me", "zpk", "good", {"B"}}},
          kTwoSites);
  EXPECT_EQ(RunUpdate(), 1) << LastError();
  EXPECT_EQ(exitMode, CLauncher::EXIT_UPDATE);
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(ReadFile(install + "/casino"), "#!/bin/sh\necho casino\n");
  EXPECT_EQ(ReadFile(install + "/games/dice.so"), std::string("\x7f"
                                                              "ELF plug-in",
                                                              12));
  EXPECT_EQ(ReadFile(install + "/xrs/extra.xrs"), "; script\n{ = Strings\n}\n");
  EXPECT_EQ(ReadFile(install + "/xrs/extra.bmp"), "BM not really a picture");
  EXPECT_EQ(ReadFile(install + "/late.txt"), "only B has me");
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

TEST_F(UpdateTest, BadOrMissingSignaturesKeepTheOldFile) {
  for (const char* kind : {"none", "other"}) {
    SCOPED_TRACE(kind);
    Reset();
    WriteFile(install + "/casino", "old casino\n");
    Prepare({{"casino", "#!/bin/sh\nevil\n", "zpk", kind}}, kTwoSites);
    EXPECT_EQ(RunUpdate(), 1) << LastError();
    EXPECT_EQ(exitMode, CLauncher::EXIT_NOTHING);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The unpacked file failed the authenticity check");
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
