#pragma once
// A game's client table beside its real server table in one process, as a plug-in runs them
// offline: an 800 x 600 screen (the dummy driver, or X under Xvfb), the staged kit, the file
// database with the player "ann", and the plug-in's frame loop on the fake clock. Each game's
// fixture makes its own server table (Start) and adds its own helpers.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "corvex/sound/sound.h"
#include "corvex/tests/table/rootshot.h"
#include "corvex/tests/table/table_fixture.h"
#include "std/table/tablepanel.h"
#include "std/table/tablesources.h"
#include "std/table/testing/client_harness.h"

template <class TClient, class TServer, XULONG kTableId>
class GameClientTest : public TableClockTest {
protected:
  static constexpr XULONG TABLE_ID = kTableId;

  // The window's title, the randomizer's seed and the player's starting cash.
  GameClientTest(const char* title, XULONG seed, XDOUBLE startCash)
      : cash(startCash), title_(title), seed_(seed) {}

  void SetUp() override {
    TableClockTest::SetUp();
    screen = StartWindowedScreen(title_, 800, 600, 24);
    ASSERT_NE(screen, nullptr) << LastError();
    std::filesystem::create_directory_symlink(std::filesystem::path(CORVEX_STAGE_DIR) / "xrs",
                                              "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    xSeedRandomizer(seed_);
    user = TestAddUser(db, "ann", cash);
    ASSERT_NE(user, 0u);
    local = CLocalSenderMap(user);
  }
  void TearDown() override {
    EndTables();
    glb->winCtrl->RemoveAll();
    defaults.Free();
    StopWindowedScreen(screen);
    TableClockTest::TearDown();
  }

  // The client table alone, set up from the kit (no server).
  XLONG InitClient() {
    client = std::make_unique<TClient>();
    client->SetUserId(user);
    client->SetUserName("ann");
    if (sound) client->SetSound(sound.get());
    return client->InitTable(TABLE_ID, 0, 0, 0);
  }
  // Called in each turn once the screen's clear is done, before the tables draw the next frame.
  std::function<void()> frameStarts;
  // One turn of the plug-in's loop: the frame, the server table, the client table.
  bool Loop() {
    xTestAdvanceClock(20);
    xHandler();
    if (frameStarts) frameStarts();
    serverResult = server ? server->ServerHandler() : 1;
    clientResult = client->ClientHandler();
    return serverResult && clientResult && !client->IsDone();
  }
  bool LoopUntil(const std::function<bool()>& done, int turns = 20000) {
    return TurnUntil(done, turns, [this] { return Loop(); });
  }
  void Loops(int n) {
    for (int i = 0; i < n; i++) Loop();
  }
  // Under xvfb-run: frames on the real clock's pace, so that the window shows what the tables
  // drew, then the display kept as `file` among the screenshots.
  ::testing::AssertionResult ShootAfterFrames(const std::string& file) {
    for (int i = 0; i < 25; i++) {
      Loop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ShootRoot(file);
  }
  // Both tables ended; the database and its users stay.
  void EndTables() {
    if (client) client->ExitTable();
    client.reset();
    if (server && serverStarted) server->ExitTable();
    server.reset();
    serverStarted = false;
  }
  XDOUBLE Cash() {
    XDOUBLE c = 0;
    XLONG found = 0;
    EXPECT_EQ(db.GetUserCash(user, c, found), 1);
    return c;
  }

  // Each chip button's four faces are the panel script's "<prefix><chip>Bm<face><set>".
  bool ChipsShow(const char* prefix, XLONG set) {
    CTablePanel* panel = client->GetPanel();
    CDialog* chips = panel ? panel->GetDialog(CTablePanel::DLG_CHIPS) : nullptr;
    if (!chips) return false;
    for (XLONG chip = 1; chip <= CTablePanel::CHIPS; chip++) {
      CControlBase* b = chips->GetCtrl(CTablePanel::ID_CHIP1 + chip - 1);
      const XLONG states[4] = {CS_NORMAL, CS_PRESSED, CS_HOVER, CS_DISABLED};
      for (XLONG f = 0; f < 4; f++) {
        const std::string name = prefix + std::to_string(chip) + "Bm" + "NPHD"[f] +
                                 std::to_string(set);
        CBitmap* want = panel->GetResData()->GetBm(name.c_str());
        if (!b || !want || b->bitmaps[CControlBase::StateSlot(states[f])] != want) return false;
      }
    }
    return true;
  }

  // "ann" saves in her details the picture `picture` of set `gender` (0 male, 1 female), as the
  // details form does.
  void ChoosePicture(XULONG gender, XULONG picture) {
    obdbUser u{};
    XLONG found = 0;
    ASSERT_EQ(db.GetUserInfo(user, &u, found), 1);
    u.numberK = gender;
    u.picture = picture;
    ASSERT_EQ(db.UpdateUserInfo(user, &u, found), 1) << LastError();
    ASSERT_EQ(found, 1);
  }
  // How many pixels of the picture control `c` shows differ from picture `frame` of row `row`
  // of the players' sheet (64 x 64 cells with one-pixel gaps); -1 when it shows none.
  static XLONG PictureMisses(CControlBase* c, XLONG row, XLONG frame) {
    CBitmap* shown = c ? c->bitmaps[CControlBase::StateSlot(CS_NORMAL)] : nullptr;
    CBitmap sheet;
    if (!shown || !sheet.Load("xrs/players.bmp", 0)) return -1;
    XLONG misses = 0;
    for (XLONG y = 0; y < shown->height; y++)
      for (XLONG x = 0; x < shown->width; x++) {
        TRGBA a(0, 0, 0), b(0, 0, 0);
        shown->GetPixel(x, y, &a);
        sheet.GetPixel(65 * frame + 1 + x, 65 * row + 1 + y, &b);
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) misses++;
      }
    return misses;
  }

  CDibScreen* screen = nullptr;
  CResData defaults;
  CLocalSenderMap local{0};
  // A mixer the next client table plays through (on the dummy audio driver); none by default.
  // Declared before the tables so that it outlives them.
  std::unique_ptr<CSound> sound;
  std::unique_ptr<TServer> server;
  std::unique_ptr<TClient> client;
  bool serverStarted = false;
  XULONG user = 0;
  XDOUBLE cash;
  XLONG serverResult = 1, clientResult = 1;

private:
  const char* title_;
  XULONG seed_;
};

// A game's client table fixture whose client speaks to a scripted server on the table's nodes
// instead of the server table.
template <class TFixture>
class ScriptedClientTest : public TFixture {
protected:
  // The client table made from the kit and joined to a scripted server for game `code`.
  void JoinScripted(const char* code, int settle) {
    ASSERT_EQ(this->InitClient(), 1) << TFixture::LastError();
    scripted = std::make_unique<CScriptedServer>(code, TFixture::TABLE_ID, this->user);
    ASSERT_NO_FATAL_FAILURE(Handshake(settle));
  }
  // The time and reconnect answers to the client's join, then `settle` turns; joined after.
  void Handshake(int settle) {
    Turn();
    ASSERT_EQ(scripted->AnswerTimeDiff(), 1);
    for (int i = 0; i < 200 && scripted->Received(CScriptedServer::SLOT_ALLOC).size() < 2; i++)
      Turn();
    ASSERT_EQ(scripted->AnswerReconnect({}, true), 1);
    Turns(settle);
    ASSERT_EQ(this->client->IsJoined(), 1) << TFixture::LastError();
  }
  XLONG Turn() {
    xTestAdvanceClock(20);
    xHandler();
    const XLONG r = this->client->ClientHandler();
    scripted->Poll();
    return r;
  }
  void Turns(int n) {
    for (int i = 0; i < n; i++) Turn();
  }
  // Turns until the client fails (true) or `n` turns passed.
  bool Fails(int n = 200) {
    for (int i = 0; i < n; i++)
      if (!Turn()) return true;
    return false;
  }
  // `text` with each "@" replaced by the user id `user`.
  static std::string WithUser(std::string text, XULONG user) {
    for (size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, std::to_string(user));
    return text;
  }

  std::unique_ptr<CScriptedServer> scripted;
};
