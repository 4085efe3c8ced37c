// The client's start-up check: games collected from the update check, the skip switch, the
// missing-files box and the pacing of its progress callback.
#include <map>

#include "corvex/platform/testing/fakeclock.h"
#include "corvex/tests/fversion/fv_support.h"
#include "std/main/clientui.h"
#include "std/main/updatecheck.h"

namespace {

// The main object's holder as the check sees it: strings, the status dialog and a box that the
// player closes after `closeAfter` looks.
struct FakeUi : CClientUi {
  // The tests expect the missing-files box to take its title from 10100 and its text from 10101,
  // and the status dialog to show 10102; `GetString` returns nullptr for any other id.
  std::map<XLONG, std::string> strings = {
      {10100, "Files missing"}, {10101, "Please reinstall"}, {10102, "Checking files"}};
  // Each dialog and box call is logged in order; the first test compares the whole log, so any
  // extra or reordered call fails it.
  std::vector<std::string> calls;
  // `IsMessageBoxOpen` counts a look only while the box is open and closes the box on the look
  // after `closeAfter`. With 3, looks 1 to 3 answer open and look 4 answers closed, which is why
  // the test expects `closeAfter + 1` looks.
  int closeAfter = 3;
  int looks = 0;
  bool open = false;

  const char* GetString(XLONG id) override {
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : it->second.c_str();
  }
  XLONG OpenDialog(XLONG id) override {
    calls.push_back("open " + std::to_string(id));
    return 1;
  }
  XLONG SetDialogText(XLONG id, XLONG control, const char* text) override {
    calls.push_back("text " + std::to_string(id) + " " + std::to_string(control) + " " + text);
    return 1;
  }
  void CloseDialog(XLONG id) override { calls.push_back("close " + std::to_string(id)); }
  XLONG ShowMessageBox(const char* title, const char* text, XULONG kind) override {
    calls.push_back(std::string("box ") + title + " / " + text + " / " + std::to_string(kind));
    open = true;
    return 1;
  }
  XLONG IsMessageBoxOpen() override {
    if (open && ++looks > closeAfter) open = false;
    return open;
  }
};

// `CORVEX_TEST_SRC` must point at the source tree, because the tree builder script is found from
// it.
std::string Script() {
  return std::string(getenv("CORVEX_TEST_SRC")) + "/corvex/tests/fversion/fv_tree.py";
}

// Each name is followed by one space, so two modules give "Twentyone Reels ", an empty list gives
// "" and a null list gives "(none)". The walk also moves the list's own cursor.
std::string Names(CLList* list) {
  std::string out;
  if (!list) return "(none)";
  for (list->First(); list->Exists(); list->Next())
    out += static_cast<const char*>(list->Get()) + std::string(" ");
  return out;
}

}  // namespace

class UpdateCheckTest : public FvTest {
protected:
  // The fake holder must be in place before each test runs; `TearDown` removes it and puts the
  // yes/no override back to -1, so no later test inherits either one.
  void SetUp() override {
    FvTest::SetUp();
    SetClientUi(&ui);
  }
  void TearDown() override {
    SetClientUi(nullptr);
    xTestSetYesNoAnswer(-1);
    FvTest::TearDown();
  }
  // The script builds the installation and its lists in the working directory; a non-zero exit
  // stops the helper.
  void MakeTree() { ASSERT_EQ(system(("/usr/bin/python3 " + Script() + " make . 99").c_str()), 0); }
  FakeUi ui;
};

TEST_F(UpdateCheckTest, CollectsTheAvailableGameModules) {
  MakeTree();
  {
    CUpdateCheck check;
    EXPECT_EQ(updateCheck, &check);
    EXPECT_EQ(check.Run(), 1) << LastError();
    // "Wheel" is of class "game": not collected.
    EXPECT_EQ(Names(check.GetGameModules()), "Twentyone Reels ");
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"open 130", "text 130 104 Checking files", "close 130"}));
    // A module that is not available is not collected.
    std::string bytes = ReadFile("reels.so");
    // Flipping one bit changes the file's CRC, so Reels no longer matches its record and is left
    // out on the second run.
    bytes[3] ^= 1;
    WriteFile("reels.so", bytes);
    EXPECT_EQ(check.Run(), 1) << LastError();
    EXPECT_EQ(Names(check.GetGameModules()), "Twentyone ");
  }
  EXPECT_EQ(updateCheck, nullptr);
}

TEST_F(UpdateCheckTest, SkipValidationReadsNoList) {
  // With `validate = off` the check writes neither local list and collects no games, yet still
  // succeeds.
  WriteFile("dbg.txt", "validate = off\n");
  xGetDebugOptions("dbg.txt", nullptr);
  CUpdateCheck check;
  EXPECT_EQ(check.Run(), 1);
  EXPECT_EQ(Names(check.GetGameModules()), "");
  EXPECT_FALSE(xDoFileExists("filemap.lst"));
  EXPECT_FALSE(xDoFileExists("modstatus.lst"));
}

TEST_F(UpdateCheckTest, MissingServerListEndsThroughTheMessageBox) {
  CUpdateCheck check;
  // No server list exists here, so the check fails and shows the box.
  EXPECT_EQ(check.Run(), 0);
  EXPECT_EQ(ui.calls.back(), "box Files missing / Please reinstall / 0");
  // Frames ran until the player closed the box.
  EXPECT_EQ(ui.looks, ui.closeAfter + 1);
  EXPECT_FALSE(ui.open);

  // A quit request ends the wait too.
  ui.closeAfter = 1 << 30;
  ui.looks = 0;
  xSetUserWantToQuit(1);
  EXPECT_EQ(check.Run(), 0);
  EXPECT_EQ(ui.looks, 1);

  // Without the main object's holder there is no dialog: the check cannot run.
  SetClientUi(nullptr);
  EXPECT_EQ(check.Run(), 0);
  EXPECT_EQ(ShowMessageBox("t", "x", 0), 0);
  EXPECT_EQ(IsMessageBoxOpen(), 0);
}

TEST_F(UpdateCheckTest, NewModulesAreAskedAndTheAnswersKept) {
  MakeTree();
  ASSERT_EQ(remove("modstatus.lst"), 0);
  xTestSetYesNoAnswer(1);
  CUpdateCheck check;
  EXPECT_EQ(check.Run(), 1) << LastError();
  CFVStatusList status;
  ASSERT_EQ(status.Load("modstatus.lst"), 1);
  for (const char* module : {"Twentyone", "Reels", "Wheel"}) {
    XLONG flag = -1;
    EXPECT_EQ(FVStatusFlag(&status, module, &flag), 1) << module;
    EXPECT_EQ(flag, 1) << module;
  }
}

TEST_F(UpdateCheckTest, ProgressRunsAFrameOnlyAfterMoreThan18Ms) {
  WriteFile("dbg.txt", "validate = off\n");
  xGetDebugOptions("dbg.txt", nullptr);
  CUpdateCheck check;
  ASSERT_EQ(check.Run(), 1);  // registers the client's callbacks
  // The first progress call at 500000 runs a frame, so that time becomes the last frame time.
  xTestSetFakeClock(true, 500000);
  fvCallbacks.checkProgress();
  EXPECT_EQ(glb->lastFrameTime, 500000u);
  const struct {
    XULONG advance;
    bool frame;
  } steps[] = {{18, false}, {18, false}, {19, true}, {5, false}, {40, true}};
  XULONG now = 500000, lastFrame = 500000;
  for (const auto& s : steps) {
    now += s.advance;
    xTestSetClock(now);
    EXPECT_EQ(fvCallbacks.checkProgress(), 1);
    if (s.frame) lastFrame = now;
    EXPECT_EQ(glb->lastFrameTime, lastFrame) << "after " << s.advance << " ms";
  }
  xTestSetFakeClock(false, 0);
}

TEST_F(UpdateCheckTest, WithoutADisplayTheAnswerIsNo) {
  // With neither display variable set, the question still succeeds and answers no; the test
  // override then takes precedence.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  XLONG yes = -1;
  EXPECT_EQ(xPlatformAskYesNo("New module", "Do you want the new module Reels?", &yes), 1);
  EXPECT_EQ(yes, 0);
  xTestSetYesNoAnswer(1);
  EXPECT_EQ(xPlatformAskYesNo("New module", "Do you want the new module Reels?", &yes), 1);
  EXPECT_EQ(yes, 1);
}
