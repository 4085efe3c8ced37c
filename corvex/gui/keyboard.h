#pragma once
// The framework's one keyboard: a ring of typed characters and key codes, and a state per key
// code. The platform's keyboard layer feeds it key strokes through its hook.
#include "corvex/core/types.h"
#include "corvex/core/winmsg.h"
#include "corvex/platform/input.h"  // the key codes and modifier flags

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
  // 1 while a key waits, with the mouse's button-change number when it was queued: it was
  // typed before change n when that number is n or less.
  XLONG PeekOrder(XULONG* number) const;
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
  XULONG order[QUEUE_SIZE] = {};  // each entry's place among the mouse's button changes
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
