// The slot machines on a real display (run under xvfb-run): the player at the middle machine
// inserts a bill and bets max and wins "3 Parrots"; once the reels have stopped, ImageMagick's
// import keeps the screen, the winning line's three parrots and the pay, in
// build/tests/screens/slot_spin.png for a person to look at. Three windows with their
// reels and counters make a picture of many colours, never one. He then cashes out: once his
// stay has ended, build/tests/screens/slot_cashout.png shows the panel's money, the account's.
// Between the two, build/tests/screens/slot_paytable.png shows the reel pay-table. A casino
// message and the one that replaces it show their icons, titles and texts in the table's box
// (slot_servermsg.png, slot_servermsg2.png).
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "corvex/tests/gfx/bmp_peers.h"
#include "corvex/tests/slot/slot_client_fixture.h"
#include "corvex/tests/table/msgicon.h"
#include "std/reels/slottables.h"

namespace fs = std::filesystem;

TEST_F(SlotClientTest, ThreeMachinesWithStoppedReelsOnARealDisplay) {
  ASSERT_NE(getenv("CORVEX_XVFB_SCREEN"), nullptr) << "run me under xvfb-run";
  StartAndSit(1);
  CClientMachine& m = *client->Machine(1);
  client->SetInsertChoice(CSlMachineClientTable::INSERT_FIVE);
  client->OnControl(CSlMachineClientTable::FIRST_WINDOW + 1, CClientMachine::ID_INSERT);
  ASSERT_EQ(m.GetCredits(), 20);
  // Three parrots: the outcome draw at the foot of their band, then a bonus draw and fill stops.
  TSlotTables tables;
  tables.Build();
  const XLONG parrots = 4, column = SlotColumn(0, 4);
  Script({static_cast<XULONG>(tables.thresholds[parrots][column]),
          static_cast<XULONG>(tables.bonusThresholds[parrots % TSlotTables::BONUS_ROWS][column]),
          1, 3, 5, 7});
  client->OnControl(CSlMachineClientTable::FIRST_WINDOW + 1, CClientMachine::ID_BET_MAX);
  ASSERT_TRUE(LoopUntil([&] { return m.IsSpinning(); })) << LastError();
  ASSERT_TRUE(LoopUntil([&] { return !m.GetScene().GetReels().IsBusy(); })) << LastError();
  // The pay of "3 Parrots" at four coins, counted into the credits.
  ASSERT_TRUE(LoopUntil([&] { return m.GetCredits() == 16 + 40; })) << m.GetCredits();
  // Frames on the real clock's pace, so the window shows the stopped reels.
  for (int i = 0; i < 25; i++) {
    Loop();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Each reel on a parrot (class B: stops 6 and 16).
  for (XLONG r = 0; r < 3; r++) {
    const XLONG stop = m.GetScene().GetReels().GetShownStop(r);
    EXPECT_TRUE(stop == 6 || stop == 16) << "reel " << r << " on " << stop;
  }
  const fs::path screens = fs::read_symlink("/proc/self/exe").parent_path() / "screens";
  fs::create_directories(screens);
  const fs::path shot = screens / "slot_spin.png";
  ASSERT_EQ(std::system(("import -window root '" + shot.string() + "'").c_str()), 0);
  EXPECT_GT(fs::file_size(shot), 1000u);
  std::string ppm;
  ASSERT_TRUE(bmptest::TryShell("import -window root -depth 8 ppm:-", &ppm));
  const bmptest::Pnm root = bmptest::ParsePnm(ppm);
  std::set<XULONG> colours;
  for (const TRGBA& c : root.pixels)
    colours.insert((XULONG(c.red) << 16) | (XULONG(c.green) << 8) | c.blue);
  EXPECT_GT(colours.size(), 50u);
  EXPECT_EQ(clientResult, 1) << LastError();

  // The reel pay-table rolled down in full: build/tests/screens/slot_paytable.png shows its
  // columns.
  CPaytable& pays = m.GetScene().GetPaytable();
  ASSERT_TRUE(LoopUntil([&] {
    return pays.IsPanelShown(CPaytable::ID_REEL) &&
           pays.PanelHeight(CPaytable::ID_REEL) == pays.FullHeight(CPaytable::ID_REEL);
  })) << LastError();
  for (int i = 0; i < 5; i++) {
    Loop();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(std::system(("import -window root '" + (screens / "slot_paytable.png").string() + "'")
                            .c_str()),
            0);

  client->OnControl(CSlMachineClientTable::FIRST_WINDOW + 1, CClientMachine::ID_CASH_OUT);
  ASSERT_TRUE(LoopUntil([&] { return client->GetMySlot() < 0; })) << LastError();
  for (int i = 0; i < 25; i++) {
    Loop();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  char want[32];
  snprintf(want, sizeof want, "$%.2f", Cash());
  EXPECT_STREQ(client->GetPanel()
                   ->GetDialog(CTablePanel::DLG_BETS)
                   ->GetCtrl(CTablePanel::ID_CASH)
                   ->GetTextBuffer(0),
               want);
  const fs::path after = screens / "slot_cashout.png";
  ASSERT_EQ(std::system(("import -window root '" + after.string() + "'").c_str()), 0);
  EXPECT_EQ(clientResult, 1) << LastError();
}

TEST_F(SlotClientTest, AServerMessageShowsItsIconTitleAndTextOnARealDisplay) {
  ASSERT_NE(getenv("CORVEX_XVFB_SCREEN"), nullptr) << "run me under xvfb-run";
  TServerMessage record{};
  CResData message;
  ASSERT_EQ(message.Load("xrs/message.xrs"), 1) << LastError();
  CBitmap* strip = message.GetBm("iconBm");
  ASSERT_NE(strip, nullptr);
  Start();
  client->SetHostRecord(&record);
  ASSERT_TRUE(LoopUntil([&] { return client->IsJoined(); })) << LastError();
  // Where the window's picture lies on the desktop.
  int originX = 0, originY = 0;
  ASSERT_TRUE(WindowOrigin("Slot table", originX, originY));
  // A warning, then a question while it is still open: build/tests/screens/slot_servermsg.png
  // and slot_servermsg2.png show the box with the icon of each.
  const struct {
    XLONG kind;
    const char* title;
    const char* text;
    const char* shot;
  } messages[] = {
      {1, "Table closing", "This table closes in five minutes. Please finish your game.",
       "slot_servermsg.png"},
      {3, "Still there?", "You have not played for a while. Do you want to keep your seat?",
       "slot_servermsg2.png"},
  };
  for (const auto& m : messages) {
    SCOPED_TRACE(m.kind);
    record.kind = m.kind;
    snprintf(record.title, sizeof(record.title), "%s", m.title);
    snprintf(record.text, sizeof(record.text), "%s", m.text);
    record.pending = 1;
    ASSERT_TRUE(LoopUntil([&] { return !record.pending && client->GetMessageBox(); }))
        << LastError();
    ASSERT_TRUE(ShootAfterFrames(m.shot));
    CDialog* box = client->GetMessageBox();
    CControlBase* icon = box->GetCtrl(11);
    ASSERT_NE(icon, nullptr);
    XLONG wx = 0, wy = 0;
    box->GetPos(wx, wy);
    std::string ppm;
    ASSERT_TRUE(bmptest::TryShell("import -window root -depth 8 ppm:-", &ppm));
    const bmptest::Pnm root = bmptest::ParsePnm(ppm);
    const int left = originX + screen->windowOffsetX + wx + icon->x;
    const int top = originY + screen->windowOffsetY + wy + icon->y;
    ASSERT_LE(left + kMessageIconSize, root.width);
    ASSERT_LE(top + kMessageIconSize, root.height);
    int drawn = 0;
    const int differ = IconMisses(strip, m.kind, drawn, [&](XLONG x, XLONG y) {
      return root.pixels[static_cast<size_t>(top + y) * root.width + left + x];
    });
    EXPECT_GT(drawn, kMessageIconSize * kMessageIconSize / 2);
    EXPECT_EQ(differ, 0) << "icon at " << left << "," << top;
    // The icon lies on the box's face with no tile of the strip's grey, and the title reads.
    const int boxLeft = left - icon->x, boxTop = top - icon->y;
    const SMessageBoxLook seen = ReadMessageBox(box, strip, m.kind, [&](XLONG x, XLONG y) {
      return root.pixels[static_cast<size_t>(boxTop + y) * root.width + boxLeft + x];
    });
    EXPECT_EQ(seen.tile, 0);
    EXPECT_GT(seen.titleInk, 10);
    EXPECT_GE(seen.titleContrast, 4.5);
  }
  EXPECT_EQ(clientResult, 1) << LastError();
}
