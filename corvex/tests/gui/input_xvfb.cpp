// Keyboard and mouse on a real X display (run under xvfb-run, see CMakeLists.txt): xdotool types
// and clicks into the window and xclip fills the clipboard; the program logs what reached the
// keyboard's queue, the paste messages and the mouse's button words. X answers other clients
// late (xclip's background owner, focus changes), so every step waits on what it needs, bounded.
#include <SDL_syswm.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "corvex/tests/gfx/driver_fixture.h"
#include "corvex/tests/support/output.h"

namespace {

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Hex(XULONG v) {
  char s[16];
  snprintf(s, sizeof(s), "0x%X", static_cast<unsigned>(v));
  return s;
}

// The clipboard's text as SDL reads it ("" for none).
std::string Clipboard() {
  char* text = xPlatformGetClipboardText();
  const std::string s = text ? text : "";
  if (text) XFREE(text);
  return s;
}

}  // namespace

class InputXvfbTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    Dib(640, 480, 24);
    ASSERT_EQ(glb->mouse->Init(), 1);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sglb->window), &info));
    window = std::to_string(static_cast<unsigned long>(info.info.x11.window));
    Frame(glb->activeScreen);
    ASSERT_TRUE(Shell("xdotool windowfocus --sync " + window));
    ASSERT_TRUE(PumpUntil([] { return SDL_GetKeyboardFocus() == sglb->window; }));
    log.clear();
  }
  void TearDown() override {
    // The log shows in the test's output, for a look at what the display sent.
    printf("log: %s\n", log.c_str());
    DriverTest::TearDown();
  }

  // Pumps the window's events into the log until `done` holds, for at most five seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    const Uint64 end = SDL_GetTicks64() + 5000;
    while (!done() && SDL_GetTicks64() < end) {
      xPlatformPumpMessages(nullptr);
      Drain();
      SDL_Delay(5);
    }
    return done();
  }
  // The queue's entries, logged as "code/flags".
  void Drain() {
    TQueueChar e;
    while (glb->keyboard->GetNext(&e)) log += Hex(e.key) + "/" + Hex(e.flags) + " ";
  }
  bool Logged(const std::string& s) const { return log.find(s) != std::string::npos; }

  std::string window;
  std::string log;
};

TEST_F(InputXvfbTest, TypedKeysReachTheQueue) {
  log.clear();
  ASSERT_TRUE(Shell("xdotool key Delete"));
  ASSERT_TRUE(PumpUntil([&] { return Logged("0x101/0x0 "); })) << log;
  EXPECT_EQ(log, "0x101/0x1 0x101/0x0 ");

  log.clear();
  ASSERT_TRUE(Shell("xdotool key shift+a"));
  ASSERT_TRUE(PumpUntil([&] { return Logged("0x41/0x0 "); })) << log;
  // xdotool lets go of the keys in the order it pressed them: Shift before a.
  EXPECT_EQ(log, "0x10A/0x21 0x10B/0x21 0x41/0x21 0x10B/0x0 0x10C/0x0 0x10A/0x0 0x41/0x0 ");

  log.clear();
  ASSERT_TRUE(Shell("xdotool key F1"));
  ASSERT_TRUE(PumpUntil([&] { return Logged("0x12B/0x0 "); })) << log;
  EXPECT_EQ(log, "0x12B/0x1 0x12B/0x0 ");
}

TEST_F(InputXvfbTest, CtrlVPastesTheClipboard) {
  // The active window's focus control takes what message 22 carries.
  struct Target {
    ~Target() {
      glb->winCtrl->RemoveWindow(7);
      win.Destroy();
      field.Destroy();
    }
    CWindow win;
    CControlBase field;
  } t;
  ASSERT_EQ(t.win.Create(7, "", 10, 10, 200, 100, 0), 1);
  ASSERT_EQ(glb->winCtrl->AddWindow(&t.win, nullptr, nullptr), 1);
  t.win.GuiMsgHandler(GUIMSG_ACTIVATE, 7, 0, 1, nullptr);
  t.field.Create(5);
  t.field.SetFlag(CF_TAKES_FOCUS);
  t.win.AddCntrl(&t.field);
  t.win.SetFocus(&t.field);
  ASSERT_NE(t.field.AllocBuffer(32), nullptr);

  WriteFile("clip.txt", "hello");
  // xclip returns before its background child owns the selection.
  ASSERT_TRUE(Shell("xclip -selection clipboard -i clip.txt"));
  ASSERT_TRUE(PumpUntil([] { return Clipboard() == "hello"; })) << "clipboard: " << Clipboard();
  log.clear();
  ASSERT_TRUE(Shell("xdotool key ctrl+v"));
  ASSERT_TRUE(PumpUntil([&] { return Logged("0x10D/0x0 "); })) << log;
  log += std::string("paste:") + t.field.GetTextBuffer(0);
  EXPECT_TRUE(Logged("0x16/0x3 ")) << log;
  EXPECT_TRUE(Logged("paste:hello")) << log;
}

TEST_F(InputXvfbTest, AClickShowsInTheButtonWord) {
  glb->mouse->GetBtnState(nullptr);
  ASSERT_TRUE(Shell("xdotool mousemove --window " + window + " 100 50 click 1"));
  XLONG seen = 0, last = 0;
  ASSERT_TRUE(PumpUntil([&] {
    const XLONG w = glb->mouse->GetBtnState(nullptr);
    if (w) log += Hex(static_cast<XULONG>(w)) + " ";
    seen |= w;
    last = w ? w : last;
    return (seen & 0x10000) != 0;
  })) << log;
  EXPECT_EQ(seen & 0x10100, 0x10100) << log;
  EXPECT_EQ(last & 1, 0) << log;
  XLONG x = 0, y = 0;
  glb->mouse->GetState(&x, &y, nullptr);
  EXPECT_EQ(x * 1000 + y, 100050);
}

// A drag on the title bar of a system window moves the X window by the pointer's travel, and
// it stays there while the pointer rests (the picture coordinates do not change as the window
// follows the pointer). Xvfb has no window manager, so the move is SDL's own.
TEST_F(InputXvfbTest, SystemWindowDragMovesTheXWindow) {
  struct Target {
    ~Target() { glb->winCtrl->RemoveWindow(3); }
    CWindow win;
  } t;
  ASSERT_EQ(t.win.Create(3, "", 0, 0, 200, 100, XWIN_TITLEBAR | XWIN_DRAG | XWIN_SYSTEMWINDOW), 1);
  ASSERT_EQ(glb->winCtrl->AddWindow(&t.win, nullptr, nullptr), 1);
  CScreenBase* s = glb->activeScreen;
  XLONG x = 0, y = 0;
  const auto screenAt = [&] {
    s->GetScreenPos(&x, &y, nullptr, nullptr);
    return std::make_pair(x, y);
  };
  ASSERT_EQ(screenAt(), std::make_pair(192, 144));  // centred on the 1024x768 desktop
  // One routing pass per pump, as the frame loop does.
  const auto frames = [&](const std::function<bool()>& done) {
    return PumpUntil([&] {
      glb->winCtrl->GuiMsgHandler();
      return done();
    });
  };
  const auto pointerAt = [&](XLONG px, XLONG py) {
    return [=] {
      XLONG mx = 0, my = 0;
      glb->mouse->GetState(&mx, &my, nullptr);
      return mx == px && my == py;
    };
  };
  // On the bar with no button down arms it; the press begins the drag.
  ASSERT_TRUE(Shell("xdotool mousemove --window " + window + " 60 10 mousemove --window " + window +
                    " 50 8"));
  ASSERT_TRUE(frames(pointerAt(50, 8)));
  ASSERT_TRUE(Shell("xdotool mousedown 1"));
  ASSERT_TRUE(frames([&] { return (t.win.GetFlags() & XWIN_DRAGGING) != 0; }));
  EXPECT_EQ(screenAt(), std::make_pair(192, 144));

  ASSERT_TRUE(Shell("xdotool mousemove_relative 40 30"));
  ASSERT_TRUE(frames([&] { return screenAt() == std::make_pair(232, 174); })) << x << "," << y;
  // The pointer rests: twenty more frames leave the window where it is.
  for (int i = 0; i < 20; i++) {
    xPlatformPumpMessages(nullptr);
    glb->winCtrl->GuiMsgHandler();
  }
  EXPECT_EQ(screenAt(), std::make_pair(232, 174));

  ASSERT_TRUE(Shell("xdotool mouseup 1"));
  ASSERT_TRUE(frames([&] { return (t.win.GetFlags() & XWIN_DRAGGING) == 0; }));
  ASSERT_TRUE(Shell("xdotool mousemove_relative 25 25"));
  ASSERT_TRUE(frames(pointerAt(75, 33)));
  // X itself has the window where SDL says.
  int status;
  const std::string geometry = Output("xdotool getwindowgeometry " + window, &status);
  ASSERT_NE(status, -1);
  EXPECT_NE(geometry.find("Position: 232,174"), std::string::npos) << geometry;
  EXPECT_EQ(screenAt(), std::make_pair(232, 174));
}
