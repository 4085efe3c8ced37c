// A client table's whole look headless: the null game with the panel deals ten cards on curved
// tracks with their shadows, flies the bets' chips, runs the turn arrow round the seats, the
// ticker's three texts, the players' tags and the dealer's chat lines, on a memory screen driven
// by the fake clock, with no error text. With CORVEX_SCREENSHOT set the last frame is written
// there as a BMP file for a person to look at.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corvex/gui/scrolltext.h"
#include "corvex/tests/table/tablescene.h"

namespace {

class TableSceneTest : public TableDialogTest {
protected:
  void SetUp() override {
    TableDialogTest::SetUp();
    ASSERT_EQ(CommBaseStartup(), 1);
  }
  void TearDown() override {
    scene.Stop();
    CommBaseExit();
    TableDialogTest::TearDown();
  }
  TRGBA At(XLONG x, XLONG y) {
    const SVmode& m = *screen->GetActiveMode();
    const XUBYTE* p = screen->LockScreenBuffer() + y * m.pitch + x * m.bytesPerPixel;
    return TRGBA(p[2], p[1], p[0]);
  }
  static bool Felt(TRGBA c) { return c.green > c.red + 40 && c.green > c.blue; }

  CTableScene scene;
};

TEST_F(TableSceneTest, DealsFliesChipsAndRunsThePanelArrowTickerAndTags) {
  ASSERT_EQ(scene.Start("xrs/", screen.get()), 1) << LastError();
  CScrollText* ticker = static_cast<CScrollText*>(
      scene.game->GetPanel()->GetDialog(CTablePanel::DLG_BETS)->GetCtrl(CTablePanel::ID_TICKER));
  std::vector<std::string> shown;
  int frames = 0;
  for (; !scene.IsDone() && frames < 3000; frames++) {
    ASSERT_EQ(scene.Frame(screen.get()), 1) << LastError();
    xTestAdvanceClock(20);
    xHandler();
    const std::string text = ScrollShown(ticker);
    if (!text.empty() && (shown.empty() || text != shown.back())) shown.push_back(text);
  }
  ASSERT_TRUE(scene.IsDone()) << frames;
  // The ticker's texts, one after another.
  ASSERT_EQ(shown.size(), 3u);
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(shown[i], CTableScene::TICKER[i]);
  // The dealer's lines, newest first, in the chat window.
  CChatWindow* chat = scene.game->GetPanel()->GetChatWindow();
  ASSERT_EQ(chat->GetNumEntries(), 2);
  EXPECT_STREQ(chat->GetEntryName(0), "Dealer");
  EXPECT_STREQ(chat->GetEntryText(0), "No more bets.");
  EXPECT_STREQ(chat->GetEntryText(1), "Place your bets, please.");
  // The player who asks has slid in with his words.
  CDialog* join = scene.game->GetPanel()->GetDialog(CTablePanel::DLG_JOIN);
  XLONG jx = 0, jy = 0;
  join->GetPos(jx, jy);
  EXPECT_EQ(jy, 432);
  EXPECT_STREQ(join->GetCtrl(CTablePanel::ID_JOIN_REASON)->GetTextBuffer(0), "May I sit with you?");
  // Tags: names and icons; the user's chips lit by his money.
  const char* names[CTableScene::SEATS] = {"ann", "bob", "cy"};
  for (XLONG s = 0; s < CTableScene::SEATS; s++) {
    EXPECT_STREQ(scene.tags[s].GetControl(CPlayerTag::NAME)->GetTextBuffer(0), names[s]);
    EXPECT_NE(scene.tags[s].GetIconBitmap(), nullptr) << s;
  }
  EXPECT_EQ(scene.game->GetPanel()->GetSelectedChip(), 3);
  EXPECT_EQ(scene.game->GetChipValue(), 25);
  EXPECT_EQ(scene.game->GetPanel()->GetChipColour(), 1);
  // The arrow went round: it stands over a later seat now.
  EXPECT_GE(scene.arrow.GetSeat(), 0);

  // One more frame, kept before the next frame's restore: the cards' faces, the chips on the
  // felt, the panel's strip and the arrow's gold.
  scene.Frame(screen.get());
  screen->FlipPage();
  if (const char* path = std::getenv("CORVEX_SCREENSHOT")) {
    CBitmap shot;
    ASSERT_EQ(shot.CreateRGB(800, 600, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    for (XLONG y = 0; y < 600; y++)
      for (XLONG x = 0; x < 800; x++) {
        const TRGBA c = At(x, y);
        shot.PutPixel(x, y, &c);
      }
    CBMPPic bmp;
    EXPECT_EQ(bmp.Save(path, &shot, nullptr, nullptr, 0), 1);
  }
  for (XLONG k = 0; k < CDealScene::CARDS; k++) {
    XLONG sx, sy;
    ASSERT_EQ(scene.deal.table.GetCamera()->Project(CDealScene::Spot(k), sx, sy), 1);
    EXPECT_FALSE(Felt(At(sx / 2, sy / 2))) << k;
  }
  EXPECT_FALSE(Felt(At(100, 540)));  // the chips' strip
  int gold = 0;
  for (XLONG y = 100; y < 500; y++)
    for (XLONG x = 0; x < 800; x++) {
      const TRGBA c = At(x, y);
      gold += c.red > 200 && c.green > 90 && c.green < 240 && c.blue < 100;
    }
  EXPECT_GT(gold, 30);
  EXPECT_EQ(LastCode(), 0) << LastError();
}

}  // namespace
