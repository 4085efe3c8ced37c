// The lobby's screen after every frame equals a fresh drawing of its windows: the client program
// run as the player runs it, the options panel slid open and shut, the games column, the quit
// question asked and put away, then the program left.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "corvex/tests/client/mainclient_fixture.h"
#include "corvex/tests/support/redraw_check.h"
#include "corvex/tests/support/shown_frame.h"
#include "std/main/gameslist.h"

namespace {

constexpr XLONG kLobby = 2000;
constexpr XLONG kBar = 2002;
constexpr XLONG kOptions = 2001;
constexpr XLONG kQuit = 135;
constexpr XLONG kNews = 203;
// The program's message box and its close button; the server's message box and its close.
constexpr XLONG kBox = 16, kBoxClose = 15, kServerBox = 10, kServerClose = 13;

class LobbyRedrawTest : public MainClientTest {
protected:
  void SetUp() override {
    MainClientTest::SetUp();
    if (HasFatalFailure()) return;
    MakeAccount(QuillDetails());
    // The program runs its own frames.
    check.emplace("lobby_redraw", oldDir, [] {});
  }
  void TearDown() override {
    check.reset();
    MainClientTest::TearDown();
  }
  // The lobby shown, and `frames` more compared since the step before.
  void InLobbyAfter(const std::string& what, int frames, std::function<void()> act) {
    player.Then(
        what,
        [this, frames] {
          if (!InState(10) || !CPlayerDriver::Window(kLobby)) return false;
          if (since < 0) since = check->Frames();
          if (check->Frames() - since < frames) return false;
          since = -1;
          return true;
        },
        std::move(act));
  }
  // The bar's Quit after `frames` more of the lobby, and the question answered yes.
  void Leave(int frames) {
    InLobbyAfter("the lobby to leave", frames, [this] { player.Click(kBar, 1002); });
    player.Then(
        "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
        [this] { player.Click(kQuit, 101); });
  }
  bool Panel(bool open) {
    CWindowBase* panel = CPlayerDriver::Window(kOptions);
    return panel && (panel->y < 600) == open;
  }
  std::optional<CRedrawCheck> check;
  int since = -1;
};

TEST_F(LobbyRedrawTest, EveryFrameOfTheLobbyEqualsAFreshDrawing) {
  for (int round = 0; round < 2; round++) {
    InLobbyAfter("the lobby", 40, [this] { player.Click(kBar, 207); });
    player.Then("the open panel", [this] { return Panel(true); }, [] {});
    InLobbyAfter("the panel shown a while", 40, [this] { player.Click(kBar, 235); });
    player.Then("the closed panel", [this] { return Panel(false); }, [] {});
  }
  InLobbyAfter("the lobby again", 60, [this] { player.Close(); });
  player.Then(
      "the quit question", [] { return CPlayerDriver::Window(kQuit) != nullptr; },
      [this] { player.Click(kQuit, 106); });
  Leave(60);
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_TRUE(check->Difference().empty()) << check->Report();
  EXPECT_GT(check->Frames(), 300);
}

// The ticker's text runs the whole width of its band: from its first letter at the band's left
// edge to the band's right edge, as far as the frame and no farther, not stopping short of
// either.
TEST_F(LobbyRedrawTest, TheTickersTextRunsFromEdgeToEdgeOfItsBand) {
  CShownFrame frame;
  frame.Watch();
  constexpr XLONG kTicker = 227;
  // The band drawn under it: a one-pixel frame round x 20 to 779; the text's rows clear of its
  // rounded corners.
  constexpr XLONG kBandLeft = 20, kBandRight = 779, kTop = 536, kBottom = 547;
  InLobbyAfter("the lobby", 5, [] {
    auto* ticker = dynamic_cast<CScrollText*>(mainClient->GetLobbyWindow()->GetCtrl(kTicker));
    ASSERT_NE(ticker, nullptr);
    // On from the text's first letter, as when it has scrolled in.
    ticker->index = ticker->blanks;
    ticker->offset = 0;
  });
  XLONG left = 800, right = -1;
  InLobbyAfter("the ticker from its text's start", 25, [&] {
    for (XLONG y = kTop; y <= kBottom; y++)
      for (XLONG x = kBandLeft + 1; x < kBandRight; x++) {
        const TRGBA c = frame.Pixel(x, y);
        if (c.red < 150) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  });
  Leave(5);
  EXPECT_EQ(Run(), 1) << LastError();
  // The first letter starts a pixel or two into its cell and may have moved a step on.
  EXPECT_LE(left, kBandLeft + 5) << "the text starts short of the band's left edge";
  EXPECT_GE(right, kBandRight - 3) << "the text stops short of the band's right edge";
  EXPECT_TRUE(check->Difference().empty()) << check->Report();
}

// The pixels of the shown frame outside `window` (every fifth, both ways) that are not grey.
int Coloured(const CShownFrame& frame, const CWindowBase* window) {
  CRect box;
  box.SetXYWH(window ? window->x : -1, window ? window->y : -1, window ? window->width : 0,
              window ? window->height : 0);
  int coloured = 0;
  for (XLONG y = 0; y < 600; y += 5)
    for (XLONG x = 0; x < 800; x += 5) {
      if (window && box.IsPntInRect(x, y)) continue;
      const TRGBA c = frame.Pixel(x, y);
      coloured += c.red != c.green || c.green != c.blue;
    }
  return coloured;
}

// A message box over the lobby stands framed over the lobby greyed, and a click where a lobby
// button stood does nothing; closed, it leaves the lobby bright. Both boxes: the program's (News
// finds no browser) and the casino server's. Every frame equals a fresh drawing throughout.
TEST_F(LobbyRedrawTest, AMessageBoxStandsFramedOverTheGreyedLobbyAndHoldsItsClicks) {
  // No browser here: News says so in the program's box.
  const std::string opener = dir + "/xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nexit 1\n";
  ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
  const char* path = getenv("PATH");
  env.Set("PATH", dir + ":" + (path ? path : "/usr/bin:/bin"));
  CShownFrame frame;
  frame.Watch();
  struct Case {
    const char* what;
    XLONG box, close;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"News without a browser", kBox, kBoxClose, [this] { player.Click(kLobby, kNews); }},
      {"the casino's message", kServerBox, kServerClose,
       [] {
         TServerMessage* m = mainClient->GetServerMessageRecord();
         snprintf(m->title, sizeof(m->title), "Casino");
         snprintf(m->text, sizeof(m->text), "The tables close at midnight.");
         m->pending = 1;
       }},
  };
  for (const Case& c : cases) {
    InLobbyAfter(std::string("the lobby before ") + c.what, 20, [&frame, c] {
      EXPECT_GT(Coloured(frame, nullptr), 1000) << "the lobby is bright";
      c.open();
    });
    player.Then(
        std::string("the box of ") + c.what,
        [c] { return CPlayerDriver::Window(c.box) && !CPlayerDriver::Window(kLobby); },
        [this, c] {
          // Where the first game's button stood: Blackjack must not open behind the box.
          CDialog* lobby = mainClient->GetLobbyWindow();
          player.ClickOn(lobby, lobby->GetCtrl(CGamesList::FIRST_BUTTON));
        });
    player.Do(std::string("the click beside the box of ") + c.what, [this, &frame, c] {
      CWindowBase* box = CPlayerDriver::Window(c.box);
      ASSERT_NE(box, nullptr);
      EXPECT_NE(mainClient->GetState(), 17);
      EXPECT_EQ(mainClient->GetTableWindow(), nullptr);
      EXPECT_EQ(Coloured(frame, box), 0) << "the lobby is greyed around the box";
      // A raised frame inside its outline: the left edge lit, the bottom edge dark, both unlike
      // the box's face.
      const TRGBA face = frame.Pixel(box->x + box->width / 2, box->y + box->height / 2 + 2);
      const TRGBA left = frame.Pixel(box->x + 1, box->y + box->height / 2);
      const TRGBA bottom = frame.Pixel(box->x + box->width / 2 + 3, box->y + box->height - 1);
      EXPECT_GT(left.red + left.green + left.blue, face.red + face.green + face.blue);
      EXPECT_LT(bottom.red + bottom.green + bottom.blue, face.red + face.green + face.blue);
      player.Click(c.box, c.close);
    });
    InLobbyAfter(std::string("the lobby after ") + c.what, 10, [&frame, c] {
      EXPECT_EQ(CPlayerDriver::Window(c.box), nullptr);
      EXPECT_GT(Coloured(frame, nullptr), 1000) << "the lobby is bright again";
    });
  }
  Leave(10);
  EXPECT_EQ(Run(), 1) << LastError();
  EXPECT_TRUE(check->Difference().empty()) << check->Report();
}

}  // namespace
