// A quick click: the press and its release (and the move there) reach the window before one
// frame, as a touchpad tap or `xdotool click` delivers them. Each control of the every-type
// dialog must take it as a click, as it takes one whose events come a frame apart.
#include <filesystem>
#include <memory>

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
    static_cast<QuickClickTest*>(data)->heard.push_back({msg, a});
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
  bool Heard(XLONG msg, XLONG id) const {
    for (const auto& [m, a] : heard)
      if (m == msg && a == id) return true;
    return false;
  }

  CDibScreen* screen = nullptr;
  std::unique_ptr<CResData> defaults, res;
  CDialog dialog;
  std::vector<std::pair<XLONG, XLONG>> heard;  // message and control id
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

}  // namespace
