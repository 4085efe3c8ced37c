#pragma once
// The input side of the window seam: the keyboard layer's hook, the clipboard, and the mouse's
// cursor shapes and relative mode. Only corvex/platform/ includes SDL.
#include "corvex/core/types.h"

// Called for each key stroke of a poll batch: the key's code (0 when it has none), whether it
// went down, the Latin-1 character it typed (0 none) and the modifier keys held (XKEYF_ bits).
typedef void (*TKeyHookFunc)(XUWORD code, XLONG down, XUWORD character, XULONG modifiers);
// Installs the hook (none: key strokes reach no keyboard).
CORVEX_API void xPlatformSetKeyHook(TKeyHookFunc hook);
// Forgets the held keys and the characters they typed.
CORVEX_API void xPlatformResetKeys();

// The clipboard's text as a tracked copy the caller frees (XFREE), or null when it holds none.
CORVEX_API char* xPlatformGetClipboardText();
// Test seam: the clipboard's text comes from `source` (borrowed text; null: SDL's clipboard).
typedef const char* (*TClipboardSource)();
CORVEX_API void xPlatformSetClipboardSource(TClipboardSource source);

// System cursor shapes of a windowed screen.
enum : XLONG { XSYSCURSOR_ARROW = 0, XSYSCURSOR_IBEAM = 1, XSYSCURSOR_HAND = 2 };
CORVEX_API void xPlatformSetSystemCursor(XLONG shape);
// The shape last set.
CORVEX_API XLONG xPlatformGetSystemCursor();
// Relative mode: the pointer stays put and motion arrives as XWM_MOUSEDELTA.
CORVEX_API void xPlatformRelativeMouse(XLONG on);
// The pointer on the desktop as the display has it now, whatever window it is over; 0 without
// a display.
CORVEX_API XLONG xPlatformGetDesktopMouse(XLONG* x, XLONG* y);
