// The options dialog bound to the store, on the SDL window of the dummy driver: clicks pushed
// as SDL events reach the controls through the frame loop, and OK, cancel and Revert move the
// values between the dialog, the store and the file.
#include <filesystem>

#include "corvex/tests/gui/input_fixture.h"
#include "std/main/options.h"

class OptionsDialogTest : public InputTest {
protected:
  static constexpr XLONG kDialog = 2001;
  static constexpr XLONG kOk = 101;
  static constexpr XLONG kCancel = 106;
  static constexpr XLONG kNotAnOption = 102;
  static constexpr XLONG kFullScreen = 420101;

  void SetUp() override {
    InputTest::SetUp();
    screen = Dib(800, 600, 24);
    std::filesystem::create_directory_symlink(CORVEX_STAGE_DIR "/xrs", "xrs");
    ASSERT_EQ(defaults.Load("xrs/default.xrs"), 1) << LastError();
    const std::string script = std::string(std::getenv("CORVEX_TEST_SRC")) +
                               "/corvex/tests/client/scripts/options_dialog.xrs";
    ASSERT_EQ(program.Load(script.c_str()), 1) << LastError();
    // The pointer's first move only tells where it was.
    Motion(0, 0);
    xHandler();
  }
  void TearDown() override {
    options.Exit();
    program.Free();
    defaults.Free();
    InputTest::TearDown();
  }

  // A left click in the middle of control `id` of the open dialog, one event a frame.
  void Click(XLONG id) {
    CDialog* d = options.GetDialog();
    ASSERT_NE(d, nullptr);
    CControlBase* c = d->GetCtrl(id);
    ASSERT_NE(c, nullptr) << id;
    XLONG cx = 0, cy = 0, w = 0, h = 0;
    c->GetPos(cx, cy);
    c->GetSize(w, h);
    // A check box or radio takes the click on its box, at its left.
    const XLONG boxX = id == kOk || id == kCancel ? w / 2 : 7;
    const int x = screen->windowOffsetX + d->x + cx + boxX;
    const int y = screen->windowOffsetY + d->y + cy + h / 2;
    Motion(x, y);
    xHandler();
    Button(SDL_BUTTON_LEFT, true, x, y);
    xHandler();
    Button(SDL_BUTTON_LEFT, false, x, y);
    xHandler();
    xHandler();
  }
  XLONG Selected() {
    return options.GetDialog()->GetCtrl(COptions::OPTION_SCREENMODE)->GetSelected();
  }
  XLONG State(XLONG id) { return options.GetDialog()->GetCtrl(id)->GetState(); }
  void Open() {
    ASSERT_EQ(options.ShowDialog(kDialog, kOk, kCancel, nullptr, 0, nullptr), 1) << LastError();
    xHandler();
  }

  CDibScreen* screen = nullptr;
  CResData defaults, program;
  COptions options;
};

TEST_F(OptionsDialogTest, OkStoresTheClickedValuesAndNothingReachesTheFileBeforeSave) {
  WriteFile("options.cfg", "OPT_SCREENMODE = 420100\nOPT_MUSIC = TRUE\nOPT_SOUNDFX = FALSE\n");
  const std::string before = ReadFile("options.cfg");
  ASSERT_EQ(options.Load(&program, "Main", ""), 1);
  Open();
  EXPECT_EQ(Selected(), COptions::SCREENMODE_WINDOWED);
  EXPECT_EQ(State(COptions::OPTION_MUSIC), CS_SELECTED);
  EXPECT_EQ(State(COptions::OPTION_SOUNDFX), CS_UNSELECTED);

  Click(kFullScreen);
  Click(COptions::OPTION_MUSIC);
  Click(COptions::OPTION_SOUNDFX);
  Click(kNotAnOption);
  EXPECT_EQ(Selected(), kFullScreen);
  EXPECT_EQ(State(COptions::OPTION_MUSIC), CS_UNSELECTED);
  EXPECT_EQ(options.IsDone(), 0);
  // Until OK the store keeps its values.
  XLONG v = -1;
  EXPECT_EQ(options.GetLong(COptions::OPTION_SCREENMODE, &v), 1);
  EXPECT_EQ(v, COptions::SCREENMODE_WINDOWED);

  Click(kOk);
  EXPECT_EQ(options.IsDone(), 1);
  EXPECT_EQ(options.GetLong(COptions::OPTION_SCREENMODE, &v), 1);
  EXPECT_EQ(v, kFullScreen);
  EXPECT_EQ(options.GetBool(COptions::OPTION_MUSIC, &v), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(options.GetBool(COptions::OPTION_SOUNDFX, &v), 1);
  EXPECT_EQ(v, 1);
  // The check box that is no option became none.
  EXPECT_EQ(options.GetBool(kNotAnOption, &v), 0);
  EXPECT_EQ(ReadFile("options.cfg"), before);

  ASSERT_EQ(options.Save(), 1);
  EXPECT_EQ(ReadFile("options.cfg"),
            "OPT_SCREENMODE = 420101\nOPT_MUSIC = FALSE\nOPT_SOUNDFX = TRUE\n"
            "{ = User, \"\"\n    { = Global\n    }\n    { = Main\n    }\n}\n");
}

TEST_F(OptionsDialogTest, CancelChangesNothing) {
  ASSERT_EQ(options.Load(&program, "Main", "Zunk"), 1);
  Open();
  Click(kFullScreen);
  Click(COptions::OPTION_MUSIC);
  Click(kCancel);
  EXPECT_EQ(options.IsDone(), 1);
  XLONG v = -1;
  EXPECT_EQ(options.GetLong(COptions::OPTION_SCREENMODE, &v), 1);
  EXPECT_EQ(v, COptions::SCREENMODE_WINDOWED);
  EXPECT_EQ(options.GetBool(COptions::OPTION_MUSIC, &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(std::filesystem::exists("options.cfg"));
  EXPECT_EQ(options.CloseDialog(), 1);
  EXPECT_EQ(options.GetDialog(), nullptr);
  EXPECT_EQ(options.CloseDialog(), 0);
}

TEST_F(OptionsDialogTest, RevertShowsTheFileAgain) {
  ASSERT_EQ(options.Load(&program, "Main", ""), 1);
  ASSERT_EQ(options.Save(), 1);
  Open();
  Click(kFullScreen);
  Click(COptions::OPTION_SOUNDFX);
  ASSERT_EQ(Selected(), kFullScreen);
  // Meanwhile a game wrote its own choice.
  COptions game;
  ASSERT_EQ(game.Load(&program, "JoinTable", ""), 1);
  ASSERT_EQ(game.SetBool(COptions::OPTION_MUSIC, 0), 1);
  ASSERT_EQ(game.Save(), 1);

  ASSERT_EQ(options.Revert(), 1);
  EXPECT_EQ(Selected(), COptions::SCREENMODE_WINDOWED);
  EXPECT_EQ(State(COptions::OPTION_MUSIC), CS_UNSELECTED);
  EXPECT_EQ(State(COptions::OPTION_SOUNDFX), CS_SELECTED);
  XLONG v = -1;
  EXPECT_EQ(options.GetBool(COptions::OPTION_MUSIC, &v), 1);
  EXPECT_EQ(v, 0);
}

TEST_F(OptionsDialogTest, ApplyStopsAtARadioGroupThatCannotBeStored) {
  // Without the screen mode option the group has nowhere to go.
  ASSERT_EQ(options.Load(&program, "Main", ""), 1);
  Open();
  options.MainChunk();
  options.FirstItem();
  ASSERT_EQ(options.FindItem("OPT_SCREENMODE"), 1);
  ASSERT_EQ(options.KillItem(), 1);
  EXPECT_EQ(options.ApplyDialog(), 0);
  // An owner's callback replaces the built-in one; the store's done flag is then the owner's.
  options.CloseDialog();
  static int calls = 0;
  ASSERT_EQ(options.ShowDialog(
                kDialog, kOk, kCancel,
                [](XLONG msg, XLONG, XLONG, XLONG, void*) { calls += msg == 2; }, 0, &calls),
            1);
  xHandler();
  Click(kOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(options.IsDone(), 0);
}
