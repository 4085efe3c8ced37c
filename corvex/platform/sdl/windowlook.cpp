/*
 * Sets the title and icon of the SDL window held in `sglb`, and maximises it. Each call returns 0
 * when no window exists.
 */
#include "corvex/platform/windowlook.h"

#include <SDL.h>

#include "corvex/core/globals.h"

namespace {
SDL_Window* Window() { return sglb ? static_cast<SDL_Window*>(sglb->window) : nullptr; }
}  // namespace

XLONG xPlatformSetTitle(const char* title) {
  SDL_Window* w = Window();
  if (!w) return 0;
  SDL_SetWindowTitle(w, title ? title : "");
  return 1;
}

XLONG xPlatformSetIcon(const XUBYTE* pixels, XLONG width, XLONG height, XLONG pitch) {
  SDL_Window* w = Window();
  // Rows are 3 bytes per pixel, so `pitch` must be at least `width * 3`.
  if (!w || !pixels || width < 1 || height < 1 || pitch < width * 3) return 0;
  // SDL names formats by memory order: ours is blue, green, red.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<XUBYTE*>(pixels), width, height,
                                                         24, pitch, SDL_PIXELFORMAT_BGR24);
  if (!icon) return 0;
  // The BGR24 surface goes to SDL as it is and is freed straight after; it only borrowed `pixels`,
  // which stay the caller's.
  SDL_SetWindowIcon(w, icon);
  SDL_FreeSurface(icon);
  return 1;
}

XLONG xPlatformMaximizeWindow() {
  SDL_Window* w = Window();
  if (!w) return 0;
  // The window's resizable flag is left as it was before maximising.
  SDL_MaximizeWindow(w);
  return 1;
}
