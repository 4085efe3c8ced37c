// A dialog's owner finds its controls by id, sets texts and progress values, creates it hidden,
// and destroying a dialog removes its own manager entry only.
#include "corvex/tests/gui/dialog_fixture.h"

namespace {

// IDD_MAIN (id 7) sits at (100, 100), and its OK button at (10, 10) inside it. The tests'
// Click(115, 115) therefore lands on the button, as the RELEASED events for 202 confirm. IDD_EMPTY
// sits at (0, 0) with size 100 by 50, so it never covers that point. IDC_NAME's TextBufferSize of
// 24 is what GetTextBufferSize reports.
constexpr const char* kScript =
    "; script\n"
    "{ = Defines\n"
    "    IDD_MAIN = 7\n"
    "    IDD_EMPTY = 8\n"
    "    IDC_LABEL = 200\n"
    "    IDC_PROGRESS = 201\n"
    "    IDC_OK = 202\n"
    "    IDC_NAME = 203\n"
    "}\n"
    "{ = Colors\n"
    "    COL8 = black, white, grey, red, green, blue, black, white\n"
    "}\n"
    "{ = Window, IDD_MAIN\n"
    "    Create = \"Main\", 100, 100, 200, 100, 0\n"
    "    ; no frame: these colours are not for anything\n"
    "    Colors = NONE, NONE, NONE, NONE\n"
    "    CreateStatic = IDC_LABEL, \"Label\", 10, 40, 80, 16, 0\n"
    "    { = Progress, IDC_PROGRESS\n"
    "        Create = 10, 70, 100, 10, 0\n"
    "    }\n"
    "    { = Button, IDC_OK\n"
    "        Create = \"OK\", 10, 10, 60, 20, XKEY_ENTER, 0\n"
    "    }\n"
    "    { = Static, IDC_NAME\n"
    "        Create = \"\", 100, 40, 80, 16, 0\n"
    "        TextBufferSize = 24\n"
    "    }\n"
    "}\n"
    "{ = Window, IDD_EMPTY\n"
    "    Create = \"Empty\", 0, 0, 100, 50, XWIN_TITLEBAR | XWIN_FRAME | XWIN_CLOSE\n"
    "}\n";

class DialogLookupTest : public DialogTest {
protected:
  // Imported once per test; Open reads every dialog from this res.
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_EQ(res->Import(kScript), 1);
  }
};

TEST_F(DialogLookupTest, EntriesFollowTheScriptAndAnswerById) {
  CDialog* d = Open(Id("IDD_MAIN"));
  ASSERT_NE(d, nullptr) << LastError();
  EXPECT_EQ(d->GetID(), 7);
  // Only the opened dialog's id is in the manager's list.
  EXPECT_EQ(Order(), std::vector<XLONG>{7});
  // Entries in script order, with their types; each control sits in the window.
  std::vector<std::pair<XLONG, XLONG>> entries;
  // First, Exists and Next move an internal cursor, and id -1 means the entry under it. Once the
  // loop ends the cursor is past the last entry, so GetCtrl(-1) returns null. After First(), -1
  // again means the first entry, id 200.
  for (d->First(); d->Exists(); d->Next()) {
    TGuiCtrl* e = d->GetGuiCtrl(-1);
    entries.push_back({e->type, e->id});
    EXPECT_EQ(d->GetCtrl(-1), e->control);
    EXPECT_EQ(e->control->parent, d);
  }
  using P = std::pair<XLONG, XLONG>;
  EXPECT_EQ(entries,
            (std::vector<P>{
                {XGUI_STATIC, 200}, {XGUI_PROGRESS, 201}, {XGUI_BUTTON, 202}, {XGUI_STATIC, 203}}));
  EXPECT_EQ(d->NumCntrls(), 4);
  EXPECT_EQ(d->GetCtrl(-1), nullptr);
  d->First();
  EXPECT_EQ(d->GetCtrl(-1), d->GetCtrl(200));
  EXPECT_EQ(d->GetCtrl(999), nullptr);
  EXPECT_EQ(d->GetGuiCtrl(999), nullptr);

  // Texts: borrowed by SetText; the script's buffer is the control's own.
  char title[] = "Go";
  // The control keeps the caller's pointer: its text compares equal to the address of `title`.
  EXPECT_EQ(d->SetText(Id("IDC_OK"), title), 1);
  EXPECT_EQ(d->GetCtrl(Id("IDC_OK"))->text, title);
  EXPECT_EQ(d->SetText(999, title), 0);
  EXPECT_EQ(d->GetTextBufferSize(Id("IDC_NAME")), 24);
  // The buffer from TextBufferSize starts empty, since Create gave "".
  char* buffer = d->GetTextBuffer(Id("IDC_NAME"), 0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(d->GetTextBufferSize(999), 0);
  EXPECT_EQ(d->GetTextBuffer(999, 0), nullptr);

  // Values reach progress bars only.
  auto* progress = static_cast<CProgress*>(d->GetCtrl(Id("IDC_PROGRESS")));
  // Only a progress bar takes a value. For the static, SetValue returns 0 and its state does not
  // change.
  EXPECT_EQ(d->SetValue(Id("IDC_PROGRESS"), 40), 1);
  EXPECT_EQ(progress->GetValue(), 40);
  auto* label = d->GetCtrl(Id("IDC_LABEL"));
  const XLONG labelState = label->GetState();
  EXPECT_EQ(d->SetValue(Id("IDC_LABEL"), 5), 0);
  EXPECT_EQ(label->GetState(), labelState);
  EXPECT_EQ(d->SetValue(999, 5), 0);
}

TEST_F(DialogLookupTest, AWindowWithoutControlsHasItsTitlebarAndFrame) {
  CDialog* d = Open(Id("IDD_EMPTY"));
  ASSERT_NE(d, nullptr) << LastError();
  // The titlebar, its close button and the frame come from the Create flags alone, with no control
  // entries.
  EXPECT_NE(d->titlebar, nullptr);
  EXPECT_NE(d->titlebar->closeButton, nullptr);
  EXPECT_NE(d->frame, nullptr);
  EXPECT_EQ(d->NumCntrls(), 0);
  d->First();
  EXPECT_FALSE(d->Exists());
}

// Both dialogs are open at once. Only the one created with XDLG_HIDDEN carries XWIN_HIDDEN, yet
// FindWindow(7) still finds it.
TEST_F(DialogLookupTest, HiddenCreationRegistersTheDialog) {
  CDialog* shown = Open(Id("IDD_EMPTY"));
  CDialog* hidden = Open(Id("IDD_MAIN"), XDLG_HIDDEN);
  ASSERT_NE(hidden, nullptr) << LastError();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(glb->winCtrl->FindWindow(7), hidden);
  EXPECT_TRUE(hidden->GetFlags() & XWIN_HIDDEN);
  EXPECT_FALSE(shown->GetFlags() & XWIN_HIDDEN);
  // Hidden, it takes no click.
  Click(115, 115);
  EXPECT_TRUE(events.empty());
  hidden->ShowWindow();
  EXPECT_FALSE(hidden->GetFlags() & XWIN_HIDDEN);
}

TEST_F(DialogLookupTest, ButtonEventsReachTheOwner) {
  CDialog* d = Open(Id("IDD_MAIN"));
  ASSERT_NE(d, nullptr) << LastError();
  Click(115, 115);
  // Searched rather than compared whole, since a click may record other events. The release names
  // window 7, control 202 and 0.
  EXPECT_NE(std::find(events.begin(), events.end(), TDlgEvent{GUIMSG_RELEASED, 7, 202, 0}),
            events.end());
  EXPECT_EQ(d->Destroy(), 1);
  // Destroy removes the dialog's entry and its controls.
  EXPECT_TRUE(Order().empty());
  EXPECT_EQ(d->GetCtrl(202), nullptr);
}

// Ids repeat between scripts: destroying a dialog whose Create failed leaves another dialog of
// the same id alone.
TEST_F(DialogLookupTest, DestroyingAFailedDialogLeavesTheOtherOfItsId) {
  // A second resource reuses id 7 and holds an unknown control type, so b's Create fails.
  // Destroying b must leave a registered and still answering clicks.
  CDialog* a = Open(Id("IDD_MAIN"));
  ASSERT_NE(a, nullptr) << LastError();
  CResData broken;
  ASSERT_EQ(broken.Import("; script\n"
                          "{ = Defines\n    IDD_OTHER = 7\n}\n"
                          "{ = Window, IDD_OTHER\n"
                          "    Create = \"B\", 0, 0, 100, 100, 0\n"
                          "    { = Label, IDD_OTHER\n    }\n"
                          "}\n"),
            1);
  CDialog b;
  EXPECT_EQ(b.Create(&broken, 7, Record, 0, this), 0);
  EXPECT_EQ(b.Destroy(), 1);
  EXPECT_EQ(glb->winCtrl->FindWindow(7), a);
  Click(115, 115);
  EXPECT_NE(std::find(events.begin(), events.end(), TDlgEvent{GUIMSG_RELEASED, 7, 202, 0}),
            events.end());
}

}  // namespace
