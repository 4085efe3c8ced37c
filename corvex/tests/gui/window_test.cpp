// A window's own messages: paste into the focus control, enabling, control events, placement
// of added controls, title-bar drags, activation of the title bar, drawing by clip rectangles.
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "corvex/gui/edit.h"
#include "corvex/gui/list.h"
#include "corvex/gui/slider.h"
#include "corvex/gui/static.h"
#include "corvex/tests/gui/win_fixture.h"

namespace {

using WindowTest = WinTest;

TEST_F(WindowTest, PasteIntoFocusControl) {
  struct Case {
    const char* name;
    XLONG size;        // of the focus control's buffer
    XLONG flags;       // of the focus control
    const char* text;  // pasted
    XLONG result;
    const char* holds;  // the buffer afterwards
  };
  const Case cases[] = {
      {"plain text replaces the content", 16, CF_TAKES_FOCUS, "hello", 1, "hello"},
      {"a tab changes nothing", 16, CF_TAKES_FOCUS, "a\tb", 1, "old"},
      {"a line break changes nothing", 16, CF_TAKES_FOCUS, "a\nb", 1, "old"},
      {"a byte above 127 changes nothing", 16, CF_TAKES_FOCUS, "caf\xe9", 1, "old"},
      {"an overlong text is cut to size - 1", 6, CF_TAKES_FOCUS, "abcdefghij", 1, "abcde"},
      {"a text of size - 1 fits whole", 6, CF_TAKES_FOCUS, "vwxyz", 1, "vwxyz"},
      {"an empty text is refused", 16, CF_TAKES_FOCUS, "", 0, "old"},
      {"a control without 0x8000 takes nothing", 16, 0, "hello", 0, "old"},
      {"a read-only control takes nothing", 16, CF_TAKES_FOCUS | 0x4000, "hello", 0, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glb->winCtrl->RemoveAll();
    probes.clear();
    windows.clear();
    CWindow* w = Add(1, 0, 0, 100, 100);
    Probe* field = AddProbe(w, 5, 0, 0, 50, 10, c.flags);
    char* buffer = field->AllocBuffer(c.size);
    ASSERT_NE(buffer, nullptr);
    strcpy(buffer, "old");
    w->focus = field;
    EXPECT_EQ(w->GuiMsgHandler(GUIMSG_PASTE, 0, 0, 0, const_cast<char*>(c.text)), c.result);
    EXPECT_STREQ(field->GetTextBuffer(0), c.holds);
  }
}

TEST_F(WindowTest, PasteGoesToTheActiveWindowAndNeedsAFocus) {
  CWindow* back = Add(1, 0, 0, 100, 100);
  Probe* backField = AddProbe(back, 5, 0, 0, 50, 10, CF_TAKES_FOCUS);
  strcpy(backField->AllocBuffer(8), "old");
  back->focus = backField;
  CWindow* front = Add(2, 0, 0, 100, 100);
  Probe* frontField = AddProbe(front, 5, 0, 0, 50, 10, CF_TAKES_FOCUS);
  strcpy(frontField->AllocBuffer(8), "old");
  char text[] = "new";
  EXPECT_EQ(glb->winCtrl->SendMessageA(GUIMSG_PASTE, 0, 0, 0, text), 1);
  EXPECT_STREQ(frontField->GetTextBuffer(0), "old");  // no focus control yet
  front->focus = frontField;
  EXPECT_EQ(glb->winCtrl->SendMessageA(GUIMSG_PASTE, 0, 0, 0, text), 1);
  EXPECT_STREQ(frontField->GetTextBuffer(0), "new");
  EXPECT_STREQ(backField->GetTextBuffer(0), "old");
  // A buffer the control does not own has no size: nothing is written into it.
  char borrowed[] = "keep";
  frontField->SetText(borrowed);
  EXPECT_EQ(front->GuiMsgHandler(GUIMSG_PASTE, 0, 0, 0, text), 1);
  EXPECT_STREQ(borrowed, "keep");
}

TEST_F(WindowTest, EnableAndControlEvents) {
  CWindow* w = Add(1, 0, 0, 100, 100);
  Probe* a = AddProbe(w, 5, 0, 0, 10, 10);
  Probe* b = AddProbe(w, 6, 0, 20, 10, 10);
  EXPECT_EQ(w->Enable(0), 1);
  EXPECT_EQ(a->GetState(), CS_DISABLED);
  EXPECT_EQ(b->GetState(), CS_DISABLED);
  // Another window's id changes nothing.
  EXPECT_EQ(w->GuiMsgHandler(GUIMSG_ENABLE, 2, 0, 1, nullptr), 0);
  EXPECT_EQ(a->GetState(), CS_DISABLED);
  w->Enable(1);
  EXPECT_EQ(a->GetState(), CS_NORMAL);
  // A control event through the manager reaches the control whose id is its target.
  EXPECT_EQ(glb->winCtrl->SendMessageA(30, 1, 7, 6, nullptr), 1);
  EXPECT_TRUE(a->events.empty());
  EXPECT_EQ(b->events, (std::vector<Probe::Event>{{30, 1, 7, 6}}));
  EXPECT_EQ(w->GuiMsgHandler(30, 1, 7, 99, nullptr), 0);
  EXPECT_EQ(glb->winCtrl->SendMessageA(30, 42, 7, 6, nullptr), 0);
  EXPECT_EQ(b->events.size(), 1u);
}

TEST_F(WindowTest, AddedControlsMoveBelowTitleBarAndInsideBorder) {
  struct Case {
    XLONG flags;
    XLONG x, y;
  };
  const Case cases[] = {
      {0, 5, 5},
      {XWIN_FRAME, 5, 5},
      {XWIN_TITLEBAR, 5, 21},
      {XWIN_TITLEBAR | XWIN_FRAME, 5, 21},
      {XWIN_TITLEBAR | XWIN_FRAME | XWIN_BORDER, 7, 23},  // the frame's bevel is 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    CWindow* w = Add(static_cast<XLONG>(windows.size()) + 1, 0, 0, 100, 100, c.flags);
    Probe* p = AddProbe(w, 5, 5, 5, 10, 10);
    XLONG x, y;
    p->GetPos(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(p->parent, w);
    EXPECT_EQ(p->ownerId, w->GetID());
  }
  // A new id reaches the controls.
  windows.back()->SetID(77);
  EXPECT_EQ(probes.back()->ownerId, 77);
}

TEST_F(WindowTest, TitleBarDragMovesWindow) {
  CWindow* w = Add(1, 100, 100, 200, 100, XWIN_TITLEBAR | XWIN_DRAG);
  Pass(110, 105, 0);  // arms the bar
  Pass(110, 105, 1);  // pressed: the drag begins with the pointer in the window
  EXPECT_TRUE(w->GetFlags() & XWIN_DRAGGING);
  EXPECT_EQ(w->dragX, 10);
  EXPECT_EQ(w->dragY, 5);
  Pass(150, 125, 1);
  XLONG x, y;
  w->GetPos(x, y);
  EXPECT_EQ(x, 140);
  EXPECT_EQ(y, 120);
  EXPECT_TRUE(w->frameRect.IsEqual(CRect(139, 119, 340, 220)));
  Pass(400, 300, 1);
  Pass(400, 300, 0);  // released outside the bar: the drag ends where it was
  EXPECT_FALSE(w->GetFlags() & XWIN_DRAGGING);
  w->GetPos(x, y);
  EXPECT_EQ(x, 390);
  EXPECT_EQ(y, 295);
  Pass(420, 300, 0);
  w->GetPos(x, y);
  EXPECT_EQ(x, 390);
  // A window that is not movable ignores the bar's drag.
  CWindow* fixed = Add(2, 0, 300, 100, 50, XWIN_TITLEBAR);
  Pass(10, 305, 0);
  Pass(10, 305, 1);
  Pass(60, 320, 1);
  Pass(60, 320, 0);
  fixed->GetPos(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 300);
}

// A system window's drag moves the screen window by the pointer's travel on the desktop. The
// picture coordinates stay where they were, as when the window follows the pointer.
TEST_F(WindowTest, SystemWindowDragMovesTheScreenWindow) {
  CRecordingPresenter rec;
  xSetPresenter(&rec);
  CDibScreen screen;
  CDibScreen* s = &screen;
  s->GetVideoModes();
  ASSERT_EQ(s->InitModeRez(640, 480, 24, 1), 1) << LastError();
  glb->activeScreen = s;
  const auto screenAt = [&] { return std::make_pair(rec.windowX, rec.windowY); };
  ASSERT_EQ(screenAt(), std::make_pair(192, 144));  // centred on the 1024x768 desktop
  CWindow* w = Add(1, 0, 0, 200, 100, XWIN_TITLEBAR | XWIN_DRAG | XWIN_SYSTEMWINDOW);
  mouse->deskX = 300;
  mouse->deskY = 200;
  Pass(10, 5, 0);
  Pass(10, 5, 1);
  EXPECT_TRUE(w->GetFlags() & XWIN_DRAGGING);
  EXPECT_EQ(screenAt(), std::make_pair(192, 144));
  mouse->deskX = 340;
  mouse->deskY = 230;
  Pass(10, 5, 1);
  EXPECT_EQ(screenAt(), std::make_pair(232, 174));
  Pass(10, 5, 1);  // no further travel, no further move
  EXPECT_EQ(screenAt(), std::make_pair(232, 174));
  mouse->deskX = 100;
  mouse->deskY = 100;
  Pass(50, 20, 1);  // the picture coordinates do not count
  EXPECT_EQ(screenAt(), std::make_pair(-8, 44));
  Pass(50, 20, 0);
  EXPECT_FALSE(w->GetFlags() & XWIN_DRAGGING);
  mouse->deskX = 500;
  Pass(50, 20, 0);
  EXPECT_EQ(screenAt(), std::make_pair(-8, 44));
  XLONG x, y;
  w->GetPos(x, y);
  EXPECT_EQ(x * 1000 + y, 0);  // the window itself stays in the picture
  glb->activeScreen = nullptr;
  s->ExitMode();
  xSetPresenter(nullptr);
}

TEST_F(WindowTest, ActivationReachesTitleBarsAndDropsFocus) {
  CWindow* w1 = Add(1, 0, 0, 100, 100, XWIN_TITLEBAR);
  Probe* p = AddProbe(w1, 5, 0, 0, 10, 10, CF_TAKES_FOCUS);
  w1->SetFocus(p);
  EXPECT_EQ(w1->titlebar->GetState(), CS_HOVER);
  CWindow* w2 = Add(2, 200, 0, 100, 100, XWIN_TITLEBAR | XWIN_CLOSE);
  EXPECT_EQ(w1->IsActive(), 0);
  EXPECT_EQ(w1->titlebar->GetState(), CS_NORMAL);
  EXPECT_EQ(w1->GetFocus(), nullptr);
  EXPECT_EQ(p->focused, 0);
  EXPECT_EQ(w2->IsActive(), 1);
  EXPECT_EQ(w2->titlebar->GetState(), CS_HOVER);
  ASSERT_NE(w2->titlebar->closeButton, nullptr);
  EXPECT_EQ(w1->titlebar->closeButton, nullptr);
}

TEST_F(WindowTest, CentredOnTheActiveMode) {
  CMemoryScreen screen;
  screen.GetVideoModes();
  ASSERT_EQ(screen.InitModeRez(640, 480, 16, -1), 1);
  glb->activeScreen = &screen;
  CWindow w;
  w.Create(1, "", 5, 5, 200, 100, XWIN_CENTER);
  XLONG x, y;
  w.GetPos(x, y);
  EXPECT_EQ(x, 220);
  EXPECT_EQ(y, 190);
  w.Create(1, "", 5, 5, 700, 500, XWIN_CENTER);
  w.GetPos(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  glb->activeScreen = nullptr;
}

// With a 640 x 480 memory screen active.
class WindowScreenTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    screen.GetVideoModes();
    ASSERT_EQ(screen.InitModeRez(640, 480, 16, -1), 1);
    glb->activeScreen = &screen;
  }
  void TearDown() override {
    glb->activeScreen = nullptr;
    screen.ExitMode();
    WindowTest::TearDown();
  }
  CMemoryScreen screen;
};

// A probe that records the screen's clip at each draw.
class DrawProbe : public Probe {
public:
  using Probe::Probe;
  XLONG Draw(XLONG originX, XLONG originY, XLONG) override {
    clips.push_back(glb->activeScreen->clip);
    origins.push_back({originX, originY});
    return 1;
  }
  std::vector<CRect> clips;
  std::vector<TPoint> origins;
};

TEST_F(WindowScreenTest, DrawsEachControlInItsCollectedRectangles) {
  CWindow* w = Add(1, 100, 100, 200, 100);
  CWindow* hidden = Add(2, 100, 100, 200, 100);
  DrawProbe inside(5, 10, 10, 50, 20, 0);
  DrawProbe shown(6, 10, 50, 50, 20, 0);
  DrawProbe unseen(7, 10, 10, 50, 20, 0);
  w->AddCntrl(&inside);
  w->AddCntrl(&shown);
  hidden->AddCntrl(&unseen);
  hidden->HideWindow();
  CRect a(0, 0, 119, 114), b(150, 150, 170, 175), far(500, 400, 510, 410);
  EXPECT_EQ(w->Validate(&far, 0), 0);
  glb->winCtrl->Validate(&a, 0);
  glb->winCtrl->Validate(&b, 1);
  EXPECT_EQ(inside.clipCount, 1);
  EXPECT_EQ(shown.clipCount, 1);
  EXPECT_EQ(unseen.clipCount, 0);
  glb->winCtrl->GfxHandler();
  ASSERT_EQ(inside.clips.size(), 1u);
  EXPECT_TRUE(inside.clips[0].IsEqual(CRect(110, 110, 119, 114)));
  EXPECT_EQ(inside.origins[0].x, 100);
  ASSERT_EQ(shown.clips.size(), 1u);
  EXPECT_TRUE(shown.clips[0].IsEqual(CRect(150, 150, 159, 169)));
  EXPECT_TRUE(unseen.clips.empty());
  EXPECT_EQ(inside.clipCount, 0);
  // The screen's clip is back to what it was.
  EXPECT_TRUE(screen.clip.IsEqual(CRect(0, 0, 639, 479)));
  w->RemoveAllCntrl();
  hidden->RemoveAllCntrl();
  glb->winCtrl->RemoveAll();
}

// What each control and part collected, as plain numbers.
using TCollected = std::vector<std::vector<std::array<XLONG, 4>>>;
TCollected Collected(const std::vector<CControlBase*>& all) {
  TCollected out;
  for (CControlBase* c : all) {
    out.emplace_back();
    for (XLONG i = 0; i < c->clipCount; i++) {
      const CRect& r = c->clipList[i];
      out.back().push_back({r.left, r.top, r.right, r.bottom});
    }
  }
  return out;
}

TEST_F(WindowScreenTest, AWalkOfTheScreensListCollectsWhatSingleRectanglesDo) {
  CWindow* w = Add(1, 20, 30, 420, 420);
  Probe* moving = AddProbe(w, 5, 10, 10, 30, 20);
  Probe* tall = AddProbe(w, 6, 50, 0, 20, 400);
  Probe* outlined = AddProbe(w, 7, 100, 100, 40, 40, CF_OUTLINED);
  Probe* empty = AddProbe(w, 8, 150, 150, 0, 0);
  CCombobox combo;  // its drop area reaches below it
  ASSERT_EQ(combo.Create(80, 200, 20, 100, 20, 150, 0, 0), 1);
  w->AddCntrl(&combo);
  CMultiEdit multi;
  ASSERT_EQ(multi.Create(90, "", 200, 250, 150, 100, 40, CF_EDIT_VSCROLL | CF_EDIT_HSCROLL), 1);
  w->AddCntrl(&multi);
  ASSERT_NE(multi.vScroll, nullptr);
  ASSERT_NE(multi.hScroll, nullptr);
  multi.vScroll->SetPos(380, 0);  // a part far from its edit
  CSlider slider;
  ASSERT_EQ(slider.Create(95, 10, 380, 300, 16, 1, 10, 1, 1, CF_SLIDER_HORIZONTAL), 1);
  w->AddCntrl(&slider);
  slider.less.SetPos(330, 400);  // and one off its slider
  // The window's controls, then the parts they own.
  const std::vector<CControlBase*> listed = {moving, tall,   outlined, empty,
                                             &combo, &multi, &slider};
  std::vector<CControlBase*> all = listed;
  all.insert(all.end(), {multi.vScroll, multi.hScroll, &slider.less, &slider.more, &slider.thumb});
  auto forget = [&] {
    for (CControlBase* c : listed) c->ClearClipListIndex();
  };
  std::mt19937 random(11);
  auto coordinate = [&] { return static_cast<XLONG>(random() % 480); };
  std::vector<int> hits(all.size());
  for (int round = 0; round < 300; round++) {
    // Every other walk a control has moved since the last one.
    if (round % 2) moving->SetPos(coordinate() % 400, coordinate() % 400);
    std::vector<CRect> rects;
    for (int i = 1 + static_cast<int>(random() % 8); i > 0; i--) {
      const XLONG l = coordinate(), t = coordinate();
      rects.emplace_back(l, t, l + static_cast<XLONG>(random() % 80) - 20,
                         t + static_cast<XLONG>(random() % 80) - 20);
    }
    for (size_t i = 0; i < rects.size(); i++) {
      CRect r = rects[i];
      glb->winCtrl->Validate(&r, static_cast<XLONG>(i));
    }
    const TCollected single = Collected(all);
    forget();
    glb->winCtrl->BeginValidate();
    for (size_t i = 0; i < rects.size(); i++) {
      CRect r = rects[i];
      glb->winCtrl->Validate(&r, static_cast<XLONG>(i));
    }
    glb->winCtrl->EndValidate();
    ASSERT_EQ(Collected(all), single) << round;
    forget();
    for (size_t c = 0; c < all.size(); c++) hits[c] += !single[c].empty();
  }
  // Every control and part was met now and then.
  for (size_t c = 0; c < all.size(); c++) EXPECT_GT(hits[c], 0) << c;
}

// A probe that logs its draws in one shared log, and counts how often its clip list is cleared.
class LogProbe : public Probe {
public:
  struct TDraw {
    XLONG id;
    std::array<XLONG, 4> clip;
    bool operator==(const TDraw&) const = default;
  };
  LogProbe(std::vector<TDraw>& drawLog, XLONG probeId, XLONG px, XLONG py, XLONG w, XLONG h)
      : Probe(probeId, px, py, w, h, 0), log(drawLog) {}
  XLONG Draw(XLONG, XLONG, XLONG) override {
    const CRect& c = glb->activeScreen->clip;
    log.push_back({id, {c.left, c.top, c.right, c.bottom}});
    return 1;
  }
  XLONG ClearClipListIndex() override {
    clears++;
    return CControlBase::ClearClipListIndex();
  }
  std::vector<TDraw>& log;
  int clears = 0;
};

TEST_F(WindowScreenTest, DrawingAfterWalksDrawsWhatEveryControlCollectedInListOrder) {
  CWindow* w = Add(1, 10, 10, 600, 440);
  std::vector<LogProbe::TDraw> log;
  std::mt19937 random(5);
  auto coordinate = [&](XLONG below) { return static_cast<XLONG>(random() % below); };
  std::vector<std::unique_ptr<LogProbe>> probes;
  for (XLONG i = 0; i < 40; i++) {
    probes.push_back(std::make_unique<LogProbe>(log, 100 + i, coordinate(560), coordinate(400),
                                                5 + coordinate(60), 5 + coordinate(60)));
    w->AddCntrl(probes.back().get());
  }
  // What a draw of the whole list gives: each control that collected, in list order.
  auto expected = [&] {
    std::vector<LogProbe::TDraw> out;
    for (w->CntrlFirst(); w->CntrlExists(); w->CntrlNext()) {
      CControlBase* c = w->GetCntrl();
      for (XLONG i = 0; i < c->clipCount; i++) {
        const CRect& r = c->clipList[i];
        out.push_back({c->GetID(), {r.left, r.top, r.right, r.bottom}});
      }
    }
    return out;
  };
  auto rectangle = [&] {
    const XLONG l = coordinate(640), t = coordinate(480);
    return CRect(l, t, l + coordinate(90), t + coordinate(90));
  };
  auto walk = [&] {
    glb->winCtrl->BeginValidate();
    for (int i = 1 + coordinate(5); i > 0; i--) {
      CRect r = rectangle();
      glb->winCtrl->Validate(&r, i);
    }
    glb->winCtrl->EndValidate();
  };
  int quiet = 0;
  for (int round = 0; round < 400; round++) {
    const int kind = coordinate(6);
    walk();
    if (kind == 1) walk();  // two walks before one draw
    if (kind == 2) {        // a rectangle given straight to a control
      CRect r = rectangle();
      probes[coordinate(40)]->Validate(&r, 0);
    }
    if (kind == 3) {  // the list changes between the walk and the draw
      LogProbe* p = probes[coordinate(40)].get();
      w->RemoveCntrl(p);
      w->AddCntrl(p);
    }
    if (kind == 4) probes[coordinate(40)]->SetPos(coordinate(560), coordinate(400));
    for (auto& p : probes) p->clears = 0;
    const std::vector<LogProbe::TDraw> want = expected();
    log.clear();
    w->Draw(0);
    ASSERT_EQ(log, want) << "round " << round << ", kind " << kind;
    for (auto& p : probes) ASSERT_EQ(p->clipCount, 0) << round;
    // After plain walks only the controls they met are looked at.
    if (kind == 0 || kind == 4) {
      int untouched = 0;
      for (auto& p : probes) untouched += p->clears == 0;
      quiet += untouched > 0;
    }
  }
  EXPECT_GT(quiet, 50);
  // A draw with no walk before it finds nothing to draw.
  log.clear();
  w->Draw(0);
  EXPECT_TRUE(log.empty());
  w->RemoveAllCntrl();
  glb->winCtrl->RemoveAll();
}

// A plain static whose picture paints a whole rectangle hides what lies under it there: a walk
// asks only it and what lies above, and the screen ends as when every control draws.
TEST_F(WindowScreenTest, APictureCoveringARectangleHidesWhatLiesUnderIt) {
  CWindow* w = Add(1, 10, 10, 600, 440);
  const SVmode& mode = *screen.GetActiveMode();
  const size_t bytes = static_cast<size_t>(mode.pitch) * 480;
  std::mt19937 random(23);
  auto below = [&](XLONG n) { return static_cast<XLONG>(random() % n); };
  TCntrlColor look;
  for (int i = 0; i < 8; i++) look.color[i] = TRGBA(40 * i, 255 - 30 * i, 90);
  std::vector<std::unique_ptr<CBitmap>> pictures;
  std::vector<std::unique_ptr<CStatic>> statics;
  // A picture of three colours, the first pixel's (a keyed picture's key) among them.
  auto picture = [&](XLONG pw, XLONG ph) {
    pictures.push_back(std::make_unique<CBitmap>());
    CBitmap* b = pictures.back().get();
    EXPECT_EQ(b->CreateRGB(pw, ph, 16, 5, 6, 5, 11, 5, 0, 0), 1);
    const XUWORD inks[3] = {static_cast<XUWORD>(random()), static_cast<XUWORD>(random()),
                            static_cast<XUWORD>(random())};
    for (XLONG y = 0; y < ph; y++)
      for (XLONG x = 0; x < pw; x++)
        memcpy(b->pixels + y * b->pitch + 2 * x, &inks[(x || y) ? below(3) : 0], 2);
    return b;
  };
  auto add = [&](XLONG x, XLONG y, XLONG cw, XLONG ch, XLONG flags, CBitmap* b) {
    statics.push_back(std::make_unique<CStatic>());
    CStatic* c = statics.back().get();
    c->Create("", x, y, cw, ch, static_cast<XULONG>(flags | (b ? CF_BITMAP : 0)));
    if (b) c->SetBitmap(b, b, b, b);
    c->colors[0] = &look;
    c->SetBevelSize(2);
    w->AddCntrl(c);
    return c;
  };

  // A probe under a covering picture: not asked inside it, asked where the picture ends.
  std::vector<LogProbe::TDraw> log;
  LogProbe under(log, 50, 300, 300, 30, 30);
  w->AddCntrl(&under);
  add(300, 300, 40, 40, 0, picture(40, 40));
  auto walk = [&](const std::vector<CRect>& rects) {
    glb->winCtrl->BeginValidate();
    for (size_t i = 0; i < rects.size(); i++) {
      CRect r = rects[i];
      glb->winCtrl->Validate(&r, static_cast<XLONG>(i));
    }
    glb->winCtrl->EndValidate();
  };
  walk({CRect(315, 315, 330, 330)});
  w->Draw(0);
  EXPECT_TRUE(log.empty());
  walk({CRect(300, 315, 330, 330)});  // reaching left of the picture
  w->Draw(0);
  EXPECT_EQ(log.size(), 1u);
  w->RemoveCntrl(&under);

  // Pictures of every kind, over and under each other.
  enum { COVERING, KEYED, NARROWER, HIDDEN, BEVELLED, MOVED, PLAIN, KINDS };
  for (int i = 0; i < 80; i++) {
    const int kind = static_cast<int>(below(KINDS));
    const XLONG cw = 8 + below(90), ch = 8 + below(90);
    const XLONG flags = kind == KEYED ? CF_TRANSPARENT : kind == BEVELLED ? CF_BEVEL : 0;
    CStatic* c = add(below(560), below(400), cw, ch, flags,
                     kind == PLAIN ? nullptr : picture(kind == NARROWER ? cw / 2 : cw, ch));
    if (kind == HIDDEN) c->SetState(CS_HIDDEN);
    if (kind == MOVED) c->bitmapOffsetX = 3;
  }
  std::vector<XUBYTE> noise(bytes);
  for (XUBYTE& b : noise) b = static_cast<XUBYTE>(random());
  int hidden = 0;
  for (int round = 0; round < 200; round++) {
    if (round % 3 == 0) {  // one shown or hidden, one moved
      CStatic* c = statics[1 + below(static_cast<XLONG>(statics.size()) - 1)].get();
      c->SetState(c->GetState() == CS_HIDDEN ? CS_NORMAL : CS_HIDDEN);
      statics[1 + below(static_cast<XLONG>(statics.size()) - 1)]->SetPos(below(560), below(400));
    }
    std::vector<CRect> rects;
    for (int i = 1 + static_cast<int>(below(6)); i > 0; i--) {
      if (below(2)) {  // a control's own rectangle, as a control that changed gives
        CStatic* c = statics[below(static_cast<XLONG>(statics.size()))].get();
        rects.emplace_back(10 + c->x, 10 + c->y, 10 + c->x + c->width - 1,
                           10 + c->y + c->height - 1);
        continue;
      }
      const XLONG l = below(640), t = below(480);
      rects.emplace_back(l, t, l + below(100), t + below(100));
    }
    // Every control asked, outside a walk.
    memcpy(screen.LockScreenBuffer(), noise.data(), bytes);
    for (size_t i = 0; i < rects.size(); i++) {
      CRect r = rects[i];
      w->Validate(&r, static_cast<XLONG>(i));
    }
    XLONG asked = 0;
    for (auto& c : statics) asked += c->clipCount;
    w->Draw(0);
    const std::vector<XUBYTE> all(screen.LockScreenBuffer(), screen.LockScreenBuffer() + bytes);
    memcpy(screen.LockScreenBuffer(), noise.data(), bytes);
    walk(rects);
    for (auto& c : statics) asked -= c->clipCount;
    hidden += asked > 0;
    w->Draw(0);
    ASSERT_TRUE(std::equal(all.begin(), all.end(), screen.LockScreenBuffer())) << round;
  }
  EXPECT_GT(hidden, 20);
  w->RemoveAllCntrl();
  glb->winCtrl->RemoveAll();
}

}  // namespace
