#pragma once
// The framework started with its SDL window (dummy driver: a 1024x768 desktop of 24 bits) and a
// recording presenter in front of the SDL one, so a test sees both what was asked and what the
// window surface got.
#include <SDL.h>

#include <functional>

#include "corvex/tests/support/fixture.h"

class DriverTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    SetApplicationName("Corvex Test");
    ASSERT_EQ(xInit(0, nullptr), 1) << LastError();
    xSetPresenter(&rec);
  }
  void TearDown() override {
    xSetPresenter(nullptr);
    if (glb) glb->activeScreen = nullptr;
    xExit();
    CorvexTest::TearDown();
  }

  // Opens a mode of the windowed driver (windowed -1: the first that fits). Closing a mode
  // empties the mode list, so it is listed again when needed.
  CDibScreen* Dib(XLONG w, XLONG h, XLONG depth, XLONG windowed = 1) {
    CDibScreen* s = sglb->dibScreen;
    if (s->modes.GetNumNodes() == 0) s->GetVideoModes();
    EXPECT_EQ(s->InitModeRez(w, h, depth, windowed), 1) << LastError();
    glb->activeScreen = s;
    return s;
  }
  CDxScreen* Dx(XLONG w, XLONG h, XLONG depth) {
    CDxScreen* s = sglb->dxScreen;
    EXPECT_NE(s, nullptr);
    if (s->modes.GetNumNodes() == 0) s->GetVideoModes();
    EXPECT_EQ(s->InitModeRez(w, h, depth, 0), 1) << LastError();
    glb->activeScreen = s;
    return s;
  }

  // One frame as the frame loop runs it: restore, drawing, flip, events.
  static void Frame(CScreenBase* s, const std::function<void()>& draw = {}) {
    s->ClearBuffer();
    if (draw) draw();
    s->FlipPage();
    xPlatformPumpMessages(nullptr);
  }

  // A persistent layer filled with a pattern that differs per pixel.
  static void PatternedPersistent(CScreenBase* s) {
    ASSERT_EQ(s->SetPersistentMode(1), 1);
    CBitmap* p = s->LockPersistentBitmap(0, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    for (XLONG y = 0; y < p->height; y++)
      for (XLONG x = 0; x < p->width; x++) {
        TRGBA c(static_cast<XUBYTE>(x * 7), static_cast<XUBYTE>(y * 5),
                static_cast<XUBYTE>((x ^ y) * 3));
        p->PutPixel(x, y, &c);
      }
    s->UnlockPersistentBitmap();
    const CRect all(0, 0, s->GetActiveMode()->width - 1, s->GetActiveMode()->height - 1);
    s->AddClearAreaPersistent(all.left, all.top, all.right, all.bottom);
  }

  // A bitmap in the screen's format filled with one colour.
  static void Solid(CScreenBase* s, CBitmap& b, XLONG w, XLONG h, TRGBA colour) {
    ASSERT_EQ(b.CreateRGB(w, h, 24, 8, 8, 8, 16, 8, 0, 0), 1);
    for (XLONG y = 0; y < h; y++)
      for (XLONG x = 0; x < w; x++) b.PutPixel(x, y, &colour);
    ASSERT_EQ(s->MakeScreenBitmap(&b, 0), 1);
  }

  // A palette unlike the grey one set on an 8-bit screen; `colours` receives its entries.
  static void SetRampPalette(CScreenBase* s, TRGBA* colours) {
    CPalette pal;
    for (int i = 0; i < 256; i++) colours[i] = TRGBA(i, 255 - i, (i * 3) & 255);
    ASSERT_EQ(pal.SetPalette(colours), 1);
    s->SetPalette(&pal);
  }

  // The real window surface's pixel.
  static TRGBA Surface(XLONG x, XLONG y) {
    SDL_Surface* s = SDL_GetWindowSurface(static_cast<SDL_Window*>(sglb->window));
    TRGBA c(0, 0, 0);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return TRGBA(1, 2, 3, 4);
    Uint32 v = 0;
    const XUBYTE* p =
        static_cast<const XUBYTE*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    memcpy(&v, p, s->format->BytesPerPixel);
    SDL_GetRGB(v, s->format, &c.red, &c.green, &c.blue);
    return c;
  }
  // The back buffer's pixel as the screen shows it.
  static TRGBA Back(CScreenBase* s, XLONG x, XLONG y) {
    const SVmode& m = *s->GetActiveMode();
    const XUBYTE* p = s->LockScreenBuffer() + y * m.pitch + x * m.bytesPerPixel;
    TRGBA c(0, 0, 0);
    if (m.depth == 24) return TRGBA(p[2], p[1], p[0]);
    if (m.depth == 8) {
      const TRGBA& e = s->GetPalette()->entries[*p];
      return TRGBA(e.red, e.green, e.blue);
    }
    // 16 bits widen as SDL widens them.
    SDL_PixelFormat* f =
        SDL_AllocFormat(m.greenBits == 6 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);
    SDL_GetRGB(p[0] | (p[1] << 8), f, &c.red, &c.green, &c.blue);
    SDL_FreeFormat(f);
    return c;
  }
  static void Push(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(sglb->window));
    SDL_PushEvent(&e);
  }

  CRecordingPresenter rec{xSdlPresenter()};
};
