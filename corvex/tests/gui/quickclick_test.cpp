// A quick click: the press and its release (and the move there) reach the window before one
// frame, as a touchpad tap or `xdotool click` delivers them. Each control of the every-type
// dialog must take it as a click, as it takes one whose events come a frame apart. The mouse
// wheel, as the window system delivers it, scrolls what lies under the pointer.
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "corvex/tests/gui/input_fixture.h"

namespace {

class QuickClickTest : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    screen = Dib(640, 480, 24);
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::filesystem::create_directory_symlink(build / "stage" / "xrs", "xrs");
    defaults = std::make_unique<CResData>();
    ASSERT_EQ(defaults->Load("xrs/default.xrs"), 1) << LastError();
    res = std::make_unique<CResData>();
    const std::string script =
        std::string(std::getenv("CORVEX_TEST_SRC")) + "/corvex/tests/gui/scripts/everytype.xrs";
    ASSERT_EQ(res->Load(script.c_str()), 1) << LastError();
    ASSERT_EQ(dialog.Create(res.get(), Id("IDD_EVERY"), Record, 0, this), 1) << LastError();
    // The pointer's first move only tells where it was.
    Motion(0, 0);
    Frame();
  }
  void TearDown() override {
    dialog.Destroy();
    res.reset();
    defaults.reset();
    InputTest::TearDown();
  }
  XLONG Id(const char* name) {
    XLONG id = -1;
    EXPECT_EQ(res->GetResId(name, &id), 1) << name;
    return id;
  }
  static void Record(XLONG msg, XLONG, XLONG a, XLONG, void* data) {
    auto* self = static_cast<QuickClickTest*>(data);
    self->heard.push_back({msg, a});
    // What a Save button's owner would store.
    if (msg == GUIMSG_RELEASED && a == self->Id("IDC_BUTTON"))
      self->editAtRelease = self->TextOf("IDC_EDIT");
  }
  std::string TextOf(const char* name) {
    CControlBase* c = dialog.GetCtrl(Id(name));
    const char* t = c ? c->GetTextBuffer(0) : nullptr;
    return t ? t : "";
  }
  // Letters and Backspace ('\b') as the keyboard sends them: down, the text it typed, up; the
  // last key is left down when `holdLast`.
  static SDL_Scancode Type(const char* keys, bool holdLast = false) {
    SDL_Scancode s = SDL_SCANCODE_UNKNOWN;
    for (const char* k = keys; *k; k++) {
      const bool letter = std::isalpha(static_cast<unsigned char>(*k));
      s = letter ? static_cast<SDL_Scancode>(SDL_SCANCODE_A + (std::tolower(*k) - 'a'))
                 : SDL_SCANCODE_BACKSPACE;
      Key(s, true);
      if (letter) Text(std::string(1, *k).c_str());
      if (!holdLast || k[1]) Key(s, false);
    }
    return s;
  }
  // Events read and routed as one frame does.
  static void Frame() {
    Pump();
    glb->winCtrl->GuiMsgHandler();
  }
  // The window point at (dx, dy) in control `name`.
  std::pair<int, int> At(const char* name, XLONG dx, XLONG dy) {
    CControlBase* c = dialog.GetCtrl(Id(name));
    EXPECT_NE(c, nullptr) << name;
    XLONG cx = 0, cy = 0;
    c->GetPos(cx, cy);
    return {screen->windowOffsetX + dialog.x + cx + dx, screen->windowOffsetY + dialog.y + cy + dy};
  }
  // The move there, the press and the release, all before one frame.
  void QuickClick(const char* name, XLONG dx, XLONG dy) {
    const auto [x, y] = At(name, dx, dy);
    Motion(x, y);
    Button(SDL_BUTTON_LEFT, true, x, y);
    Button(SDL_BUTTON_LEFT, false, x, y);
    Frame();
  }
  // Notches of the wheel (positive away from the player) with the pointer at control `name`; a
  // flipped ("natural") wheel reports them the other way round and says so.
  void Wheel(const char* name, XLONG dx, XLONG dy, int notches, bool flipped = false) {
    const auto [x, y] = At(name, dx, dy);
    Motion(x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = flipped ? -notches : notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    Push(e);
    Frame();
  }
  bool Heard(XLONG msg, XLONG id) const {
    for (const auto& [m, a] : heard)
      if (m == msg && a == id) return true;
    return false;
  }

  CDibScreen* screen = nullptr;
  std::unique_ptr<CResData> defaults, res;
  CDialog dialog;
  std::vector<std::pair<XLONG, XLONG>> heard;  // message and control id
  std::string editAtRelease;                   // the edit's text when the button was released
};

TEST_F(QuickClickTest, APressAndItsReleaseInOneFrameClick) {
  // The button tells its owner it was released on it.
  QuickClick("IDC_BUTTON", 20, 12);
  EXPECT_TRUE(Heard(GUIMSG_RELEASED, Id("IDC_BUTTON")));
  // The check box ticks (its box is 14 pixels at the top left).
  auto* check = static_cast<CCheckbox*>(dialog.GetCtrl(Id("IDC_CHECK")));
  ASSERT_EQ(check->GetState(), CS_UNSELECTED);
  QuickClick("IDC_CHECK", 7, 7);
  EXPECT_EQ(check->GetState(), CS_SELECTED);
  EXPECT_TRUE(Heard(GUIMSG_SELECTED, Id("IDC_CHECK")));
  // The second radio button is chosen in its group.
  auto* group = static_cast<CGroupbox*>(dialog.GetCtrl(Id("IDC_GROUP")));
  ASSERT_EQ(group->GetSelected(), Id("IDC_RADIO1"));
  QuickClick("IDC_RADIO2", 7, 7);
  EXPECT_EQ(group->GetSelected(), Id("IDC_RADIO2"));
  // The list's second row (18 pixels a row) is selected.
  auto* list = static_cast<CListbox*>(dialog.GetCtrl(Id("IDC_LIST")));
  ASSERT_EQ(list->GetSelected(), 1);
  QuickClick("IDC_LIST", 30, 18 + 9);
  EXPECT_EQ(list->GetSelected(), 2);
  // The edit takes the keyboard.
  QuickClick("IDC_EDIT", 30, 11);
  EXPECT_EQ(dialog.GetFocus(), dialog.GetCtrl(Id("IDC_EDIT")));
  // Every control is back at rest: no press is left hanging.
  auto* button = dialog.GetCtrl(Id("IDC_BUTTON"));
  EXPECT_NE(button->GetState(), CS_PRESSED);
}

// Two quick clicks on the check box in one frame tick it and take the tick off again; a press
// with no window shown, when a dialog appears under the pointer later, clicks nothing.
TEST_F(QuickClickTest, EveryClickCountsAndNoneIsKeptForLater) {
  auto* check = static_cast<CCheckbox*>(dialog.GetCtrl(Id("IDC_CHECK")));
  const auto [x, y] = At("IDC_CHECK", 7, 7);
  Motion(x, y);
  for (int i = 0; i < 2; i++) {
    Button(SDL_BUTTON_LEFT, true, x, y);
    Button(SDL_BUTTON_LEFT, false, x, y);
  }
  Frame();
  EXPECT_EQ(check->GetState(), CS_UNSELECTED);
  EXPECT_TRUE(Heard(GUIMSG_SELECTED, Id("IDC_CHECK")));
  EXPECT_TRUE(Heard(GUIMSG_UNSELECTED, Id("IDC_CHECK")));

  heard.clear();
  glb->winCtrl->RemoveWindow(&dialog);
  Button(SDL_BUTTON_LEFT, true, x, y);
  Button(SDL_BUTTON_LEFT, false, x, y);
  Frame();
  ASSERT_EQ(glb->winCtrl->AddWindow(&dialog, Record, this), 1);
  Frame();
  EXPECT_EQ(check->GetState(), CS_UNSELECTED);
  EXPECT_TRUE(heard.empty());
}

// Keys typed fast and a click at once reach the window in one frame: the keys go to the field
// that had the focus when they were typed, all of them before the click, as a player typing a
// name and clicking the next field or Save expects.
TEST_F(QuickClickTest, KeysTypedBeforeAClickArriveBeforeIt) {
  struct Case {
    const char* what;
    const char* typed;    // '\b' is Backspace, a key that types no text
    const char* clicked;  // the control clicked at once, and where
    XLONG dx, dy;
    const char* edit;  // the edit's text afterwards
    bool saved;        // the button's owner saw the whole text on its release
    bool held;         // the last key is still down at the click
  };
  const Case cases[] = {
      {"type then click another field", "AnnaTest", "IDC_MEMO", 30, 20, "AnnaTest", false, false},
      {"type then click Save", "jackAce", "IDC_BUTTON", 20, 12, "jackAce", true, false},
      {"type, Backspace, then click another field", "Annax\b", "IDC_MEMO", 30, 20, "Anna", false,
       false},
      // A key that types no text waits for the next event to show none followed: the click.
      {"Backspace still down at the click", "Annax\b", "IDC_MEMO", 30, 20, "Anna", false, true},
  };
  CControlBase* memo = dialog.GetCtrl(Id("IDC_MEMO"));
  ASSERT_NE(memo, nullptr);
  memo->SetState(CS_NORMAL);
  const std::string memoText = TextOf("IDC_MEMO");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuickClick("IDC_EDIT", 30, 11);
    ASSERT_EQ(dialog.GetFocus(), dialog.GetCtrl(Id("IDC_EDIT")));
    dialog.GetCtrl(Id("IDC_EDIT"))->SetText(const_cast<char*>(""));
    editAtRelease.clear();
    const SDL_Scancode last = Type(c.typed, c.held);
    QuickClick(c.clicked, c.dx, c.dy);
    if (c.held) Key(last, false);
    // The keys typed after the click, if any, take their frames.
    for (int i = 0; i < 40; i++) Frame();
    EXPECT_EQ(TextOf("IDC_EDIT"), c.edit);
    EXPECT_EQ(TextOf("IDC_MEMO"), memoText);
    if (c.saved) {
      EXPECT_EQ(editAtRelease, c.edit);
    }
  }
}

}  // namespace

// Keys typed faster than the frames come (xdotool's ten milliseconds a key, a quick typist) all
// show in the next frame, not one key a frame behind.
TEST_F(QuickClickTest, KeysTypedFasterThanTheFramesAllShowInTheNextFrame) {
  struct Case {
    const char* typed;  // '\b' is Backspace
    const char* edit;
  };
  const Case cases[] = {
      {"quicktypingtest", "quicktypingtest"}, {"annax\bb", "annab"}, {"ab\b\b\bcd", "cd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QuickClick("IDC_EDIT", 30, 11);
    ASSERT_EQ(dialog.GetFocus(), dialog.GetCtrl(Id("IDC_EDIT")));
    dialog.GetCtrl(Id("IDC_EDIT"))->SetText(const_cast<char*>(""));
    Frame();
    Type(c.typed);
    Frame();
    EXPECT_EQ(TextOf("IDC_EDIT"), c.edit);
  }
}

// The wheel scrolls the list, the open drop list and the text under the pointer three rows a
// notch, as far as their scroll bars go, and nothing that is not under it.
TEST_F(QuickClickTest, TheWheelScrollsTheListOrTextUnderThePointer) {
  auto* list = static_cast<CListbox*>(dialog.GetCtrl(Id("IDC_LIST")));
  auto* combo = static_cast<CCombobox*>(dialog.GetCtrl(Id("IDC_COMBO")));
  auto* memo = static_cast<CMultiEdit*>(dialog.GetCtrl(Id("IDC_MEMO")));
  ASSERT_TRUE(list && combo && memo);
  for (int i = 5; i <= 20; i++) {
    const std::string row = "Row " + std::to_string(i);
    list->Add(row.c_str());
    combo->Add(row.c_str());
  }
  memo->SetState(CS_NORMAL);
  std::string text;
  for (int i = 1; i <= 30; i++) text += "Line " + std::to_string(i) + "\n";
  memo->SetText(text.data());
  Frame();
  QuickClick("IDC_COMBO", 20, 11);
  ASSERT_EQ(combo->IsOpen(), 1);
  XLONG comboHeight = 0, width = 0;
  combo->GetSize(width, comboHeight);
  const auto listTop = [&] { return list->GetFirstVisible(); };
  const auto comboTop = [&] { return combo->GetFirstVisible(); };
  const auto memoTop = [&] { return memo->firstLine + 1; };
  struct Case {
    const char* what;
    const char* at;  // the control under the pointer, and where
    XLONG dx, dy;
    int notches;
    XLONG list, combo, memo;  // the first row or line each shows afterwards
    bool flipped = false;
  };
  const Case cases[] = {
      {"list, one notch towards the player", "IDC_LIST", 30, 30, -1, 4, 1, 1},
      {"list, two notches in one frame", "IDC_LIST", 30, 30, -2, 10, 1, 1},
      {"list, past its end", "IDC_LIST", 30, 30, -5, 17, 1, 1},
      {"list, back up", "IDC_LIST", 30, 30, 2, 11, 1, 1},
      {"drop list", "IDC_COMBO", 30, comboHeight + 20, -1, 11, 4, 1},
      {"the open box itself", "IDC_COMBO", 30, 11, -1, 11, 7, 1},
      {"text", "IDC_MEMO", 30, 20, -2, 11, 7, 7},
      {"text, back to its start", "IDC_MEMO", 30, 20, 9, 11, 7, 1},
      {"text, a flipped wheel", "IDC_MEMO", 30, 20, -2, 11, 7, 7, true},
      {"a button scrolls nothing", "IDC_BUTTON", 20, 12, -1, 11, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Wheel(c.at, c.dx, c.dy, c.notches, c.flipped);
    EXPECT_EQ(listTop(), c.list);
    EXPECT_EQ(list->scrollbar.GetValue(), c.list);
    EXPECT_EQ(comboTop(), c.combo);
    EXPECT_EQ(memoTop(), c.memo);
  }
}
