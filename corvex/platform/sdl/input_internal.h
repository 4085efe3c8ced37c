#pragma once
// The SDL window's input events as the keyboard layer takes them (internal to the platform).
#include <SDL.h>

// Any event of the current poll batch; the keyboard layer takes key and text events.
void xSdlKeyEvent(const SDL_Event& e);
// The batch is over: a key-down still waiting for its text is taken as typing none.
void xSdlKeyBatchEnd();
// The window closes: SDL's cursors go with it, and no key is held any more.
void xSdlInputClose();
