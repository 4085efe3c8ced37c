// The test plug-in "nullgame" behind the loader, as the client launches every game: what its
// xMain is handed arrives exactly, its ends (normal, no link, a lost link, a failing client
// online), and twenty launches that leave nothing behind.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>

#include "corvex/tests/support/dial.h"
#include "corvex/tests/support/output.h"
#include "corvex/tests/support/plugin_module.h"
#include "corvex/tests/table/manager_standin.h"
#include "corvex/tests/table/offline_fixture.h"
#include "std/main/chatclient.h"
#include "std/table/tableentry.h"

namespace {

// Open descriptors of the process.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) n++;
    closedir(d);
  }
  return n;
}

bool Mapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(name) != std::string::npos;
}

std::string Hex(const void* p) {
  char text[32];
  snprintf(text, sizeof(text), "%#" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

}  // namespace

class EntryPluginTest : public OfflineTest, protected TPluginModule {
protected:
  void SetUp() override {
    OfflineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Load("nullgame"));
  }
  void TearDown() override {
    Free();
    OfflineTest::TearDown();
  }
  void Script(const std::string& lines) {
    std::ofstream("nullgame.cfg") << "options " << options << "\n" << lines;
  }
  // Runs the plug-in's xMain for the local player; what it wrote.
  XLONG Launch(XULONG flags, CCommRemoteClient* link = nullptr, CChatClient* chat = nullptr) {
    return entry(user, 3, chat, link, "ann", nullptr, &message, flags);
  }
  std::vector<std::string> Report() {
    std::vector<std::string> lines;
    std::ifstream in("nullgame.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The player closes the fatal box once it shows; its title and text are kept.
  void CloseFatalBox() {
    player.Then(
        "the fatal box", [] { return CPlayerDriver::Window(10) != nullptr; },
        [this] {
          CDialog* box = static_cast<CDialog*>(CPlayerDriver::Window(10));
          // The kit's box: the one-line title in 12, the text area in 14.
          boxTitle = ControlText(box, 12);
          boxText = ControlText(box, 14);
          player.Click(10, 13);
        });
  }
  static std::string ControlText(CDialog* box, XLONG id) {
    CControlBase* c = box->GetCtrl(id);
    const char* t = c ? c->GetTextBuffer(0) : nullptr;
    return t ? t : "";
  }

  TServerMessage message{};
  std::string boxTitle, boxText;
};

TEST_F(EntryPluginTest, XMainGetsExactlyWhatTheHostPassedFromAbove4GiB) {
  // Every object the host hands over lies above 4 GiB, where a 32-bit word would cut it.
  const size_t size = 1 << 16;
  void* high = mmap(reinterpret_cast<void*>(0x7e0000000000), size, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(high, MAP_FAILED);
  ASSERT_GT(reinterpret_cast<uintptr_t>(high), 0xFFFFFFFFu);
  char* at = static_cast<char*>(high);
  auto* chat = new (at) CChatClient;
  auto* link = new (at + 0x1000) CCommRemoteClient;
  auto* record = new (at + 0x8000) TServerMessage{};
  char* name = at + 0xA000;
  strcpy(name, "Ann of the high seas");
  CSound* sound = reinterpret_cast<CSound*>(at + 0xB000);  // handed on, never played here
  Script("done_at 1\n");

  const XLONG result = entry(0xFEDCBA98u, 0x89ABCDEFu, chat, link, name, sound, record,
                             XGAME_CREATOR);
  const std::vector<std::string> report = Report();
  chat->~CChatClient();
  link->~CCommRemoteClient();
  munmap(high, size);

  EXPECT_EQ(result, 1) << LastError();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0], "args 4275878552 2309737967 " + Hex(chat) + " " + Hex(link) + " " +
                           Hex(name) + " " + Hex(sound) + " " + Hex(record) + " 2");
  EXPECT_EQ(report[1], "name Ann of the high seas");
  // One turn of both tables, the creator's id given to the server, the chat to the client.
  EXPECT_EQ(report[2], "ran 1 tables 1/1 1/1 creator 4275878552 flip 1 chat " + Hex(chat) +
                           " turns 1/1 rounds 0");
}

TEST_F(EntryPluginTest, OfflineTheCreatorPlaysTwoRoundsThroughThePlugin) {
  Script("bet 5\nrounds 2\nresult 12.5\n");
  ClickOptions({CClientCreateTable::BUTTON_OK});
  EXPECT_EQ(Launch(XGAME_CREATOR), 1) << LastError();
  const std::vector<std::string> report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[2].rfind("ran 1 tables 1/1 1/1 creator " + std::to_string(user) + " flip 1 ",
                            0),
            0u)
      << report[2];
  EXPECT_NE(report[2].find(" rounds 2"), std::string::npos) << report[2];
  XDOUBLE cash = 0;
  XLONG result = 0;
  ASSERT_EQ(db.GetUserCash(user, cash, result), 1);
  EXPECT_EQ(cash, 5000.0 + 25.0);
}

TEST_F(EntryPluginTest, OnlineWithoutALinkEndsBeforeTheLoop) {
  Script("");
  EXPECT_EQ(Launch(XGAME_ONLINE), 0);
  const std::vector<std::string> report = Report();
  ASSERT_EQ(report.size(), 3u);
  // No server table online; the joiner's screen stopped flipping until the entry gave up.
  EXPECT_EQ(report[2].substr(0, 35), "ran 0 tables 1/1 0/0 creator 0 flip");
  EXPECT_NE(report[2].find("flip 0 "), std::string::npos) << report[2];
  EXPECT_EQ(screen->flipEnabled, 1);
}

TEST_F(EntryPluginTest, ALostLinkShowsTheFatalBoxAndEndsWithZero) {
  TStandIn standIn("close");
  ASSERT_NE(standIn.port, 0);
  std::unique_ptr<CCommRemoteClient> link = DialLoopback(standIn.port);
  Script("");
  CloseFatalBox();
  EXPECT_EQ(Launch(XGAME_ONLINE, link.get()), 0);
  EXPECT_TRUE(player.steps.empty());
  EXPECT_EQ(boxTitle, "Fatal Error!");
  EXPECT_EQ(boxText,
            "Connection to server lost. Please restart the casino and replay the game from the "
            "crashed location!");
  EXPECT_EQ(CPlayerDriver::Window(10), nullptr);
  link->Disconnect();
}

TEST_F(EntryPluginTest, AClientFailingOnlineFlushesTheLinkThenShowsTheFatalBox) {
  // The stand-in reads what the table sends and never answers: the client's clock comparison
  // gives up, and its last request must have left before the box shows.
  TStandIn standIn("hold");
  ASSERT_NE(standIn.port, 0);
  std::unique_ptr<CCommRemoteClient> link = DialLoopback(standIn.port);
  Script("");
  bool flushedAtBox = false;
  std::string errorAtBox;
  player.Then(
      "the fatal box", [] { return CPlayerDriver::Window(10) != nullptr; },
      [&] {
        flushedAtBox = link->IsFlushed() != 0;
        errorAtBox = LastError();
        player.Click(10, 13);
      });
  EXPECT_EQ(Launch(XGAME_ONLINE, link.get()), 0);
  EXPECT_TRUE(player.steps.empty());
  EXPECT_TRUE(flushedAtBox);
  EXPECT_NE(errorAtBox.find("CClientTableBase"), std::string::npos) << errorAtBox;
  link->Disconnect();
}

TEST_F(EntryPluginTest, TwentyLaunchesLeaveMemoryAndDescriptorsAsTheyWere) {
  Script("done_at 1\n");
  const char* text = nullptr;
  ASSERT_NE(glb->memory, nullptr);
  // The first launch settles what stays for the process (the comm lists, caches).
  ASSERT_EQ(Launch(XGAME_CREATOR), 1) << LastError();
  ASSERT_EQ(FreeDynamicLibrary(library, &text), 1);
  library = 0;
  const XLONG tracked = glb->memory->GetBytesAlloc();
  const int descriptors = OpenDescriptors();
  // Loaded, played and unloaded twenty times: the module goes every time, and the framework's
  // tracked memory and the open descriptors are as they were. (LeakSanitizer checks the rest.)
  for (int i = 0; i < 20; i++) {
    SCOPED_TRACE(i);
    library = LoadDynamicLibrary("nullgame", XDYNLIB_INHERIT, &text);
    ASSERT_NE(library, 0) << (text ? text : "");
    entry = reinterpret_cast<TPluginMain>(GetLibraryFunction(library, "xMain", &text));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(Launch(XGAME_CREATOR), 1) << LastError();
    ASSERT_EQ(FreeDynamicLibrary(library, &text), 1);
    library = 0;
    EXPECT_FALSE(Mapped("/nullgame.so"));
    EXPECT_EQ(glb->memory->GetBytesAlloc(), tracked);
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}
