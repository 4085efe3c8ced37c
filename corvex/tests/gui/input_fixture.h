/*
 * The test builds SDL key, text, mouse-button and motion events by hand and pushes them onto SDL's
 * queue. Pump then runs the platform pump over them, and Drain empties whatever reached the
 * keyboard's queue. SetUp empties SDL's queue so that only the test's own events are seen.
 * TearDown unsets any clipboard source the test installed before the driver shuts down.
 */
#pragma once
// The framework started with its SDL window (dummy driver); input arrives as pushed SDL events,
// taken in one poll batch by Pump.
#include <SDL.h>

#include <string>
#include <vector>

#include "corvex/tests/gfx/driver_fixture.h"

class InputTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    // Events left by driver startup would otherwise be handled in the first Pump along with the
    // test's own.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    // A test's clipboard source would otherwise still answer clipboard reads in later tests.
    xPlatformSetClipboardSource(nullptr);
    DriverTest::TearDown();
  }

  // ASSERT inside a void helper ends only this helper, so the test goes on after a failed push,
  // with the failure recorded.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void Key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = s;
    // The key code is taken from the current keymap, so the event carries the same scancode/key
    // pair a real keyboard would.
    e.key.keysym.sym = SDL_GetKeyFromScancode(s);
    Push(e);
  }
  static void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Text longer than the event's fixed buffer is cut short; the copy is always terminated.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    Push(e);
  }
  static void Button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void Motion(int x, int y, int dx = 0, int dy = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
  }
  static void Pump() { xPlatformPumpMessages(nullptr); }

  // Everything waiting in the keyboard's queue, taken off it.
  static std::vector<TQueueChar> Drain() {
    std::vector<TQueueChar> all;
    TQueueChar e;
    while (glb->keyboard->GetNext(&e)) all.push_back(e);
    return all;
  }
};
