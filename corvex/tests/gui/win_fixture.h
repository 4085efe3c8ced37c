#pragma once
// The window manager with a mouse whose state a test sets and whose cursors it records, the
// real keyboard queue, and probe controls that record what reaches them.
#include <memory>
#include <vector>

#include "corvex/tests/support/fixture.h"

// A mouse placed by the test; it records the cursor ids the routing shows.
class TestMouse : public CMouse {
public:
  void Put(XLONG px, XLONG py, XLONG held) {
    x = px;
    y = py;
    buttons = held;
  }
  void SetCursor(XULONG id, XLONG frame) override {
    shown.push_back(id);
    CMouseBase::SetCursor(id, frame);
  }
  XLONG GetDesktopPos(XLONG* dx, XLONG* dy) override {
    *dx = deskX;
    *dy = deskY;
    return 1;
  }
  std::vector<XULONG> shown;
  XLONG deskX = 0, deskY = 0;  // the pointer on the desktop
};

// A control that takes the mouse inside its area and records keys and focus messages.
class Probe : public CControlBase {
public:
  Probe(XLONG probeId, XLONG px, XLONG py, XLONG w, XLONG h, XLONG probeFlags) {
    Create(probeId);
    SetSize(w, h);
    SetPos(px, py);
    SetFlag(probeFlags);
    cursor = &glb->winCtrl->buttonCursor;
  }
  XLONG GuiMsgHandler(XLONG message, XLONG mx, XLONG my, XPTR data, void*) override {
    if (message == GUIMSG_KEY) keys.push_back(reinterpret_cast<const TQueueChar*>(data)->key);
    if (message == GUIMSG_FOCUS) focused = static_cast<XLONG>(data);
    if (message != GUIMSG_KEY && message != GUIMSG_FOCUS && message != GUIMSG_MOUSE)
      events.push_back({message, mx, my, static_cast<XLONG>(data)});
    if (message != GUIMSG_MOUSE) return 1;
    mice++;
    return mouseArea.IsPntInRect(mx, my) ? answer : 0;
  }
  struct Event {
    XLONG msg, a, b, c;
    bool operator==(const Event&) const = default;
  };
  std::vector<XUWORD> keys;
  std::vector<Event> events;  // every other message
  int mice = 0;
  XLONG focused = 0;
  XLONG answer = 1;
};

class WinTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    ASSERT_EQ(glb->winCtrl->Create(), 1);
    mouse = new TestMouse;
    glb->mouse = mouse;
    glb->keyboard = new CKeyboard;
  }
  void TearDown() override {
    glb->winCtrl->RemoveAll();
    probes.clear();
    windows.clear();
    xExit();  // the mouse, the keyboard and their window-message registrations
    CorvexTest::TearDown();
  }
  // A window added to the manager.
  CWindow* Add(XLONG id, XLONG x, XLONG y, XLONG w, XLONG h, XLONG flags = 0) {
    windows.push_back(std::make_unique<CWindow>());
    CWindow* win = windows.back().get();
    win->Create(id, "", x, y, w, h, flags);
    EXPECT_EQ(glb->winCtrl->AddWindow(win, nullptr, nullptr), 1);
    return win;
  }
  Probe* AddProbe(CWindow* win, XLONG id, XLONG x, XLONG y, XLONG w, XLONG h, XLONG flags = 0) {
    probes.push_back(std::make_unique<Probe>(id, x, y, w, h, flags));
    win->AddCntrl(probes.back().get());
    return probes.back().get();
  }
  // One routing pass with the mouse at (x, y) and these buttons held.
  XLONG Pass(XLONG x, XLONG y, XLONG held) {
    mouse->Put(x, y, held);
    return glb->winCtrl->GuiMsgHandler();
  }
  static void QueueKey(XUWORD key) { glb->keyboard->AddKeyToQueue(key, XKEYF_DOWN, 0); }
  std::vector<XLONG> Order() {
    std::vector<XLONG> ids;
    CWinCtrl* wc = glb->winCtrl;
    for (wc->WinFirst(); wc->WinExists(); wc->WinNext()) ids.push_back(wc->GetWindow()->GetID());
    return ids;
  }

  TestMouse* mouse = nullptr;
  std::vector<std::unique_ptr<Probe>> probes;
  std::vector<std::unique_ptr<CWindow>> windows;
};
