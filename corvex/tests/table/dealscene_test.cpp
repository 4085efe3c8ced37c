// The tables' look headless: ten cards dealt on curved tracks with shadows and two bets' chips
// flying, on a 16-bit memory screen driven by the fake clock, with no error text. With
// CORVEX_SCREENSHOT set the last frame is written there as a BMP file for a person to look at.
#include <cstdlib>

#include "corvex/tests/gfx/screen_fixture.h"
#include "corvex/tests/table/dealscene.h"

class DealSceneTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(xInit(0, nullptr), 1);
    Open(800, 600, 16);
    xTestSetFakeClock(true, 10000);
  }
  void TearDown() override {
    xTestSetFakeClock(false, 0);
    glb->activeScreen = nullptr;
    screen.reset();
    xExit();
    ScreenTest::TearDown();
  }
  // The frame as a 24-bit picture.
  void Shot(CBitmap& out) {
    ASSERT_EQ(out.CreateRGB(800, 600, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    for (XLONG y = 0; y < 600; y++)
      for (XLONG x = 0; x < 800; x++) {
        const XULONG v = Read(x, y);
        const TRGBA c(static_cast<XUBYTE>(((v >> 10) & 31) << 3),
                      static_cast<XUBYTE>(((v >> 5) & 31) << 3), static_cast<XUBYTE>((v & 31) << 3));
        out.PutPixel(x, y, &c);
      }
  }
};

TEST_F(DealSceneTest, DealsTenCardsAndFliesChips) {
  CDealScene scene;
  ASSERT_EQ(scene.Start(CORVEX_STAGE_DIR "/xrs/"), 1) << LastError();
  int frames = 0;
  for (; !scene.IsDone() && frames < 1000; frames++) {
    screen->ClearBuffer();
    scene.Frame();
    screen->FlipPage();
    xTestAdvanceClock(20);
  }
  // The last card starts after 9 gaps and flies its frames; the chips take 20 more.
  EXPECT_EQ(frames, 1 + 9 * CDealScene::DEAL_GAP + CDealScene::DEAL_FRAMES + 20);
  CCardStack3D* hand = scene.table.GetStack(0);
  for (XLONG k = 0; k < CDealScene::CARDS; k++) {
    const CObject3D* card = hand->GetCard(k + 1);
    const TPoint3D spot = CDealScene::Spot(k);
    EXPECT_NEAR(card->position.x, spot.x, 1e-9) << k;
    EXPECT_NEAR(card->position.z, spot.z, 1e-9) << k;
    EXPECT_DOUBLE_EQ(card->rotation.x, -90) << k;  // face up
  }
  // One more frame of the still table: cards on the felt, chips in the persistent layer.
  screen->ClearBuffer();
  scene.Frame();
  CBitmap shot;
  Shot(shot);
  if (const char* path = std::getenv("CORVEX_SCREENSHOT")) {
    CBMPPic bmp;
    EXPECT_EQ(bmp.Save(path, &shot, nullptr, nullptr, 0), 1);
  }
  // Each card's middle shows its face (paper or ink), no felt; so do the chips' targets.
  auto felt = [](TRGBA c) { return c.green > c.red + 40 && c.green > c.blue; };
  for (XLONG k = 0; k < CDealScene::CARDS; k++) {
    XLONG sx, sy;
    ASSERT_EQ(scene.table.GetCamera()->Project(CDealScene::Spot(k), sx, sy), 1);
    TRGBA c;
    shot.GetPixel(sx / 2, sy / 2, &c);
    EXPECT_FALSE(felt(c)) << k << " at " << sx / 2 << "," << sy / 2;
  }
  for (TPoint p : {TPoint{330, 470}, TPoint{470, 470}}) {
    TRGBA c;
    shot.GetPixel(p.x, p.y, &c);
    EXPECT_FALSE(felt(c)) << p.x;
  }
  EXPECT_EQ(LastCode(), 0) << LastError();
}
