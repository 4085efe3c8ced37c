#include "corvex/platform/maximize.h"

#include <SDL.h>

#include "corvex/core/globals.h"

XLONG xPlatformMaximizeWindow() {
  SDL_Window* w = sglb ? static_cast<SDL_Window*>(sglb->window) : nullptr;
  if (!w) return 0;
  SDL_MaximizeWindow(w);
  return 1;
}
