// Sprites: frames cut from a strip, the animation modes, and moving over both screen drivers
// without leaving traces.
#include <string>

#include "corvex/tests/gfx/driver_fixture.h"

namespace {

// A driver that counts the sprite restores each page gets.
template <class Base>
class Counting : public Base {
public:
  void RestoreSpriteScreen(CBitmap* saved, XLONG x, XLONG y, XLONG w, XLONG h) override {
    restores[this->page]++;
    Base::RestoreSpriteScreen(saved, x, y, w, h);
  }
  int restores[3] = {};
};

// Stands where the screen's own message-2 listener stands and reads a 24-bit pixel's red then.
class Witness : public CMsgSys {
public:
  XLONG MsgHandler(XULONG, XLONG, XLONG) override {
    const SVmode& m = *glb->activeScreen->GetActiveMode();
    seen = glb->activeScreen->LockScreenBuffer()[y * m.pitch + x * m.bytesPerPixel + 2];
    return 1;
  }
  XLONG x = 0, y = 0;
  XUBYTE seen = 0;
};

std::string Bytes(CScreenBase* s, XLONG which) {
  const XLONG current = s->page;
  s->page = which;
  const SVmode& m = *s->GetActiveMode();
  std::string b(reinterpret_cast<char*>(s->LockScreenBuffer()),
                static_cast<size_t>(m.pitch) * m.height);
  s->page = current;
  return b;
}

}  // namespace

class SpriteTest : public DriverTest {
protected:
  // Opens 640x480 at 24 bits on the driver under test, made the active screen, with a
  // patterned persistent layer already shown on every page.
  template <class Driver>
  Counting<Driver>* Open(XLONG windowed) {
    auto* s = new Counting<Driver>;
    owned.reset(s);
    s->GetVideoModes();
    EXPECT_EQ(s->InitModeRez(640, 480, 24, windowed), 1) << LastError();
    glb->activeScreen = s;
    PatternedPersistent(s);
    Frame(s);
    Frame(s);
    Frame(s);
    return s;
  }
  void TearDown() override {
    if (glb) glb->activeScreen = nullptr;
    owned.reset();
    DriverTest::TearDown();
  }
  // Moves a red sprite 20 frames, clears its active flag, runs two frames; every page must be
  // the background again, each restored once after the clear.
  template <class Driver>
  void MovesWithoutTraces(Counting<Driver>* s) {
    const std::string clean[2] = {Bytes(s, 0), Bytes(s, 1 % s->pageCount)};
    CBitmap strip;
    Solid(s, strip, 64, 16, TRGBA(255, 0, 0));
    CSprite sprite;
    ASSERT_EQ(sprite.Create(&strip, nullptr, 16, 16, 10, 20, CSprite::LOOP, 0, 0), 1);
    for (int i = 0; i < 20; i++) {
      Frame(s);
      sprite.SetRelativePosition(7, 3);
    }
    EXPECT_NE(Bytes(s, s->page ^ 1) + Bytes(s, s->page), clean[0] + clean[1]);
    sprite.ClearBaseFlag(CSprite::ACTIVE);
    for (int& r : s->restores) r = 0;
    Frame(s);
    Frame(s);
    for (XLONG p = 0; p < 2; p++) EXPECT_EQ(Bytes(s, p), clean[p]) << "page " << p;
    EXPECT_EQ(s->restores[0], 1);
    EXPECT_EQ(s->restores[1], s->IsFullScreen() ? 1 : 0);
    Frame(s);
    EXPECT_EQ(s->restores[0] + s->restores[1], s->IsFullScreen() ? 2 : 1);
  }
  // With flag 0x40 the sprite is drawn after the screen's own listener; a clip area cuts it.
  template <class Driver>
  void LateAndClipped(Counting<Driver>* s) {
    CBitmap strip;
    Solid(s, strip, 16, 16, TRGBA(255, 0, 0));
    Witness w;
    w.x = 105;
    w.y = 105;
    ASSERT_EQ(RegisterMsg(&w, 2, -102), 1);
    for (XULONG flags : {0u, 0x40u}) {
      CSprite sprite;
      ASSERT_EQ(sprite.Create(&strip, nullptr, 0, 0, 100, 100, flags, 0, 0), 1);
      Frame(s);
      EXPECT_EQ(w.seen == 0xFF, flags == 0) << flags;
      sprite.ClearBaseFlag(CSprite::ACTIVE);
      Frame(s);
      Frame(s);
    }
    UnRegisterMsg(&w, 2, -102);
    const TRGBA outside = Back(s, 112, 112);
    CSprite sprite;
    ASSERT_EQ(sprite.Create(&strip, nullptr, 0, 0, 100, 100, 0, 0, 0), 1);
    sprite.SetSpriteClipArea(CRect(100, 100, 107, 107));
    Frame(s);
    const XLONG shown = s->IsFullScreen() ? s->page ^ 1 : s->page;
    const XLONG current = s->page;
    s->page = shown;
    const TRGBA in = Back(s, 107, 107), out = Back(s, 112, 112);
    s->page = current;
    EXPECT_EQ(in.red * 65536 + in.green * 256 + in.blue, 0xFF0000);
    EXPECT_EQ(out.red * 65536 + out.green * 256 + out.blue,
              outside.red * 65536 + outside.green * 256 + outside.blue);
  }

  std::unique_ptr<CScreenBase> owned;
};

TEST_F(SpriteTest, FramesFromAStrip) {
  CBitmap strip;
  ASSERT_EQ(strip.CreateRGB(64, 16, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  CSprite whole;
  ASSERT_EQ(whole.Create(&strip, nullptr, 0, 0, 0, 0, CSprite::LOOP, 0, 0), 1);
  EXPECT_EQ(whole.GetFrameCount(), 1);
  EXPECT_EQ(whole.GetWidth() * 100 + whole.GetHeight(), 6416);
  CSprite four;
  ASSERT_EQ(four.Create(&strip, nullptr, 16, 0, 0, 0, CSprite::LOOP, 0, 0), 1);
  ASSERT_EQ(four.GetFrameCount(), 4);
  for (XLONG i = 0; i < 4; i++) {
    EXPECT_EQ(four.GetFrames()[i].x, i * 16);
    EXPECT_EQ(four.GetFrames()[i].y, 0);
  }
  four.SetCurrentFrame(2);
  four.SetCurrentFrame(4);
  EXPECT_EQ(four.GetCurrentFrame(), 2);
  TPoint list[] = {{0, 0}, {32, 0}, {-1, -1}, {48, 0}};
  CSprite listed;
  ASSERT_EQ(listed.Create(&strip, list, 16, 16, 0, 0, CSprite::LOOP, 0, 0), 1);
  EXPECT_EQ(listed.GetFrameCount(), 2);
  EXPECT_EQ(CSprite().Create(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(SpriteTest, AnimationModes) {
  Dib(640, 480, 24);
  CBitmap strip;
  ASSERT_EQ(strip.CreateRGB(64, 16, 24, 8, 8, 8, 16, 8, 0, 0), 1);
  // Frame and status after each of ten draws without delay.
  const struct {
    XULONG mode;
    const char* frames;
    const char* status;
  } rows[] = {{CSprite::LOOP, "1230123012", "1111111111"},
              {CSprite::ONCE, "1233333333", "1110000000"},
              {CSprite::ONCE_REWIND, "1230000000", "1110000000"},
              {CSprite::PING_PONG, "1232101232", "1112221112"},
              {CSprite::PING_PONG_ONCE, "1232100000", "1112220000"}};
  for (const auto& r : rows) {
    for (XLONG delay : {0, 2}) {
      CSprite s;
      ASSERT_EQ(s.Create(&strip, nullptr, 16, 16, 0, 0, r.mode, delay, 0), 1);
      std::string frames, status;
      for (int i = 0; i < 10 * (delay + 1); i++) {
        s.MsgHandler(2, 0, 0);  // saves the background
        s.MsgHandler(2, 0, 0);  // draws and steps
        frames += static_cast<char>('0' + s.GetCurrentFrame());
        status += static_cast<char>('0' + s.GetAnimationStatus());
      }
      // With delay d the frame changes on every (d + 1)-th draw, from the first on.
      std::string wantFrames, wantStatus;
      for (int i = 0; i < 10 * (delay + 1); i++) {
        wantFrames += r.frames[i / (delay + 1)];
        wantStatus += r.status[i / (delay + 1)];
      }
      EXPECT_EQ(frames, wantFrames) << "mode " << r.mode << " delay " << delay;
      EXPECT_EQ(status, wantStatus) << "mode " << r.mode << " delay " << delay;
    }
  }
}

TEST_F(SpriteTest, MovesWithoutTracesInAWindow) { MovesWithoutTraces(Open<CDibScreen>(1)); }

TEST_F(SpriteTest, MovesWithoutTracesFullScreen) { MovesWithoutTraces(Open<CDxScreen>(0)); }

TEST_F(SpriteTest, LateFlagAndClipInAWindow) { LateAndClipped(Open<CDibScreen>(1)); }

TEST_F(SpriteTest, LateFlagAndClipFullScreen) { LateAndClipped(Open<CDxScreen>(0)); }
