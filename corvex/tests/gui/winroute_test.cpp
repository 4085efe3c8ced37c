// Input routing once per frame: the mouse from the front window back, modal windows, activation,
// cursors, and one key to the front window, its focus control or its controls, and 0x800
// windows behind it.
#include "corvex/tests/gui/win_fixture.h"

namespace {

using WinRouteTest = WinTest;

constexpr XLONG LEFT = 1, RIGHT = 2;

TEST_F(WinRouteTest, NoWindowsNoRouting) {
  QueueKey('a');
  EXPECT_EQ(Pass(5, 5, LEFT), 0);
  EXPECT_EQ(glb->keyboard->IsKeyWaiting(), 1);
}

TEST_F(WinRouteTest, ClickBehindModalFrontWindowReachesNoWindow) {
  CWindow* back = Add(1, 0, 0, 100, 100);
  Probe* backProbe = AddProbe(back, 10, 0, 0, 100, 100);
  CWindow* modal = Add(2, 300, 300, 50, 50, XWIN_MODAL);
  Probe* modalProbe = AddProbe(modal, 20, 0, 0, 50, 50);
  Pass(20, 20, LEFT);
  EXPECT_EQ(backProbe->mice, 0);
  EXPECT_EQ(modalProbe->mice, 1);
  EXPECT_EQ(Order(), (std::vector<XLONG>{2, 1}));
  EXPECT_EQ(back->IsActive(), 0);
  EXPECT_EQ(modal->IsActive(), 1);
  // A hidden modal window lets the mouse through.
  modal->HideWindow();
  Pass(20, 20, LEFT);
  EXPECT_EQ(backProbe->mice, 1);
  EXPECT_EQ(modalProbe->mice, 1);
}

// Each pass asks the window's controls as the list stands then: one taken off is asked no more,
// one put back is asked again, one moved first is asked last.
TEST_F(WinRouteTest, EachPassAsksTheControlsTheListHoldsThen) {
  CWindow* w = Add(1, 0, 0, 100, 100);
  Probe* a = AddProbe(w, 10, 0, 0, 100, 100);
  Probe* b = AddProbe(w, 11, 0, 0, 100, 100);
  b->answer = 2;  // takes the mouse and stops the walk
  Pass(20, 20, 0);
  EXPECT_EQ(a->mice, 0);
  EXPECT_EQ(b->mice, 1);
  w->RemoveCntrl(b);
  Pass(20, 20, 0);
  EXPECT_EQ(a->mice, 1);
  EXPECT_EQ(b->mice, 1);
  // Back at the end of the list, b is in front again.
  w->AddCntrl(b);
  Pass(20, 20, 0);
  EXPECT_EQ(a->mice, 1);
  EXPECT_EQ(b->mice, 2);
  // Behind a: a stops the walk before b.
  w->RemoveCntrl(a);
  w->AddCntrl(a);
  a->answer = 2;
  Pass(20, 20, 0);
  EXPECT_EQ(a->mice, 2);
  EXPECT_EQ(b->mice, 2);
}

TEST_F(WinRouteTest, PressesActivate) {
  struct Case {
    const char* name;
    XLONG x, y, held;
    std::vector<XLONG> order;
    XLONG frontActive, backActive;
  };
  // Window 1 lies at (0, 0), window 2 in front of it at (200, 0).
  const Case cases[] = {
      {"one button on the window behind brings it to the front", 20, 20, LEFT, {1, 2}, 1, 0},
      {"the right button alone activates too", 20, 20, RIGHT, {1, 2}, 1, 0},
      {"two buttons held activate none", 20, 20, LEFT | RIGHT, {2, 1}, 1, 0},
      {"a move without buttons activates none", 20, 20, 0, {2, 1}, 1, 0},
      {"a click outside all windows deactivates all", 500, 400, LEFT, {2, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glb->winCtrl->RemoveAll();
    probes.clear();
    windows.clear();
    CWindow* w1 = Add(1, 0, 0, 100, 100);
    AddProbe(w1, 10, 0, 0, 100, 100);
    CWindow* w2 = Add(2, 200, 0, 100, 100);
    AddProbe(w2, 20, 0, 0, 100, 100);
    Pass(c.x, c.y, c.held);
    EXPECT_EQ(Order(), c.order);
    CWindow* front = c.order[0] == 1 ? w1 : w2;
    CWindow* back = c.order[0] == 1 ? w2 : w1;
    EXPECT_EQ(front->IsActive(), c.frontActive);
    EXPECT_EQ(back->IsActive(), c.backActive);
  }
}

TEST_F(WinRouteTest, MouseMovesGoOnBehindButPressesStop) {
  CWindow* w1 = Add(1, 0, 0, 100, 100);
  Probe* p1 = AddProbe(w1, 10, 0, 0, 100, 100);
  CWindow* w2 = Add(2, 0, 0, 100, 100);
  Probe* p2 = AddProbe(w2, 20, 0, 0, 100, 100);
  Pass(10, 10, 0);
  EXPECT_EQ(p2->mice, 1);
  EXPECT_EQ(p1->mice, 1);
  Pass(10, 10, LEFT);
  EXPECT_EQ(p2->mice, 2);
  EXPECT_EQ(p1->mice, 1);
  // The window takes positions relative to itself.
  w2->SetPos(5, 5);
  Pass(7, 7, 0);
  EXPECT_EQ(w2->GetHot(), p2);
  Pass(4, 4, 0);
  EXPECT_EQ(w2->GetHot(), nullptr);
}

TEST_F(WinRouteTest, EachPassShowsHotCursorElseDefault) {
  glb->winCtrl->defaultCursor = 1;
  glb->winCtrl->buttonCursor = 3;
  CWindow* w = Add(1, 0, 0, 100, 100);
  AddProbe(w, 10, 10, 10, 20, 20);
  Pass(15, 15, 0);
  Pass(80, 80, 0);
  // A modal front window shows its own hot control's cursor, else the default.
  CWindow* modal = Add(2, 200, 200, 50, 50, XWIN_MODAL);
  AddProbe(modal, 20, 0, 0, 10, 10);
  Pass(205, 205, 0);
  Pass(15, 15, 0);
  EXPECT_EQ(mouse->shown, (std::vector<XULONG>{3, 1, 3, 1}));
  EXPECT_EQ(mouse->SetCursorCalled(), 0);
}

TEST_F(WinRouteTest, TabVisitsFocusableControlsThenNone) {
  CWindow* w = Add(1, 0, 0, 100, 100);
  Probe* c1 = AddProbe(w, 1, 0, 0, 10, 10, CF_TAKES_FOCUS);
  AddProbe(w, 9, 0, 20, 10, 10);
  Probe* c2 = AddProbe(w, 2, 0, 40, 10, 10, CF_TAKES_FOCUS);
  Probe* c3 = AddProbe(w, 3, 0, 60, 10, 10, CF_TAKES_FOCUS);
  std::vector<XLONG> visited;
  for (int i = 0; i < 5; i++) {
    QueueKey(GUIKEY_TAB);
    EXPECT_EQ(Pass(500, 500, 0), 1);
    visited.push_back(w->GetFocus() ? w->GetFocus()->GetID() : 0);
    if (i == 1) {
      EXPECT_EQ(c2->keys.size(), 2u);
    }
  }
  EXPECT_EQ(visited, (std::vector<XLONG>{1, 2, 3, 0, 1}));
  // A newly focused control got the Tab twice; with no focus every control gets it.
  EXPECT_EQ(c2->keys.size(), 3u);
  EXPECT_EQ(c1->focused, 1);
  EXPECT_EQ(c3->focused, 0);
}

TEST_F(WinRouteTest, EnterReachesEveryControlUnlessFocusTakesEnter) {
  CWindow* w = Add(1, 0, 0, 100, 100);
  Probe* field = AddProbe(w, 1, 0, 0, 10, 10, CF_TAKES_FOCUS);
  Probe* other = AddProbe(w, 2, 0, 20, 10, 10);
  std::vector<XLONG> events;
  static std::vector<XLONG>* sink;
  sink = &events;
  CButton ok;
  ok.Create(3, "OK", 0, 40, 30, 15, GUIKEY_ENTER, 0);
  w->AddCntrl(&ok);
  glb->winCtrl->RemoveWindow(1);
  glb->winCtrl->AddWindow(
      w,
      [](XLONG msg, XLONG, XLONG control, XLONG, void*) {
        if (control == 3) sink->push_back(msg);
      },
      nullptr);
  w->SetFocus(field);
  // Enter down and up with a single-line field focused: every control, the button fires.
  QueueKey(GUIKEY_ENTER);
  glb->keyboard->AddKeyToQueue(GUIKEY_ENTER, 0, 0);
  Pass(500, 500, 0);
  Pass(500, 500, 0);
  EXPECT_EQ(field->keys.size(), 2u);
  EXPECT_EQ(other->keys.size(), 2u);
  EXPECT_EQ(events, (std::vector<XLONG>{1, 2}));
  // A field that takes Enter keeps it; other keys go to the focus control alone anyway.
  field->SetFlag(CF_TAKES_ENTER);
  QueueKey(GUIKEY_ENTER);
  QueueKey('x');
  Pass(500, 500, 0);
  Pass(500, 500, 0);
  EXPECT_EQ(field->keys.size(), 4u);
  EXPECT_EQ(other->keys.size(), 2u);
  EXPECT_EQ(std::count(events.begin(), events.end(), 1), 1);
  w->RemoveCntrl(&ok);
}

TEST_F(WinRouteTest, KeysReachWindowsBehindWith0x800) {
  CWindow* listening = Add(1, 0, 0, 50, 50, XWIN_HIGHLIGHTIFINACTIVE);
  Probe* pl = AddProbe(listening, 10, 0, 0, 5, 5);
  CWindow* deaf = Add(2, 0, 0, 50, 50);
  Probe* pd = AddProbe(deaf, 20, 0, 0, 5, 5);
  CWindow* front = Add(3, 0, 0, 50, 50);
  Probe* pf = AddProbe(front, 30, 0, 0, 5, 5, CF_TAKES_FOCUS);
  QueueKey('a');
  Pass(500, 500, 0);
  EXPECT_EQ(pf->keys, (std::vector<XUWORD>{'a'}));
  EXPECT_EQ(pl->keys, (std::vector<XUWORD>{'a'}));
  EXPECT_TRUE(pd->keys.empty());
  // A focus control in the front window keeps the key to itself.
  front->SetFocus(pf);
  QueueKey('b');
  Pass(500, 500, 0);
  EXPECT_EQ(pf->keys.size(), 2u);
  EXPECT_EQ(pl->keys.size(), 1u);
  // Hidden windows get no keys.
  front->SetFocus(nullptr);
  listening->HideWindow();
  QueueKey('c');
  Pass(500, 500, 0);
  EXPECT_EQ(pl->keys.size(), 1u);
}

}  // namespace
