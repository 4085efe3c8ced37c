// The presenter over the SDL window made by xInit: our back buffers are wrapped as SDL surfaces
// and converted into the window surface, which is fetched again whenever the window changes.
#include "corvex/platform/presenter.h"

#include <SDL.h>

#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"

namespace {

SDL_Window* Window() { return sglb ? static_cast<SDL_Window*>(sglb->window) : nullptr; }

// Our buffer as an SDL surface (not owning the pixels); none on an unknown layout.
SDL_Surface* Wrap(const TPresentSource& s) {
  Uint32 format;
  switch (s.depth) {
    case 8:
      format = SDL_PIXELFORMAT_INDEX8;
      break;
    case 16:
      format = s.greenBits == 6 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
      break;
    case 24:
      format = SDL_PIXELFORMAT_BGR24;
      break;
    default:
      return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<XUBYTE*>(s.pixels), s.width,
                                                            s.height, s.depth, s.pitch, format);
  if (!surface || s.depth != 8) return surface;
  SDL_Color colours[256];
  for (int i = 0; i < 256; i++) {
    const TRGBA c = s.palette ? s.palette[i] : TRGBA(i, i, i);
    colours[i] = {c.red, c.green, c.blue, 255};
  }
  SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
  return surface;
}

// Nearest-pixel scaling of `from` into `dst` of `to` (same format). SDL's own stretch leaves the
// last column out in some versions, and its converting scaler is slow.
void Stretch(SDL_Surface* from, SDL_Surface* to, const SDL_Rect& dst) {
  const int bpp = to->format->BytesPerPixel;
  SDL_LockSurface(from);
  SDL_LockSurface(to);
  for (int y = 0; y < dst.h; y++) {
    const Uint8* row = static_cast<const Uint8*>(from->pixels) +
                       static_cast<size_t>(y) * from->h / dst.h * from->pitch;
    Uint8* out = static_cast<Uint8*>(to->pixels) + static_cast<size_t>(y + dst.y) * to->pitch +
                 static_cast<size_t>(dst.x) * bpp;
    for (int x = 0; x < dst.w; x++, out += bpp)
      memcpy(out, row + static_cast<size_t>(x) * from->w / dst.w * bpp, bpp);
  }
  SDL_UnlockSurface(to);
  SDL_UnlockSurface(from);
}

class CSdlPresenter : public CPresenter {
public:
  XLONG DesktopMode(XLONG* width, XLONG* height, XLONG* bitsPerPixel) override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    if (width) *width = mode.w;
    if (height) *height = mode.h;
    if (bitsPerPixel) *bitsPerPixel = SDL_BITSPERPIXEL(mode.format);
    return 1;
  }

  XLONG ShowWindow(XLONG x, XLONG y, XLONG width, XLONG height, XLONG decoration) override {
    SDL_Window* w = Window();
    if (!w) return xErrorTxt("The window does not exist");
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowBordered(w, decoration == XPRESENT_BORDERLESS ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(w, decoration == XPRESENT_RESIZABLE ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowPosition(w, x, y);
    SDL_ShowWindow(w);
    return 1;
  }

  XLONG SetFullScreen() override {
    SDL_Window* w = Window();
    if (!w) return xErrorTxt("The window does not exist");
    // X without a window manager ignores the full-screen request, so the window first covers
    // the desktop by itself, borderless.
    SDL_DisplayMode desktop;
    if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) &&
        SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      SDL_SetWindowBordered(w, SDL_FALSE);
      SDL_SetWindowSize(w, desktop.w, desktop.h);
      SDL_SetWindowPosition(w, 0, 0);
    }
    SDL_ShowWindow(w);
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      return xErrorf("Unable to fill the desktop: %s", SDL_GetError());
    return 1;
  }

  XLONG ClientSize(XLONG* width, XLONG* height) override {
    return Ask(SDL_GetWindowSize, width, height);
  }
  XLONG WindowPosition(XLONG* x, XLONG* y) override { return Ask(SDL_GetWindowPosition, x, y); }

  XLONG MoveWindow(XLONG x, XLONG y) override {
    SDL_Window* w = Window();
    if (!w) return xErrorTxt("The window does not exist");
    SDL_SetWindowPosition(w, x, y);
    return 1;
  }

  XLONG ResizeWindow(XLONG width, XLONG height) override {
    SDL_Window* w = Window();
    if (!w) return xErrorTxt("The window does not exist");
    SDL_SetWindowSize(w, width, height);
    return 1;
  }

  void ShowCursor(XLONG on) override {
    if (on) {
      if (!arrow) arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
      if (arrow) SDL_SetCursor(arrow);
    }
    SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
  }

  XLONG Present(const TPresentSource& source, const CRect* rects, XLONG count, XLONG offsetX,
                XLONG offsetY) override {
    SDL_Surface* target = Target();
    if (!target) return 0;
    ClearNewSurface(target);
    SDL_Surface* from = Wrap(source);
    if (!from) return xErrorf("Unable to present the screen: %s", SDL_GetError());
    SDL_Rect shown[256];
    int n = 0;
    XLONG ok = 1;
    for (XLONG i = 0; i < count; i++) {
      SDL_Rect src = {rects[i].left, rects[i].top, rects[i].right - rects[i].left + 1,
                      rects[i].bottom - rects[i].top + 1};
      SDL_Rect dst = {src.x + offsetX, src.y + offsetY, src.w, src.h};
      if (SDL_BlitSurface(from, &src, target, &dst) != 0) ok = 0;
      if (dst.w > 0 && dst.h > 0) shown[n++] = dst;
      if (n == 256) {
        ok &= Update(shown, n);
        n = 0;
      }
    }
    SDL_FreeSurface(from);
    ok &= Update(shown, n);
    return ok ? 1 : xErrorf("Unable to present the screen: %s", SDL_GetError());
  }
  XLONG Repaint(const TPresentSource& source, XLONG offsetX, XLONG offsetY) override {
    SDL_Surface* target = Target();
    if (!target) return 0;
    // The surface still holds the black around the picture; the display lost it.
    const CRect all(0, 0, source.width - 1, source.height - 1);
    if (!Present(source, &all, 1, offsetX, offsetY)) return 0;
    if (SDL_UpdateWindowSurface(Window()) != 0)
      return xErrorf("Unable to present the screen: %s", SDL_GetError());
    return 1;
  }
  // A window surface new or resized (a maximised window) holds no pixels of ours around the
  // picture: it is cleared to black, whole, before the picture goes on it.
  void ClearNewSurface(SDL_Surface* target) {
    if (target == cleared && target->w == clearedW && target->h == clearedH) return;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_UpdateWindowSurface(Window());
    cleared = target;
    clearedW = target->w;
    clearedH = target->h;
  }

  XLONG PresentScaled(const TPresentSource& source, CRect* placed) override {
    SDL_Surface* target = Target();
    if (!target) return 0;
    SDL_Surface* from = Wrap(source);
    if (!from) return xErrorf("Unable to present the screen: %s", SDL_GetError());
    // The largest size with the source's aspect; exact integers keep whole-pixel edges.
    int w = target->w, h = source.height * target->w / source.width;
    if (h > target->h) {
      h = target->h;
      w = source.width * target->h / source.height;
    }
    SDL_Rect dst = {(target->w - w) / 2, (target->h - h) / 2, w, h};
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_Surface* converted = SDL_ConvertSurface(from, target->format, 0);
    SDL_FreeSurface(from);
    if (converted) Stretch(converted, target, dst);
    const int blit = converted ? 0 : -1;
    SDL_FreeSurface(converted);
    if (placed) *placed = CRect(dst.x, dst.y, dst.x + w - 1, dst.y + h - 1);
    if (blit != 0 || SDL_UpdateWindowSurface(Window()) != 0)
      return xErrorf("Unable to present the screen: %s", SDL_GetError());
    return 1;
  }

private:
  // A pair of numbers SDL tells about the window.
  static XLONG Ask(void (*get)(SDL_Window*, int*, int*), XLONG* a, XLONG* b) {
    SDL_Window* w = Window();
    if (!w) return 0;
    int x = 0, y = 0;
    get(w, &x, &y);
    *a = x;
    *b = y;
    return 1;
  }
  // SDL_GetWindowSurface hands out a fresh surface after a size change and the same one
  // otherwise, so it is asked every time.
  SDL_Surface* Target() {
    SDL_Window* w = Window();
    if (!w) return static_cast<SDL_Surface*>(nullptr);
    SDL_Surface* s = SDL_GetWindowSurface(w);
    if (!s) xErrorf("Unable to reach the window surface: %s", SDL_GetError());
    return s;
  }
  XLONG Update(const SDL_Rect* rects, int n) {
    if (n == 0) return 1;
    return SDL_UpdateWindowSurfaceRects(Window(), rects, n) == 0;
  }

  SDL_Cursor* arrow = nullptr;
  SDL_Surface* cleared = nullptr;
  int clearedW = 0, clearedH = 0;
};

CSdlPresenter sdlPresenter;
CPresenter* current = nullptr;

}  // namespace

XLONG CPresenter::Repaint(const TPresentSource& source, XLONG offsetX, XLONG offsetY) {
  const CRect all(0, 0, source.width - 1, source.height - 1);
  return Present(source, &all, 1, offsetX, offsetY);
}

CPresenter* xSdlPresenter() { return &sdlPresenter; }
CPresenter* xPresenter() { return current ? current : &sdlPresenter; }
void xSetPresenter(CPresenter* presenter) { current = presenter; }
