#include "corvex/platform/maximize.h"

#include <SDL.h>

#include "corvex/core/globals.h"

XLONG xPlatformMaximizeWindow() {
  SDL_Window* w = sglb ? static_cast<SDL_Window*>(sglb->window) : nullptr;
  if (!w) return 0;
  // Window managers leave a window of fixed size as it is; without one nothing changes at all.
  SDL_SetWindowResizable(w, SDL_TRUE);
  SDL_MaximizeWindow(w);
  return 1;
}
