// The keyboard layer: SDL key and text events become key strokes for the keyboard's hook. A
// key-down and the text it typed arrive as separate events, so a key-down waits until the next
// key, text or mouse event of its batch shows whether text followed. The held keys and the
// character each typed are kept here, so pushed events act like typed ones.
#include <cstring>

#include "corvex/platform/input.h"
#include "corvex/platform/sdl/input_internal.h"

namespace {

// A key that typed text with no Latin-1 character: neither its code nor a character is queued.
constexpr XUWORD kUntypable = 0xFFFF;

TKeyHookFunc hook = nullptr;
bool held[SDL_NUM_SCANCODES];
XUWORD typed[SDL_NUM_SCANCODES];  // the character each held key typed

struct TPending {
  SDL_Scancode key;
  XUWORD character;  // decided at key-down (Ctrl+letter), else 0 until text comes
  bool waiting;
} pending;

XUWORD CodeOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<XUWORD>('A' + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<XUWORD>('1' + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<XUWORD>(XKEY_F1 + (s - SDL_SCANCODE_F1));
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24)
    return static_cast<XUWORD>(XKEY_F1 + 12 + (s - SDL_SCANCODE_F13));
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<XUWORD>(XKEY_KP_0 + 1 + (s - SDL_SCANCODE_KP_1));
  switch (s) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_BACKSPACE:
      return XKEY_BACKSPACE;
    case SDL_SCANCODE_TAB:
      return XKEY_TAB;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return XKEY_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return XKEY_ESCAPE;
    case SDL_SCANCODE_SPACE:
      return XKEY_SPACE;
    case SDL_SCANCODE_INSERT:
      return XKEY_INSERT;
    case SDL_SCANCODE_DELETE:
      return XKEY_DELETE;
    case SDL_SCANCODE_HOME:
      return XKEY_HOME;
    case SDL_SCANCODE_END:
      return XKEY_END;
    case SDL_SCANCODE_PAGEUP:
      return XKEY_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN:
      return XKEY_PAGEDOWN;
    case SDL_SCANCODE_LEFT:
      return XKEY_LEFT;
    case SDL_SCANCODE_UP:
      return XKEY_UP;
    case SDL_SCANCODE_RIGHT:
      return XKEY_RIGHT;
    case SDL_SCANCODE_DOWN:
      return XKEY_DOWN;
    case SDL_SCANCODE_LSHIFT:
      return XKEY_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return XKEY_RSHIFT;
    case SDL_SCANCODE_LCTRL:
      return XKEY_LCONTROL;
    case SDL_SCANCODE_RCTRL:
      return XKEY_RCONTROL;
    case SDL_SCANCODE_LALT:
      return XKEY_LALT;
    case SDL_SCANCODE_RALT:
      return XKEY_RALT;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return XKEY_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
      return XKEY_KP_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
      return XKEY_KP_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
      return XKEY_KP_MINUS;
    case SDL_SCANCODE_KP_PLUS:
      return XKEY_KP_PLUS;
    case SDL_SCANCODE_KP_PERIOD:
      return XKEY_KP_DECIMAL;
    case SDL_SCANCODE_KP_0:
      return XKEY_KP_0;
    case SDL_SCANCODE_PRINTSCREEN:
      return XKEY_PRINT;
    case SDL_SCANCODE_SCROLLLOCK:
      return XKEY_SCROLLLOCK;
    case SDL_SCANCODE_PAUSE:
      return XKEY_PAUSE;
    case SDL_SCANCODE_CAPSLOCK:
      return XKEY_CAPSLOCK;
    default:
      return 0;
  }
}

XULONG Modifiers() {
  XULONG m = 0;
  if (held[SDL_SCANCODE_LCTRL]) m |= XKEYF_LCONTROL;
  if (held[SDL_SCANCODE_RCTRL]) m |= XKEYF_RCONTROL;
  if (held[SDL_SCANCODE_LALT]) m |= XKEYF_LALT;
  if (held[SDL_SCANCODE_RALT]) m |= XKEYF_RALT;
  if (held[SDL_SCANCODE_LSHIFT]) m |= XKEYF_LSHIFT;
  if (held[SDL_SCANCODE_RSHIFT]) m |= XKEYF_RSHIFT;
  return m;
}

void Stroke(XUWORD code, bool down, XUWORD character) {
  if (hook) hook(code, down ? 1 : 0, character, Modifiers());
}

// The waiting key-down, with the character decided so far.
void Release() {
  if (!pending.waiting) return;
  pending.waiting = false;
  const SDL_Scancode s = pending.key;
  typed[s] = pending.character;
  Stroke(CodeOf(s), true, pending.character);
}

// Next code point of UTF-8 text; malformed bytes stand for nothing (0).
XULONG NextCodePoint(const unsigned char*& p) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (more < 0) return 0;
  XULONG cp = c & (0x3F >> more);
  for (; more > 0; more--) {
    if ((*p & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp;
}

void Text(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const XULONG cp = NextCodePoint(p);
    const bool printable = (cp >= 32 && cp < 127) || (cp >= 0xA0 && cp <= 0xFF);
    const XUWORD latin = printable ? static_cast<XUWORD>(cp) : 0;
    if (pending.waiting) {
      // The key typed this character (or one we cannot queue); a decided one stays.
      if (!pending.character) pending.character = latin ? latin : kUntypable;
      if (pending.character == kUntypable) {
        pending.waiting = false;
        typed[pending.key] = kUntypable;
        continue;
      }
      Release();
    } else if (latin) {
      // Text that no key-down of this batch typed: a character down and up.
      Stroke(0, true, latin);
      Stroke(0, false, latin);
    }
  }
}

void KeyDown(SDL_Scancode s) {
  Release();
  held[s] = true;
  pending = {s, 0, true};
  // Ctrl+A..Z types 1..26 (SDL makes no text for it).
  const bool ctrl = held[SDL_SCANCODE_LCTRL] || held[SDL_SCANCODE_RCTRL];
  const bool alt = held[SDL_SCANCODE_LALT] || held[SDL_SCANCODE_RALT];
  if (ctrl && !alt && s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    pending.character = static_cast<XUWORD>(1 + (s - SDL_SCANCODE_A));
}

void KeyUp(SDL_Scancode s) {
  Release();
  held[s] = false;
  const XUWORD character = typed[s];
  typed[s] = 0;
  if (character == kUntypable) return;
  Stroke(CodeOf(s), false, character);
}

}  // namespace

void xSdlKeyEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode s = e.key.keysym.scancode;
      if (s <= SDL_SCANCODE_UNKNOWN || s >= SDL_NUM_SCANCODES) return;
      if (e.type == SDL_KEYDOWN)
        KeyDown(s);
      else
        KeyUp(s);
      break;
    }
    case SDL_TEXTINPUT:
      Text(e.text.text);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      // No text follows a key-down once the mouse acts: the key goes before the mouse's event.
      Release();
      break;
    default:
      break;
  }
}

void xSdlKeyBatchEnd() { Release(); }

void xPlatformSetKeyHook(TKeyHookFunc h) { hook = h; }

void xPlatformResetKeys() {
  memset(held, 0, sizeof(held));
  memset(typed, 0, sizeof(typed));
  pending = {};
}
