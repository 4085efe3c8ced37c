// Roulette from the lobby, offline, in-process over a copy of the staged installation on the fake
// clock: the Roulette button, a new table with the $5 limits, seat 1, two $5 chips on 17 and red,
// the final bet, the spin the table draws itself, the result checked against the layout's own
// rules, the balance booked, and the way back to the tables; and the program killed at each
// database write of a spin, the balance read back as the next start reads it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corvex/tests/client/mainclient_fixture.h"
#include "std/main/gameslist.h"
#include "std/main/login.h"
#include "std/main/tablewindow.h"
#include "std/table/clientcreatetable.h"
#include "std/table/tablepanel.h"
#include "tools/wheelgeometry.h"

extern char** environ;

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kTable = 110, kWheel = 134, kResult = 133;

// The shown window `id` that holds control `marker` (several windows share an id).
CWindowBase* Shown(XLONG id, XLONG marker) {
  CWinCtrl* wc = glb ? glb->winCtrl : nullptr;
  if (!wc) return nullptr;
  for (wc->WinFirst(); wc->WinExists(); wc->WinNext()) {
    CWindowBase* w = wc->GetWindow();
    auto* d = dynamic_cast<CDialog*>(w);
    if (w && w->GetID() == id && !(w->GetFlags() & XWIN_HIDDEN) && d && d->GetCtrl(marker))
      return w;
  }
  return nullptr;
}

std::string TextOf(XLONG id, XLONG marker, XLONG control) {
  auto* d = dynamic_cast<CDialog*>(Shown(id, marker));
  CControlBase* c = d ? d->GetCtrl(control) : nullptr;
  const char* t = c ? c->GetTextBuffer(0) : nullptr;
  return t ? t : "";
}

XULONG Persistent(XLONG x, XLONG y) {
  CBitmap* p = glb->activeScreen->LockPersistentBitmap(0, 0, 0, 0);
  TRGBA c(0, 0, 0);
  p->GetPixel(x, y, &c);
  glb->activeScreen->UnlockPersistentBitmap();
  return XULONG(c.red) << 16 | XULONG(c.green) << 8 | c.blue;
}

}  // namespace

class WheelEndToEndTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    MakeAccount(obdbUser{});
    // The lobby offers Roulette alone.
    const std::string games = ReadFile("games.txt");
    const size_t at = games.find("module = wheel");
    ASSERT_NE(at, std::string::npos);
    const size_t start = games.rfind("{ = Game", at), end = games.find("}", at);
    WriteFile("games.txt", games.substr(start, end - start + 2));
    ASSERT_EQ(RegisterMsg(&log, 2, 2), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&log);
    MainClientTest::TearDown();
  }
  // Motion, press and release at a point of the table, a frame each.
  void ClickAt(XLONG x, XLONG y) {
    auto* screen = static_cast<CDibScreen*>(glb->activeScreen);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(screen->windowOffsetX + x);
    e.motion.y = static_cast<int>(screen->windowOffsetY + y);
    player.events.push_back(e);
    player.events.push_back(SDL_Event{});
    for (bool down : {true, false}) {
      e = SDL_Event{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<int>(screen->windowOffsetX + x);
      e.button.y = static_cast<int>(screen->windowOffsetY + y);
      player.events.push_back(e);
      player.events.push_back(SDL_Event{});
      player.events.push_back(SDL_Event{});
    }
  }
  void ClickIn(XLONG window, XLONG marker, XLONG control) {
    CWindowBase* w = Shown(window, marker);
    auto* d = dynamic_cast<CDialog*>(w);
    CControlBase* c = d ? d->GetCtrl(control) : nullptr;
    ASSERT_NE(c, nullptr) << window << "/" << control;
    player.ClickOn(w, c);
  }
  // From the lobby to a new table with the $5 limits, seat 1, a $5 chip on each spot of `spots`
  // and the final bet, `beforeFinal` called just before it is clicked; the user and his cash
  // before the round.
  void PlayToTheFinalBet(std::vector<XLONG> spots, XULONG& user, XDOUBLE& before,
                         std::function<void()> beforeFinal) {
    player.Then(
        "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
        [this] { player.Click(kLobby, CGamesList::FIRST_BUTTON); });
    player.Then(
        "the tables", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
        [this] { player.Click(CTableWindow::WINDOW, CTableWindow::FIRST_TABLE + 2); });
    player.Then(
        "the options", [] { return Shown(CClientCreateTable::DIALOG_ID, 116) != nullptr; },
        [&user, &before, this] {
          user = static_cast<XULONG>(mainClient->GetLogin()->userId);
          before = DatabaseCash(user);
          ClickIn(CClientCreateTable::DIALOG_ID, 116, 116);
          ClickIn(CClientCreateTable::DIALOG_ID, 116, CClientCreateTable::BUTTON_OK);
        });
    player.Then(
        "the table's seats",
        [] {
          auto* d = dynamic_cast<CDialog*>(Shown(kTable, kWheel));
          CControlBase* seat = d ? d->GetCtrl(122) : nullptr;
          return seat && seat->GetState() == CS_NORMAL;
        },
        [this] { ClickIn(kTable, kWheel, 122); });
    player.Then(
        "the chips", [] { return TextOf(kTable, kWheel, 175) != ""; },
        [this, spots] {
          ClickIn(CTablePanel::DLG_CHIPS, CTablePanel::ID_CHIP1 + 1, CTablePanel::ID_CHIP1 + 1);
          for (XLONG spot : spots) {
            int x = 0, y = 0;
            wheelgeo::SpotCentre(spot, x, y);
            ClickAt(x, y);
          }
        });
    player.Then(
        "the final bet",
        [] {
          auto* d = dynamic_cast<CDialog*>(Shown(CTablePanel::DLG_BETS, CTablePanel::ID_FINAL_BET));
          CControlBase* b = d ? d->GetCtrl(CTablePanel::ID_FINAL_BET) : nullptr;
          return b && b->GetState() == CS_NORMAL;
        },
        [this, beforeFinal] {
          beforeFinal();
          ClickIn(CTablePanel::DLG_BETS, CTablePanel::ID_FINAL_BET, CTablePanel::ID_FINAL_BET);
        });
  }
  CStateLog log;
};

TEST_F(WheelEndToEndTest, ARoundOnANewTableIsBookedAndThePlayerComesBackToTheTables) {
  XULONG user = 0;
  XLONG number = -1;
  XDOUBLE before = 0;
  long resultFrame = 0;
  PlayToTheFinalBet({94, 178}, user, before, [] {});  // 17 and red
  player.Then(
      "the result", [] { return TextOf(kTable, kWheel, kResult).find("Total Bet") != std::string::npos; },
      [&] {
        const std::string text = TextOf(kTable, kWheel, kResult);
        resultFrame = player.frames;
        number = atoi(text.c_str());
        ASSERT_GE(number, 0);
        ASSERT_LE(number, 36);
        // What 17 and red pay, by the layout's rules: 35 to 1 and 1 to 1, the stake back.
        const XDOUBLE win = (number == 17 ? 180.0 : 0.0) + (wheelgeo::Red(number) ? 10.0 : 0.0);
        std::string want = text.substr(0, text.find('\n') + 1) + "\nTotal Bet: $10.00\n";
        char line[64];
        // The round is won only beyond the $10 staked; red alone gives the $10 back.
        if (win - 10.0 > 0) {
          snprintf(line, sizeof line, "You won: $%.2f\n", win - 10.0);
          want += line;
        }
        if (win > 0) {
          snprintf(line, sizeof line, "Received: $%.2f\n", win);
          want += line;
        }
        EXPECT_EQ(text, want);
        EXPECT_DOUBLE_EQ(DatabaseCash(user), before - 10.0 + win);
        // The marker on the number's straight spot, over the chips lying there.
        const XLONG spot = number == 0 ? 182 : 32 + 12 * ((number - 1) / 3) + 2 * ((number - 1) % 3);
        int x = 0, y = 0;
        wheelgeo::SpotCentre(spot, x, y);
        const XLONG chips = number == 17 ? 1 : 0;
        CBitmap marker;
        ASSERT_EQ(marker.Load("xrs/wheel_marker.bmp", 0), 1);
        TRGBA m(0, 0, 0);
        marker.GetPixel(8, 8, &m);
        const XLONG offsets[2] = {1, 0};
        EXPECT_EQ(Persistent(x - offsets[chips], y - 3 * chips),
                  XULONG(m.red) << 16 | XULONG(m.green) << 8 | m.blue);
      });
  // Twenty seconds on the next round has begun and cleared the table: the player leaves.
  player.Then(
      "the next round", [&] { return player.frames > resultFrame + 1000; },
      [this] { ClickIn(CTablePanel::DLG_QUIT, CTablePanel::ID_QUIT, CTablePanel::ID_QUIT); });
  player.Then(
      "the tables again", [] { return InState(19) && CPlayerDriver::Window(CTableWindow::WINDOW); },
      [this] {
        EXPECT_EQ(log.seen.count(18), 1u);
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(LastError(), "No error");
  EXPECT_GE(number, 0);
}

// Offline there is no chat, yet the player is somewhere: the infodesk lists him in the lobby and
// the Roulette tables count and list him in their channel.
TEST_F(WheelEndToEndTest, OfflineThePlayerIsListedInTheInfodeskAndCountedAtTheTables) {
  constexpr XLONG kInfodesk = 3100;
  std::string name;
  player.Then(
      "the lobby", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [&] {
        name = mainClient->GetLogin()->displayName;
        player.Click(kLobby, 201);
      });
  player.Then(
      "the infodesk",
      [] {
        CControlBase* line = mainClient->InfodeskLine(0, 0);
        return InState(12) && line && line->GetTextBuffer(0) && *line->GetTextBuffer(0);
      },
      [&] {
        EXPECT_EQ(mainClient->InfodeskLine(0, 0)->GetTextBuffer(0), name);
        EXPECT_STREQ(mainClient->InfodeskLine(0, 2)->GetTextBuffer(0), "Lobby");
        EXPECT_NE(mainClient->InfodeskLine(0, 3)->GetState(), CS_HIDDEN);
        EXPECT_STREQ(mainClient->InfodeskLine(1, 0)->GetTextBuffer(0), "");
        EXPECT_EQ(mainClient->InfodeskPages(), 1);
        player.Click(kInfodesk, 3101);
      });
  player.Then(
      "the lobby again", [] { return InState(10) && CPlayerDriver::Window(kLobby); },
      [this] { player.Click(kLobby, CGamesList::FIRST_BUTTON); });
  player.Then(
      "the tables",
      [] {
        return InState(19) &&
               TextOf(CTableWindow::WINDOW, CTableWindow::STATUS, CTableWindow::STATUS) ==
                   "Room 1 Users 1";
      },
      [&] {
        const std::vector<TTablePlayer>& players = mainClient->GetTableWindow()->Players();
        ASSERT_EQ(players.size(), 1u);
        EXPECT_EQ(players[0].name, name);
        EXPECT_EQ(players[0].table, 0);
        player.Click(CTableWindow::WINDOW, CTableWindow::LEAVE);
      });
  LeaveAndQuit();
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_EQ(LastError(), "No error");
  EXPECT_FALSE(name.empty());
}

// The client killed (SIGKILL, from outside) as the n-th database write after the final bet
// begins, for every write up to the end of the spin: $5 on red, on black and on 0, so that the
// spin books a $15 stake and wins $10 (red or black) or $180 (0); the cash read back after the
// kill is the one before the spin or one after it, never the one with the stake taken and the
// win not paid. The killed program is the test's own child, which says on a pipe when it is at
// the write.
namespace {
int killMarker = -1;

void Say(const std::string& line) {
  const std::string text = line + "\n";
  if (write(killMarker, text.data(), text.size()) < 0) _exit(3);
}

// The database write's hook: say so and wait for the kill.
void WaitForTheKill() {
  Say("write");
  for (;;) pause();
}
}  // namespace

TEST_F(WheelEndToEndTest, KilledAtAWrite) {
  const char* at = getenv("CORVEX_KILL_AT_WRITE");
  if (!at) GTEST_SKIP() << "the child of AKillAtAnyWriteOfTheSpinLeavesAllOrNothing";
  killMarker = atoi(getenv("CORVEX_KILL_MARKER"));
  XULONG user = 0;
  XDOUBLE before = 0;
  PlayToTheFinalBet({178, 179, 182}, user, before, [&] {
    Say("armed " + dir + " " + std::to_string(user) + " " + std::to_string(before));
    xTestDbHookAtWrite(atoi(at), WaitForTheKill);
  });
  player.Then(
      "the result",
      [] { return TextOf(kTable, kWheel, kResult).find("Total Bet") != std::string::npos; },
      [] {
        Say("done");
        _exit(0);
      });
  Run();
}

TEST_F(WheelEndToEndTest, AKillAtAnyWriteOfTheSpinLeavesAllOrNothing) {
  if (getenv("CORVEX_KILL_AT_WRITE")) GTEST_SKIP();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  bool done = false;
  for (int at = 1; at <= 12 && !done; at++) {
    SCOPED_TRACE("write " + std::to_string(at));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    CEnvScope childEnv;
    childEnv.Set("CORVEX_KILL_AT_WRITE", std::to_string(at));
    childEnv.Set("CORVEX_KILL_MARKER", std::to_string(fds[1]));
    std::string filter = "--gtest_filter=WheelEndToEndTest.KilledAtAWrite";
    char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
    childEnv.Restore();
    close(fds[1]);
    // The child's lines: "armed <folder> <user> <cash>", then "write" or "done".
    FILE* lines = fdopen(fds[0], "r");
    char folder[4096] = "";
    unsigned long user = 0;
    double before = 0;
    char said[16] = "";
    const bool armed =
        fscanf(lines, "armed %4095s %lu %lf %15s", folder, &user, &before, said) == 4;
    fclose(lines);
    if (armed && std::string(said) == "write") {
      ASSERT_EQ(kill(pid, SIGKILL), 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(armed) << "the child said nothing";
    done = std::string(said) == "done";
    if (!done) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The database as the next start of the program opens it.
    ASSERT_EQ(chdir(folder), 0);
    const XDOUBLE cash = DatabaseCash(static_cast<XULONG>(user));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(cash == before || cash == before - 5 || cash == before + 165)
        << "before " << before << ", read back " << cash;
    if (done) {
      EXPECT_NE(cash, before) << "the spin was booked";
    }
  }
  EXPECT_TRUE(done) << "the spin never ended";
}
