// The frame cycle of the memory screen: messages 2 and 3 in priority order, the flip list it
// records, restoring from the persistent layer, the grey copy, and the layers.
#include <string>
#include <vector>

#include "corvex/tests/gfx/screen_fixture.h"

namespace {

std::vector<std::string> calls;

// A listener standing in for the window manager or a sprite.
class Listener : public CMsgSys {
public:
  explicit Listener(std::string n) : name(std::move(n)) {}
  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    calls.push_back(name + ":" + std::to_string(message));
    return 1;
  }
  std::string name;
};

// The window manager's entry: records what it is asked to redraw.
class WinHook : public CScreenWinHook {
public:
  XLONG Validate(CRect* area, XLONG index) override {
    areas.push_back(*area);
    indexes.push_back(index);
    return drawn;
  }
  void RemapDefaults() override { remaps++; }
  std::vector<CRect> areas;
  std::vector<XLONG> indexes;
  XLONG drawn = 1;
  int remaps = 0;
};

// A bitmap in the screen's format filled with one colour.
void Solid(CMemoryScreen& s, CBitmap& b, XLONG w, XLONG h, TRGBA colour) {
  ScreenPicture(s, b, w, h, [&](XLONG, XLONG) { return colour; });
  EXPECT_EQ(b.state, 1);
}

bool Holds(const CMemoryScreen& s, const CRect& r) {
  for (XLONG i = 0; i < s.shownCount; i++)
    if (s.shown[i].IsEqual(r)) return true;
  return false;
}

}  // namespace

using ScreenFrameTest = ScreenTest;

TEST_F(ScreenFrameTest, MessagesInPriorityOrder) {
  Open(640, 480, 16);
  calls.clear();
  Listener wm("wm"), save("save"), draw1("draw1"), draw3("draw3");
  ASSERT_EQ(RegisterMsg(&draw3, 2, -103), 1);
  ASSERT_EQ(RegisterMsg(&wm, 3, -104), 1);
  ASSERT_EQ(RegisterMsg(&draw1, 2, -101), 1);
  ASSERT_EQ(RegisterMsg(&save, 2, -100), 1);
  ASSERT_EQ(RegisterMsg(&wm, 2, 100), 1);
  ASSERT_EQ(RegisterMsg(&save, 3, 100), 1);
  // The screen's own listener (-102) makes the requested grey copy between the sprites.
  ASSERT_EQ(screen->SetPersistentMode(1), 1);
  class GreyProbe : public Listener {
  public:
    GreyProbe(CMemoryScreen* s) : Listener("probe"), screen(s) {}
    XLONG MsgHandler(XULONG m, XLONG a, XLONG b) override {
      Listener::MsgHandler(m, a, b);
      calls.back() += screen->greyRequest ? "+grey" : "";
      return 1;
    }
    CMemoryScreen* screen;
  } before(screen.get()), after(screen.get());
  ASSERT_EQ(RegisterMsg(&before, 2, -101), 1);
  ASSERT_EQ(RegisterMsg(&after, 2, -103), 1);
  screen->SetScreenToPersistentGrey();
  EXPECT_EQ(screen->FlipPage(), 1);
  EXPECT_EQ(screen->ClearBuffer(), 1);
  const std::vector<std::string> want = {"wm:2",    "save:2",  "draw1:2", "probe:2+grey",
                                         "draw3:2", "probe:2", "save:3",  "wm:3"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(screen->greyRequest, 0);
  // Inactive: no message, nothing shown.
  calls.clear();
  screen->DeActivate();
  EXPECT_EQ(screen->FlipPage(), 1);
  EXPECT_EQ(screen->ClearBuffer(), 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ScreenFrameTest, MessagesComeBeforeShowingAndRestoring) {
  Open(640, 480, 16);
  CMemoryScreen& s = *screen;
  ASSERT_EQ(s.SetPersistentMode(1), 1);
  CBitmap sprite;
  Solid(s, sprite, 8, 8, TRGBA(255, 255, 255));
  // A sprite stand-in draws at message 2; a restorer looks at the buffer at message 3.
  struct Drawer : CMsgSys {
    CMemoryScreen* s;
    CBitmap* b;
    XLONG MsgHandler(XULONG, XLONG, XLONG) override {
      s->DrawSpriteScreen(b, 0, 0, 30, 40, -1, -1, 0, 0);
      return 1;
    }
  } drawer;
  drawer.s = &s;
  drawer.b = &sprite;
  struct Looker : CMsgSys {
    CMemoryScreen* s;
    XULONG seen = 0;
    XLONG MsgHandler(XULONG, XLONG, XLONG) override {
      memcpy(&seen, s->LockScreenBuffer() + 60 * s->GetActiveMode()->pitch + 200, 2);
      return 1;
    }
  } looker;
  looker.s = &s;
  ASSERT_EQ(RegisterMsg(&drawer, 2, -101), 1);
  ASSERT_EQ(RegisterMsg(&looker, 3, 100), 1);
  s.DrawBitmapScreen(&sprite, 0, 0, 100, 60, -1, -1, 0, 0);
  s.FlipPage();
  EXPECT_TRUE(Holds(s, CRect(30, 40, 37, 47)));  // drawn at message 2, shown in this frame
  s.ClearBuffer();
  EXPECT_EQ(looker.seen, 0x7FFFu);  // message 3 saw the bitmap before it was restored
  EXPECT_EQ(Read(100, 60), 0u);
  // A grey copy runs once, at the next message 2.
  UnRegisterMsgAll(&drawer);
  s.FillRect(0, 0, 640, 480, TRGBA(248, 248, 248));
  s.SetScreenToPersistentGrey();
  s.FlipPage();
  XUWORD grey;
  memcpy(&grey, s.persistent->pixels, 2);
  EXPECT_EQ(grey, (15 << 10) | (15 << 5) | 15);  // (31 + 31 + 31) / 6
  s.FillRect(0, 0, 640, 480, TRGBA(0, 0, 0));
  s.FlipPage();
  memcpy(&grey, s.persistent->pixels, 2);
  EXPECT_EQ(grey, (15 << 10) | (15 << 5) | 15);
}

TEST_F(ScreenFrameTest, SpriteSaveAndRestore) {
  Open(640, 480, 24);
  CMemoryScreen& s = *screen;
  s.FillRect(10, 10, 4, 4, TRGBA(1, 2, 3));
  CBitmap saved;
  ScreenPicture(s, saved, 6, 6, [](XLONG, XLONG) { return TRGBA(9, 9, 9); });
  s.UpdateSpriteRestore(9, 9, -1, -1, 0, 0, &saved);
  EXPECT_EQ(saved.pixels[saved.pitch + 3], 3);  // (10, 10) blue first
  EXPECT_EQ(saved.pixels[0], 0);
  s.FillRect(0, 0, 40, 40, TRGBA(200, 0, 0));
  s.RestoreSpriteScreen(&saved, 9, 9, 6, 6);
  EXPECT_EQ(Read(10, 10), 0x010203u);
  EXPECT_EQ(Read(9, 9), 0u);
  EXPECT_EQ(Read(15, 15), 0xC80000u);
  ASSERT_EQ(s.flipCount[0], 1);
  EXPECT_TRUE(s.flipList[0][0].IsEqual(CRect(9, 9, 14, 14)));
}

TEST_F(ScreenFrameTest, DrawnBitmapIsShownThenRestored) {
  for (XLONG depth : {8, 16, 24}) {
    Open(640, 480, depth);
    CMemoryScreen& s = *screen;
    ASSERT_EQ(s.SetPersistentMode(1), 1);
    CBitmap back, sprite;
    Solid(s, back, 640, 480, TRGBA(40, 80, 120));
    Solid(s, sprite, 16, 8, TRGBA(255, 255, 0));
    s.DrawBitmapPersistent(&back, 0, 0, 0, 0, -1, -1, 0, 0);
    s.FlipPage();
    s.ClearBuffer();  // the persistent rectangle now reaches the buffer
    const std::string background = Snapshot();
    s.FlipPage();
    s.ClearBuffer();
    s.DrawBitmapScreen(&sprite, 0, 0, 100, 50, -1, -1, 0, 0);
    const XULONG yellow = Read(100, 50);
    EXPECT_NE(Snapshot(), background);
    s.FlipPage();
    EXPECT_TRUE(Holds(s, CRect(100, 50, 115, 57))) << depth;
    EXPECT_EQ(Read(107, 53), yellow);
    s.ClearBuffer();
    EXPECT_EQ(Snapshot(), background) << depth;
    // The restored rectangle is shown next turn and redrawn by the window manager.
    ASSERT_GE(s.guiCount[0], 1);
    EXPECT_TRUE(s.guiList[0][s.guiCount[0] - 1].IsPntInRect(100, 50));
    s.FlipPage();
    EXPECT_TRUE(Holds(s, CRect(100, 50, 115, 57)));
    // The window manager's own drawing records nothing.
    s.ClearBuffer();
    s.DrawBitmapScreenGui(&sprite, 0, 0, 10, 10, -1, -1, 0, 0);
    EXPECT_EQ(s.clearCount[0], 0);
    EXPECT_EQ(s.flipCount[0], 0);
    s.FlipPage();
    EXPECT_EQ(s.shownCount, 0);
  }
}

TEST_F(ScreenFrameTest, ValidateAndFlipSwitch) {
  Open(640, 480, 16);
  CMemoryScreen& s = *screen;
  WinHook hook;
  glb->screenWinHook = &hook;
  s.ASA(1, 1, 10, 10);
  s.ASA(100, 100, 110, 110);
  hook.drawn = 0;
  s.ASA(300, 300, 310, 310);
  // Only what the window manager drew is shown.
  hook.drawn = 1;
  EXPECT_EQ(s.Validate(), 1);
  ASSERT_EQ(hook.areas.size(), 3u);
  EXPECT_EQ(hook.indexes[2], 2);
  EXPECT_EQ(s.guiCount[0], 0);
  EXPECT_EQ(s.flipCount[0], 3);
  // Flip switched off: the flip list is emptied without showing.
  EXPECT_EQ(s.SetFlipScreen(0), 1);
  s.shownCount = 0;
  s.FlipPage();
  EXPECT_EQ(s.flipCount[0], 0);
  EXPECT_EQ(s.shownCount, 0);
  // Switched on: the whole screen is redrawn and shown, cut to the clip.
  EXPECT_EQ(s.SetFlipScreen(1), 1);
  EXPECT_TRUE(hook.areas.back().IsEqual(CRect(0, 0, 639, 479)));
  s.FlipPage();
  EXPECT_TRUE(Holds(s, CRect(0, 0, 639, 479)));
  glb->screenWinHook = nullptr;
}

TEST_F(ScreenFrameTest, WhatTheGuiLeavesIsBackBeforeTheWindowsDrawButNotOverTheGamesDrawing) {
  Open(640, 480, 24);
  CMemoryScreen& s = *screen;
  ASSERT_EQ(s.SetPersistentMode(1), 1);
  WinHook hook;
  glb->screenWinHook = &hook;
  CBitmap back, window, card;
  Solid(s, back, 640, 480, TRGBA(40, 80, 120));
  Solid(s, window, 100, 40, TRGBA(200, 200, 200));
  Solid(s, card, 20, 20, TRGBA(255, 255, 0));
  s.DrawBitmapPersistent(&back, 0, 0, 0, 0, -1, -1, 0, 0);
  s.FlipPage();
  s.ClearBuffer();
  const XULONG felt = Read(5, 5);
  // A window drawn at (100, 100) by the window manager, then moved away in a later frame where
  // the game drew a card across its right edge.
  s.DrawBitmapScreenGui(&window, 0, 0, 100, 100, -1, -1, 0, 0);
  s.FlipPage();
  s.ClearBuffer();
  const XULONG grey = Read(110, 110);
  s.DrawBitmapScreen(&card, 0, 0, 190, 110, -1, -1, 0, 0);
  const XULONG yellow = Read(195, 115);
  s.AddClearAreaGui(99, 99, 201, 141);
  hook.areas.clear();
  // The flip's validation, before the windows draw: the old place shows the felt again, the
  // card stays, the window manager redraws the area and the flip shows it.
  EXPECT_EQ(s.Validate(), 1);
  EXPECT_NE(grey, felt);
  EXPECT_EQ(Read(110, 110), felt);
  EXPECT_EQ(Read(185, 135), felt);
  EXPECT_EQ(Read(195, 115), yellow);
  bool redrawn = false;
  for (const CRect& a : hook.areas) redrawn |= a.Holds(CRect(99, 99, 201, 141)) != 0;
  EXPECT_TRUE(redrawn);
  s.FlipPage();
  bool shown = false;
  for (XLONG i = 0; i < s.shownCount; i++) shown |= s.shown[i].Holds(CRect(99, 99, 201, 141));
  EXPECT_TRUE(shown);
  // The card's place is put back at the frame's clear, as before.
  s.ClearBuffer();
  EXPECT_EQ(Read(195, 115), felt);
  glb->screenWinHook = nullptr;
}

// The game's picture covers its own pixels, not its rectangle: where a window or a text left a
// place in the frame that the game drew a turned card or a keyed chip pile over it, the old
// window goes from the corners of the picture's rectangle too, at both depths; whether the place
// was left before or after the picture was drawn, and when the picture's own pixels change or
// go before the frame's flip.
TEST_F(ScreenFrameTest, WhatTheGuiLeavesGoesAroundTheGamesPixelsNotItsRectangle) {
  enum TThen { LEFT_AFTER, LEFT_BEFORE, PICTURE_FREED, PICTURE_BLANKED };
  struct TCase {
    const char* what;
    XLONG depth;
    bool quad;  // a turned card by the rasteriser, else a keyed bitmap
    TRGBA ink;  // the picture's colour
    TThen then = LEFT_AFTER;
  };
  const TRGBA yellowInk(255, 255, 0), greyInk(200, 200, 200);
  // A picture in the old text's own colour changes nothing where it covers the text, yet those
  // pixels are the picture's.
  const TCase cases[] = {
      {"card, 24 bits", 24, true, yellowInk},
      {"card, 16 bits", 16, true, yellowInk},
      {"keyed pile, 24 bits", 24, false, yellowInk},
      {"keyed pile, 16 bits", 16, false, yellowInk},
      {"keyed pile the text's colour, 24 bits", 24, false, greyInk},
      {"keyed pile the text's colour, 16 bits", 16, false, greyInk},
      {"keyed pile over a place left before it, 16 bits", 16, false, yellowInk, LEFT_BEFORE},
      {"keyed pile freed before the flip, 16 bits", 16, false, yellowInk, PICTURE_FREED},
      {"keyed pile freed before the flip, 24 bits", 24, false, yellowInk, PICTURE_FREED},
      {"keyed pile blanked before the flip, 16 bits", 16, false, yellowInk, PICTURE_BLANKED},
      {"keyed pile blanked before the flip, 24 bits", 24, false, yellowInk, PICTURE_BLANKED}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(640, 480, c.depth);
    CMemoryScreen& s = *screen;
    ASSERT_EQ(s.SetPersistentMode(1), 1);
    WinHook hook;
    glb->screenWinHook = &hook;
    CBitmap back, window, picture;
    Solid(s, back, 640, 480, TRGBA(40, 80, 120));
    Solid(s, window, 30, 30, greyInk);
    if (c.quad) {
      Solid(s, picture, 20, 20, c.ink);
    } else {
      // A disc on the key colour of its first pixel, as a chip pile is cut out.
      ScreenPicture(s, picture, 80, 80, [&](XLONG x, XLONG y) {
        const XLONG dx = x - 40, dy = y - 40;
        return dx * dx + dy * dy < 30 * 30 ? c.ink : TRGBA(0, 255, 0);
      });
    }
    s.DrawBitmapPersistent(&back, 0, 0, 0, 0, -1, -1, 0, 0);
    s.FlipPage();
    s.ClearBuffer();
    const XULONG felt = Read(5, 5);
    // Old text at the top left of the place the picture's rectangle (160, 100)-(240, 180) takes.
    s.DrawBitmapScreenGui(&window, 0, 0, 160, 100, -1, -1, 0, 0);
    s.FlipPage();
    s.ClearBuffer();
    const XULONG grey = Read(165, 105);
    if (c.quad) {
      // A card turned a quarter: a diamond about (200, 140), corners in half pixels.
      s.SetTexture(&picture);
      const XLONG u = 20 * 65536 - 1;
      s.SetTextureCoords(0, 0, u, 0, u, u, 0, u);
      s.SetPolygon(400, 200, 0, 480, 280, 0, 400, 360, 0, 320, 280, 0);
      s.SetPolygonMode(1, 0);
      CRect* none = nullptr;
      ASSERT_EQ(s.DrawPolygonScreen(none), 1);
    } else {
      if (c.then == LEFT_BEFORE) s.AddClearAreaGui(160, 100, 189, 129);
      s.DrawBitmapScreen(&picture, 0, 0, 160, 100, -1, -1, 1, 0);
      if (c.then == PICTURE_FREED) picture.Free();
      if (c.then == PICTURE_BLANKED) {
        CBitmap key;
        Solid(s, key, 80, 80, TRGBA(0, 255, 0));
        picture.Blt(&key, 0, 0, 0, 0, 80, 80, 0, 0, 0);
      }
    }
    const XULONG yellow = Read(200, 140);
    if (c.then != LEFT_BEFORE) s.AddClearAreaGui(160, 100, 189, 129);
    EXPECT_EQ(s.Validate(), 1);
    EXPECT_NE(grey, felt);
    EXPECT_NE(yellow, felt);
    // Inside the picture's rectangle, off the picture: the felt, no grey left over.
    EXPECT_EQ(Read(165, 105), felt);
    EXPECT_EQ(Read(189, 110), felt);
    EXPECT_EQ(Read(200, 140), yellow);
    // Where the picture lies over the old text it stays, not the felt.
    EXPECT_EQ(Read(185, 125), yellow);
    s.FlipPage();
    s.ClearBuffer();
    EXPECT_EQ(Read(200, 140), felt);
    glb->screenWinHook = nullptr;
  }
}

TEST_F(ScreenFrameTest, LayersComeAndGo) {
  Open(800, 600, 16);
  CMemoryScreen& s = *screen;
  struct Layer {
    const char* name;
    XLONG (CScreenBase::*set)(XLONG);
    XLONG (CScreenBase::*mode)(XLONG);
    CBitmap* CScreenBase::*layer;
    XLONG CScreenBase::*flag;
    XLONG depth;
  } layers[] = {
      {"persistent", &CScreenBase::SetPersistent, &CScreenBase::SetPersistentMode,
       &CScreenBase::persistent, &CScreenBase::persistentFlag, 16},
      {"background", &CScreenBase::SetBackground, &CScreenBase::SetBackgroundMode,
       &CScreenBase::background, &CScreenBase::backgroundFlag, 16},
      {"alpha", &CScreenBase::SetAlphaBuffer, &CScreenBase::SetAlphaBufferMode, &CScreenBase::alpha,
       &CScreenBase::alphaFlag, 8},
  };
  for (const Layer& l : layers) {
    EXPECT_EQ((s.*l.set)(1), 1) << l.name;
    CBitmap* b = s.*l.layer;
    ASSERT_NE(b, nullptr) << l.name;
    EXPECT_EQ(b->width, 800);
    EXPECT_EQ(b->height, 600);
    EXPECT_EQ(b->depth, l.depth) << l.name;
    EXPECT_EQ(s.*l.flag, 0) << l.name;  // created, not switched on
    EXPECT_EQ((s.*l.set)(1), 1);
    EXPECT_EQ(s.*l.layer, b);  // kept
    EXPECT_EQ((s.*l.set)(0), 1);
    EXPECT_EQ(s.*l.layer, nullptr);
    EXPECT_EQ((s.*l.mode)(1), 1);
    EXPECT_NE(s.*l.layer, nullptr) << l.name;
    EXPECT_EQ(s.*l.flag, 1);
    EXPECT_EQ((s.*l.mode)(0), 1);
    EXPECT_NE(s.*l.layer, nullptr);  // switched off, kept
    EXPECT_EQ(s.*l.flag, 0);
    EXPECT_EQ((s.*l.set)(7), 1);
    EXPECT_EQ(s.*l.layer, nullptr);
  }
  EXPECT_EQ(s.LockPersistentBitmap(0, 0, 0, 0), nullptr);
  ASSERT_EQ(s.SetPersistentMode(1), 1);
  EXPECT_EQ(s.LockPersistentBitmap(0, 0, 0, 0), s.persistent);
  // A layer without a mode cannot be made.
  CMemoryScreen closed;
  EXPECT_EQ(closed.SetPersistentMode(1), 0);
  EXPECT_EQ(closed.persistentFlag, 0);
}

TEST_F(ScreenFrameTest, PersistentDrawingClipsAndRecordsOnEveryPage) {
  Open(640, 480, 24);
  CMemoryScreen& s = *screen;
  CBitmap tile;
  Solid(s, tile, 20, 10, TRGBA(10, 20, 30));
  s.DrawBitmapPersistent(&tile, 0, 0, 5, 5, -1, -1, 0, 0);  // flag 0: nothing
  ASSERT_EQ(s.SetPersistentMode(1), 1);
  EXPECT_EQ(s.persistentCount[0], 0);
  s.SetClip(0, 0, 99, 99);
  s.DrawBitmapPersistent(&tile, 0, 0, 90, -5, -1, -1, 0, 0);
  for (int p = 0; p < 2; p++) {
    ASSERT_EQ(s.persistentCount[p], 1);
    EXPECT_TRUE(s.persistentList[p][0].IsEqual(CRect(90, 0, 99, 4))) << p;
  }
  const XUBYTE* px = s.persistent->pixels;
  const XLONG pitch = s.persistent->pitch;
  EXPECT_EQ(px[4 * pitch + 90 * 3 + 2], 10);  // red is the third byte
  EXPECT_EQ(px[4 * pitch + 90 * 3 + 0], 30);
  EXPECT_EQ(px[5 * pitch + 90 * 3 + 2], 0);   // below the clipped rows
  EXPECT_EQ(px[4 * pitch + 100 * 3 + 2], 0);  // right of the clip
  // The background copy of the fixed 640 x 480 area.
  ASSERT_EQ(s.SetBackgroundMode(1), 1);
  s.persistentCount[0] = s.persistentCount[1] = 0;
  s.SetPersistentToBackground();
  EXPECT_EQ(s.background->pixels[4 * pitch + 90 * 3 + 2], 10);
  s.UpdateFromBackgroundToPersistent(0, 0, 0, 0);
  EXPECT_TRUE(s.persistentList[1][0].IsEqual(CRect(0, 0, 639, 479)));
  // Activation records the whole screen with the layer on.
  s.persistentCount[0] = 0;
  s.Activate();
  EXPECT_EQ(s.persistentCount[0], 1);
}

TEST_F(ScreenFrameTest, MakeScreenFormatAtEachDepth) {
  for (XLONG depth : {8, 16, 24}) {
    Open(640, 480, depth);
    CBitmap b;
    ASSERT_EQ(b.CreateRGB(4, 4, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    TRGBA red(248, 0, 0);
    b.PutPixel(1, 1, &red);
    ASSERT_EQ(screen->MakeScreenFormat(&b, 0), 1) << depth;
    EXPECT_EQ(b.depth, depth);
    // Drawn to the screen it lands as the screen's own red.
    screen->DrawBitmapScreenGui(&b, 0, 0, 0, 0, -1, -1, 0, 0);
    const XULONG want = depth == 8    ? static_cast<XULONG>(screen->palette.FindMatch(&red))
                        : depth == 16 ? 31u << 10
                                      : 248u << 16;  // bytes blue, green, red
    EXPECT_EQ(Read(1, 1), want) << depth;
  }
}

TEST_F(ScreenFrameTest, PaletteChangesOnlyAt8Bits) {
  WinHook hook;
  glb->screenWinHook = &hook;
  TRGBA colours[256];
  for (int i = 0; i < 256; i++) colours[i].Set(255 - i, 0, i, 0);
  CPalette p;
  p.SetPalette(colours);
  Open(640, 480, 16);
  screen->SetPalette(&p);
  EXPECT_EQ(hook.remaps, 0);
  EXPECT_EQ(screen->palette.entries[0].red, 0);
  Open(640, 480, 8);
  EXPECT_EQ(hook.remaps, 1);  // InitModeRez sets the grey palette
  screen->SetPalette(&p);
  EXPECT_EQ(hook.remaps, 2);
  EXPECT_EQ(screen->palette.entries[0].red, 255);
  TRGBA red(253, 0, 2);
  EXPECT_EQ(screen->GetPalette()->FindMatch(&red), 2);
  glb->screenWinHook = nullptr;
}
