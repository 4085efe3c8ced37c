// The window manager's start: its colour sets and default looks, its frame-message listeners and
// the screens' hook; default bitmaps follow the screen's format.
#include "corvex/tests/support/fixture.h"

namespace {

using WinCtrlTest = CorvexTest;

// The grey level of every colour of a set, or -1 where a colour is not grey.
std::vector<int> Greys(const TCntrlColor* set) {
  std::vector<int> out;
  for (const TRGBA& c : set->color) {
    EXPECT_EQ(c.alpha, 0);
    out.push_back(c.red == c.green && c.green == c.blue ? c.red : -1);
  }
  return out;
}

TEST_F(WinCtrlTest, CreateBuildsColourSetsAndDefaults) {
  CWinCtrl* wc = glb->winCtrl;
  ASSERT_EQ(wc->Create(), 1);
  using V = std::vector<int>;
  EXPECT_EQ(Greys(wc->buttonColors[0]), (V{80, 250, 190, 32, 255, 125, 0, 1}));
  EXPECT_EQ(Greys(wc->buttonColors[1]), (V{80, 32, 190, 250, 0, 125, 255, 1}));
  EXPECT_EQ(Greys(wc->buttonColors[2]), (V{80, 255, 210, 52, 255, 155, 32, 1}));
  EXPECT_EQ(Greys(wc->buttonColors[3]), V(8, 80));
  for (TCntrlColor* set : wc->frameColors)
    EXPECT_EQ(Greys(set), (V{0, 205, 140, 0, 220, 70, 0, 1}));
  // Title bars: F for the first and fourth state, G for the second and third.
  EXPECT_EQ(wc->titlebarColors[0], wc->titlebarColors[3]);
  EXPECT_EQ(wc->titlebarColors[1], wc->titlebarColors[2]);
  EXPECT_EQ(Greys(wc->titlebarColors[0]), (V{0, -1, 205, 0, 190, 250, 0, 1}));
  EXPECT_EQ(Greys(wc->titlebarColors[1]), (V{32, -1, 240, 0, 190, 250, 0, 1}));
  EXPECT_EQ(wc->titlebarColors[0]->color[1], TRGBA(0, 90, 90, 0));
  EXPECT_EQ(wc->titlebarColors[1]->color[1], TRGBA(0, 120, 120, 0));
  for (TCntrlColor* set : wc->progressColors) {
    EXPECT_EQ(Greys(set), (V{-1, 205, 140, 0, 220, 70, 0, 1}));
    EXPECT_EQ(set->color[0], TRGBA(0, 0, 160, 0));
  }
  // A second Create keeps the sets.
  TCntrlColor* first = wc->buttonColors[0];
  ASSERT_EQ(wc->Create(), 1);
  EXPECT_EQ(wc->buttonColors[0], first);
  // Setters and the colour helpers.
  TCntrlColor mine;
  CWinCtrl::SetupColors(&mine, TRGBA(1, 2, 3), TRGBA(4, 5, 6), TRGBA(7, 8, 9), TRGBA(10, 11, 12),
                        TRGBA(13, 14, 15), TRGBA(16, 17, 18), TRGBA(19, 20, 21), TRGBA(22, 23, 24));
  EXPECT_EQ(mine.color[7], TRGBA(22, 23, 24, 0));
  TRGBA out;
  EXPECT_EQ(CWinCtrl::MakeCol(9, 8, 7, 6, &out), TRGBA(9, 8, 7, 6));
  EXPECT_EQ(out, TRGBA(9, 8, 7, 6));
  EXPECT_EQ(wc->SetDefaultButton(&mine, &mine, &mine, nullptr), 1);
  EXPECT_EQ(wc->buttonColors[1], &mine);
  EXPECT_EQ(wc->buttonColors[3], nullptr);
}

TEST_F(WinCtrlTest, HooksIntoTheFrameAndTheScreens) {
  EXPECT_EQ(glb->screenWinHook, nullptr);
  ASSERT_EQ(glb->winCtrl->Create(), 1);
  EXPECT_EQ(glb->screenWinHook, glb->winCtrl);
  // Message 3 routes input: with no windows the key stays queued; a window takes it.
  CKeyboard keyboard;
  glb->keyboard = &keyboard;
  keyboard.AddKeyToQueue('a', 1, 0);
  EXPECT_EQ(SendMsg(3, 0, 0), 1);
  EXPECT_EQ(keyboard.IsKeyWaiting(), 1);
  CWindow w;
  w.Create(1, "", 0, 0, 10, 10, 0);
  glb->winCtrl->AddWindow(&w, nullptr, nullptr);
  SendMsg(3, 0, 0);
  EXPECT_EQ(keyboard.IsKeyWaiting(), 0);
  glb->winCtrl->RemoveAll();
  glb->keyboard = nullptr;
  xExit();  // the keyboard's window-message list
  // The manager's end takes the hook with it.
  delete glb->winCtrl;
  glb->winCtrl = nullptr;
  EXPECT_EQ(glb->screenWinHook, nullptr);
}

TEST_F(WinCtrlTest, RemapDefaultsConvertsTheSetBitmaps) {
  CMemoryScreen screen;
  screen.GetVideoModes();
  ASSERT_EQ(screen.InitModeRez(640, 480, 16, -1), 1);
  glb->activeScreen = &screen;
  CBitmap check, close;
  for (CBitmap* b : {&check, &close}) ASSERT_EQ(b->CreateRGB(4, 4, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  glb->winCtrl->SetDefaultCheck(&check);
  glb->winCtrl->SetDefaultClose(nullptr, &close, nullptr, nullptr);
  glb->winCtrl->RemapDefaults();
  EXPECT_EQ(check.depth, 16);
  EXPECT_EQ(close.depth, 16);
  glb->activeScreen = nullptr;
}

}  // namespace
