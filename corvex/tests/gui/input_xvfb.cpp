// Keyboard and mouse on a real X display (run under xvfb-run, see CMakeLists.txt): xdotool types
// and clicks into the window and xclip fills the clipboard; the program logs what reached the
// keyboard's queue, the paste messages and the mouse's button words.
#include <SDL_syswm.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "corvex/tests/gfx/driver_fixture.h"

namespace {

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Hex(XULONG v) {
  char s[16];
  snprintf(s, sizeof(s), "0x%X", static_cast<unsigned>(v));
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
    Settle();
    Drain();
  }

  // Pumps the window's events until `done` holds or two seconds pass.
  void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); i++) {
      xPlatformPumpMessages(nullptr);
      Drain();
      SDL_Delay(10);
    }
  }
  // Takes what the X server still sends.
  void Settle() {
    for (int i = 0; i < 20; i++) {
      xPlatformPumpMessages(nullptr);
      SDL_Delay(10);
    }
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
  PumpUntil([&] { return Logged("0x101/0x0 "); });
  EXPECT_EQ(log, "0x101/0x1 0x101/0x0 ");

  log.clear();
  ASSERT_TRUE(Shell("xdotool key shift+a"));
  PumpUntil([&] { return Logged("0x41/0x0 "); });
  // xdotool lets go of the keys in the order it pressed them: Shift before a.
  EXPECT_EQ(log, "0x10A/0x21 0x10B/0x21 0x41/0x21 0x10B/0x0 0x10C/0x0 0x10A/0x0 0x41/0x0 ");

  log.clear();
  ASSERT_TRUE(Shell("xdotool key F1"));
  PumpUntil([&] { return Logged("0x12B/0x0 "); });
  EXPECT_EQ(log, "0x12B/0x1 0x12B/0x0 ");
}

TEST_F(InputXvfbTest, CtrlVPastesTheClipboard) {
  WriteFile("clip.txt", "hello");
  ASSERT_TRUE(Shell("xclip -selection clipboard -i clip.txt"));
  char* text = xPlatformGetClipboardText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "hello");
  XFREE(text);
  log.clear();
  ASSERT_TRUE(Shell("xdotool key ctrl+v"));
  PumpUntil([&] { return Logged("0x10D/0x0 "); });
  EXPECT_TRUE(Logged("0x16/0x3 ")) << log;
}

TEST_F(InputXvfbTest, AClickShowsInTheButtonWord) {
  glb->mouse->GetBtnState(nullptr);
  ASSERT_TRUE(Shell("xdotool mousemove --window " + window + " 100 50 click 1"));
  std::string words;
  XLONG seen = 0, last = 0;
  PumpUntil([&] {
    const XLONG w = glb->mouse->GetBtnState(nullptr);
    if (w) words += Hex(static_cast<XULONG>(w)) + " ";
    seen |= w;
    last = w ? w : last;
    return (seen & 0x10000) != 0;
  });
  EXPECT_EQ(seen & 0x10100, 0x10100) << words;
  EXPECT_EQ(last & 1, 0) << words;
  XLONG x = 0, y = 0;
  glb->mouse->GetState(&x, &y, nullptr);
  EXPECT_EQ(x * 1000 + y, 100050);
}
