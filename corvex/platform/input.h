#pragma once
// The input side of the window seam: the key codes, the keyboard layer's hook, the clipboard, and
// the mouse's cursor shapes and relative mode. Only corvex/platform/ includes SDL.
#include "corvex/core/types.h"

// Key codes of the keys that type no character. Digits and letters use their upper-case
// character codes.
enum : XUWORD {
  XKEY_BACKSPACE = 8,
  XKEY_TAB = 9,
  XKEY_RETURN = 13,
  XKEY_PASTE = 22,  // the paste character (Ctrl+V)
  XKEY_ESCAPE = 27,
  XKEY_SPACE = 32,
  XKEY_INSERT = 0x100,
  XKEY_DELETE = 0x101,
  XKEY_HOME = 0x102,
  XKEY_END = 0x103,
  XKEY_PAGEUP = 0x104,
  XKEY_PAGEDOWN = 0x105,
  XKEY_LEFT = 0x106,
  XKEY_UP = 0x107,
  XKEY_RIGHT = 0x108,
  XKEY_DOWN = 0x109,
  XKEY_SHIFT = 0x10A,
  XKEY_LSHIFT = 0x10B,
  XKEY_RSHIFT = 0x10C,
  XKEY_CONTROL = 0x10D,
  XKEY_LCONTROL = 0x10E,
  XKEY_RCONTROL = 0x10F,
  XKEY_ALT = 0x110,
  XKEY_LALT = 0x111,
  XKEY_RALT = 0x112,
  XKEY_NUMLOCK = 0x116,
  XKEY_KP_DIVIDE = 0x117,
  XKEY_KP_MULTIPLY = 0x118,
  XKEY_KP_MINUS = 0x119,
  XKEY_KP_PLUS = 0x11A,
  XKEY_KP_DECIMAL = 0x11C,
  XKEY_KP_0 = 0x11D,  // to 0x126 for keypad 9
  XKEY_PRINT = 0x127,
  XKEY_SCROLLLOCK = 0x128,
  XKEY_PAUSE = 0x129,
  XKEY_CAPSLOCK = 0x12A,
  XKEY_F1 = 0x12B,  // to 0x142 for F24
  XKEY_COUNT = 0x143,
};

// Queue entry flags: bit 0 the key went down; the modifiers held when it was queued.
enum : XULONG {
  XKEYF_DOWN = 1,
  XKEYF_LCONTROL = 2,
  XKEYF_RCONTROL = 4,
  XKEYF_LALT = 8,
  XKEYF_RALT = 16,
  XKEYF_LSHIFT = 32,
  XKEYF_RSHIFT = 64,
  XKEYF_MODIFIERS = 126,
};

// Called for each key stroke of a poll batch: the key's code (0 when it has none), whether it
// went down, the Latin-1 character it typed (0 none) and the modifier keys held (XKEYF_ bits).
typedef void (*TKeyHookFunc)(XUWORD code, XLONG down, XUWORD character, XULONG modifiers);
// Installs the hook (none: key strokes reach no keyboard).
CORVEX_API void xPlatformSetKeyHook(TKeyHookFunc hook);
// Forgets the held keys and the characters they typed.
CORVEX_API void xPlatformResetKeys();

// The clipboard's text as a tracked copy the caller frees (XFREE), or null when it holds none.
CORVEX_API char* xPlatformGetClipboardText();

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
