/*
 * Owns the SDL window in `sglb` and its event loop. `xPlatformPumpMessages` drains SDL's queue and
 * gives each event first to the keyboard layer, then as `XWM_` messages to `xWindowProc`. Two
 * registered event types carry quit requests and messages posted from other threads, pushed by
 * `xPostQuitMessage` and `xPlatformPostMessage`. The window must be opened before pumping or
 * posting does anything. Closing it frees the input state and quits the video and event
 * subsystems.
 */
#include <SDL.h>

#include "corvex/core/error.h"
#include "corvex/core/globals.h"
#include "corvex/core/winmsg.h"
#include "corvex/platform/platform.h"
#include "corvex/platform/sdl/input_internal.h"

namespace {

Uint32 QuitEventType() {
  // The function-local static registers the type on the first call only; later calls return the
  // same number.
  static Uint32 type = SDL_RegisterEvents(1);
  return type;
}

// Window messages posted by other threads.
Uint32 PostedEventType() {
  static Uint32 type = SDL_RegisterEvents(1);
  return type;
}

HWND Window() { return sglb ? sglb->window : nullptr; }

void Dispatch(const SDL_Event& e) {
  HWND w = Window();
  // The keyboard layer sees each event before its message goes out, so a waiting key-down reaches
  // the hook before a mouse message that follows it.
  xSdlKeyEvent(e);
  switch (e.type) {
    case SDL_QUIT:
      xWindowProc(w, XWM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          xWindowProc(w, XWM_CLOSE, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          xWindowProc(w, XWM_FOCUS, 1, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          xWindowProc(w, XWM_FOCUS, 0, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          xWindowProc(w, XWM_EXPOSE, 0, 0);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          xWindowProc(w, XWM_MINIMIZED, 0, 0);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          xWindowProc(w, XWM_RESTORED, 0, 0);
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          xWindowProc(w, XWM_MAXIMIZED, 0, 0);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // For a size change, `data1` is the new width and `data2` the new height.
          xWindowProc(w, XWM_RESIZED, static_cast<XUPTR>(e.window.data1), e.window.data2);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The raw SDL key and modifier values go out here; the keyboard hook gets its own translated
      // strokes.
      xWindowProc(w, e.type == SDL_KEYDOWN ? XWM_KEYDOWN : XWM_KEYUP,
                  static_cast<XUPTR>(e.key.keysym.sym), static_cast<XPTR>(e.key.keysym.mod));
      break;
    case SDL_TEXTINPUT:
      // The UTF-8 text goes out one byte per message: "é" gives two messages, 0xC3 and then 0xA9.
      for (const char* c = e.text.text; *c; c++)
        xWindowProc(w, XWM_TEXT, static_cast<unsigned char>(*c), 0);
      break;
    case SDL_MOUSEMOTION:
      // The relative movement is sent only when it is nonzero, and always before the absolute
      // position.
      if (e.motion.xrel || e.motion.yrel)
        xWindowProc(w, XWM_MOUSEDELTA, 0, XWM_MakePos(e.motion.xrel, e.motion.yrel));
      xWindowProc(w, XWM_MOUSEMOVE, e.motion.state, XWM_MakePos(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      xWindowProc(w, e.type == SDL_MOUSEBUTTONDOWN ? XWM_MOUSEDOWN : XWM_MOUSEUP, e.button.button,
                  XWM_MakePos(e.button.x, e.button.y));
      break;
    case SDL_MOUSEWHEEL: {
      // A "natural" wheel reports its notches the other way round; steps count away from the user.
      const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      // The cast through the signed `XPTR` sign-extends negative steps, so -1 arrives as an
      // all-ones `wParam`.
      xWindowProc(w, XWM_MOUSEWHEEL, static_cast<XUPTR>(static_cast<XPTR>(steps)), 0);
      break;
    }
    default:
      break;
  }
}

}  // namespace

XLONG xPlatformOpenWindow(const char* title) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return xErrorf("xInit: Unable to start the video system: %s", SDL_GetError());
  // The quit type is registered at open, so it has its number before any quit request can be
  // pushed.
  QuitEventType();
  // The window surface is X's own image, not a GL texture: the accelerated one makes SDL create
  // the window anew on first use, losing its place and decoration.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The window starts as a 1×1 borderless window at 0,0; its real size and look are set later
  // through the presenter.
  SDL_Window* w = SDL_CreateWindow(title, 0, 0, 1, 1, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (!w) {
    xErrorf("xInit: Unable to create the window: %s", SDL_GetError());
    // The subsystems started above are shut again, so a failed open leaves SDL as it was.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
  }
  sglb->window = w;
  return 1;
}

void xPlatformCloseWindow() {
  if (!sglb || !sglb->window) return;
  SDL_DestroyWindow(static_cast<SDL_Window*>(sglb->window));
  sglb->window = nullptr;
  // Cursors are freed and held keys cleared while the video subsystem is still up.
  xSdlInputClose();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

XLONG xPlatformPumpMessages(XLONG* quitCode) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // A quit request ends the drain at once; any later events stay queued for the next pump. The
    // batch is closed first, so a waiting key-down is still delivered.
    if (e.type == QuitEventType()) {
      xSdlKeyBatchEnd();
      if (quitCode) *quitCode = e.user.code;
      return 1;
    }
    // Posted messages skip the keyboard layer and go straight to `xWindowProc` with their code and
    // two values.
    if (e.type == PostedEventType()) {
      xWindowProc(Window(), static_cast<XULONG>(e.user.code), reinterpret_cast<XUPTR>(e.user.data1),
                  reinterpret_cast<XPTR>(e.user.data2));
      continue;
    }
    Dispatch(e);
  }
  // Reaching here means the queue ran empty with no quit request, hence 0.
  xSdlKeyBatchEnd();
  return 0;
}

void xPostQuitMessage(XLONG code) {
  // Before open or after close, a request is dropped without notice.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = QuitEventType();
  e.user.code = code;
  SDL_PushEvent(&e);
}

void xPlatformPostMessage(XULONG message, XUPTR wParam, XPTR lParam) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = PostedEventType();
  e.user.code = static_cast<Sint32>(message);
  // The pointer-sized values ride in the two `void*` fields and are cast back when pumped.
  e.user.data1 = reinterpret_cast<void*>(wParam);
  e.user.data2 = reinterpret_cast<void*>(lParam);
  SDL_PushEvent(&e);
}
