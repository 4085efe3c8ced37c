// List controls: event scripts against the owner's messages for the list box and the combo box,
// their scroll ranges, repaint of emptied lists, and the sizes they refuse.
#include <string>

#include "corvex/tests/gui/control_fixture.h"

namespace {

// A memory screen that records the areas handed to AddClearAreaGui.
class ClearAreaScreen : public CMemoryScreen {
public:
  void AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom) override {
    cleared.push_back(CRect(left, top, right, bottom));
    CMemoryScreen::AddClearAreaGui(left, top, right, bottom);
  }
  std::vector<CRect> cleared;
};

// One step of an event script: a mouse event (move with the button up, down, up), a call of
// SetSelected, or a click on the scroll bar's down arrow; then what the owner received and the
// state after it.
enum TAct { MOVE, DOWN, UP, SELECT, ARROW_DOWN };
struct TStep {
  TAct act;
  XLONG x, y;
  std::vector<XLONG> sent;
  XLONG selected;
  XLONG result = -1;  // SetSelected's result; -1: not checked
};

const char* const kRows[] = {"one", "two", "three", "four", "five"};

}  // namespace

class ListTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    auto recording = std::make_unique<ClearAreaScreen>();
    recording->GetVideoModes();
    ASSERT_EQ(recording->InitModeRez(640, 480, 24, -1), 1);
    clears = recording.get();
    glb->activeScreen = recording.get();
    screen = std::move(recording);
  }
  // Plays `script` against `c`; `arrow` is a point on the down arrow of its scroll bar.
  void Play(CListBase& c, const std::vector<TStep>& script, XLONG arrowX, XLONG arrowY) {
    for (size_t i = 0; i < script.size(); i++) {
      const TStep& s = script[i];
      XLONG result = -1;
      switch (s.act) {
        case MOVE:
          Mouse(c, s.x, s.y, false);
          break;
        case DOWN:
          Mouse(c, s.x, s.y, true);
          break;
        case UP:
          Mouse(c, s.x, s.y, false);
          break;
        case SELECT:
          result = c.SetSelected(s.x);
          break;
        case ARROW_DOWN:
          Mouse(c, arrowX, arrowY, false);
          Mouse(c, arrowX, arrowY, true);
          Mouse(c, arrowX, arrowY, false);
          break;
      }
      EXPECT_EQ(Sent(), s.sent) << "step " << i;
      EXPECT_EQ(c.GetSelected(), s.selected) << "step " << i;
      if (s.result >= 0) {
        EXPECT_EQ(result, s.result) << "step " << i;
      }
    }
  }
  ClearAreaScreen* clears = nullptr;
};

// 100 x 60 at (10, 10), rows of 20: three rows show; the scroll bar's down arrow is at
// (96..109, 56..69).
class ListboxTest : public ListTest {
protected:
  void Make(XLONG rowCount) {
    ASSERT_EQ(list.Create(70, 10, 10, 100, 60, 20, CF_BEVEL), 1);
    Attach(list);
    for (XLONG i = 0; i < rowCount; i++) list.Add(kRows[i]);
  }
  void TearDown() override {
    list.Destroy();
    ListTest::TearDown();
  }
  CListbox list;
};

TEST_F(ListboxTest, ClicksAndCallsAgainstTheOwnersMessages) {
  Make(5);
  const std::vector<TStep> script = {
      {MOVE, 20, 35, {}, 1},
      {DOWN, 20, 35, {GUIMSG_SELECT}, 2},  // row 2 clicked
      {UP, 20, 35, {}, 2},
      {DOWN, 20, 35, {}, 2},  // the same row again: no change, nothing sent
      {MOVE, 20, 55, {}, 2},
      {DOWN, 20, 15, {GUIMSG_SELECT}, 1},
      {DOWN, 20, 55, {}, 1},  // still held: one selection per press
      {UP, 20, 55, {}, 1},
      {UP, 300, 300, {}, 1},     // outside: disarmed
      {DOWN, 20, 55, {}, 1},     // a press that began outside selects nothing
      {SELECT, 9, 0, {}, 1, 0},  // beyond the last: 0, silently
      {SELECT, 0, 0, {}, 1, 0},  // below row 1 acts the same
      {SELECT, -4, 0, {}, 1, 0},
      {SELECT, 4, 0, {GUIMSG_SELECT}, 4, 1},
      {UP, 20, 15, {}, 4},
  };
  Play(list, script, 100, 62);
  EXPECT_EQ(list.GetSelectedControl(), list.RowAt(4));
}

TEST_F(ListboxTest, NothingBelowTheLastRow) {
  Make(2);
  const std::vector<TStep> script = {
      {MOVE, 20, 55, {}, 1}, {DOWN, 20, 55, {}, 1},  // row 3 does not exist
      {UP, 20, 55, {}, 1},   {DOWN, 20, 35, {GUIMSG_SELECT}, 2},
      {UP, 20, 35, {}, 2},   {DOWN, 20, 55, {}, 2},
      {UP, 20, 55, {}, 2},   {SELECT, 3, 0, {}, 2, 0},
  };
  Play(list, script, 100, 62);
  // A selection beyond the last row leaves the first row current.
  EXPECT_EQ(list.GetSelectedControl(), list.RowAt(1));
}

TEST_F(ListboxTest, TheScrollBarMovesTheRowsUnderThePointer) {
  Make(5);
  // Five rows, three shown: the first visible row goes up to 3; the arrows report to the list,
  // never to the owner.
  const std::vector<TStep> script = {
      {ARROW_DOWN, 0, 0, {}, 1},          {ARROW_DOWN, 0, 0, {}, 1},
      {ARROW_DOWN, 0, 0, {}, 1},          {MOVE, 20, 15, {}, 1},
      {DOWN, 20, 15, {GUIMSG_SELECT}, 3}, {UP, 20, 15, {}, 3},
      {DOWN, 20, 55, {GUIMSG_SELECT}, 5}, {UP, 20, 55, {}, 5},
  };
  Play(list, script, 100, 62);
  EXPECT_EQ(list.GetFirstVisible(), 3);
  // SetSelected scrolls as far as the bar goes.
  EXPECT_EQ(list.SetSelected(1), 1);
  EXPECT_EQ(list.GetFirstVisible(), 1);
  EXPECT_EQ(list.scrollbar.GetValue(), 1);
}

TEST_F(ListboxTest, TextRowsAndControlRowsGiveDifferentPages) {
  Make(4);
  XLONG min, max, page;
  list.scrollbar.GetRange(min, max, page);
  EXPECT_EQ((std::vector<XLONG>{min, max, page}), (std::vector<XLONG>{1, 4, 60 / 20}));
  CButton* row = new CButton;
  row->Create(90, "button", 0, 0, 100, 20, 0, 0);
  EXPECT_EQ(list.Add(row), 1);
  list.scrollbar.GetRange(min, max, page);
  EXPECT_EQ((std::vector<XLONG>{min, max, page}), (std::vector<XLONG>{1, 5, 60 / 20 + 1}));
  EXPECT_EQ(list.Rows(), 5);
  EXPECT_EQ(list.RowAt(5), row);
  EXPECT_EQ(row->parent, &window);
  EXPECT_EQ(list.GetSelectedControl(), list.RowAt(1));
}

TEST_F(ListboxTest, ARowTakesTheClickInItsOwnCoordinates) {
  Make(1);
  CButton* row = new CButton;
  row->Create(90, "button", 0, 0, 80, 20, 0, 0);
  list.Add(row);
  // Row 2 lies at 30..49 in the window; in its own coordinates the press is at (10, 5).
  Mouse(list, 20, 35, false);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_HOVER});
  Mouse(list, 20, 35, true);
  EXPECT_EQ(Sent(), (std::vector<XLONG>{GUIMSG_SELECT, GUIMSG_PRESSED}));
  Mouse(list, 20, 35, false);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_RELEASED});
  EXPECT_EQ(list.GetSelectedControl(), row);
}

TEST_F(ListboxTest, AnEmptiedListDrawsAndTakesClicks) {
  Make(5);
  list.SetSelected(5);
  Sent();
  EXPECT_EQ(list.RemoveAll(), 1);
  EXPECT_EQ(list.Rows(), 0);
  EXPECT_EQ(list.GetSelectedControl(), nullptr);
  XLONG min, max, page;
  list.scrollbar.GetRange(min, max, page);
  EXPECT_EQ((std::vector<XLONG>{min, max, page}), (std::vector<XLONG>{1, 0, 60 / 20 + 1}));
  list.Draw(WIN_X, WIN_Y, 0);
  for (const TStep& s : std::vector<TStep>{{MOVE, 20, 35, {}, 1}, {DOWN, 20, 35, {}, 1}}) {
    Mouse(list, s.x, s.y, s.act == DOWN);
    EXPECT_TRUE(Sent().empty());
  }
  Play(list, {{ARROW_DOWN, 0, 0, {}, 1}, {SELECT, 1, 0, {}, 1, 0}}, 100, 62);
  // Filled again, it draws its rows from the first.
  list.Add("again");
  EXPECT_EQ(list.GetSelectedControl(), list.RowAt(1));
  list.Draw(WIN_X, WIN_Y, 0);
}

TEST_F(ListboxTest, DrawsRowsInTheirBandsAndTheScrollBarOnlyWhenTheyOverflow) {
  // Text rows take the default static's look; here one without background.
  CStatic look;
  look.Create("", 0, 0, 1, 1, CF_NO_BACKGROUND);
  look.SetDefault();
  Make(2);
  CBitmap marked, plain;
  for (auto [b, grey] : {std::pair{&marked, 200}, std::pair{&plain, 40}}) {
    ASSERT_EQ(b->CreateRGB(100, 60, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    const TRGBA c(grey, grey, grey);
    for (XLONG y = 0; y < 60; y++)
      for (XLONG x = 0; x < 100; x++) b->PutPixel(x, y, &c);
  }
  list.SetBitmap(&plain, nullptr, &marked, nullptr);
  list.SetFlag(CF_BITMAP);
  list.SetSelected(2);
  list.Draw(WIN_X, WIN_Y, 0);
  // Inside the bevel, row 1 on the plain bitmap, row 2 on the marked one, the rest background.
  const XLONG left = WIN_X + 10 + 50;
  EXPECT_EQ(Grey(left, WIN_Y + 10 + 18), 40);
  EXPECT_EQ(Grey(left, WIN_Y + 10 + 22), 200);
  EXPECT_EQ(Grey(left, WIN_Y + 10 + 45), list.colors[0]->color[2].green);
  // No scroll bar: the right edge shows the background.
  EXPECT_EQ(Grey(WIN_X + 10 + 100 - 7, WIN_Y + 10 + 45), list.colors[0]->color[2].green);
  list.Add("three");
  list.Add("four");
  list.Draw(WIN_X, WIN_Y, 0);
  EXPECT_NE(Grey(WIN_X + 10 + 100 - 7, WIN_Y + 10 + 45), list.colors[0]->color[2].green);
}

TEST_F(ListboxTest, RowHeightBelowOneIsRefusedWithItsText) {
  for (const XLONG rowHeight : {0, -3}) {
    CListbox bad;
    EXPECT_EQ(bad.Create(71, 0, 0, 100, 60, rowHeight, 0), 0);
    EXPECT_EQ(LastError(), "CListbox::Create: row height below 1");
  }
}

// 100 x 20 at (10, 10) with a drop area of 60: open rows are 18 high from y 30; the drop
// button lies at (95..108, 11..28), the scroll bar at (94..107, 30..86).
class ComboboxTest : public ListTest {
protected:
  void Make(XLONG rowCount) {
    ASSERT_EQ(combo.Create(80, 10, 10, 100, 20, 60, 0, CF_BEVEL), 1);
    Attach(combo);
    for (XLONG i = 0; i < rowCount; i++) combo.Add(kRows[i]);
  }
  void TearDown() override {
    combo.Destroy();
    ListTest::TearDown();
  }
  void ClickDrop() {
    Mouse(combo, 100, 20, false);
    Mouse(combo, 100, 20, true);
    Mouse(combo, 100, 20, false);
  }
  // Row n of the open list when the first visible row is 1.
  static XLONG RowY(XLONG n) { return 30 + (n - 1) * 18 + 9; }
  CCombobox combo;
};

TEST_F(ComboboxTest, APickedRowIsSentAndClosesTheList) {
  Make(3);
  EXPECT_EQ(combo.scrollInUse, 0);
  ClickDrop();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(combo.IsOpen(), 1);
  EXPECT_EQ(combo.GetState(), CS_PRESSED);
  const std::vector<TStep> script = {
      {MOVE, 20, RowY(3), {}, 1},
      {DOWN, 20, RowY(3), {}, 1},
      {UP, 20, RowY(3), {GUIMSG_SELECT}, 3},
  };
  Play(combo, script, 0, 0);
  EXPECT_EQ(combo.IsOpen(), 0);
  EXPECT_EQ(combo.GetState(), CS_NORMAL);
  EXPECT_EQ(combo.highlighted, 3);
  EXPECT_EQ(combo.pressed, 3);
  EXPECT_EQ(combo.GetSelectedControl(), combo.RowAt(3));
  // The same row again closes it silently; a release without a press in the list picks nothing.
  ClickDrop();
  Play(combo, {{MOVE, 20, RowY(3), {}, 3}, {DOWN, 20, RowY(3), {}, 3}}, 0, 0);
  Play(combo, {{UP, 20, RowY(3), {}, 3}}, 0, 0);
  EXPECT_EQ(combo.IsOpen(), 0);
  ClickDrop();
  Play(combo, {{UP, 20, RowY(1), {}, 3}}, 0, 0);
  EXPECT_EQ(combo.IsOpen(), 1);
  // A press below the last row is taken and picks nothing.
  EXPECT_EQ(Mouse(combo, 20, 85, true), 2);
  EXPECT_EQ(Mouse(combo, 20, 85, false), 2);
  EXPECT_EQ(combo.IsOpen(), 1);
  EXPECT_TRUE(Sent().empty());
  // The drop button closes it again.
  ClickDrop();
  EXPECT_EQ(combo.IsOpen(), 0);
}

// The whole box opens the list, not only its arrow: a click on the shown row opens it, another
// shuts it, and a press that went down elsewhere and came up on the row does nothing.
TEST_F(ComboboxTest, AClickOnTheShownRowOpensAndShutsTheList) {
  Make(3);
  const XLONG rowX = 40, rowY = 20;
  for (XLONG open : {1, 0}) {
    SCOPED_TRACE(open ? "opening" : "shutting");
    EXPECT_EQ(Mouse(combo, rowX, rowY, false), open ? 1 : 2);
    Mouse(combo, rowX, rowY, true);
    Mouse(combo, rowX, rowY, false);
    EXPECT_EQ(combo.IsOpen(), open);
    EXPECT_EQ(combo.GetState(), open ? CS_PRESSED : CS_NORMAL);
  }
  EXPECT_TRUE(Sent().empty());
  Mouse(combo, 200, 150, false);
  Mouse(combo, 200, 150, true);
  Mouse(combo, rowX, rowY, true);
  Mouse(combo, rowX, rowY, false);
  EXPECT_EQ(combo.IsOpen(), 0);
}

TEST_F(ComboboxTest, APressOutsideClosesItAndClearsItsDropArea) {
  Make(3);
  ClickDrop();
  ASSERT_EQ(combo.IsOpen(), 1);
  clears->cleared.clear();
  EXPECT_EQ(Mouse(combo, 200, 150, false), 0);  // a move outside keeps it open
  EXPECT_EQ(combo.IsOpen(), 1);
  EXPECT_EQ(Mouse(combo, 200, 150, true), 0);
  EXPECT_EQ(combo.IsOpen(), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(combo.GetSelected(), 1);
  ASSERT_EQ(clears->cleared.size(), 1u);
  const CRect& r = clears->cleared[0];
  EXPECT_EQ((std::vector<XLONG>{r.left, r.top, r.right, r.bottom}),
            (std::vector<XLONG>{WIN_X + 10, WIN_Y + 10, WIN_X + 110, WIN_Y + 90}));
  // Closed, a press outside is not its business.
  clears->cleared.clear();
  EXPECT_EQ(Mouse(combo, 200, 150, true), 0);
  EXPECT_TRUE(clears->cleared.empty());
}

TEST_F(ComboboxTest, TheOpenListScrollsFromTheSelection) {
  Make(5);
  ASSERT_EQ(combo.scrollInUse, 1);  // five rows of 18 overflow 60
  EXPECT_EQ(combo.SetSelected(4), 1);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_SELECT});
  ClickDrop();
  // Range (1, 5, 60 / 20 + 1): the bar's top is 2, so the list opens from row 2.
  EXPECT_EQ(combo.GetFirstVisible(), 2);
  ClickDrop();
  combo.SetSelected(1);
  Sent();
  ClickDrop();
  EXPECT_EQ(combo.GetFirstVisible(), 1);
  // The arrows scroll the open list and report to the combo box alone.
  Play(combo, {{ARROW_DOWN, 0, 0, {}, 1}, {ARROW_DOWN, 0, 0, {}, 1}}, 100, 80);
  EXPECT_EQ(combo.GetFirstVisible(), 2);
  EXPECT_EQ(combo.IsOpen(), 1);
  combo.Draw(WIN_X, WIN_Y, 0);
  // The first open row is now row 2.
  Play(combo,
       {{MOVE, 20, RowY(1), {}, 1},
        {DOWN, 20, RowY(1), {}, 1},
        {UP, 20, RowY(1), {GUIMSG_SELECT}, 2}},
       0, 0);
  EXPECT_EQ(combo.IsOpen(), 0);
}

TEST_F(ComboboxTest, SelectionCallsAndDeletingTheFirstRow) {
  Make(4);
  const std::vector<TStep> script = {
      {SELECT, 5, 0, {}, 1, 0},
      {SELECT, 3, 0, {GUIMSG_SELECT}, 3, 1},
      {SELECT, 0, 0, {}, 1, 0},
      {SELECT, 3, 0, {GUIMSG_SELECT}, 3, 1},
  };
  Play(combo, script, 0, 0);
  CControlBase* third = combo.GetSelectedControl();
  EXPECT_EQ(combo.DeleteFirst(), 1);
  EXPECT_EQ(combo.GetSelected(), 2);
  EXPECT_EQ(combo.GetSelectedControl(), third);
  EXPECT_EQ(combo.Rows(), 3);
  for (int i = 0; i < 3; i++) combo.DeleteFirst();
  EXPECT_EQ(combo.GetSelected(), 1);
  EXPECT_EQ(combo.GetSelectedControl(), nullptr);
  EXPECT_EQ(combo.DeleteFirst(), 0);
  ClickDrop();
  combo.Draw(WIN_X, WIN_Y, 0);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ComboboxTest, KeysGoToTheSelectedRow) {
  Make(2);
  CButton* row = new CButton;
  row->Create(91, "hot", 0, 0, 100, 20, 'k', 0);
  combo.Add(row);
  combo.SetSelected(3);
  Sent();
  EXPECT_EQ(Key(combo, 'k', true), 1);
  EXPECT_EQ(Sent(), std::vector<XLONG>{GUIMSG_PRESSED});
  EXPECT_EQ(Key(combo, 'x', true), 0);
}

TEST_F(ComboboxTest, DrawsTheOpenListAndTheSelectedRow) {
  Make(3);
  combo.SetSelected(2);
  combo.Draw(WIN_X, WIN_Y, 0);
  // Closed: nothing in the drop area.
  EXPECT_EQ(Grey(WIN_X + 50, WIN_Y + 40), 0);
  ClickDrop();
  combo.Draw(WIN_X, WIN_Y, 0);
  EXPECT_EQ(Grey(WIN_X + 50, WIN_Y + 40), combo.colors[0]->color[2].green);
}

TEST_F(ComboboxTest, HeightOfTwoOrLessIsRefusedWithItsText) {
  for (const XLONG height : {2, 0, -1}) {
    CCombobox bad;
    EXPECT_EQ(bad.Create(81, 0, 0, 100, height, 60, 0, 0), 0);
    EXPECT_EQ(LastError(), "CCombobox::Create: height of 2 or less");
  }
  CCombobox fine;
  EXPECT_EQ(fine.Create(81, 0, 0, 100, 3, 60, 0, 0), 1);
  fine.Add("row");
  fine.SetSize(100, 1);
  fine.Draw(WIN_X, WIN_Y, 0);
  fine.Destroy();
}

TEST_F(ListTest, ChildrenFollowAMoveAndAResize) {
  CListbox list;
  ASSERT_EQ(list.Create(70, 10, 10, 100, 60, 20, 0), 1);
  Attach(list);
  for (const char* text : kRows) list.Add(text);
  list.SetPos(40, 30);
  list.SetSize(120, 80);
  XLONG sx, sy, sw, sh;
  list.scrollbar.GetPos(sx, sy);
  list.scrollbar.GetSize(sw, sh);
  EXPECT_EQ((std::vector<XLONG>{sx, sy, sw, sh}), (std::vector<XLONG>{40 + 120 - 14, 30, 14, 80}));
  // The down arrow at its new place still scrolls the list.
  Play(list, {{ARROW_DOWN, 0, 0, {}, 1}}, 40 + 120 - 7, 30 + 80 - 7);
  EXPECT_EQ(list.GetFirstVisible(), 2);

  CCombobox combo;
  ASSERT_EQ(combo.Create(80, 10, 10, 100, 20, 60, 0, 0), 1);
  Attach(combo);
  combo.SetPos(20, 100);
  XLONG dx, dy;
  combo.drop.GetPos(dx, dy);
  EXPECT_EQ((std::vector<XLONG>{dx, dy}), (std::vector<XLONG>{20 + 100 - 14 - 1, 101}));
  EXPECT_EQ(combo.dropArea.top, 120);
  for (const bool down : {false, true, false}) Mouse(combo, dx + 3, dy + 3, down);
  EXPECT_EQ(combo.IsOpen(), 1);
  combo.Destroy();
  list.Destroy();
}

TEST_F(ListTest, ShortAndEmptyRangesKeepTheFirstRow) {
  struct Case {
    XLONG height, rows;
    bool removeAll;
    std::vector<XLONG> range;
  } cases[] = {
      {200, 3, false, {1, 3, 10}},  // a page beyond the rows
      {80, 4, true, {1, 0, 5}},     // emptied
  };
  for (const Case& c : cases) {
    CListbox list;
    ASSERT_EQ(list.Create(70, 10, 10, 100, c.height, 20, CF_BEVEL), 1);
    Attach(list);
    for (XLONG i = 0; i < c.rows; i++) list.Add(kRows[i]);
    if (c.removeAll) list.RemoveAll();
    XLONG min, max, page;
    list.scrollbar.GetRange(min, max, page);
    EXPECT_EQ((std::vector<XLONG>{min, max, page}), c.range) << c.height;
    const XLONG arrowY = 10 + c.height - 7;
    Play(list, {{ARROW_DOWN, 0, 0, {}, 1}, {ARROW_DOWN, 0, 0, {}, 1}}, 103, arrowY);
    // A drag along the whole bar.
    Mouse(list, 103, 30, false);
    for (const XLONG y : {30, 10 + c.height, 400}) Mouse(list, 103, y, true);
    Mouse(list, 103, 400, false);
    EXPECT_EQ(list.GetFirstVisible(), 1) << c.height;
    EXPECT_EQ(list.scrollbar.GetValue(), 1) << c.height;
    list.Draw(WIN_X, WIN_Y, 0);
    list.scrollbar.Draw(WIN_X, WIN_Y, 0);
    EXPECT_TRUE(Sent().empty());
    window.RemoveCntrl(&list);
    list.Destroy();
  }
}
