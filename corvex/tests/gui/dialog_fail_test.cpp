// Dialogs refuse bad window chunks: each fragment gives Create 0 with exactly its text, and the
// window manager's list stays as it was.
#include "corvex/tests/gui/dialog_fixture.h"

namespace {

// Script head that every test imports before its window chunk. IDD_NOWINDOW is defined but never
// given a window chunk, so opening it reaches the missing-window error. COL8 has eight colours and
// COL2 only two. A "Colors" item fails at the zero-based position of the first entry that cannot
// fill its place, and an entry left out counts as one. For example, "COL8, COL8, COL8" in a frame
// fails at nr 3, and "COL8, COL8, COL2, COL8" in a slider fails at nr 2.
constexpr const char* kBase =
    "; script\n"
    "{ = Defines\n"
    "    IDD_TEST = 100\n"
    "    IDD_NOWINDOW = 101\n"
    "    IDC_A = 200\n"
    "    IDC_B = 201\n"
    "}\n"
    "{ = Colors\n"
    "    COL8 = black, white, grey, red, green, blue, black, white\n"
    "    COL2 = black, white\n"
    "}\n";

// A window with a title bar and a frame, for fragments about its controls.
constexpr const char* kWin = "Create = \"T\", 10, 10, 300, 200, XWIN_TITLEBAR|XWIN_FRAME\n";

// A window-chunk body paired with the error text CDialog::Create must leave for it.
struct TBadFragment {
  const char* body;  // the inside of the window chunk IDD_TEST
  // Compared for equality with LastError(), so case, quotes and the control's name must match
  // exactly as written, e.g. "checkBOX".
  const char* text;
};

// Script adds kWin (titlebar and frame) in front of each body unless the body starts with its own
// "Create " or "Other". So a body carrying only "TitlebarFlags = CNTRL_BOGUS" fails on the flag
// value, while a body whose own Create lacks XWIN_TITLEBAR shows that titlebar keys fail when the
// part is missing. Two fragments expect "Unable to find the titlebar bitmap keyword" for a frame
// and "Unable to get all the titlebar bitmaps" for a frame; those texts are kept as Create gives
// them.
const TBadFragment kBadFragments[] = {
    // The window itself.
    {"Other = 1\n", "\"Create\" keyword missing for window"},
    {"Create = \"T\", 10, 10, 300\n", "Unable to get the windows create data"},
    {"Create = \"T\", 10, 10, 300, 200, XWIN_BOGUS\n", "Unable to get the windows create data"},
    {"Create = \"T\", 10, x, 300, 200, 0\n", "Unable to get the windows create data"},
    // Title bar and frame; keys for a part the window lacks fail too.
    {"TitlebarFlags = CNTRL_BOGUS\n", "Unable to get the titlebar flags"},
    {"Create = \"T\", 10, 10, 300, 200, XWIN_FRAME\nTitlebarFlags = CNTRL_EXTRUDED\n",
     "Unable to get the titlebar flags"},
    {"TitlebarFlags = CNTRL_HASBITMAP\n", "Unable to find the titlebar bitmap keyword"},
    {"TitlebarFlags = CNTRL_HASBITMAP\nTitlebarBitmap = BM_NO, BM_NO, BM_NO, BM_NO\n",
     "Unable to get all the titlebar bitmaps"},
    {"FrameFlags = CNTRL_BOGUS\n", "Unable to get the frame flags"},
    {"Create = \"T\", 10, 10, 300, 200, XWIN_TITLEBAR\nFrameFlags = 0\n",
     "Unable to get the frame flags"},
    {"FrameFlags = CNTRL_HASBITMAP\n", "Unable to find the titlebar bitmap keyword"},
    {"FrameFlags = CNTRL_HASBITMAP\nFrameBitmap = BM_NO, BM_NO, BM_NO\n",
     "Unable to get all the titlebar bitmaps"},
    {"FrameFlags = CNTRL_EXTRUDED\nColors = COL8, COL8, COL8\n",
     "Unable to get color nr 3 in the frame"},
    {"FrameFlags = 0\nColors = COL2, COL8, COL8, COL8\n", "Unable to get color nr 0 in the frame"},
    // Control ids and types.
    {"{ = Button, IDC_NONE\n Create = \"B\", 1, 1, 50, 20, NULL, 0\n}\n", "Missing control id"},
    {"{ = Button\n}\n", "Missing control id"},
    {"CreateStatic = IDC_NONE, \"S\", 1, 1, 50, 20, 0\n", "Missing control id"},
    {"{ = Label, IDC_A\n Create = \"L\", 1, 1, 50, 20, 0\n}\n",
     "Unknown window control type (Label)"},
    // A missing "Create" item.
    {"{ = Static, IDC_A\n}\n", "\"Create\" keyword missing for static cntrl"},
    {"{ = button, IDC_A\n}\n", "\"Create\" keyword missing for button cntrl"},
    {"{ = Slider, IDC_A\n}\n", "\"Create\" keyword missing for button cntrl"},
    {"{ = Progress, IDC_A\n}\n", "\"Create\" keyword missing for progress cntrl (\"IDC_A\")"},
    {"{ = Timeout, IDC_A\n}\n", "\"Create\" keyword missing for timeout cntrl (\"IDC_A\")"},
    {"{ = Scrolltext, IDC_A\n}\n", "\"Create\" keyword missing for scrolltext cntrl"},
    {"{ = Radio, IDC_A\n}\n", "\"Create\" keyword missing for button cntrl"},
    {"{ = Checkbox, IDC_A\n}\n", "\"Create\" keyword missing for checkbox cntrl"},
    {"{ = Listbox, IDC_A\n}\n", "\"Create\" keyword missing for listbox cntrl"},
    {"{ = COMBOBOX, IDC_A\n}\n", "\"Create\" keyword missing for combobox cntrl"},
    {"{ = Groupbox, IDC_A\n}\n", "\"Create\" keyword missing for groupbox cntrl"},
    {"{ = Edit, IDC_A\n}\n", "\"Create\" keyword missing for edit cntrl (\"IDC_A\")"},
    {"{ = MultiEdit, IDC_A\n}\n", "\"Create\" keyword missing for edit cntrl (\"IDC_A\")"},
    // Bad "Create" values.
    {"{ = Static, IDC_A\n Create = \"S\", 1, 1, 50, 20\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"CreateStatic = IDC_A, \"S\", 1, 1, 50, 20, CNTRL_BOGUS\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Button, IDC_A\n Create = \"B\", 1, 1, 50, 20, XKEY_BOGUS, 0\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Slider, IDC_A\n Create = 1, 1, 16, 100, 0, 10, 0\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Progress, IDC_A\n Create = 1, 1, 50\n}\n",
     "Unable to get the cntrl create data for \"IDC_A\""},
    {"{ = Timeout, IDC_A\n Create = 1, 1, 40, 40, 20, 20, 18\n}\n",
     "Unable to get the cntrl create data for \"IDC_A\""},
    {"{ = Scrolltext, IDC_A\n Create = \"S\", 1, 1, 50, 20, 0\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Radio, IDC_A\n Create = \"R\", 1, 1, 50, 20, 12, XKEY_BOGUS, 0\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Checkbox, IDC_A\n Create = \"C\", 1, 1, 50, 20, 12, NULL\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Listbox, IDC_A\n Create = 1, 1, 100, 80, 16, 0\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Combobox, IDC_A\n Create = 1, 1, 100, 20, 80, NULL, 0, XGUI_BOGUS\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Groupbox, IDC_A\n Create = \"G\", 1, 1, 100\n}\n",
     "Unable to get the create data for \"IDC_A\""},
    {"{ = Edit, IDC_A\n Create = \"E\", 1, 1, 100, 20, many, 0\n}\n",
     "Unable to get the cntrl create data for \"IDC_A\""},
    {"{ = MultiEdit, IDC_A\n Create = \"M\", 1, 1, 100, 60, 40, 0, XGUI_BOGUS\n}\n",
     "Unable to get the cntrl create data for \"IDC_A\""},
    // Lengths a script gives an edit are checked before anything is allocated for them.
    {"{ = Edit, IDC_A\n Create = \"E\", 1, 1, 100, 20, 2000000000, 0\n}\n",
     "Unable to get the cntrl create data for \"IDC_A\""},
    {"{ = MultiEdit, IDC_A\n Create = \"\\n\\n\\n\", 1, 1, 100, 60, 300000, 0\n}\n",
     "Unable to get the cntrl create data for \"IDC_A\""},
    // The list and combo boxes refuse rows they could not lay out.
    {"{ = Listbox, IDC_A\n Create = 1, 1, 100, 80, 0, 0, 0\n}\n",
     "CListbox::Create: row height below 1"},
    {"{ = Combobox, IDC_A\n Create = 1, 1, 100, 2, 80, NULL, 0\n}\n",
     "CCombobox::Create: height of 2 or less"},
    // A group box holds radio buttons only, named as the script writes them.
    {"{ = Groupbox, IDC_A\n Create = \"G\", 1, 1, 100, 80, 0\n"
     " { = checkBOX, IDC_B\n  Create = \"C\", 1, 1, 50, 20, 12, NULL, 0\n }\n}\n",
     "Unable to add a checkBOX to a groupbox"},
    {"{ = Groupbox, IDC_A\n Create = \"G\", 1, 1, 100, 80, 0\n"
     " CreateStatic = IDC_B, \"S\", 1, 1, 50, 20, 0\n}\n",
     "Unable to add a CreateStatic to a groupbox"},
    // A nested control that fails fails its container, after rows that were built.
    {"{ = Listbox, IDC_A\n Create = 1, 1, 100, 80, 16, 0, 0\n Text = \"T\"\n"
     " { = Button, IDC_B\n  Create = \"B\", 0, 0, 50, 16, NULL, 0\n }\n"
     " { = Static, IDC_B\n }\n}\n",
     "\"Create\" keyword missing for static cntrl"},
    {"{ = Combobox, IDC_A\n Create = 1, 1, 100, 20, 80, NULL, 0\n"
     " { = Listbox, IDC_B\n  Create = 1, 1, 100, 80, 16, 0, 0\n"
     "  { = Button, IDC_B\n   Create = \"B\", 0, 0, 50, 16, NULL, 0\n  }\n"
     "  { = Up, IDC_B\n  }\n }\n}\n",
     "Unknown window control type (Up)"},
    // The common keys, named after the control and its type.
    {"{ = Button, IDC_A\n Create = \"B\", 1, 1, 50, 20, NULL, 0\n"
     " Bitmap = BM_NO, BM_NO, BM_NO, BM_NO\n}\n",
     "Unable to get the Bitmap's in the \"IDC_A\" button ctrl"},
    {"{ = Button, IDC_A\n Create = \"B\", 1, 1, 50, 20, NULL, 0\n"
     " AnimBitmap = ANM_NO, XGUI_RELEASED, ANIM_LOOP\n}\n",
     "Unable to get the AnimBitmap's in the \"IDC_A\" button ctrl"},
    {"{ = Static, IDC_A\n Create = \"S\", 1, 1, 50, 20, 0\n TextBufferSize = many\n}\n",
     "Unable to get the buffer size in the \"IDC_A\" static ctrl"},
    {"{ = Progress, IDC_A\n Create = 1, 1, 50, 10, 0\n Font = FNT_NO\n}\n",
     "Unable to get the font in the \"IDC_A\" progress ctrl"},
    {"{ = Timeout, IDC_A\n Create = 1, 1, 40, 40, 20, 20, 18, 0\n TextColor = mauve\n}\n",
     "Unable to get the text color in the \"IDC_A\" timeout ctrl"},
    {"{ = Slider, IDC_A\n Create = 1, 1, 16, 100, 0, 10, 0, 1, 0\n"
     " Colors = COL8, COL8, COL2, COL8\n}\n",
     "Unable to get color nr 2 in the \"IDC_A\" slider ctrl"},
    {"{ = Button, IDC_A\n Create = \"B\", 1, 1, 50, 20, NULL, 0\n Alpha = half\n}\n",
     "Unable to get the alpha value for \"IDC_A\" button ctrl"},
    {"{ = Edit, IDC_A\n Create = \"E\", 1, 1, 100, 20, 10, 0\n Font = FNT_NO\n}\n",
     "Unable to get the font in the \"IDC_A\" edit ctrl"},
    {"{ = MultiEdit, IDC_A\n Create = \"M\", 1, 1, 100, 60, 40, 0\n Alpha = x\n}\n",
     "Unable to get the alpha value for \"IDC_A\" multiedit ctrl"},
    {"{ = Listbox, IDC_A\n Create = 1, 1, 100, 80, 16, 0, 0\n TextColor = mauve\n}\n",
     "Unable to get the text color in the \"IDC_A\" listbox ctrl"},
    {"{ = Combobox, IDC_A\n Create = 1, 1, 100, 20, 80, NULL, 0\n"
     " Colors = COL8, COL2, COL8, COL8\n}\n",
     "Unable to get color nr 1 in the \"IDC_A\" combobox ctrl"},
    {"{ = Groupbox, IDC_A\n Create = \"G\", 1, 1, 100, 80, 0\n"
     " { = Radio, IDC_B\n  Create = \"R\", 1, 1, 50, 20, 12, NULL, 0\n"
     "  Bitmap = BM_NO, BM_NO, BM_NO, BM_NO\n }\n}\n",
     "Unable to get the Bitmap's in the \"IDC_B\" radio button ctrl"},
    {"{ = Checkbox, IDC_A\n Create = \"C\", 1, 1, 50, 20, 12, NULL, 0\n"
     " TextBufferSize = 2000000000\n}\n",
     "Unable to get the buffer size in the \"IDC_A\" checkbox ctrl"},
    {"{ = Scrolltext, IDC_A\n Create = \"S\", 1, 1, 50, 20, 1, 0\n Font = FNT_NO\n}\n",
     "Unable to get the font in the \"IDC_A\" scrolltext ctrl"},
    // A box's caption.
    {"{ = Checkbox, IDC_A\n Create = \"C\", 1, 1, 50, 20, 12, NULL, 0\n"
     " { = Caption\n  Flags = CNTRL_BOGUS\n }\n}\n",
     "Unable to get the flags for \"IDC_A\" textfield"},
    {"{ = Radio, IDC_A\n Create = \"R\", 1, 1, 50, 20, 12, NULL, 0\n"
     " { = Caption\n  Font = FNT_NO\n }\n}\n",
     "Unable to get the font in the \"IDC_A\" static ctrl"},
    // The slider's parts.
    {"{ = Slider, IDC_A\n Create = 1, 1, 16, 100, 0, 10, 0, 1, 0\n"
     " { = Up\n  Flags = CNTRL_BOGUS\n }\n}\n",
     "Unable to get the flags for \"IDC_A\" up button"},
    {"{ = Slider, IDC_A\n Create = 1, 1, 16, 100, 0, 10, 0, 1, 0\n"
     " { = Down\n  Flags = CNTRL_BOGUS\n }\n}\n",
     "Unable to get the flags for \"IDC_A\" down button"},
    {"{ = Slider, IDC_A\n Create = 1, 1, 16, 100, 0, 10, 0, 1, 0\n"
     " { = Drag\n  Flags = CNTRL_EXTRUDED\n  Font = FNT_NO\n }\n}\n",
     "Unable to get the font in the \"IDC_A\" button ctrl"},
    {"{ = Slider, IDC_A\n Create = 1, 1, 16, 100, 0, 10, 0, 1, 0\n"
     " { = Drag\n  Flags = CNTRL_BOGUS\n }\n}\n",
     "Unable to get the flags for \"IDC_A\" drag button"},
};

// Fixture that builds the IDD_TEST window from one fragment at a time on top of kBase.
class DialogFailTest : public DialogTest {
protected:
  // Imports the base script with `body` as window IDD_TEST, after the usual "Create" item
  // unless the body is about that item.
  void Script(const std::string& body) {
    // The match needs the blank after "Create", so "CreateStatic = ..." still gets kWin first.
    // Without this check, a fragment's own Create would follow a second one from kWin. The "Other
    // = 1" fragment would then no longer lack a Create item and could not reach its error.
    const bool ownCreate = body.starts_with("Create ") || body.starts_with("Other");
    std::string text = kBase;
    // Chunk order: header, then kWin if used, then the fragment, then the closing brace. Nested
    // chunks inside the fragment therefore stay inside IDD_TEST.
    text.append("{ = Window, IDD_TEST\n").append(ownCreate ? "" : kWin).append(body).append("}\n");
    // Import must accept every fragment, so each fault shows up only when CDialog::Create reads
    // the chunk. An ASSERT here returns from Script alone, and the test goes on.
    ASSERT_EQ(res->Import(text.c_str()), 1);
  }
};

// Runs every fragment against the same two windows and checks the window list after each failed
// Create and after its Destroy.
TEST_F(DialogFailTest, EachBadFragmentGivesItsTextAndLeavesTheWindowsAsTheyWere) {
  // Windows 5 and 6 make the list non-empty, so a failed dialog that removed or reordered other
  // entries would show in the comparison.
  Add(5, 0, 0, 50, 50);
  Add(6, 60, 0, 50, 50);
  // Snapshot taken once; every fragment is compared against it, so a leak from one fragment also
  // fails all the later ones.
  const std::vector<XLONG> before = Order();
  for (const TBadFragment& f : kBadFragments) {
    // A failure message then names the fragment body, since the loop gives no other clue which
    // entry broke.
    SCOPED_TRACE(f.body);
    // Re-imports into the same res each pass. The fragment is always the IDD_TEST window, so each
    // Create reads the latest import.
    Script(f.body);
    // Clears the error object before Create, so the compared text is the one this Create leaves.
    xGetErrorObject()->Clear();
    CDialog dlg;
    // Create returns 0 on failure. Record with `this` as data is the owner callback that any stray
    // message would reach.
    EXPECT_EQ(dlg.Create(res.get(), Id("IDD_TEST"), Record, 0, this), 0);
    // For nested fragments the text is the innermost failure, e.g. the static inside the listbox,
    // not a message about the listbox itself.
    EXPECT_EQ(LastError(), f.text);
    // A failed Create must leave no entry for IDD_TEST in the manager's list.
    EXPECT_EQ(Order(), before);
    // Destroy of a dialog whose Create failed still returns 1.
    EXPECT_EQ(dlg.Destroy(), 1);
    // Destroy must not remove windows 5 and 6, which share no id with the dialog.
    EXPECT_EQ(Order(), before);
  }
  // Checked after all fragments: no failed dialog sent its owner anything.
  EXPECT_TRUE(events.empty());
}

// Covers the two errors raised before any window chunk is read.
TEST_F(DialogFailTest, UnknownIdsAndMissingWindows) {
  // An empty body still gets kWin, so IDD_TEST is a valid window here; only the ids passed below
  // are at fault.
  Script("");
  CDialog dlg;
  // 999 is not defined in kBase.
  EXPECT_EQ(dlg.Create(res.get(), 999, Record, 0, this), 0);
  EXPECT_EQ(LastError(), "Unknown id");
  // IDD_NOWINDOW resolves to 101, but the script has no window chunk for it.
  EXPECT_EQ(dlg.Create(res.get(), Id("IDD_NOWINDOW"), Record, 0, this), 0);
  EXPECT_EQ(LastError(), "Unable to find specified window in the resource data");
  // No Add was done in this test, so both failures must leave the list empty.
  EXPECT_TRUE(Order().empty());
}

// A control built before the failing one stays with the dialog until Destroy.
TEST_F(DialogFailTest, ControlsBuiltBeforeAFailureGoWithDestroy) {
  // The button is built first; the static after it lacks "Create" and fails the dialog.
  Script(
      "{ = Button, IDC_A\n Create = \"B\", 1, 1, 50, 20, NULL, 0\n}\n"
      "{ = Static, IDC_B\n}\n");
  CDialog dlg;
  EXPECT_EQ(dlg.Create(res.get(), Id("IDD_TEST"), Record, 0, this), 0);
  // The button built before the failure is still found by id after Create returned 0.
  EXPECT_NE(dlg.GetCtrl(Id("IDC_A")), nullptr);
  EXPECT_EQ(dlg.GetCtrl(Id("IDC_B")), nullptr);
  // NumCntrls reports 0 for the failed dialog even though GetCtrl still finds IDC_A.
  EXPECT_EQ(dlg.NumCntrls(), 0);
  EXPECT_EQ(dlg.Destroy(), 1);
  // Destroy drops the control kept from the failed Create.
  EXPECT_EQ(dlg.GetCtrl(Id("IDC_A")), nullptr);
}

}  // namespace
