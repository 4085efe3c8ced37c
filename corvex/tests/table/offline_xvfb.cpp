// The null game's creator on a real display (run under xvfb-run): the options dialog shows over
// the host's default script, ImageMagick's import keeps a screenshot of it in build/tests/screens/
// for a person to look at, and OK clicked there starts the table.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "corvex/tests/support/output.h"
#include "corvex/tests/table/offline_fixture.h"
#include "corvex/tests/table/rootshot.h"

namespace {

namespace fs = std::filesystem;

// The desktop's pixel at (x, y) as r, g, b; -1s when import could not read it.
void RootPixel(int x, int y, int& r, int& g, int& b) {
  r = g = b = -1;
  const std::string text = Output("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                  std::to_string(y) + " -depth 8 txt:- 2>/dev/null");
  const size_t open = text.find('(', text.find('\n'));
  if (open != std::string::npos) sscanf(text.c_str() + open, "(%d,%d,%d", &r, &g, &b);
}

}  // namespace

TEST_F(OfflineTest, TheOptionsDialogOnARealDisplay) {
  Start();
  ASSERT_TRUE(LoopUntil([] { return CPlayerDriver::Window(CClientCreateTable::DIALOG_ID) != nullptr; }))
      << LastError();
  CWindowBase* dialog = CPlayerDriver::Window(CClientCreateTable::DIALOG_ID);

  // Where the picture lies on the desktop: the window's place.
  int originX = 0, originY = 0;
  ASSERT_TRUE(WindowOrigin("Null table", originX, originY));
  // The dialog's title bar is drawn once it differs from the empty screen's black: frames run
  // until it shows there (a few seconds at most).
  const int barX = originX + screen->windowOffsetX + dialog->x + 40;
  const int barY = originY + screen->windowOffsetY + dialog->y + 6;
  int r = -1, g = -1, b = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    for (int i = 0; i < 3; i++) Loop();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RootPixel(barX, barY, r, g, b);
  } while (r + g + b <= 0 && std::chrono::steady_clock::now() < end);
  EXPECT_GT(r + g + b, 0) << "the dialog's title bar never showed at " << barX << "," << barY;

  const fs::path screens =
      fs::read_symlink("/proc/self/exe").parent_path() / "screens";
  fs::create_directories(screens);
  const fs::path shot = screens / "table_options.png";
  ASSERT_EQ(std::system(("import -window root '" + shot.string() + "'").c_str()), 0);
  EXPECT_GT(fs::file_size(shot), 1000u);

  // OK, clicked on the real display's window, starts the table.
  ClickOptions({302, 310, CClientCreateTable::BUTTON_OK});
  ASSERT_TRUE(LoopUntil([&] { return client->GetClientState() == 1 && client->IsJoined(); }))
      << LastError();
  EXPECT_EQ(table->options, (std::vector<std::pair<XLONG, XLONG>>{{300, 302}, {310, CS_SELECTED}}));
  EXPECT_EQ(Heard("Trig"), 1u);
}
