#pragma once
// The player's part in a test that runs frames: a listener to every frame that pushes SDL events
// one a frame and then takes the next step once its condition holds; clicks go at controls found
// by id, where the window manager shows them on the active (windowed) screen.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "corvex/corvex.h"
#include "corvex/gfx/screens/screendrivers.h"

class CPlayerDriver : public CMsgSys {
public:
  struct TStep {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  // A run that has not finished its steps by then is stopped.
  static constexpr long FRAME_LIMIT = 60000;

  // The pointer's first move in a run only tells where it was: one is made before any click.
  void Started() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    events.push_front(e);
  }

  XLONG MsgHandler(XULONG message, XLONG, XLONG) override {
    if (message != 2) return 1;
    if (++frames > FRAME_LIMIT) {
      fprintf(stderr, "the player's step \"%s\" never came\n",
              steps.empty() ? "(none)" : steps.front().what.c_str());
      std::_Exit(3);
    }
    if (!events.empty()) {
      SDL_Event e = events.front();
      events.pop_front();
      // An empty event only lets a frame pass.
      if (e.type != 0) SDL_PushEvent(&e);
      idle = 0;
      return 1;
    }
    // The last event reaches its control two frames after it was pushed.
    if (++idle < 3) return 1;
    if (!steps.empty() && steps.front().ready()) {
      TStep step = steps.front();
      steps.pop_front();
      step.act();
    }
    return 1;
  }

  void Then(const std::string& what, std::function<bool()> ready, std::function<void()> act) {
    steps.push_back({what, std::move(ready), std::move(act)});
  }
  void Do(const std::string& what, std::function<void()> act) {
    Then(
        what, [] { return true; }, std::move(act));
  }

  // The window `id` when the window manager lists it shown, else null.
  static CWindowBase* Window(XLONG id) {
    CWindowBase* w = glb && glb->winCtrl ? glb->winCtrl->FindWindow(id) : nullptr;
    return w && !(w->GetFlags() & XWIN_HIDDEN) ? w : nullptr;
  }
  static CControlBase* Control(XLONG window, XLONG id) {
    CWindowBase* w = Window(window);
    if (!w) return nullptr;
    // A dialog knows its controls by their resource ids (a static's own id is 1004).
    if (CDialog* d = dynamic_cast<CDialog*>(w))
      if (CControlBase* c = d->GetCtrl(id)) return c;
    for (w->CntrlFirst(); w->CntrlExists(); w->CntrlNext())
      if (w->GetCntrl()->GetID() == id) return w->GetCntrl();
    return nullptr;
  }
  static std::string Text(XLONG window, XLONG id) {
    CControlBase* c = Control(window, id);
    const char* t = c ? c->GetTextBuffer(0) : nullptr;
    return t ? t : "";
  }
  // Motion, press and release at the control's centre (at `dx` from its left and `dy` from its
  // top when given).
  void Click(XLONG window, XLONG id, XLONG dx = -1, XLONG dy = -1) {
    CWindowBase* w = Window(window);
    CControlBase* c = Control(window, id);
    if (!w || !c) {
      ADD_FAILURE() << "no control " << id << " in window " << window;
      return;
    }
    ClickOn(w, c, dx, dy);
  }
  // The same at control `c` of window `w` (a window that the manager knows by no useful id).
  void ClickOn(CWindowBase* w, CControlBase* c, XLONG dx = -1, XLONG dy = -1) {
    XLONG cx = 0, cy = 0, cw = 0, ch = 0;
    c->GetPos(cx, cy);
    c->GetSize(cw, ch);
    auto* screen = static_cast<CDibScreen*>(glb->activeScreen);
    const int x = screen->windowOffsetX + w->x + cx + (dx >= 0 ? dx : cw / 2);
    const int y = screen->windowOffsetY + w->y + cy + (dy >= 0 ? dy : ch / 2);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    events.push_back(e);
    for (bool down : {true, false}) {
      e = SDL_Event{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
      events.push_back(e);
    }
    events.push_back(SDL_Event{});  // a frame for the release to reach the owner
  }
  // One character an event, as a person types them.
  void Type(const char* text) {
    for (const char* c = text; *c; c++) {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      e.text.text[0] = *c;
      events.push_back(e);
      // The window takes one key from the keyboard's queue a frame: the key down and its up.
      events.push_back(SDL_Event{});
      events.push_back(SDL_Event{});
    }
  }
  // A key pressed and let go, a frame for each and two for the window to take them.
  void Key(SDL_Scancode code) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = code;
      e.key.keysym.sym = SDL_GetKeyFromScancode(code);
      events.push_back(e);
      events.push_back(SDL_Event{});
    }
  }
  // The window's close request, as the desktop sends it.
  void Close() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    events.push_back(e);
  }

  std::deque<TStep> steps;
  std::deque<SDL_Event> events;
  long frames = 0;
  int idle = 0;
};
