#pragma once
// Dialogs over a 24-bit memory screen with the window manager, a mouse the test places and the
// keyboard queue. The build's staged xrs/ folder (fonts, the GUI sheet) is linked into the test
// folder, so scripts name their files as an installation does.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corvex/tests/gui/win_fixture.h"

// What a dialog's owner was told.
struct TDlgEvent {
  XLONG msg, window, a, b;
  bool operator==(const TDlgEvent&) const = default;
};

class DialogTest : public WinTest {
protected:
  void SetUp() override {
    WinTest::SetUp();
    xTestSetFakeClock(true, 100000);
    screen = std::make_unique<CMemoryScreen>();
    screen->GetVideoModes();
    ASSERT_EQ(screen->InitModeRez(800, 600, 24, -1), 1);
    glb->activeScreen = screen.get();
    res = std::make_unique<CResData>();
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::filesystem::create_directory_symlink(build / "stage" / "xrs", "xrs");
  }
  void TearDown() override {
    dialogs.clear();
    res.reset();
    glb->winCtrl->RemoveAll();
    glb->activeScreen = nullptr;
    xTestSetFakeClock(false, 0);
    WinTest::TearDown();
    screen.reset();
  }

  // The script of the source tree at `path` (relative to the source root).
  static std::string SourceFile(const std::string& path) {
    return std::string(std::getenv("CORVEX_TEST_SRC")) + "/" + path;
  }
  // A dialog of `res` with the recording callback; null when Create failed.
  CDialog* Open(XLONG id, XLONG flags = 0) {
    dialogs.push_back(std::make_unique<CDialog>());
    CDialog* d = dialogs.back().get();
    return d->Create(res.get(), id, Record, flags, this) ? d : nullptr;
  }
  XLONG Id(const char* name) {
    XLONG id = -1;
    EXPECT_EQ(res->GetResId(name, &id), 1) << name;
    return id;
  }
  static void Record(XLONG msg, XLONG window, XLONG a, XLONG b, void* data) {
    static_cast<DialogTest*>(data)->events.push_back({msg, window, a, b});
  }
  // A left click at (x, y) on the screen: routing passes with the pointer over it, pressed and
  // released.
  void Click(XLONG x, XLONG y) {
    Pass(x, y, 0);
    Pass(x, y, 1);
    Pass(x, y, 0);
  }

  std::unique_ptr<CMemoryScreen> screen;
  std::unique_ptr<CResData> res;
  std::vector<std::unique_ptr<CDialog>> dialogs;
  std::vector<TDlgEvent> events;
};
