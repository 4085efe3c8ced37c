#pragma once
// The framework's one keyboard: a ring of typed characters and key codes, and a state per key
// code. The platform's keyboard layer feeds it key strokes through its hook.
#include "corvex/core/types.h"
#include "corvex/core/winmsg.h"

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

// One queued key: a key or character code and its flags (the low 16 bits are used).
struct TQueueChar {
  XUWORD key;
  XULONG flags;
};

class CORVEX_API CKeyboardBase {
public:
  static constexpr int QUEUE_SIZE = 128;

  CKeyboardBase();
  virtual ~CKeyboardBase() = default;
  CKeyboardBase(const CKeyboardBase&) = delete;
  CKeyboardBase& operator=(const CKeyboardBase&) = delete;

  // Bit 0 empties the queue; bit 1 clears every key state and the down count.
  virtual void Clear(XUWORD what);
  virtual XLONG IsKeyWaiting();
  // 1 and the oldest entry, taken off the queue; 0 when it is empty or `entry` is null.
  virtual XLONG GetNext(TQueueChar* entry);
  // The key's state: bit 0 down, bit 1 went down since last asked (cleared by asking).
  virtual XLONG IsPressed(XUWORD key);
  // The number of keys down.
  virtual XLONG GetPressed();
  virtual void AddKeyToQueue(XUWORD key, XWORD flags, XWORD withModifiers) = 0;
  virtual void SetKeyState(XUWORD key, XWORD down) = 0;

protected:
  // Appends an entry; 0 when the queue is full (at most QUEUE_SIZE - 1 wait).
  XLONG Append(XUWORD key, XULONG flags);

  XUPTR hook = 0;
  XUWORD keysDown = 0;
  XUBYTE keyState[XKEY_COUNT];
  XUWORD readIndex = 0, writeIndex = 0;
  TQueueChar queue[QUEUE_SIZE];
};

class CORVEX_API CKeyboard : public CKeyboardBase, public CWinMsg {
public:
  // Listens for key messages and installs the hook of the platform's keyboard layer.
  CKeyboard();
  ~CKeyboard() override;

  void AddKeyToQueue(XUWORD key, XWORD flags, XWORD withModifiers) override;
  void SetKeyState(XUWORD key, XWORD down) override;
  XPTR WinMsgHandler(HWND window, XULONG message, XUPTR wParam, XPTR lParam) override;

  // One key stroke from the keyboard layer: the key's code (0 when it has none; the side codes
  // for Shift, Control and Alt), whether it went down, the character it typed (0 none) and the
  // modifier keys held now (XKEYF_ bits).
  void HookProc(XUWORD code, XLONG down, XUWORD character, XULONG modifiers);

private:
  // The code a Shift, Control or Alt stroke stands for, from the held states of its left and
  // right keys; queues the generic code's own down or up on the way. 0: nothing more to queue.
  XUWORD ResolveModifier(XUWORD code, XLONG down);

  XULONG liveModifiers = 0;
};
