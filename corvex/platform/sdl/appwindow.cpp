/*
 * Sets and reads the title and icon of the SDL window kept in `sglb->window`. Each call returns 0
 * when there is no window or an argument is unusable, else 1.
 */
#include "corvex/platform/appwindow.h"

#include <SDL.h>

#include <cstring>

#include "corvex/core/globals.h"

namespace {
SDL_Window* Window() { return sglb ? static_cast<SDL_Window*>(sglb->window) : nullptr; }
}  // namespace

XLONG xPlatformSetWindowTitle(const char* title) {
  SDL_Window* w = Window();
  if (!w) return 0;
  SDL_SetWindowTitle(w, title ? title : "");
  return 1;
}

XLONG xPlatformGetWindowTitle(char* out, size_t size) {
  SDL_Window* w = Window();
  if (!w || !out || size == 0) return 0;
  const char* title = SDL_GetWindowTitle(w);
  // The length is capped at `size - 1` to leave room for the terminator: with `size` 8 and the
  // title "Untitled file", only "Untitle" is copied, then the 0.
  const size_t n = strnlen(title, size - 1);
  memcpy(out, title, n);
  out[n] = 0;
  return 1;
}

XLONG xPlatformSetWindowIcon(const XUBYTE* pixels, XLONG width, XLONG height, XLONG pitch) {
  SDL_Window* w = Window();
  // Each row holds `width` pixels of 3 bytes, so a 32-pixel-wide icon needs a pitch of at least
  // 96.
  if (!w || !pixels || width < 1 || height < 1 || pitch < width * 3) return 0;
  // SDL names byte orders by memory order: ours is blue, green, red.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<XUBYTE*>(pixels), width, height,
                                                         24, pitch, SDL_PIXELFORMAT_BGR24);
  if (!icon) return 0;
  // The wrapped surface only borrows `pixels`, so it can be freed as soon as the 32-bit copy
  // exists; the caller keeps its buffer.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(icon);
  if (!converted) return 0;
  SDL_SetWindowIcon(w, converted);
  SDL_FreeSurface(converted);
  return 1;
}
