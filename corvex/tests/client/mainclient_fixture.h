#pragma once
// The client program run in-process from a copy of the staged installation, headless, on the
// fake clock: xMain runs as the program does, and a driver listening to every frame plays the
// player's part, one step after another, by SDL events pushed at controls found by id.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "corvex/gfx/screens/screendrivers.h"
#include "corvex/startup/main.h"
#include "corvex/tests/support/envscope.h"
#include "corvex/tests/support/fixture.h"
#include "std/main/mainclient.h"

class CPlayerDriver : public CMsgSys {
public:
  struct TStep {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  // A run that has not finished its steps by then is stopped.
  static constexpr long FRAME_LIMIT = 60000;

  // The pointer's first move in a run only tells where it was: one is made before any click.
  void Started() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    events.push_front(e);
  }

  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message != 2) return 1;
    if (++frames > FRAME_LIMIT) {
      fprintf(stderr, "the player's step \"%s\" never came\n",
              steps.empty() ? "(none)" : steps.front().what.c_str());
      std::_Exit(3);
    }
    if (!events.empty()) {
      SDL_Event e = events.front();
      events.pop_front();
      // An empty event only lets a frame pass.
      if (e.type != 0) SDL_PushEvent(&e);
      idle = 0;
      return 1;
    }
    // The last event reaches its control two frames after it was pushed.
    if (++idle < 3) return 1;
    if (!steps.empty() && steps.front().ready()) {
      TStep step = steps.front();
      steps.pop_front();
      step.act();
    }
    return 1;
  }

  void Then(const std::string& what, std::function<bool()> ready, std::function<void()> act) {
    steps.push_back({what, std::move(ready), std::move(act)});
  }
  void Do(const std::string& what, std::function<void()> act) {
    Then(
        what, [] { return true; }, std::move(act));
  }

  // The window `id` when the window manager lists it shown, else null.
  static CWindowBase* Window(XLONG id) {
    CWindowBase* w = glb && glb->winCtrl ? glb->winCtrl->FindWindow(id) : nullptr;
    return w && !(w->GetFlags() & XWIN_HIDDEN) ? w : nullptr;
  }
  static CControlBase* Control(XLONG window, XLONG id) {
    CWindowBase* w = Window(window);
    if (!w) return nullptr;
    // A dialog knows its controls by their resource ids (a static's own id is 1004).
    if (CDialog* d = dynamic_cast<CDialog*>(w))
      if (CControlBase* c = d->GetCtrl(id)) return c;
    for (w->CntrlFirst(); w->CntrlExists(); w->CntrlNext())
      if (w->GetCntrl()->GetID() == id) return w->GetCntrl();
    return nullptr;
  }
  static std::string Text(XLONG window, XLONG id) {
    CControlBase* c = Control(window, id);
    const char* t = c ? c->GetTextBuffer(0) : nullptr;
    return t ? t : "";
  }
  // Motion, press and release at the control's centre (at `dx` from its left when given).
  void Click(XLONG window, XLONG id, XLONG dx = -1) {
    CWindowBase* w = Window(window);
    CControlBase* c = Control(window, id);
    if (!w || !c) {
      ADD_FAILURE() << "no control " << id << " in window " << window;
      return;
    }
    XLONG cx = 0, cy = 0, cw = 0, ch = 0;
    c->GetPos(cx, cy);
    c->GetSize(cw, ch);
    auto* screen = static_cast<CDibScreen*>(glb->activeScreen);
    const int x = screen->windowOffsetX + w->x + cx + (dx >= 0 ? dx : cw / 2);
    const int y = screen->windowOffsetY + w->y + cy + ch / 2;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    events.push_back(e);
    for (bool down : {true, false}) {
      e = SDL_Event{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
      events.push_back(e);
    }
    events.push_back(SDL_Event{});  // a frame for the release to reach the owner
  }
  // One character an event, as a person types them.
  void Type(const char* text) {
    for (const char* c = text; *c; c++) {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      e.text.text[0] = *c;
      events.push_back(e);
      // The window takes one key from the keyboard's queue a frame: the key down and its up.
      events.push_back(SDL_Event{});
      events.push_back(SDL_Event{});
    }
  }
  // A key pressed and let go, a frame for each and two for the window to take them.
  void Key(SDL_Scancode code) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = code;
      e.key.keysym.sym = SDL_GetKeyFromScancode(code);
      events.push_back(e);
      events.push_back(SDL_Event{});
    }
  }
  // The window's close request, as the desktop sends it.
  void Close() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    events.push_back(e);
  }

  std::deque<TStep> steps;
  std::deque<SDL_Event> events;
  long frames = 0;
  int idle = 0;
};

class MainClientTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    for (const auto& entry : std::filesystem::directory_iterator(CORVEX_STAGE_DIR))
      std::filesystem::copy(entry.path(), std::filesystem::path(dir) / entry.path().filename(),
                            std::filesystem::copy_options::recursive);
    env.Set("XDG_CONFIG_HOME", dir + "/config");
    env.Set("XDG_RUNTIME_DIR", dir);
    xTestSetFakeClock(true, 100000);
    ASSERT_EQ(CommBaseStartup(), 1);
    ASSERT_EQ(RegisterMsg(&player, 2, 1), 1);
  }
  void TearDown() override {
    UnRegisterMsgAll(&player);
    CommBaseExit();
    xTestSetFakeClock(false, 0);
    env.Restore();
    CorvexTest::TearDown();
  }

  // Runs the program with these arguments; xMain's result.
  XLONG Run(std::vector<std::string> args = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    player.Started();
    const XLONG result = xMain(static_cast<XLONG>(args.size()), argv.data());
    EXPECT_TRUE(player.steps.empty()) << "left: " << player.steps.front().what;
    return result;
  }
  // Makes the account of play for fun as a first run leaves it, with the details of `u`.
  static void MakeAccount(obdbUser u) {
    strcpy(u.userName, "quillon");
    strcpy(u.password, "moltrane");
    if (!u.nickName[0]) strcpy(u.nickName, "quillon");
    CDBConn db;
    db.Init();
    XULONG id = 0;
    XLONG made = 0;
    ASSERT_EQ(db.CreateUser(&u, id, "", "", made), 1);
    ASSERT_EQ(made, 1);
  }
  // Details of a player who filled in the form: nickname, place, words, gender, age, picture.
  static obdbUser QuillDetails() {
    obdbUser u{};
    strcpy(u.nickName, "Quill");
    strcpy(u.textH, "Norway");
    strcpy(u.textM, "Plays for fun");
    u.numberK = 1;
    u.numberL = 40;
    u.picture = 3;
    return u;
  }
  static bool InState(XLONG state) { return mainClient && mainClient->GetState() == state; }

  CPlayerDriver player;
  CEnvScope env;
};
