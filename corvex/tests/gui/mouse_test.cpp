#include "corvex/tests/gui/input_fixture.h"

class MouseTest : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    // The first move after start only tells where the pointer happened to be.
    Motion(0, 0);
    Pump();
  }
  static CMouse* Mouse() { return glb->mouse; }
  static std::pair<XLONG, XLONG> Pos() {
    XLONG x = -1, y = -1;
    Mouse()->GetState(&x, &y, nullptr);
    return {x, y};
  }
};

TEST_F(MouseTest, AClickShowsWentDownAndUpOnce) {
  Button(SDL_BUTTON_LEFT, true, 10, 20);
  Button(SDL_BUTTON_LEFT, false, 10, 20);
  Pump();
  XLONG word = 0;
  EXPECT_EQ(Mouse()->GetBtnState(&word), XMOUSE_LEFT << 8 | XMOUSE_LEFT << 16);
  EXPECT_EQ(word, 0x10100);
  EXPECT_EQ(Mouse()->GetBtnState(nullptr), 0);
  // Held buttons show in the state; the right one is bit 1, the middle one bit 2.
  Button(SDL_BUTTON_RIGHT, true, 1, 2);
  Button(SDL_BUTTON_MIDDLE, true, 1, 2);
  Pump();
  char held = 0;
  Mouse()->GetState(nullptr, nullptr, &held);
  EXPECT_EQ(held, XMOUSE_RIGHT | XMOUSE_MIDDLE);
  EXPECT_EQ(Mouse()->GetBtnState(nullptr), 0x606);
  EXPECT_EQ(Mouse()->GetBtnState(nullptr), 0x6);
}

TEST_F(MouseTest, DeltaModeAddsTheMovement) {
  Mouse()->SetPos(100, 100);
  Mouse()->NeedDelta(1);
  Motion(400, 300, 5, 0);
  Pump();
  XLONG dx = 0, dy = 0;
  Mouse()->GetDelta(&dx, &dy, nullptr);
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(Pos(), std::make_pair(105, 100));
  Mouse()->GetDelta(&dx, &dy, nullptr);
  EXPECT_EQ(dx, 0);
  // Out of delta mode the position is the pointer's again and movement is not counted.
  Mouse()->NeedDelta(0);
  Motion(7, 8, 3, 3);
  Pump();
  Mouse()->GetDelta(&dx, &dy, nullptr);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(Pos(), std::make_pair(7, 8));
}

TEST_F(MouseTest, PositionsAreInThePictureLessTheOffsets) {
  // A 640x480 picture centred on the 1024x768 desktop-filling window.
  Dib(640, 480, 16, 2);
  Motion(192 + 10, 144 + 20);
  Pump();
  EXPECT_EQ(Pos(), std::make_pair(10, 20));
  Mouse()->SetMouseAdd(3, 4);
  Motion(192, 144);
  Pump();
  EXPECT_EQ(Pos(), std::make_pair(-3, -4));
  Motion(100, 100);
  Pump();
  EXPECT_EQ(Pos(), std::make_pair(-95, -48));
}

TEST_F(MouseTest, FullScreenPositionsFollowTheScaledPicture) {
  CDxScreen* s = Dx(800, 600, 16);
  Frame(s);  // shows the picture, scaled to the desktop
  ASSERT_EQ(s->shownWidth, 1024);
  Motion(512, 384);
  Pump();
  EXPECT_EQ(Pos(), std::make_pair(400, 300));
  Button(SDL_BUTTON_LEFT, true, 1023, 767);
  Pump();
  EXPECT_EQ(Pos(), std::make_pair(799, 599));
}

TEST_F(MouseTest, TheUpdateCallbackSeesEachChange) {
  static std::vector<std::vector<XLONG>> calls;
  calls.clear();
  Mouse()->SetUpdateCallback([](XLONG x, XLONG y, XLONG b) { calls.push_back({x, y, b}); });
  Motion(5, 6);
  Button(SDL_BUTTON_LEFT, true, 5, 6);
  Pump();
  EXPECT_EQ(calls, (std::vector<std::vector<XLONG>>{{5, 6, 0}, {5, 6, 0x101}}));
}

TEST_F(MouseTest, WindowedCursorsAreSystemCursors) {
  Dib(640, 480, 16);
  ASSERT_EQ(Mouse()->Init(), 1);
  EXPECT_EQ(rec.cursor, 1);
  Mouse()->ClearSetCursorCalled();
  Mouse()->SetCursor(XCURSOR_TEXT, 0);
  EXPECT_EQ(Mouse()->SetCursorCalled(), 1);
  EXPECT_EQ(xPlatformGetSystemCursor(), XSYSCURSOR_IBEAM);
  Mouse()->SetCursor(XCURSOR_FINGER, 0);
  EXPECT_EQ(xPlatformGetSystemCursor(), XSYSCURSOR_ARROW);
  Mouse()->SetFingerResourceId(102);
  Mouse()->SetCursor(XCURSOR_FINGER, 0);
  EXPECT_EQ(xPlatformGetSystemCursor(), XSYSCURSOR_HAND);
  Mouse()->SetCursor(1, 0);
  EXPECT_EQ(xPlatformGetSystemCursor(), XSYSCURSOR_ARROW);
}

TEST_F(MouseTest, FullScreenCursorsAreSpritesThatFollowThePointer) {
  CDxScreen* s = Dx(640, 480, 16);
  ASSERT_EQ(s->SetPersistentMode(1), 1);  // sprites are restored from it
  ASSERT_EQ(Mouse()->Init(), 1);
  EXPECT_EQ(rec.cursor, 0);
  CBitmap arrow, beam;
  Solid(s, arrow, 8, 8, TRGBA(255, 0, 0));
  Solid(s, beam, 16, 8, TRGBA(0, 255, 0));
  const XULONG a = Mouse()->AllocCursor(&arrow, nullptr, 0, 0, 0, 0);
  const XULONG b = Mouse()->AllocCursor(&beam, nullptr, 8, 8, 0, 0);
  ASSERT_EQ(a, 1u);
  ASSERT_EQ(b, 2u);
  Mouse()->SetCursor(b, 1);
  Frame(s);
  Motion(480, 320);  // (300, 200) of the picture shown at 1024x768
  Pump();
  Mouse()->TimerHandler(20);
  Frame(s);
  Frame(s);
  // The beam stands at the pointer; the arrow is drawn nowhere.
  auto pixel = [this](int x, int y) {
    XUWORD p;
    memcpy(&p, rec.frame + y * rec.source.pitch + x * 2, 2);
    return p;
  };
  ASSERT_NE(rec.frame, nullptr);
  EXPECT_EQ(pixel(300, 200), 0x07E0);
  EXPECT_EQ(pixel(307, 207), 0x07E0);
  EXPECT_EQ(pixel(320, 240), 0);
  // Back on a windowed screen the sprites are no longer drawn.
  CDibScreen* d = Dib(640, 480, 16);
  ASSERT_EQ(Mouse()->Init(), 1);
  EXPECT_EQ(rec.cursor, 1);
  Frame(d);
  Frame(d);
  EXPECT_EQ(pixel(300, 200), 0);
  EXPECT_EQ(Mouse()->FreeCursor(a), 1);
  EXPECT_EQ(Mouse()->FreeCursor(a), 0);
  Mouse()->FreeAllCursors();
}

TEST_F(MouseTest, DeltaHandlersGetRisingIds) {
  XLONG id = 0;
  EXPECT_EQ(Mouse()->GetDeltaHandler(nullptr), 0);
  EXPECT_EQ(Mouse()->GetDeltaHandler(&id), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Mouse()->GetDeltaHandler(&id), 1);
  EXPECT_EQ(id, 2);
}

TEST_F(MouseTest, CursorAnimationRunsFromStartToStop) {
  CDxScreen* s = Dx(640, 480, 16);
  ASSERT_EQ(s->SetPersistentMode(1), 1);
  ASSERT_EQ(Mouse()->Init(), 1);
  // An arrow, and a strip of four 8x8 frames: blue, green, cyan, white.
  CBitmap arrow, strip;
  Solid(s, arrow, 8, 8, TRGBA(255, 0, 0));
  const TRGBA frames[] = {TRGBA(0, 0, 248), TRGBA(0, 248, 0), TRGBA(0, 248, 248),
                          TRGBA(248, 248, 248)};
  ASSERT_EQ(strip.CreateRGB(32, 8, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  for (XLONG y = 0; y < 8; y++)
    for (XLONG x = 0; x < 32; x++) strip.PutPixel(x, y, &frames[x / 8]);
  ASSERT_EQ(s->MakeScreenBitmap(&strip, 0), 1);
  const XULONG a = Mouse()->AllocCursor(&arrow, nullptr, 0, 0, 0, 0);
  const XULONG b = Mouse()->AllocCursor(&strip, nullptr, 8, 8, 0, 0);
  ASSERT_NE(b, 0u);
  Frame(s);
  Motion(480, 320);  // (300, 200) of the picture shown at 1024x768
  Pump();
  // What the pointer shows in each presented frame, by the top bit of each channel: 1 blue,
  // 2 green, 3 cyan, 7 white, 4 the arrow, 0 nothing.
  const SVmode& m = *s->GetActiveMode();
  auto shown = [&](int n) {
    std::vector<int> out;
    for (int i = 0; i < n; i++) {
      Mouse()->TimerHandler(20);  // the current cursor goes to the pointer
      Frame(s);
      XUWORD p;
      memcpy(&p, rec.frame + 203 * rec.source.pitch + 303 * 2, 2);
      auto top = [&](XLONG shift, XLONG bits) { return (p >> (shift + bits - 1)) & 1; };
      out.push_back(top(m.redShift, m.redBits) * 4 + top(m.greenShift, m.greenBits) * 2 +
                    top(m.blueShift, m.blueBits));
    }
    return out;
  };
  // The delay in hand (20 draws, from the cursor's making) runs out first; then the frames
  // follow each other in order, each shown on two draws (a delay of 1.9 is 1).
  Mouse()->StartAnim(b, CSprite::LOOP, 1.9f);
  EXPECT_EQ(Mouse()->SetCursorCalled(), 1);
  const std::vector<int> running = shown(40);
  const std::vector<int> order = {1, 2, 3, 7};
  size_t k = 1;
  while (k < running.size() && running[k] == running[0]) k++;
  EXPECT_EQ(running[0], 1);
  ASSERT_LE(k, 22u);
  for (size_t i = k; i < running.size(); i++)
    EXPECT_EQ(running[i], order[((i - k) / 2 + 1) % 4]) << i;
  // Stopped, the frame it stands on stays.
  Mouse()->StopAnim();
  const std::vector<int> stopped = shown(6);
  EXPECT_EQ(stopped, std::vector<int>(6, stopped.front()));
  // Id 0 starts the current cursor again, with its delay and mode kept.
  Mouse()->StartAnim(0, 0, 0.0f);
  const std::vector<int> again = shown(4);
  EXPECT_NE(again, std::vector<int>(4, stopped.front()));
  // An unknown id shows no cursor; the arrow is a cursor of its own.
  Mouse()->StartAnim(99, CSprite::LOOP, 1.0f);
  EXPECT_EQ(shown(2), std::vector<int>(2, 0));
  Mouse()->SetCursor(a, 0);
  EXPECT_EQ(shown(2), std::vector<int>(2, 4));
}

TEST_F(MouseTest, SensitivityIsKept) {
  EXPECT_EQ(Mouse()->GetSensitivity(), 1.0f);
  Mouse()->SetSensitivity(2.5f);
  EXPECT_EQ(Mouse()->GetSensitivity(), 2.5f);
}
