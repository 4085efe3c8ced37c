// The system's message boxes on SDL. Without a display (the dummy video driver, no X server) SDL
// cannot show one: the text goes to stderr, and a question is answered No.
#include <SDL.h>

#include <cstdio>

#include "corvex/platform/answers_internal.h"
#include "corvex/platform/platform.h"

using answers::testAnswer;

namespace {

void ToStderr(const char* caption, const char* text) {
  fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}

}  // namespace

void xPlatformMessageBox(const char* caption, const char* text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", text ? text : "",
                               nullptr) != 0)
    ToStderr(caption, text);
}

XLONG xPlatformAskYesNo(const char* caption, const char* text, XLONG* yes) {
  if (!yes) return 0;
  if (testAnswer >= 0) {
    *yes = testAnswer;
    return 1;
  }
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION,
                                  nullptr,
                                  caption ? caption : "",
                                  text ? text : "",
                                  2,
                                  buttons,
                                  nullptr};
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    ToStderr(caption, text);
    fprintf(stderr, "%s: no display to ask on; the answer is No\n", caption ? caption : "");
    pressed = 0;
  }
  *yes = pressed == 1;
  return 1;
}
