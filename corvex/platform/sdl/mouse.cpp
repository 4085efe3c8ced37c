// The mouse's side of the SDL window: system cursor shapes, relative mode and the clipboard.
#include <SDL.h>

#include <cstring>

#include "corvex/core/memory.h"
#include "corvex/platform/answers_internal.h"
#include "corvex/platform/input.h"
#include "corvex/platform/sdl/input_internal.h"

using answers::clipboardSource;

namespace {

XLONG shape = XSYSCURSOR_ARROW;
SDL_Cursor* cursors[3] = {};

char* TrackedCopy(const char* text) {
  const size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(XALLOC(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

}  // namespace

void xPlatformSetSystemCursor(XLONG s) {
  static const SDL_SystemCursor kinds[3] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_IBEAM,
                                            SDL_SYSTEM_CURSOR_HAND};
  if (s < XSYSCURSOR_ARROW || s > XSYSCURSOR_HAND) s = XSYSCURSOR_ARROW;
  shape = s;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Made once and kept: SDL wants a shown cursor alive while it is set.
  if (!cursors[s]) cursors[s] = SDL_CreateSystemCursor(kinds[s]);
  if (cursors[s]) SDL_SetCursor(cursors[s]);
}

XLONG xPlatformGetSystemCursor() { return shape; }

void xPlatformRelativeMouse(XLONG on) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Drivers without relative mode (the dummy one) still deliver the motion events' movement.
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

XLONG xPlatformGetDesktopMouse(XLONG* x, XLONG* y) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  *x = gx;
  *y = gy;
  return 1;
}

char* xPlatformGetClipboardText() {
  if (clipboardSource) {
    const char* text = clipboardSource();
    return text && *text ? TrackedCopy(text) : nullptr;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return nullptr;
  char* text = SDL_GetClipboardText();
  char* copy = text && *text ? TrackedCopy(text) : nullptr;
  SDL_free(text);
  return copy;
}

void xSdlInputClose() {
  for (SDL_Cursor*& c : cursors) {
    SDL_FreeCursor(c);
    c = nullptr;
  }
  xPlatformResetKeys();
}
