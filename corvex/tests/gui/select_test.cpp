// Check boxes, radio buttons and group boxes: event scripts against the owner's messages and the
// boxes' states, the hot key as a click, labels, and the group's selection rules.
#include "corvex/tests/gui/control_fixture.h"

namespace {

// One event of a script: a mouse event at (x, y), or the hot key (key = true).
struct Event {
  XLONG x, y;
  bool down;
  bool key = false;
};

}  // namespace

class SelectTest : public ControlTest {
protected:
  static constexpr XUWORD HOTKEY = 'c';

  void TearDown() override {
    window.RemoveAllCntrl();
    ControlTest::TearDown();
  }
  void Send(CControlBase& c, const Event& e) {
    if (e.key)
      Key(c, HOTKEY, e.down);
    else
      Mouse(c, e.x, e.y, e.down);
  }
  void Click(CControlBase& c, XLONG x, XLONG y) {
    Mouse(c, x, y, false);
    Mouse(c, x, y, true);
    Mouse(c, x, y, false);
  }
};

TEST_F(SelectTest, CheckboxToggleOncePerPressAndByItsHotKey) {
  CCheckbox box;
  ASSERT_EQ(box.Create(20, "Remember", 10, 10, 100, 14, 14, HOTKEY, 0), 1);
  Attach(box);
  EXPECT_EQ(box.GetState(), CS_UNSELECTED);
  struct Step {
    Event e;
    std::vector<XLONG> sent;
    XLONG state;
  } script[] = {
      {{15, 15, false}, {}, CS_UNSELECTED},              // over the box: armed
      {{15, 15, true}, {GUIMSG_SELECTED}, CS_SELECTED},  // pressed: toggles
      {{16, 15, true}, {}, CS_SELECTED},                 // held: no second toggle
      {{16, 16, true}, {}, CS_SELECTED},
      {{16, 16, false}, {}, CS_SELECTED},                    // released
      {{16, 16, true}, {GUIMSG_UNSELECTED}, CS_UNSELECTED},  // the next press toggles back
      {{150, 15, false}, {}, CS_UNSELECTED},                 // past the label: released there
      {{150, 15, true}, {}, CS_UNSELECTED},                  // a press that began elsewhere
      {{15, 15, true}, {}, CS_UNSELECTED},                   // dragged onto the box does not toggle
      {{15, 15, false}, {}, CS_UNSELECTED},
      // The hot key acts as a click on its release and ends selected or not.
      {{0, 0, true, true}, {GUIMSG_PRESSED}, CS_UNSELECTED},
      {{0, 0, false, true}, {GUIMSG_RELEASED, GUIMSG_SELECTED}, CS_SELECTED},
      {{0, 0, true, true}, {GUIMSG_PRESSED}, CS_SELECTED},
      {{0, 0, true, true}, {GUIMSG_PRESSED}, CS_SELECTED},  // repeats
      {{200, 100, false}, {}, CS_PRESSED},                  // a mouse pass shows the press
      {{0, 0, false, true}, {GUIMSG_RELEASED, GUIMSG_UNSELECTED}, CS_UNSELECTED},
  };
  int step = 0;
  for (const Step& s : script) {
    Send(box, s.e);
    EXPECT_EQ(Sent(), s.sent) << "step " << step;
    EXPECT_EQ(box.GetState(), s.state) << "step " << step;
    step++;
  }
}

TEST_F(SelectTest, LabelledBoxTakesTheBoxAreaAndMovesItsLabel) {
  CCheckbox box;
  box.Create(20, "Remember", 10, 10, 100, 14, 14, 0, 0);
  Attach(box);
  ASSERT_NE(box.label, nullptr);
  EXPECT_EQ(box.GetFlags() & (CF_BITMAP | CF_TRANSPARENT), CF_BITMAP | CF_TRANSPARENT);
  EXPECT_EQ(box.label->text, box.text);
  // A press on the label toggles the box, as one on the box does; outside, nothing.
  EXPECT_EQ(Mouse(box, 60, 15, false), 1);
  EXPECT_EQ(Mouse(box, 60, 15, true), 1);
  EXPECT_EQ(Mouse(box, 300, 300, false), 0);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_SELECTED});
  Click(box, 300, 300);
  EXPECT_TRUE(Sent().empty());
  box.SetPos(30, 40);
  XLONG lx, ly;
  box.label->GetPos(lx, ly);
  EXPECT_EQ(lx, 30 + 14 + 1);
  EXPECT_EQ(ly, 40);
  box.SetSize(120, 20);
  XLONG lw, lh;
  box.label->GetSize(lw, lh);
  EXPECT_EQ(lw, 120 - 14 - 1);
  EXPECT_EQ(lh, 20);
  EXPECT_EQ(box.label->parent, &window);
  Click(box, 35, 45);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_UNSELECTED});
  // The moved and widened label still toggles it.
  Click(box, 30 + 110, 40 + 15);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_SELECTED});

  // Label-less: the whole control is the box.
  CCheckbox bare;
  bare.Create(21, "Bare", 10, 60, 50, 14, 0, 0, CF_BEVEL);
  Attach(bare);
  EXPECT_EQ(bare.label, nullptr);
  EXPECT_EQ(bare.GetFlags(), CF_BEVEL);
  Click(bare, 55, 65);
  EXPECT_EQ(bare.GetState(), CS_SELECTED);
  bare.SetState(CS_DISABLED);
  Click(bare, 55, 65);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_SELECTED});
  bare.SetState(CS_NORMAL);  // back to what it was before
  EXPECT_EQ(bare.GetState(), CS_SELECTED);
}

TEST_F(SelectTest, CheckMarkShowsOnlyWhileSelected) {
  CBitmap mark;
  ASSERT_EQ(mark.CreateRGB(10, 10, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  const TRGBA grey(77, 77, 77);
  for (XLONG y = 0; y < 10; y++)
    for (XLONG x = 0; x < 10; x++) mark.PutPixel(x, y, &grey);
  const TRGBA key(0, 0, 0);  // the transparent colour: the top-left pixel's
  mark.PutPixel(0, 0, &key);
  glb->winCtrl->SetDefaultCheck(&mark);
  CCheckbox box;
  box.Create(20, nullptr, 10, 10, 100, 14, 14, 0, 0);
  Attach(box);
  const XLONG cx = WIN_X + 10 + 5, cy = WIN_Y + 10 + 5;
  box.Draw(WIN_X, WIN_Y, 0);
  EXPECT_NE(Grey(cx, cy), 77);
  Click(box, 15, 15);
  box.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(Grey(cx, cy), 77);
  glb->winCtrl->SetDefaultCheck(nullptr);
}

class GroupTest : public SelectTest {
protected:
  void SetUp() override {
    SelectTest::SetUp();
    group.Create(50, "Stake", 20, 20, 200, 100, CF_BEVEL);
    Attach(group);
    for (int i = 0; i < 3; i++) {
      radio[i].Create(51 + i, "choice", 5, 5 + 20 * i, 100, 14, 14, 0, 0);
      ASSERT_EQ(group.Add(&radio[i]), 1);
    }
  }
  void TearDown() override {
    group.Destroy();
    SelectTest::TearDown();
  }
  // A click on radio i's box through the group, in window coordinates.
  void ClickRadio(int i) { Click(group, 20 + 5 + 3, 20 + 5 + 20 * i + 3); }
  std::vector<XLONG> States() {
    std::vector<XLONG> out;
    for (CRadiobutton& r : radio) out.push_back(r.GetState());
    return out;
  }
  CGroupbox group;
  CRadiobutton radio[3];
};

TEST_F(GroupTest, FirstAddedIsSelectedAndAClickMovesTheSelection) {
  const XLONG S = CS_SELECTED, U = CS_UNSELECTED;
  EXPECT_EQ(States(), (std::vector<XLONG>{S, U, U}));
  EXPECT_EQ(group.GetSelected(), 51);
  XLONG rx, ry;
  radio[1].GetPos(rx, ry);
  EXPECT_EQ(rx, 25);
  EXPECT_EQ(ry, 45);
  EXPECT_EQ(radio[1].group, &group);
  EXPECT_EQ(radio[1].parent, &window);
  ClickRadio(1);
  // The one selected before reports first.
  EXPECT_EQ(sent, (std::vector<TSent>{{GUIMSG_UNSELECTED, 7, 51, 0}, {GUIMSG_SELECTED, 7, 52, 0}}));
  sent.clear();
  EXPECT_EQ(States(), (std::vector<XLONG>{U, S, U}));
  EXPECT_EQ(group.GetSelected(), 52);
  ClickRadio(1);  // the selected one: nothing
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(States(), (std::vector<XLONG>{U, S, U}));
  // The group's cursor follows the radio under the pointer.
  Mouse(group, 28, 28, false);
  EXPECT_EQ(group.cursor, radio[0].cursor);
  Mouse(group, 200, 100, false);
  EXPECT_EQ(group.cursor, &glb->winCtrl->defaultCursor);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(GroupTest, SetSelectedAndGetSelected) {
  const XLONG S = CS_SELECTED, U = CS_UNSELECTED;
  EXPECT_EQ(group.SetSelected(53), 1);
  EXPECT_EQ(States(), (std::vector<XLONG>{U, U, S}));
  EXPECT_EQ(group.SetSelected(99), 0);
  EXPECT_EQ(States(), (std::vector<XLONG>{U, U, U}));
  EXPECT_EQ(group.GetSelected(), -1);
  EXPECT_TRUE(Sent().empty());
  CGroupbox empty;
  empty.Create(60, nullptr, 0, 0, 10, 10, 0);
  EXPECT_EQ(empty.GetSelected(), -1);
  EXPECT_EQ(empty.SetSelected(1), 0);
  empty.Destroy();
}

TEST_F(GroupTest, StateChangesTellTheGroupOnlyOfASelection) {
  const XLONG S = CS_SELECTED, U = CS_UNSELECTED;
  // Disabling a radio leaves the selection alone; selecting one by SetState moves it.
  radio[1].SetState(CS_DISABLED);
  EXPECT_EQ(States(), (std::vector<XLONG>{S, CS_DISABLED, U}));
  EXPECT_TRUE(Sent().empty());
  radio[2].SetState(CS_SELECTED);
  EXPECT_EQ(States(), (std::vector<XLONG>{U, CS_DISABLED, S}));
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_UNSELECTED});
  radio[1].SetState(CS_NORMAL);
  EXPECT_EQ(States(), (std::vector<XLONG>{U, U, S}));
  ClickRadio(1);
  EXPECT_EQ(States(), (std::vector<XLONG>{U, S, U}));
  EXPECT_EQ(Sent(), (std::vector<XLONG>{GUIMSG_UNSELECTED, GUIMSG_SELECTED}));
}

TEST_F(GroupTest, RadioHotKeySelectsThroughTheGroup) {
  radio[2].SetHotkey(HOTKEY);
  Key(group, HOTKEY, true);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_PRESSED});
  Key(group, HOTKEY, false);
  EXPECT_EQ(Sent(), (std::vector<XLONG>{GUIMSG_RELEASED, GUIMSG_UNSELECTED, GUIMSG_SELECTED}));
  EXPECT_EQ(group.GetSelected(), 53);
  EXPECT_EQ(radio[2].GetState(), CS_SELECTED);
  Key(group, HOTKEY, true);
  Key(group, HOTKEY, false);
  EXPECT_EQ(Sent(), (std::vector<XLONG>{GUIMSG_PRESSED, GUIMSG_RELEASED}));
  EXPECT_EQ(radio[2].GetState(), CS_SELECTED);
}

TEST_F(GroupTest, MovingTheGroupMovesItsRadiosAndRemoveKeepsTheState) {
  group.SetPos(40, 30);
  XLONG rx, ry;
  radio[2].GetPos(rx, ry);
  EXPECT_EQ(rx, 45);
  EXPECT_EQ(ry, 75);
  EXPECT_EQ(group.Remove(&radio[0]), 1);
  EXPECT_EQ(radio[0].GetState(), CS_SELECTED);
  EXPECT_EQ(group.GetSelected(), -1);
  group.Draw(WIN_X, WIN_Y, 0);
  // The etched frame: lit top, dark bottom.
  const TCntrlColor* set = group.colors[0];
  EXPECT_EQ(Grey(WIN_X + 60, WIN_Y + 30), set->color[1].green);
  EXPECT_EQ(Grey(WIN_X + 60, WIN_Y + 129), set->color[0].green);
}
