/*
 * Tests the window-message layer on SDL. The fixture runs xInit as a host would and drops the
 * keyboard's and mouse's registrations so entry counts start at zero; xExit in TearDown must clear
 * the window and the list. Listeners register per message with RegisterWinMsg. xWindowProc calls
 * every listener of a message and returns the first non-zero answer. xPlatformPumpMessages turns
 * queued SDL events into such calls and stops at a posted quit, leaving later events queued.
 */
#include <SDL.h>
#include <signal.h>

#include <string>
#include <vector>

#include "corvex/tests/support/fixture.h"

namespace {

// A listener that counts its calls and answers a fixed value.
class Listener : public CWinMsg {
public:
  explicit Listener(XPTR answer = 0) : answer(answer) {}
  // Records each call in seen, in call order, and always returns the fixed answer.
  XPTR WinMsgHandler(HWND window, XULONG message, XUPTR wParam, XPTR lParam) override {
    calls++;
    lastWindow = window;
    seen.push_back({message, wParam, lParam});
    return answer;
  }
  struct Msg {
    XULONG message;
    XUPTR wParam;
    XPTR lParam;
  };
  XPTR answer;
  int calls = 0;
  HWND lastWindow = nullptr;
  std::vector<Msg> seen;
};

// Returns 0 when the list is null, as it is after xExit.
XLONG Entries() { return sglb->winMsgList ? sglb->winMsgList->GetNumNodes() : 0; }

}  // namespace

// The host's start: state records (fixture), application name, xInit; xExit at the end.
class WinMsgTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    SetApplicationName("Corvex Test");
    // The host's start: the application name must be set before xInit so that the window takes it
    // as its title.
    ASSERT_EQ(xInit(0, nullptr), 1) << LastError();
    // The tests count the list's entries: the keyboard's and the mouse's own go.
    UnRegisterWinMsgAll(glb->keyboard);
    UnRegisterWinMsgAll(glb->mouse);
  }
  void TearDown() override {
    xExit();
    // xExit must free the window and the listener list and null both.
    EXPECT_EQ(sglb->window, nullptr);
    EXPECT_EQ(sglb->winMsgList, nullptr);
    CorvexTest::TearDown();
  }
  // Runs the pump; 0 unless a posted quit message was taken.
  static XLONG Pump(XLONG* code = nullptr) {
    XLONG c = 0;
    // Returns 1 only when a posted quit was taken, with its code stored in c.
    const XLONG quit = xPlatformPumpMessages(&c);
    if (code) *code = c;
    return quit;
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Window* Window() { return static_cast<SDL_Window*>(sglb->window); }
};

TEST_F(WinMsgTest, InitOpensTheWindowAndKeepsTheDriversThatRun) {
  ASSERT_NE(Window(), nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(Window()), "Corvex Test");
  int w = 0, h = 0;
  SDL_GetWindowSize(Window(), &w, &h);
  // The window is a 1x1 borderless one.
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  EXPECT_TRUE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_BORDERLESS);
  EXPECT_EQ(sglb->deviceContext, 0u);
  // A display exists (the dummy one): both drivers stay, with their modes listed.
  ASSERT_NE(sglb->dibScreen, nullptr);
  ASSERT_NE(sglb->dxScreen, nullptr);
  // Both screen drivers survive under SDL's dummy display, each listing its modes.
  EXPECT_EQ(sglb->dibScreen->modes.GetNumNodes(), 18);
  EXPECT_EQ(sglb->dxScreen->modes.GetNumNodes(), 9);
  EXPECT_EQ(glb->screens->list.GetNumNodes(), 2);
  EXPECT_EQ(glb->picTypes->list.GetNumNodes(), 2);
  EXPECT_NE(glb->mouse, nullptr);
  EXPECT_NE(glb->keyboard, nullptr);
}

TEST_F(WinMsgTest, EachFailedAllocationOfInit) {
  xExit();
  // Fails each of the 6 allocations of global setup in turn. Each time xInit must return 0 with
  // XERR_NOMEM, and xExit must leave no picture types, mouse or keyboard behind.
  for (int n = 1; n <= 6; n++) {
    SCOPED_TRACE(n);
    glb->error.Clear();
    xTestFailCreateGlobalsAt(n);
    EXPECT_EQ(xInit(0, nullptr), 0);
    // Resetting to 0 stops later allocations from failing.
    xTestFailCreateGlobalsAt(0);
    EXPECT_EQ(LastCode(), XERR_NOMEM);
    xExit();
    EXPECT_EQ(sglb->jpgPicType, nullptr);
    EXPECT_EQ(sglb->bmpPicType, nullptr);
    EXPECT_EQ(glb->mouse, nullptr);
    EXPECT_EQ(glb->keyboard, nullptr);
    EXPECT_EQ(glb->picTypes->list.GetNumNodes(), 0);
  }
  // Initialises again so TearDown's xExit has a real session to end.
  ASSERT_EQ(xInit(0, nullptr), 1);
}

TEST_F(WinMsgTest, CloseRequestsSetTheQuitFlag) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(Window());
  for (const SDL_Event& e : {quit, close}) {
    glb->quitFlag = 0;
    Push(e);
    // Both SDL_QUIT and a window close only set quitFlag; the pump still returns 0 because only a
    // posted quit stops it.
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(glb->quitFlag, 1) << "event " << e.type;
  }
  // SDL's signal handlers stay: an interrupt asks to quit the same way.
  glb->quitFlag = 0;
  // SDL's own signal handlers turn SIGINT and SIGTERM into quit events, which set the flag on the
  // next pump.
  raise(SIGINT);
  Pump();
  EXPECT_EQ(glb->quitFlag, 1);
  glb->quitFlag = 0;
  raise(SIGTERM);
  Pump();
  EXPECT_EQ(glb->quitFlag, 1);
}

TEST_F(WinMsgTest, CloseWithoutListenerAnswersZero) {
  // With no listener, a close answers 0 but still sets quitFlag.
  EXPECT_EQ(xWindowProc(sglb->window, XWM_CLOSE, 0, 0), 0);
  EXPECT_EQ(glb->quitFlag, 1);
  Listener l(3);
  RegisterWinMsg(&l, XWM_CLOSE);
  EXPECT_EQ(xWindowProc(sglb->window, XWM_CLOSE, 0, 0), 3);
  EXPECT_EQ(l.calls, 1);
}

TEST_F(WinMsgTest, FirstNonZeroAnswerStands) {
  struct Case {
    XPTR a, b;
    XPTR answer;
  } cases[] = {{5, 9, 5}, {0, 9, 9}, {0, 0, 0}, {-1, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    Listener a(c.a), b(c.b), other(77);
    ASSERT_EQ(RegisterWinMsg(&a, XWM_KEYDOWN), 1);
    ASSERT_EQ(RegisterWinMsg(&b, XWM_KEYDOWN), 1);
    ASSERT_EQ(RegisterWinMsg(&other, XWM_KEYUP), 1);
    EXPECT_EQ(xWindowProc(sglb->window, XWM_KEYDOWN, 'a', 0), c.answer);
    // Both listeners run even when the first answers non-zero; only the returned value is chosen.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(other.calls, 0);
  }
  // Unhandled messages answer 0; the listeners unregistered themselves when they went.
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(xWindowProc(sglb->window, XWM_KEYDOWN, 'a', 0), 0);
}

TEST_F(WinMsgTest, RegistrationsAreUniqueAndRemovable) {
  Listener l, m;
  EXPECT_EQ(RegisterWinMsg(&l, XWM_FOCUS), 1);
  // Registering the same (listener, message) pair again returns 1 but adds no entry.
  EXPECT_EQ(RegisterWinMsg(&l, XWM_FOCUS), 1);
  EXPECT_EQ(Entries(), 1);
  RegisterWinMsg(&l, XWM_EXPOSE);
  RegisterWinMsg(&m, XWM_FOCUS);
  UnRegisterWinMsg(&l, XWM_FOCUS);
  EXPECT_EQ(Entries(), 2);
  xWindowProc(sglb->window, XWM_FOCUS, 1, 0);
  EXPECT_EQ(l.calls, 0);
  EXPECT_EQ(m.calls, 1);
  // Removing a pair that was never registered leaves the list as it was.
  UnRegisterWinMsg(&l, XWM_KEYUP);  // not registered: nothing happens
  EXPECT_EQ(Entries(), 2);
}

TEST_F(WinMsgTest, UnRegisterAllClearsEntriesAtTheHead) {
  Listener l, m;
  RegisterWinMsg(&l, XWM_CLOSE);
  RegisterWinMsg(&l, XWM_FOCUS);
  RegisterWinMsg(&m, XWM_CLOSE);
  RegisterWinMsg(&l, XWM_EXPOSE);
  RegisterWinMsg(&l, XWM_TEXT);
  ASSERT_EQ(Entries(), 5);
  // Removes all 4 of l's entries, including the one at the head, and keeps m's.
  UnRegisterWinMsgAll(&l);
  EXPECT_EQ(Entries(), 1);
  for (XULONG msg : {XWM_CLOSE, XWM_FOCUS, XWM_EXPOSE, XWM_TEXT})
    xWindowProc(sglb->window, msg, 0, 0);
  EXPECT_EQ(l.calls, 0);
  EXPECT_EQ(m.calls, 1);
}

TEST_F(WinMsgTest, EventsBecomeWindowMessages) {
  Listener l;
  for (XULONG msg : {XWM_KEYDOWN, XWM_KEYUP, XWM_TEXT, XWM_MOUSEDOWN, XWM_MOUSEMOVE, XWM_FOCUS})
    RegisterWinMsg(&l, msg);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.mod = KMOD_LSHIFT;
  Push(key);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  strcpy(text.text.text, "h\xc3\xa9");
  Push(text);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.x = 12;
  down.button.y = 345;
  Push(down);
  ASSERT_EQ(Pump(), 0);
  // Three events become 5 messages, because text input gives one XWM_TEXT per byte of its UTF-8
  // text ('h' plus a two-byte letter).
  ASSERT_EQ(l.seen.size(), 5u);
  EXPECT_EQ(l.lastWindow, sglb->window);
  EXPECT_EQ(l.seen[0].message, XWM_KEYDOWN);
  EXPECT_EQ(l.seen[0].wParam, static_cast<XUPTR>(SDLK_RETURN));
  // A key's wParam is SDL's key code and its lParam carries the modifier flags.
  EXPECT_EQ(l.seen[0].lParam, KMOD_LSHIFT);
  const XUPTR bytes[] = {'h', 0xc3, 0xa9};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(l.seen[1 + i].message, XWM_TEXT);
    EXPECT_EQ(l.seen[1 + i].wParam, bytes[i]);
  }
  EXPECT_EQ(l.seen[4].message, XWM_MOUSEDOWN);
  // A mouse message's wParam is SDL's button number, and its lParam packs x and y, which XWM_PosX
  // and XWM_PosY unpack.
  EXPECT_EQ(l.seen[4].wParam, 3u);
  EXPECT_EQ(XWM_PosX(l.seen[4].lParam), 12);
  EXPECT_EQ(XWM_PosY(l.seen[4].lParam), 345);
}

TEST_F(WinMsgTest, PostedQuitStopsThePumpAndLeavesTheRestQueued) {
  Listener l;
  RegisterWinMsg(&l, XWM_KEYDOWN);
  xPostQuitMessage(5);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  Push(key);
  XLONG code = 0;
  // The quit posted before the key is taken first: the pump returns 1 with code 5 and delivers no
  // key yet. The next pump delivers the queued key.
  EXPECT_EQ(Pump(&code), 1);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(l.calls, 0);
  EXPECT_EQ(Pump(&code), 0);
  EXPECT_EQ(l.calls, 1);
}
