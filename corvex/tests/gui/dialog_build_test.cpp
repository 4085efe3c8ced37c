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
  // A nested control's entry comes before its container's.
  EXPECT_EQ(entries, (std::vector<E>{{XGUI_STATIC, "IDC_LABEL"},
                                     {XGUI_STATIC, "IDC_STATIC"},
                                     {XGUI_BUTTON, "IDC_BUTTON"},
                                     {XGUI_CHECKBOX, "IDC_CHECK"},
                                     {XGUI_EDIT, "IDC_EDIT"},
                                     {XGUI_MULTIEDIT, "IDC_MEMO"},
                                     {XGUI_RADIO, "IDC_RADIO1"},
                                     {XGUI_RADIO, "IDC_RADIO2"},
                                     {XGUI_GROUPBOX, "IDC_GROUP"},
                                     {XGUI_BUTTON, "IDC_LISTBUTTON"},
                                     {XGUI_LISTBOX, "IDC_LIST"},
                                     {XGUI_COMBOBOX, "IDC_COMBO"},
                                     {XGUI_SCROLLTEXT, "IDC_SCROLL"},
                                     {XGUI_PROGRESS, "IDC_PROGRESS"},
                                     {XGUI_TIMEOUT, "IDC_TIMEOUT"},
                                     {XGUI_SLIDER, "IDC_SLIDER"}}));
  // Placed inside the window below its title bar, with the script's texts and hot keys.
  auto* label = Ctrl<CStatic>("IDC_LABEL");
  EXPECT_STREQ(label->text, "Every control type");
  XLONG x = 0, y = 0, w = 0, h = 0;
  label->GetPos(x, y);
  label->GetSize(w, h);
  EXPECT_EQ((std::vector<XLONG>{x, y, w, h}), (std::vector<XLONG>{10, 4 + 16, 200, 18}));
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

// Each control takes its "Create" values in its own order, and the optional state after them.
TEST_F(DialogBuildTest, EachTypeTakesItsCreateValues) {
  auto* check = Ctrl<CCheckbox>("IDC_CHECK");
  EXPECT_STREQ(check->text, "Sound");
  EXPECT_EQ(check->hotkey, 'S');
  EXPECT_EQ(check->boxSize, 14);
  EXPECT_EQ(check->GetFlags() & 0x104, 0x104);
  ASSERT_NE(check->label, nullptr);
  auto* edit = Ctrl<CEdit>("IDC_EDIT");
  EXPECT_EQ(edit->maxLength, 32);
  EXPECT_STREQ(dlg->GetTextBuffer(Id("IDC_EDIT"), 0), "");
  EXPECT_EQ(edit->font, res->GetFont("text"));
  auto* memo = Ctrl<CMultiEdit>("IDC_MEMO");
  EXPECT_EQ(memo->maxLineLength, 64);
  EXPECT_STREQ(memo->GetTextOnLine(1), "First line");
  EXPECT_EQ(memo->GetState(), CS_DISABLED);
  auto* combo = Ctrl<CCombobox>("IDC_COMBO");
  EXPECT_EQ((std::vector<XLONG>{combo->Rows(), combo->dropHeight, combo->hotkey}),
            (std::vector<XLONG>{3, 80, 'O'}));
  EXPECT_STREQ(combo->RowAt(2)->text, "Green");
  auto* scroll = Ctrl<CScrollText>("IDC_SCROLL");
  EXPECT_EQ(scroll->pixPerFrame, 2);
  EXPECT_NE(std::string(scroll->scrollText).find("Welcome to the table"), std::string::npos);
}

// Radio buttons join their group box, which keeps the first selected; a list box holds its
// three text lines and the nested button as the fourth, which the dialog also finds by id.
TEST_F(DialogBuildTest, NestedControlsJoinTheirContainers) {
  auto* group = Ctrl<CGroupbox>("IDC_GROUP");
  auto* left = Ctrl<CRadiobutton>("IDC_RADIO1");
  auto* right = Ctrl<CRadiobutton>("IDC_RADIO2");
  EXPECT_EQ(group->radios.GetNumNodes(), 2);
  EXPECT_EQ(left->group, group);
  EXPECT_EQ(right->group, group);
  EXPECT_EQ(group->GetSelected(), Id("IDC_RADIO1"));
  XLONG gx = 0, gy = 0, rx = 0, ry = 0;
  group->GetPos(gx, gy);
  right->GetPos(rx, ry);
  EXPECT_EQ((std::vector<XLONG>{rx - gx, ry - gy}), (std::vector<XLONG>{10, 40}));

  auto* list = Ctrl<CListbox>("IDC_LIST");
  ASSERT_EQ(list->Rows(), 4);
  EXPECT_STREQ(list->RowAt(1)->text, "One");
  EXPECT_STREQ(list->RowAt(3)->text, "Three");
  EXPECT_EQ(list->RowAt(4), dlg->GetCtrl(Id("IDC_LISTBUTTON")));
  EXPECT_STREQ(list->RowAt(4)->text, "Four");
  EXPECT_EQ(list->fieldHeight, 18);

  // The owner hears of a radio chosen with a click.
  XLONG ox = 0, oy = 0;
  right->GetPos(ox, oy);
  Click(dlg->x + ox + 4, dlg->y + oy + 4);
  EXPECT_EQ(group->GetSelected(), Id("IDC_RADIO2"));
  const TDlgEvent chosen{GUIMSG_SELECTED, Id("IDD_EVERY"), Id("IDC_RADIO2"), 0};
  EXPECT_NE(std::find(events.begin(), events.end(), chosen), events.end());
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
  // A "Caption" sets the low flags and the common keys of a box's label.
  auto* check = Ctrl<CCheckbox>("IDC_CHECK");
  EXPECT_EQ(check->label->GetFlags() & 0xFFFF, CF_ALIGN_Y);
  EXPECT_EQ(check->label->textColor, TRGBA(255, 255, 255, 0));
  EXPECT_EQ(Ctrl<CRadiobutton>("IDC_RADIO2")->label->font, res->GetFont("bold"));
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
