// The window mover and the panel's chat window (dialog 304 of the panel's script).
#include <string>
#include <utility>
#include <vector>

#include "corvex/tests/support/name_ink.h"
#include "corvex/tests/table/tabledialog_fixture.h"
#include "std/main/chatclient.h"
#include "std/main/cmdstring.h"
#include "std/table/chatwindow.h"
#include "std/table/windowmover.h"

namespace {

class MoverTest : public DialogTest {
protected:
  // One 20 ms turn of the object timers.
  static void Tick() {
    xTestAdvanceClock(CWindowMover::STEP_MS);
    xUpdateObjTimers();
  }
  static std::pair<XLONG, XLONG> Pos(CWindowBase* w) {
    XLONG x = 0, y = 0;
    w->GetPos(x, y);
    return {x, y};
  }
  CWindowMover mover;
};

TEST_F(MoverTest, StepsTruncateOnTheWayAndEndOnTheTarget) {
  CWindow* w = Add(1, 0, 0, 40, 30);
  ASSERT_EQ(mover.MoveTo(w, 10, -6, 4), 1);  // 2.5 and -1.5 a step
  xUpdateObjTimers();
  std::vector<std::pair<XLONG, XLONG>> seen;
  for (int i = 0; i < 6; i++) {
    Tick();
    seen.push_back(Pos(w));
  }
  using P = std::pair<XLONG, XLONG>;
  EXPECT_EQ(seen, (std::vector<P>{{2, -1}, {5, -3}, {7, -4}, {10, -6}, {10, -6}, {10, -6}}));
  EXPECT_EQ(mover.GetNumMoves(), 0);

  // An axis without a step has arrived from the start; 7 steps of 10/7 end exactly.
  CWindow* v = Add(2, 5, 5, 40, 30);
  ASSERT_EQ(mover.MoveTo(v, 5, 15, 7), 1);
  xUpdateObjTimers();
  for (int i = 0; i < 6; i++) Tick();
  EXPECT_NE(Pos(v), P(5, 15));
  Tick();
  EXPECT_EQ(Pos(v), P(5, 15));
  EXPECT_EQ(mover.GetNumMoves(), 0);
}

TEST_F(MoverTest, AWindowAtItsTargetStepsBelowOneAndAReplacedMove) {
  using P = std::pair<XLONG, XLONG>;
  CWindow* w = Add(1, 30, 40, 40, 30);
  EXPECT_EQ(mover.MoveTo(w, 30, 40, 5), 0);
  EXPECT_EQ(mover.GetNumMoves(), 0);
  // Steps of 0 or fewer take one: the window arrives on the first tick.
  for (XLONG steps : {0, -3}) {
    ASSERT_EQ(mover.MoveTo(w, 100 + steps, 200, steps), 1);
    xUpdateObjTimers();
    Tick();
    EXPECT_EQ(Pos(w), P(100 + steps, 200)) << steps;
    EXPECT_EQ(mover.GetNumMoves(), 0);
  }
  // A second move of the same window replaces the first; another window's stays.
  CWindow* other = Add(2, 0, 0, 10, 10);
  ASSERT_EQ(mover.MoveTo(other, 0, 100, 2), 1);
  ASSERT_EQ(mover.MoveTo(w, 0, 0, 10), 1);
  ASSERT_EQ(mover.MoveTo(w, 97, 180, 1), 1);
  EXPECT_EQ(mover.GetNumMoves(), 2);
  xUpdateObjTimers();
  Tick();
  EXPECT_EQ(Pos(w), P(97, 180));
  EXPECT_EQ(Pos(other), P(0, 50));
  // Moving it back onto where it stands drops its move.
  EXPECT_EQ(mover.MoveTo(other, 0, 50, 3), 0);
  EXPECT_EQ(mover.GetNumMoves(), 0);
  Tick();
  EXPECT_EQ(Pos(other), P(0, 50));
  mover.MoveTo(other, 9, 9, 4);
  mover.Clear();
  EXPECT_EQ(mover.GetNumMoves(), 0);
}

class ChatWindowTest : public TableDialogTest {
protected:
  void SetUp() override {
    TableDialogTest::SetUp();
    ASSERT_EQ(res->Load("xrs/panel.xrs"), 1) << LastError();
    ASSERT_NE(window.Create(res.get(), 304, &chat), nullptr) << LastError();
  }
  void TearDown() override {
    window.Destroy();
    TableDialogTest::TearDown();
  }
  const char* Text(XLONG id) { return window.GetDialog()->GetTextBuffer(id, 0); }
  // What rows 0 to 2 show: "name:text" each.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (XLONG i = 0; i < CChatWindow::ROWS; i++)
      rows.push_back(std::string(Text(CChatWindow::ID_NAME + i)) + ":" +
                     Text(CChatWindow::ID_TEXT + i));
    return rows;
  }
  CSlider* Slider() {
    return static_cast<CSlider*>(window.GetDialog()->GetCtrl(CChatWindow::ID_SLIDER));
  }

  CChatClient chat;
  CChatWindow window;
};

TEST_F(ChatWindowTest, ALineSplitsIntoNameAndTextAndTheNewestShowsFirst) {
  EXPECT_EQ(Slider()->GetState(), CS_DISABLED);
  ASSERT_EQ(window.AddLine("<Ann>hi"), 1);
  EXPECT_STREQ(window.GetEntryName(0), "Ann");
  EXPECT_STREQ(window.GetEntryText(0), "hi");
  ASSERT_EQ(window.AddLine("welcome to the table"), 1);
  ASSERT_EQ(window.AddLine("<no end"), 1);  // without ">" there is no name
  ASSERT_EQ(window.AddLine("<>empty name"), 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{":empty name", ":<no end", ":welcome to the table"}));
  // A name longer than the row's buffer is cut to it on the screen, kept whole in the history.
  const std::string longName(40, 'n');
  ASSERT_EQ(window.AddLine(("<" + longName + ">x").c_str()), 1);
  EXPECT_EQ(window.GetEntryName(0), longName);
  const XLONG size = window.GetDialog()->GetTextBufferSize(CChatWindow::ID_NAME);
  EXPECT_EQ(std::string(Text(CChatWindow::ID_NAME)), longName.substr(0, static_cast<size_t>(size - 1)));
  EXPECT_EQ(window.AddLine(nullptr), 0);
}

// A sender's name reads whole in its column when it fits, and a longer one (up to the nickname's
// 23 characters) ends in the dots of a cut name inside the column, never with a letter cut bare,
// which would read as another whole name.
TEST_F(ChatWindowTest, ASendersNameShowsWholeOrEndingInDots) {
  CDialog* d = window.GetDialog();
  CControlBase* column = d->GetCtrl(CChatWindow::ID_NAME);
  ASSERT_TRUE(column && column->font);
  XLONG dx = 0, dy = 0;
  d->GetPos(dx, dy);
  const XLONG left = dx + column->x, top = dy + column->y, right = left + column->width;
  auto draw = [&] {
    screen->FillRect(0, 0, 800, 600, TRGBA(0, 0, 0));
    column->Draw(dx, dy, 0);
  };
  draw();
  const CNameInk before(left, top, right + 16, column->height);
  for (const char* name : {"Zephyrine_77", "WWWWWWWWWWWWWWWWWWWWWWW", "Maximiliana_Ottoline_23"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(window.AddLine(("<" + std::string(name) + ">hi").c_str()), 1);
    draw();
    CNameInk ink(left, top, right + 16, column->height);
    ink.Against(before, &column->textColor);
    EXPECT_LT(ink.Rightmost(), right) << "past its column";
    const XLONG width = column->font->GetTextWidth(name, XWORD(-1), XWORD(-1), 0);
    if (width <= column->width - 2)
      EXPECT_GE(ink.Rightmost(), left + 1 + width - 3);
    else
      EXPECT_TRUE(ink.EndsInDots(column->font, top + 1)) << "the cut name ends in a letter";
  }
}

TEST_F(ChatWindowTest, ALineWiderThanTheRowGoesInTwoEntries) {
  const CControlBase* row = window.GetDialog()->GetCtrl(CChatWindow::ID_TEXT);
  ASSERT_NE(row->font, nullptr);
  std::string line;
  while (row->font->GetTextWidth(line.c_str(), -1, -1, 0) <= row->width) line += "word ";
  line += "tail";
  // As the tables send it: the sender, a blank, the text.
  ASSERT_EQ(window.AddLine(("<Bob> " + line).c_str()), 1);
  ASSERT_EQ(window.GetNumEntries(), 2);
  // The head first, then the rest on top of it: the rest is the newest entry. Neither starts
  // with a blank, and the sender is named on the head alone.
  const std::string head = window.GetEntryText(1), rest = window.GetEntryText(0);
  ASSERT_EQ(line.rfind(head, 0), 0u);
  size_t gap = head.size();
  while (gap < line.size() && line[gap] == ' ') gap++;
  EXPECT_EQ(line.substr(gap), rest);
  EXPECT_FALSE(head.empty());
  EXPECT_FALSE(rest.empty());
  EXPECT_NE(head.front(), ' ');
  EXPECT_NE(rest.front(), ' ');
  EXPECT_LE(row->font->GetTextWidth(head.c_str(), -1, -1, 0), row->width + 8);
  EXPECT_STREQ(window.GetEntryName(1), "Bob");
  EXPECT_STREQ(window.GetEntryName(0), "");
  // A short line stays one entry.
  ASSERT_EQ(window.AddLine("short"), 1);
  EXPECT_EQ(window.GetNumEntries(), 3);
}

TEST_F(ChatWindowTest, TheEleventhLineDropsTheOldestAndTheSliderPagesTheHistory) {
  for (int i = 1; i <= 3; i++) window.AddLine(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(Slider()->GetState(), CS_DISABLED);
  for (int i = 4; i <= 11; i++) window.AddLine(("line " + std::to_string(i)).c_str());
  ASSERT_EQ(window.GetNumEntries(), 10);
  EXPECT_STREQ(window.GetEntryText(0), "line 11");
  EXPECT_STREQ(window.GetEntryText(9), "line 2");
  EXPECT_EQ(Slider()->GetState(), CS_NORMAL);
  XLONG low = 0, high = 0, page = 0;
  Slider()->GetRange(low, high, page);
  EXPECT_EQ(std::make_pair(high, page), std::make_pair(XLONG{9}, XLONG{3}));

  // The rows show from maximum - page + 1 - value, at least 0, as the slider reports: one value
  // for each first entry shown.
  struct Case {
    XLONG value;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {0, {":line 4", ":line 3", ":line 2"}},  // first = 9 - 3 + 1 - 0 = 7
      {4, {":line 8", ":line 7", ":line 6"}},  // first 3
      {7, {":line 11", ":line 10", ":line 9"}},
      {8, {":line 11", ":line 10", ":line 9"}},  // clamped by the slider's top
  };
  for (const Case& c : cases) {
    Slider()->SetValue(c.value);
    glb->winCtrl->SendMessageA(GUIMSG_VALUE, 304, CChatWindow::ID_SLIDER, 0, nullptr);
    EXPECT_EQ(Rows(), c.rows) << c.value;
  }
  // A slider message of another control shows nothing new.
  Slider()->SetValue(0);
  glb->winCtrl->SendMessageA(GUIMSG_VALUE, 304, 999, 0, nullptr);
  EXPECT_EQ(Rows(), cases.back().rows);
}

TEST_F(ChatWindowTest, EnterSendsTheTypedLineAndEmptiesTheEdit) {
  CEdit* edit = static_cast<CEdit*>(window.GetDialog()->GetCtrl(CChatWindow::ID_EDIT));
  ASSERT_NE(edit, nullptr);
  auto type = [&](const char* text) {
    edit->SetText(const_cast<char*>(text));
    glb->winCtrl->SendMessageA(GUIMSG_KEY, 304, CChatWindow::ID_EDIT,
                               xEditKeyReport('x', 1), nullptr);  // another key sends nothing
    glb->winCtrl->SendMessageA(GUIMSG_KEY, 304, CChatWindow::ID_EDIT,
                               xEditKeyReport(GUIKEY_ENTER, 1), nullptr);
  };
  type("hello all");
  EXPECT_STREQ(edit->GetTextBuffer(0), "");
  type("/join x");  // typed: no command
  CLList* out = chat.GetOutgoing();
  ASSERT_EQ(out->GetNumNodes(), 2);
  std::vector<std::string> sent;
  for (out->First(); out->Exists(); out->Next()) {
    const CCmdString* s = static_cast<CCmdString*>(out->Get());
    sent.emplace_back(reinterpret_cast<const char*>(s->GetData()), static_cast<size_t>(s->GetLength()));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{std::string("\x10\0\0\0\0\x11hello all\0", 16),
                                            std::string("\x10\0\0\0\0\x11 join x\0", 14)}));
  // Without a chat the line is only cleared.
  window.Destroy();
  ASSERT_NE(window.Create(res.get(), 304, nullptr), nullptr);
  edit = static_cast<CEdit*>(window.GetDialog()->GetCtrl(CChatWindow::ID_EDIT));
  type("nobody hears");
  EXPECT_STREQ(edit->GetTextBuffer(0), "");
  EXPECT_EQ(out->GetNumNodes(), 2);
}

TEST_F(ChatWindowTest, ThePanelScriptHoldsTheChatWindowAndItsValue) {
  // Every id the chat window reads, as the control type it takes it for.
  const std::vector<std::pair<const char*, XLONG>> controls = {
      {"IDC_CHAT_EDIT", XGUI_EDIT},     {"IDC_CHAT_TEXT0", XGUI_STATIC},
      {"IDC_CHAT_TEXT1", XGUI_STATIC},  {"IDC_CHAT_TEXT2", XGUI_STATIC},
      {"IDC_CHAT_NAME0", XGUI_STATIC},  {"IDC_CHAT_NAME1", XGUI_STATIC},
      {"IDC_CHAT_NAME2", XGUI_STATIC},  {"IDC_CHAT_SLIDER", XGUI_SLIDER}};
  const std::vector<XLONG> ids = {CChatWindow::ID_EDIT,     CChatWindow::ID_TEXT,
                                  CChatWindow::ID_TEXT + 1, CChatWindow::ID_TEXT + 2,
                                  CChatWindow::ID_NAME,     CChatWindow::ID_NAME + 1,
                                  CChatWindow::ID_NAME + 2, CChatWindow::ID_SLIDER};
  EXPECT_EQ(Id("IDD_PANEL_CHAT"), 304);
  for (size_t i = 0; i < controls.size(); i++) {
    EXPECT_EQ(Id(controls[i].first), ids[i]);
    const TGuiCtrl* e = window.GetDialog()->GetGuiCtrl(ids[i]);
    ASSERT_NE(e, nullptr) << controls[i].first;
    EXPECT_EQ(e->type, controls[i].second) << controls[i].first;
    if (e->type == XGUI_STATIC) {
      EXPECT_GT(e->control->GetTextBufferSize(), 1) << controls[i].first;
    }
  }
  EXPECT_NE(res->GetFont("mainFont"), nullptr);
  XLONG low = 0;
  ASSERT_EQ(res->EnterDataChunk(), 1);
  res->FirstItem();
  ASSERT_TRUE(res->FindItem("CHATYDISABLED") && res->GetLong(0, &low));
  res->ExitDataChunk();
  // Without a chat the rows stay on the screen and the edit line goes below it.
  XLONG x = 0, y = 0, w = 0, h = 0;
  window.GetDialog()->GetSize(w, h);
  CControlBase* edit = window.GetDialog()->GetCtrl(CChatWindow::ID_EDIT);
  CControlBase* lowestRow = window.GetDialog()->GetCtrl(CChatWindow::ID_TEXT);
  EXPECT_GE(low + edit->y, 600);
  EXPECT_LE(low + lowestRow->y + lowestRow->height, 600);
  window.GetDialog()->GetPos(x, y);
  EXPECT_LE(y + h, 600);
  EXPECT_LE(x + w, 800);
}

}  // namespace
