// The update procedure's questions as the launcher asks them: a new module (dialog 130) answered
// by its buttons, and the optional modules (dialog 170), whose ticks rewrite the status list.
#include <malloc.h>

#include <algorithm>
#include <set>

#include "corvex/core/frameloop.h"
#include "corvex/platform/testing/endsignal.h"
#include "corvex/platform/testing/fakeclock.h"
#include "corvex/tests/launcher/launcher_fixture.h"
#include "corvex/tests/support/memory_measured.h"
#include "std/fversion/fvcallbacks.h"
#include "std/fversion/fvstatus.h"
#include "std/launcher/realmode.h"

class ModulesTest : public LauncherTest {
protected:
  void SetUp() override {
    LauncherTest::SetUp();
    run = std::make_unique<CLauncher>();
    ASSERT_EQ(run->Startup(0, nullptr), 1) << LastError();
  }
  void TearDown() override {
    run.reset();
    LauncherTest::TearDown();
  }
  std::string Saved(CFVStatusList& list) {
    EXPECT_EQ(list.Save("modstatus.lst"), 1);
    return ReadFile("modstatus.lst");
  }
  // The optional modules' list while its window is open.
  static CListbox* ModuleList() {
    CDialog* d = Window(CLauncher::DLG_OLDMODULE);
    TGuiCtrl* entry = d ? d->GetGuiCtrl(171) : nullptr;
    return entry ? static_cast<CListbox*>(entry->control) : nullptr;
  }
  std::unique_ptr<CLauncher> run;
};

TEST_F(ModulesTest, NewModuleIsAnsweredByItsButtons) {
  const struct { XLONG button, answer; } cases[] = {{131, 1}, {132, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    CFrameScript script;
    std::string name, question;
    Read(script, CLauncher::DLG_NEWMODULE, 133, &name);
    Read(script, CLauncher::DLG_NEWMODULE, 134, &question);
    Click(script, CLauncher::DLG_NEWMODULE, c.button);
    XLONG answer = -1;
    EXPECT_EQ(CRealMode::CB_AskNewModule("Dice", 0, &answer), 1) << LastError();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(name, "Dice");
    EXPECT_EQ(question, "Do you want the new module Dice?");
    EXPECT_EQ(Window(CLauncher::DLG_NEWMODULE), nullptr);
  }
}

TEST_F(ModulesTest, AllModulesWantedOpensNoWindow) {
  CFVStatusList list;
  ASSERT_EQ(list.Import("modstatus = Dice, 1\nmodstatus = Cards, 1\n"), 1);
  CFrameScript script;
  EXPECT_EQ(CRealMode::CB_CheckDownload(&list), 1);
  EXPECT_EQ(script.frames, 0);
  EXPECT_EQ(Saved(list), "modstatus = Dice, 1\nmodstatus = Cards, 1\n");
}

TEST_F(ModulesTest, TicksRewriteTheStatusListInItsOrder) {
  CFVStatusList list;
  ASSERT_EQ(list.Import("modstatus = Dice, 0\nmodstatus = Cards, 1\nmodstatus = Wheel, 1\n"), 1);
  CFrameScript script;
  std::vector<std::string> rows;
  std::vector<XLONG> states;
  script.steps.push_back([&] {
    CDialog* d = Window(CLauncher::DLG_OLDMODULE);
    TGuiCtrl* entry = d ? d->GetGuiCtrl(171) : nullptr;
    if (!entry) return false;
    CListbox* box = static_cast<CListbox*>(entry->control);
    for (XLONG r = 1; r <= box->Rows(); r++) {
      const char* t = box->RowAt(r)->GetTextBuffer(0);
      rows.push_back(t ? t : "");
      states.push_back(box->RowAt(r)->GetState());
    }
    // The player ticks Dice and unticks Wheel.
    box->RowAt(1)->SetState(CS_SELECTED);
    box->RowAt(3)->SetState(CS_UNSELECTED);
    return true;
  });
  Click(script, CLauncher::DLG_OLDMODULE, 101);
  EXPECT_EQ(CRealMode::CB_CheckDownload(&list), 1) << LastError();
  EXPECT_EQ(rows, (std::vector<std::string>{"Dice", "Cards", "Wheel"}));
  EXPECT_EQ(states, (std::vector<XLONG>{CS_UNSELECTED, CS_SELECTED, CS_SELECTED}));
  EXPECT_EQ(Saved(list), "modstatus = Dice, 1\nmodstatus = Cards, 1\nmodstatus = Wheel, 0\n");
  EXPECT_EQ(Window(CLauncher::DLG_OLDMODULE), nullptr);
}

// Checking a file costs far less than a frame: the bar gets a frame after each stretch of checking
// as long as the check's pace, however many files a list names, not a frame for every file once a
// frame takes longer to draw than half that pace.
TEST_F(ModulesTest, CheckingManyFilesDrawsFramesAtTheirPaceNotOneAFile) {
  // Each frame takes 20 ms to draw, as on a busy software display.
  struct SlowFrames : CMsgSys {
    SlowFrames() { RegisterMsg(this, 3, 0); }
    ~SlowFrames() override { UnRegisterMsgAll(this); }
    XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
      if (message == 3) {
        frames++;
        xTestAdvanceClock(20);
      }
      return 1;
    }
    long frames = 0;
  } drawn;
  SetMinimumFrameTime(20);
  const XLONG files = 3000;
  ASSERT_EQ(CRealMode::CB_CheckStart(1, files, 0), 1) << LastError();
  const long before = drawn.frames;
  // A tenth of a millisecond a file, as for files that are missing: 300 ms of checking.
  for (XLONG i = 0; i < files; i++) {
    if (i % 10 == 9) xTestAdvanceClock(1);
    ASSERT_EQ(CRealMode::CB_CheckProgress(), 1);
  }
  const long frames = drawn.frames - before;
  EXPECT_EQ(CRealMode::CB_CheckEnd(), 1);
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, 300 / 19 + 2) << "frames while checking " << files << " files in 300 ms";
}

// A launcher asked to end while it checks (SIGTERM, its window closed) stops the check at its next
// frame instead of checking on to the end of a list of any length.
TEST_F(ModulesTest, TheCheckStopsOnceTheLauncherIsAskedToEnd) {
  SetMinimumFrameTime(20);
  ASSERT_EQ(CRealMode::CB_CheckStart(1, 1000, 0), 1) << LastError();
  EXPECT_EQ(CRealMode::CB_CheckProgress(), 1);
  xTestSetEndSignalled(1);
  XLONG files = 0;
  for (; files < 1000 && CRealMode::CB_CheckProgress() == 1; files++) xTestAdvanceClock(1);
  xTestSetEndSignalled(0);
  EXPECT_LT(files, 100);
  EXPECT_TRUE(run->IsQuitting());
  EXPECT_EQ(CRealMode::CB_CheckEnd(), 1);
}

// A launcher asked to end at a new module's question (its window closed, SIGTERM) fails the run
// there: the module is not added, and no further question opens a window, however many follow.
TEST_F(ModulesTest, TheQuestionsStopOnceTheLauncherIsAskedToEnd) {
  const TFVAskNewModule saved = fvCallbacks.askNewModule;
  SetSysFunc_AskNewModule(CRealMode::CB_AskNewModule);
  CFVStatusList list;
  CFrameScript script;
  script.steps.push_back([] {
    if (!Window(CLauncher::DLG_NEWMODULE)) return false;
    xTestSetEndSignalled(1);
    return true;
  });
  EXPECT_EQ(FVersion_Validate_SetWantedFlag(&list, "n0", 0), 0);
  xTestSetEndSignalled(0);
  EXPECT_TRUE(run->IsQuitting());
  EXPECT_EQ(Window(CLauncher::DLG_NEWMODULE), nullptr);
  const long frames = script.frames;
  for (const char* name : {"n1", "n2", "n3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FVersion_Validate_SetWantedFlag(&list, name, 0), 0);
  }
  EXPECT_EQ(script.frames, frames);
  EXPECT_EQ(Saved(list), "");
  SetSysFunc_AskNewModule(saved);
}

// A launcher asked to end while the optional modules are listed fails the run there, the list of
// answers unchanged, instead of reading every row's answer back first.
TEST_F(ModulesTest, TheOptionalModulesListStopsOnceTheLauncherIsAskedToEnd) {
  CFVStatusList list;
  ASSERT_EQ(list.Import("modstatus = Dice, 0\nmodstatus = Cards, 1\n"), 1);
  CFrameScript script;
  script.steps.push_back([] {
    CDialog* d = Window(CLauncher::DLG_OLDMODULE);
    TGuiCtrl* entry = d ? d->GetGuiCtrl(171) : nullptr;
    if (!entry) return false;
    static_cast<CListbox*>(entry->control)->RowAt(1)->SetState(CS_SELECTED);
    xTestSetEndSignalled(1);
    return true;
  });
  EXPECT_EQ(CRealMode::CB_CheckDownload(&list), 0);
  xTestSetEndSignalled(0);
  EXPECT_TRUE(run->IsQuitting());
  EXPECT_EQ(Window(CLauncher::DLG_OLDMODULE), nullptr);
  EXPECT_EQ(Saved(list), "modstatus = Dice, 0\nmodstatus = Cards, 1\n");
}

namespace {

// A hostile map's count of optional modules.
constexpr XLONG kManyModules = 8155;

// The answers about `count` modules, every third one Yes; `flipped` rows (from 1) answered the
// other way.
std::string Answers(XLONG count, const std::set<XLONG>& flipped = {}) {
  std::string text;
  for (XLONG i = 0; i < count; i++) {
    const bool yes = (i % 3 == 0) != (flipped.count(i + 1) > 0);
    text += "modstatus = module" + std::to_string(i) + (yes ? ", 1\n" : ", 0\n");
  }
  return text;
}

}  // namespace

// A row of the list is a check box with its module's name: thousands of them take a few MB, and
// each module's answer is read back from its own row.
TEST_F(ModulesTest, AListOfManyModulesTakesLittleMemoryAndKeepsEachAnswer) {
  CFVStatusList list;
  ASSERT_EQ(list.Import(Answers(kManyModules).c_str()), 1);
  // The player answers the first, second, a middle and the last two modules the other way.
  const std::set<XLONG> flipped = {1, 2, 4077, kManyModules - 1, kManyModules};
  CFrameScript script;
  XLONG shown = 0;
  size_t heapAtList = 0;
  const size_t before = mallinfo2().uordblks;
  script.steps.push_back([&] {
    CListbox* box = ModuleList();
    if (!box || box->Rows() < kManyModules) return false;
    heapAtList = mallinfo2().uordblks;
    shown = box->Rows();
    for (XLONG row : flipped) {
      CControlBase* r = box->RowAt(row);
      r->SetState(r->GetState() == CS_SELECTED ? CS_UNSELECTED : CS_SELECTED);
    }
    return true;
  });
  Click(script, CLauncher::DLG_OLDMODULE, 101);
  EXPECT_EQ(CRealMode::CB_CheckDownload(&list), 1) << LastError();
  EXPECT_EQ(shown, kManyModules);
  // A row's check box, its label and its place in the list: well under a kilobyte.
  if (kMemoryMeasured) EXPECT_LT(heapAtList - before, static_cast<size_t>(kManyModules) * 1000);
  EXPECT_EQ(Saved(list), Answers(kManyModules, flipped));
}

// A launcher asked to end (SIGTERM, its window closed) while the list's rows are being made stops
// making them and fails the run, the answers unchanged, instead of listing every module first.
TEST_F(ModulesTest, ListingTheModulesStopsOnceTheLauncherIsAskedToEnd) {
  for (const bool signalled : {true, false}) {
    SCOPED_TRACE(signalled ? "SIGTERM" : "window closed");
    run.reset();
    run = std::make_unique<CLauncher>();
    ASSERT_EQ(run->Startup(0, nullptr), 1) << LastError();
    CFVStatusList list;
    ASSERT_EQ(list.Import(Answers(kManyModules).c_str()), 1);
    CFrameScript script;
    // The end comes at the window's first frame, which shows the first page of rows.
    script.steps.push_back([&] {
      if (!ModuleList()) return false;
      if (signalled)
        xTestSetEndSignalled(1);
      else
        xSetUserWantToQuit(1);
      return true;
    });
    // The most rows a flipped frame showed.
    struct CRowsShown : CMsgSys {
      CRowsShown() { RegisterMsg(this, 2, 0); }
      ~CRowsShown() override { UnRegisterMsgAll(this); }
      XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
        if (CListbox* box = message == 2 ? ModuleList() : nullptr)
          most = std::max(most, box->Rows());
        return 1;
      }
      XLONG most = 0;
    } rows;
    EXPECT_EQ(CRealMode::CB_CheckDownload(&list), 0);
    xTestSetEndSignalled(0);
    xSetUserWantToQuit(0);
    EXPECT_TRUE(run->IsQuitting());
    EXPECT_GT(rows.most, 0);
    EXPECT_LT(rows.most, 100);
    EXPECT_EQ(Window(CLauncher::DLG_OLDMODULE), nullptr);
    EXPECT_EQ(Saved(list), Answers(kManyModules));
  }
}
