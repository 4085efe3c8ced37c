// The every-type script builds: one control per chunk with its type, its "Create" values and
// every common key, the window's title bar and frame keys, and the parts a sub-chunk sets.
#include <cstdlib>

#include "corvex/tests/gui/dialog_fixture.h"

namespace {

// The types of a dialog's entries in order.
std::vector<XLONG> Types(CDialog* d) {
  std::vector<XLONG> types;
  for (d->First(); d->Exists(); d->Next()) types.push_back(d->GetGuiCtrl(-1)->type);
  return types;
}

class DialogBuildTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    sglb->bmpPicType = new CBMPPic;
    defaults = std::make_unique<CResData>();
    xGetErrorObject()->Clear();
    ASSERT_EQ(defaults->Load("xrs/default.xrs"), 1) << LastError();
    ASSERT_EQ(res->Load(SourceFile("corvex/tests/gui/scripts/everytype.xrs").c_str()), 1);
    ASSERT_EQ(LastCode(), XERR_NONE) << LastError();
    dlg = Open(Id("IDD_EVERY"));
    ASSERT_NE(dlg, nullptr) << LastError();
  }
  void TearDown() override {
    dialogs.clear();
    defaults.reset();
    DialogTest::TearDown();
  }
  template <typename T>
  T* Ctrl(const char* name) {
    return static_cast<T*>(dlg->GetCtrl(Id(name)));
  }
  // Colour `index` of the first colour set of `c`'s state `slot`.
  static TRGBA SetColour(const CControlBase* c, int slot, int index) {
    return c->colors[slot]->color[index];
  }

  std::unique_ptr<CResData> defaults;
  CDialog* dlg = nullptr;
};

TEST_F(DialogBuildTest, EveryChunkBecomesItsControl) {
  std::vector<std::pair<XLONG, std::string>> entries;
  for (dlg->First(); dlg->Exists(); dlg->Next()) {
    const TGuiCtrl* e = dlg->GetGuiCtrl(-1);
    ASSERT_NE(e->control, nullptr);
    entries.push_back({e->type, res->GetResName(e->id)});
  }
  using E = std::pair<XLONG, std::string>;
  EXPECT_EQ(entries, (std::vector<E>{{XGUI_STATIC, "IDC_LABEL"},
                                     {XGUI_STATIC, "IDC_STATIC"},
                                     {XGUI_BUTTON, "IDC_BUTTON"},
                                     {XGUI_PROGRESS, "IDC_PROGRESS"},
                                     {XGUI_TIMEOUT, "IDC_TIMEOUT"},
                                     {XGUI_SLIDER, "IDC_SLIDER"}}));
  // Placed inside the window below its title bar, with the script's texts and hot keys.
  auto* label = Ctrl<CStatic>("IDC_LABEL");
  EXPECT_STREQ(label->text, "Every control type");
  XLONG x = 0, y = 0, w = 0, h = 0;
  label->GetPos(x, y);
  label->GetSize(w, h);
  EXPECT_EQ((std::vector<XLONG>{x, y, w, h}), (std::vector<XLONG>{10, 6 + 16, 200, 16}));
  auto* button = Ctrl<CButton>("IDC_BUTTON");
  EXPECT_STREQ(button->text, "Press");
  EXPECT_EQ(button->hotkey, 'P');
  EXPECT_EQ(button->GetID(), Id("IDC_BUTTON"));
  auto* slider = Ctrl<CSlider>("IDC_SLIDER");
  XLONG minimum = 0, maximum = 0, page = 0;
  slider->GetRange(minimum, maximum, page);
  EXPECT_EQ((std::vector<XLONG>{minimum, maximum, page}), (std::vector<XLONG>{0, 100, 10}));
  auto* timeout = Ctrl<CTimeout>("IDC_TIMEOUT");
  EXPECT_EQ((std::vector<XLONG>{timeout->centreX, timeout->centreY, timeout->radius}),
            (std::vector<XLONG>{24, 24, 22}));
}

TEST_F(DialogBuildTest, CommonKeysReachTheirControls) {
  // Font, text colour, colour sets and alpha.
  auto* text = Ctrl<CStatic>("IDC_STATIC");
  EXPECT_EQ(text->font, res->GetFont("bold"));
  EXPECT_EQ(text->textColor, TRGBA(255, 255, 0, 0));
  for (int slot = 0; slot < 4; slot++) EXPECT_EQ(SetColour(text, slot, 1), TRGBA(90, 90, 200, 0));
  EXPECT_EQ(text->alpha, 60);
  EXPECT_TRUE(text->GetFlags() & CF_TRANSLUCENT);
  // An animation for the hover state.
  auto* button = Ctrl<CButton>("IDC_BUTTON");
  EXPECT_EQ(button->font, res->GetFont("text"));
  ASSERT_NE(button->anims[CControlBase::StateSlot(CS_HOVER)], nullptr);
  EXPECT_EQ(button->anims[CControlBase::StateSlot(CS_HOVER)]->interval, 100u);
  EXPECT_EQ(button->GetFlags() & (CF_BITMAP | CF_ANIM_HOVER), CF_BITMAP | CF_ANIM_HOVER);
  // An owned text buffer.
  EXPECT_EQ(dlg->GetTextBufferSize(Id("IDC_PROGRESS")), 8);
  // Four state bitmaps.
  auto* timeout = Ctrl<CTimeout>("IDC_TIMEOUT");
  EXPECT_TRUE(timeout->GetFlags() & CF_BITMAP);
  EXPECT_EQ(timeout->bitmaps[0], res->GetBm("knob_normal"));
  EXPECT_EQ(timeout->bitmaps[3], res->GetBm("knob_disabled"));
}

TEST_F(DialogBuildTest, WindowAndSubChunkKeysSetTheParts) {
  EXPECT_TRUE(dlg->titlebar->GetFlags() & CF_BEVEL);
  EXPECT_TRUE(dlg->frame->GetFlags() & CF_BEVEL);
  EXPECT_EQ(SetColour(dlg->frame, 2, 1), TRGBA(120, 120, 230, 0));
  EXPECT_EQ(SetColour(dlg->frame, 0, 1), TRGBA(90, 90, 200, 0));
  auto* slider = Ctrl<CSlider>("IDC_SLIDER");
  // "Flags" replaces the low sixteen bits of a part's flags.
  EXPECT_EQ(slider->less.GetFlags() & 0xFFFF, CF_BEVEL | CF_BITMAP);
  EXPECT_EQ(slider->less.bitmaps[1], res->GetBm("knob_pressed"));
  EXPECT_EQ(slider->more.GetFlags() & 0xFFFF, CF_BEVEL);
  EXPECT_EQ(SetColour(&slider->thumb, 1, 1), TRGBA(120, 120, 230, 0));
}

TEST_F(DialogBuildTest, DrawsAndTakesClicksThenFreesClean) {
  for (int i = 0; i < 3; i++) {
    screen->FlipPage();
    screen->ClearBuffer();
  }
  Click(10, 10);
  dialogs.clear();
  res->Free();
  defaults->Free();
  screen->FlipPage();
  screen->ClearBuffer();
  EXPECT_TRUE(Order().empty());
}

// The packed form builds the same dialog. Every script of data/ and of the tests, text and
// packed, also seeds the dialog fuzz target.
TEST_F(DialogBuildTest, APackedScriptBuildsTheSameDialog) {
  std::vector<std::string> scripts;
  for (const char* folder : {"data/xrs", "corvex/tests/gui/scripts"})
    for (const auto& e : std::filesystem::directory_iterator(SourceFile(folder)))
      if (e.path().extension() == ".xrs") scripts.push_back(e.path());
  for (const std::string& script : scripts) {
    const std::string command = CORVEX_TOOLS_DIR "/respack '" + script + "' packed.xrs";
    ASSERT_EQ(std::system(command.c_str()), 0) << script;
    CorvexFuzzSeed("dialog", ReadFile(script));
    CorvexFuzzSeed("dialog", ReadFile("packed.xrs"));
  }
  const std::string every = SourceFile("corvex/tests/gui/scripts/everytype.xrs");
  ASSERT_EQ(std::system((CORVEX_TOOLS_DIR "/respack '" + every + "' packed.xrs").c_str()), 0);
  CResData packed;
  ASSERT_EQ(packed.Load("packed.xrs"), 1) << LastError();
  CDialog again;
  ASSERT_EQ(again.Create(&packed, Id("IDD_EVERY"), nullptr, XDLG_HIDDEN, nullptr), 1)
      << LastError();
  EXPECT_EQ(Types(&again), Types(dlg));
  EXPECT_EQ(again.NumCntrls(), dlg->NumCntrls());
}

}  // namespace
