#pragma once
// Controls in a window of the framework's window manager over a 24-bit memory screen, on the
// fake clock, with every message the window's owner receives recorded.
#include <memory>
#include <vector>

#include "corvex/tests/support/fixture.h"

struct TSent {
  XLONG msg, window, a, b;
  bool operator==(const TSent&) const = default;
};

class ControlTest : public CorvexTest {
protected:
  static constexpr XLONG WIN_X = 100, WIN_Y = 50;

  void SetUp() override {
    CorvexTest::SetUp();
    xTestSetFakeClock(true, 100000);
    screen = std::make_unique<CMemoryScreen>();
    screen->GetVideoModes();
    ASSERT_EQ(screen->InitModeRez(640, 480, 24, -1), 1);
    glb->activeScreen = screen.get();
    // The host's start-up builds the manager's colour sets.
    if (!glb->winCtrl->buttonColors[0]) {
      ASSERT_EQ(glb->winCtrl->Create(), 1);
    }
    window.Create(7, "", WIN_X, WIN_Y, 300, 200, 0);
    glb->winCtrl->AddWindow(&window, Record, this);
  }
  void TearDown() override {
    glb->winCtrl->RemoveAll();
    window.Destroy();
    glb->activeScreen = nullptr;
    screen.reset();
    xTestSetFakeClock(false, 0);
    CorvexTest::TearDown();
  }

  // Adds the control to the window; its parent is set here too, so that these tests do not
  // lean on the window's side.
  void Attach(CControlBase& c) {
    window.AddCntrl(&c);
    c.SetParent(window.GetID(), &window);
  }
  static void Record(XLONG msg, XLONG id, XLONG a, XLONG b, void* data) {
    static_cast<ControlTest*>(data)->sent.push_back({msg, id, a, b});
  }
  // The message numbers sent since the last call.
  std::vector<XLONG> Sent() {
    std::vector<XLONG> out;
    for (const TSent& s : sent) out.push_back(s.msg);
    sent.clear();
    return out;
  }
  // One mouse event at (x, y) in window coordinates with the left button down or up.
  XLONG Mouse(CControlBase& c, XLONG x, XLONG y, bool down) {
    return c.GuiMsgHandler(8, x, y, down ? 1 : 0, nullptr);
  }
  XLONG Key(CControlBase& c, XUWORD code, bool down) {
    TQueueChar k{code, down ? 1u : 0u};
    return c.GuiMsgHandler(0, 0, 0, reinterpret_cast<XPTR>(&k), nullptr);
  }
  // Runs the object timers after moving the clock.
  void Tick(XULONG ms) {
    xTestAdvanceClock(ms);
    xUpdateObjTimers();
  }
  // The grey level of a screen pixel (24-bit, so any channel).
  XLONG Grey(XLONG x, XLONG y) {
    const SVmode& m = *screen->GetActiveMode();
    return screen->LockScreenBuffer()[y * m.pitch + x * 3 + 1];
  }

  std::unique_ptr<CMemoryScreen> screen;
  CWindow window;
  std::vector<TSent> sent;
};
