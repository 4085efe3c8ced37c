// The installation's update lists: the tool over the staged installation and over copies with a
// test game, the client's start-up check there, an independent Python check of every CRC and
// size, and the packed files.
#include <unistd.h>

#include <filesystem>
#include <map>

#include "corvex/tests/support/fixture.h"
#include "std/fversion/fversion.h"
#include "std/main/clientui.h"
#include "std/main/updatecheck.h"

namespace fs = std::filesystem;

namespace {

// The start-up check's view of the client: its strings, its status dialog and a message box the
// player closes at once.
struct CheckUi : CClientUi {
  std::vector<std::string> boxes;
  const char* GetString(XLONG id) override {
    static const std::map<XLONG, std::string> strings = {
        {10100, "Files missing"}, {10101, "Please reinstall"}, {10102, "Checking files"}};
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : it->second.c_str();
  }
  XLONG OpenDialog(XLONG) override { return 1; }
  XLONG SetDialogText(XLONG, XLONG, const char*) override { return 1; }
  void CloseDialog(XLONG) override {}
  XLONG ShowMessageBox(const char* title, const char* text, XULONG) override {
    boxes.push_back(std::string(title) + " / " + text);
    return 1;
  }
  XLONG IsMessageBoxOpen() override { return 0; }
};

// The game modules of the shipped manifest and their plug-ins.
const std::map<std::string, std::string> kShippedGames = {{"Blackjack", "twentyone.so"},
                                                          {"Video Poker", "drawpoker.so"},
                                                          {"Slots", "reels.so"},
                                                          {"Roulette", "wheel.so"}};

const char kTestManifest[] =
    "{ = module, Casino\n"
    "    Description = \"Core\"\n"
    "    Classname = Main\n"
    "    MustDownload = TRUE\n"
    "}\n"
    "{ = module, \"Test Game\"\n"
    "    Description = \"A game for the tests\"\n"
    "    Classname = Game\n"
    "    MustDownload = FALSE\n"
    "    Plugin = testgame.so\n"
    "    Files = \"xrs/testgame_*.xrs\", \"testgame/*\"\n"
    "}\n";

}  // namespace

class ListsTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    SetClientUi(&ui);
  }
  void TearDown() override {
    SetClientUi(nullptr);
    CorvexTest::TearDown();
  }

  static std::string Source(const std::string& path) {
    return std::string(getenv("CORVEX_TEST_SRC")) + "/" + path;
  }
  static int Tool(const std::string& folder, const std::string& manifest,
                  const std::string& extra = "") {
    return system(
        (std::string(CORVEX_FVLISTS) + " " + folder + " '" + manifest + "'" + extra).c_str());
  }
  static int PythonCheck(const std::string& folder, const std::string& manifest) {
    return system(("/usr/bin/python3 " + Source("corvex/tests/offline/lists_check.py") + " " +
                   folder + " '" + manifest + "'")
                      .c_str());
  }
  static void CopyStage(const std::string& to) {
    fs::copy(CORVEX_STAGE_DIR, to, fs::copy_options::recursive);
  }
  // Runs the client's start-up check with the folder as working folder: its result, and the
  // game modules it collected in *games.
  XLONG Check(const std::string& folder, std::vector<std::string>* games) {
    if (chdir(folder.c_str()) != 0) return -1;
    ui.boxes.clear();
    XLONG result;
    {
      CUpdateCheck check;
      result = check.Run();
      games->clear();
      CLList* list = check.GetGameModules();
      for (list->First(); list && list->Exists(); list->Next())
        games->push_back(static_cast<const char*>(list->Get()));
    }
    if (chdir(dir.c_str()) != 0) return -1;
    return result;
  }
  static std::map<std::string, std::string> Lists(const std::string& folder) {
    std::map<std::string, std::string> lists;
    for (const char* name : {"srvmap.lst", "filemap.lst", "modstatus.lst"})
      lists[name] = ReadFile(folder + "/" + name);
    return lists;
  }
  static void FlipByte(const std::string& path) {
    std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    bytes[bytes.size() / 2] ^= 0x01;
    WriteFile(path, bytes);
  }

  CheckUi ui;
};

TEST_F(ListsTest, StagedInstallationPassesItsOwnCheck) {
  const std::string manifest = Source("data/install_manifest.txt");
  CopyStage("inst");
  const auto built = Lists("inst");
  ASSERT_FALSE(built.at("srvmap.lst").empty());
  // The build's lists are reproducible: the tool writes the same bytes again.
  ASSERT_EQ(Tool("inst", manifest), 0);
  EXPECT_EQ(Lists("inst"), built);
  EXPECT_EQ(PythonCheck("inst", manifest), 0);

  std::vector<std::string> games;
  EXPECT_EQ(Check("inst", &games), 1) << LastError();
  EXPECT_TRUE(ui.boxes.empty());
  std::vector<std::string> installed;
  for (const auto& [name, plugin] : kShippedGames)
    if (fs::exists(std::string(CORVEX_STAGE_DIR) + "/" + plugin)) installed.push_back(name);
  std::sort(games.begin(), games.end());
  EXPECT_EQ(games, installed);
  // Nobody was asked about a module (an answer would stand in "modstatus.lst"), and the check
  // wrote back what it read.
  EXPECT_EQ(Lists("inst"), built);
}

TEST_F(ListsTest, GameModuleIsInstalledWithItsPlugin) {
  WriteFile("manifest.txt", kTestManifest);
  // A small core beside the game: the tool's run over the whole staged installation is the test
  // above, and here only which module a file falls to counts.
  fs::create_directories("base/xrs");
  fs::copy_file(std::string(CORVEX_STAGE_DIR) + "/xrs/mc_main.xrs", "base/xrs/mc_main.xrs");
  WriteFile("base/libcorvex.so", std::string(5000, '\x7f') + "ELF core library");
  WriteFile("base/main", std::string(4000, '\x7f') + "ELF client program");
  WriteFile("base/testgame.so", std::string(3000, '\x7f') + "ELF test module");
  WriteFile("base/xrs/testgame_main.xrs", "; script\n");
  fs::create_directories("base/testgame");
  WriteFile("base/testgame/table.bmp", std::string(100, 'B'));
  // Run-time files are never listed.
  WriteFile("base/options.cfg", "OPT_MUSIC = TRUE\n");
  WriteFile("base/obuser.db", std::string(616, '\0'));
  WriteFile("base/UserProc.LOG", "log");
  ASSERT_EQ(Tool("base", "manifest.txt"), 0);
  EXPECT_EQ(PythonCheck("base", "manifest.txt"), 0);
  const std::string srvmap = ReadFile("base/srvmap.lst");
  EXPECT_NE(srvmap.find("xrs/testgame_main.xrs"), std::string::npos);
  EXPECT_EQ(srvmap.find("options.cfg"), std::string::npos);
  EXPECT_EQ(srvmap.find("UserProc.LOG"), std::string::npos);
  EXPECT_EQ(ReadFile("base/modstatus.lst"), "modstatus = \"Test Game\", 1\n");

  std::vector<std::string> games;
  fs::copy("base", "whole", fs::copy_options::recursive);
  EXPECT_EQ(Check("whole", &games), 1) << LastError();
  EXPECT_EQ(games, std::vector<std::string>{"Test Game"});
  struct Case {
    const char* flip;
    XLONG result;
    bool gameAvailable;
  };
  const Case cases[] = {{"xrs/mc_main.xrs", 0, false},
                        {"libcorvex.so", 0, false},
                        {"testgame.so", 1, false},
                        {"xrs/testgame_main.xrs", 1, false},
                        {"testgame/table.bmp", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flip);
    fs::remove_all("case");
    fs::copy("base", "case", fs::copy_options::recursive);
    FlipByte(std::string("case/") + c.flip);
    EXPECT_EQ(Check("case", &games), c.result);
    if (c.result == 0) {
      EXPECT_EQ(ui.boxes, std::vector<std::string>{"Files missing / Please reinstall"});
    } else {
      EXPECT_TRUE(ui.boxes.empty());
      // Only code and scripts are checked by their real CRC; a picture by the list's values.
      EXPECT_EQ(games, c.gameAvailable ? std::vector<std::string>{"Test Game"}
                                       : std::vector<std::string>{});
    }
  }

  // Without its plug-in the game is not installed: neither it nor its files are listed.
  fs::remove_all("case");
  fs::copy("base", "case", fs::copy_options::recursive);
  fs::remove("case/testgame.so");
  ASSERT_EQ(Tool("case", "manifest.txt"), 0);
  EXPECT_EQ(PythonCheck("case", "manifest.txt"), 0);
  EXPECT_EQ(ReadFile("case/srvmap.lst").find("testgame"), std::string::npos);
  EXPECT_EQ(ReadFile("case/modstatus.lst"), "");
  EXPECT_EQ(Check("case", &games), 1) << LastError();
  EXPECT_TRUE(games.empty());
}

TEST_F(ListsTest, PackedFilesExpandToTheirFiles) {
  WriteFile("manifest.txt", kTestManifest);
  fs::create_directories("small/xrs");
  fs::create_directories("small/testgame/deep");
  WriteFile("small/empty.txt", "");
  std::string noise;
  for (int i = 0; i < 20000; i++) noise += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  WriteFile("small/noise.bin", noise);
  WriteFile("small/xrs/testgame_main.xrs", std::string(5000, 'a') + "; script\n");
  WriteFile("small/testgame/deep/stays.txt", "in testgame/deep: no pattern claims it");
  WriteFile("small/testgame.so", "module");
  ASSERT_EQ(Tool("small", "manifest.txt", " --packed-out packed1"), 0);
  const auto first = Lists("small");
  ASSERT_EQ(Tool("small", "manifest.txt", " --packed-out packed2"), 0);
  EXPECT_EQ(Lists("small"), first);
  EXPECT_EQ(PythonCheck("small", "manifest.txt"), 0);

  RegisterClientUpdateCallbacks();
  CFVModuleHandler list;
  ASSERT_EQ(list.ReadModuleList("small/srvmap.lst", 1), 1) << LastError();
  int files = 0;
  CLList* modules = list.NormalModules();
  for (modules->First(); modules->Exists(); modules->Next()) {
    CFVModule* m = static_cast<CFVModule*>(modules->Get());
    for (m->normFiles.First(); m->normFiles.Exists(); m->normFiles.Next()) {
      CFVNormFile* f = static_cast<CFVNormFile*>(m->normFiles.Get());
      const std::string name = f->GetNormName();
      SCOPED_TRACE(name);
      const std::string packed = std::string("packed1/") + f->GetPackedName();
      EXPECT_EQ(ReadFile(packed), ReadFile(std::string("packed2/") + f->GetPackedName()));
      XULONG crc = 0, size = 0;
      ASSERT_EQ(xCalcFileCrc(packed.c_str(), &crc, 0x04C11DB7), 1);
      ASSERT_EQ(xFileSize(packed.c_str(), &size), 1);
      EXPECT_EQ(crc, f->GetPackedCRC());
      EXPECT_EQ(size, f->GetPackedFileSize());
      CLzss lzss;
      ASSERT_EQ(lzss.Expand(packed.c_str(), "expanded"), 1) << LastError();
      EXPECT_EQ(ReadFile("expanded"), ReadFile("small/" + name));
      files++;
    }
  }
  EXPECT_EQ(files, 5);
}
