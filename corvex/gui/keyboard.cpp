/*
 * Turns platform key strokes into queued key entries and per-key states. The platform hook reaches
 * the global keyboard through KeyHook and calls HookProc. HookProc queues any typed character,
 * maps a left or right Shift, Control or Alt code to the code it stands for, queues that code
 * unless a character was typed, and records its state. CKeyboardBase keeps a ring of entries, each
 * stamped with the mouse's step serial, and one state byte per key code. The constructor registers
 * for key messages and then installs the hook; the destructor removes the hook before
 * unregistering.
 */
#include "corvex/gui/keyboard.h"

#include <cstring>

#include "corvex/core/globals.h"
#include "corvex/core/memory.h"
#include "corvex/gui/mouse.h"
#include "corvex/gui/winctrl.h"
#include "corvex/platform/input.h"

CKeyboardBase::CKeyboardBase() { Clear(3); }

// Each bit is tested on its own, so Clear(3), as the constructor calls it, resets both the queue
// and the key states.
void CKeyboardBase::Clear(XUWORD what) {
  if (what & 1) readIndex = writeIndex = 0;
  if (what & 2) {
    memset(keyState, 0, sizeof(keyState));
    keysDown = 0;
  }
}

XLONG CKeyboardBase::IsKeyWaiting() { return readIndex != writeIndex ? 1 : 0; }

XLONG CKeyboardBase::GetNext(TQueueChar* entry) {
  if (!entry || readIndex == writeIndex) return 0;
  *entry = queue[readIndex];
  // The read position wraps to 0 after QUEUE_SIZE - 1, so with QUEUE_SIZE 128, index 127 is
  // followed by 0.
  readIndex = static_cast<XUWORD>((readIndex + 1) % QUEUE_SIZE);
  return 1;
}

XLONG CKeyboardBase::PeekOrder(XULONG* number) const {
  if (readIndex == writeIndex) return 0;
  if (number) *number = order[readIndex];
  return 1;
}

XLONG CKeyboardBase::IsPressed(XUWORD key) {
  if (key >= XKEY_COUNT) return 0;
  const XLONG state = keyState[key] & 3;
  // Only the went-down bit is cleared, so a key held since its press reads 3 on the first call and
  // 1 after that.
  keyState[key] &= ~2;
  return state;
}

XLONG CKeyboardBase::GetPressed() { return keysDown; }

XLONG CKeyboardBase::Append(XUWORD key, XULONG flags) {
  const XUWORD next = static_cast<XUWORD>((writeIndex + 1) % QUEUE_SIZE);
  // One slot always stays unused so that a full ring differs from an empty one, where the two
  // indexes are equal.
  if (next == readIndex) return 0;
  queue[writeIndex].key = key;
  queue[writeIndex].flags = flags & 0xFFFF;
  // The stamp is 0 when there is no global mouse; PeekOrder returns it for the oldest entry.
  order[writeIndex] = glb && glb->mouse ? glb->mouse->StepSerial() : 0;
  writeIndex = next;
  return 1;
}

namespace {

// The platform's hook reaches whichever keyboard the framework holds now.
void KeyHook(XUWORD code, XLONG down, XUWORD character, XULONG modifiers) {
  // The hook can fire while no keyboard is held, for example during shutdown.
  if (!glb || !glb->keyboard) return;
  glb->keyboard->HookProc(code, down, character, modifiers);
}

// The generic, left and right codes of a modifier, and the held bits of its two keys.
struct TModifierKeys {
  XUWORD generic, left, right;
  XULONG leftBit, rightBit;
};

const TModifierKeys kModifiers[] = {
    {XKEY_SHIFT, XKEY_LSHIFT, XKEY_RSHIFT, XKEYF_LSHIFT, XKEYF_RSHIFT},
    {XKEY_CONTROL, XKEY_LCONTROL, XKEY_RCONTROL, XKEYF_LCONTROL, XKEYF_RCONTROL},
    {XKEY_ALT, XKEY_LALT, XKEY_RALT, XKEYF_LALT, XKEYF_RALT},
};

// Only the side codes match, so a generic code returns null and ResolveModifier passes it through
// unchanged.
const TModifierKeys* ModifierOf(XUWORD code) {
  for (const TModifierKeys& m : kModifiers)
    if (code == m.left || code == m.right) return &m;
  return nullptr;
}

}  // namespace

CKeyboard::CKeyboard() {
  RegisterWinMsg(this, XWM_KEYDOWN);
  RegisterWinMsg(this, XWM_KEYUP);
  xPlatformResetKeys();
  xPlatformSetKeyHook(KeyHook);
  hook = 1;
}

CKeyboard::~CKeyboard() {
  xPlatformSetKeyHook(nullptr);
  hook = 0;
  UnRegisterWinMsgAll(this);
}

XPTR CKeyboard::WinMsgHandler(HWND, XULONG, XUPTR, XPTR) { return 0; }

void CKeyboard::AddKeyToQueue(XUWORD key, XWORD flags, XWORD withModifiers) {
  if (key == 0) return;
  XULONG f = static_cast<XUWORD>(flags);
  // Only withModifiers == 1 adds the held modifier bits; other values queue the flags as given.
  if (withModifiers == 1) f |= liveModifiers & XKEYF_MODIFIERS;
  // The clipboard is read only for a paste entry that actually made it into the queue.
  if (!Append(key, f) || key != XKEY_PASTE) return;
  // The paste character hands the clipboard's text to the window manager.
  char* text = xPlatformGetClipboardText();
  if (!text) return;
  if (glb && glb->winCtrl) glb->winCtrl->SendMessageA(XKEY_PASTE, 0, 0, 0, text);
  XFREE(text);
}

void CKeyboard::SetKeyState(XUWORD key, XWORD down) {
  // Codes past the table have no state.
  if (key == 0 || key >= XKEY_COUNT) return;
  XUBYTE& state = keyState[key];
  if (down) {
    // A repeated down for a key already down is ignored, so keysDown counts each held key once.
    if (state & 1) return;
    state |= 3;
    keysDown++;
  } else if (state & 1) {
    state &= ~1;
    keysDown--;
  }
}

XUWORD CKeyboard::ResolveModifier(XUWORD code, XLONG down) {
  const TModifierKeys* m = ModifierOf(code);
  if (!m) return code;
  const bool left = liveModifiers & m->leftBit, right = liveModifiers & m->rightBit;
  XUWORD used;
  if (down) {
    // On a down, the left side wins when both are held; when neither bit is set yet, the generic
    // code is used.
    used = left ? m->left : right ? m->right : m->generic;
  } else if (left == right) {
    // Neither side is held any more: both sides go up.
    AddKeyToQueue(m->left, 0, 1);
    AddKeyToQueue(m->right, 0, 1);
    SetKeyState(m->left, 0);
    SetKeyState(m->right, 0);
    used = 0;
  } else {
    // One side is still held, so the released key is the other one: with right Shift still held,
    // the left one went up.
    used = right ? m->left : m->right;
  }
  SetKeyState(used, static_cast<XWORD>(down ? 1 : 0));
  // The generic code follows the two sides.
  const XLONG leftState = IsPressed(m->left), rightState = IsPressed(m->right);
  const bool sideDown = (leftState | rightState) & 1;
  const bool genericDown = IsPressed(m->generic) & 1;
  if (sideDown && !genericDown) {
    AddKeyToQueue(m->generic, 1, 1);
    SetKeyState(m->generic, 1);
  } else if (!sideDown && genericDown) {
    AddKeyToQueue(m->generic, 0, 1);
    SetKeyState(m->generic, 0);
  }
  return used;
}

void CKeyboard::HookProc(XUWORD code, XLONG down, XUWORD character, XULONG modifiers) {
  liveModifiers = modifiers;
  const XWORD d = static_cast<XWORD>(down ? 1 : 0);
  // The character is queued even when the key code is out of range and the call returns on the
  // next line.
  if (character) AddKeyToQueue(character, d, 1);
  if (code == 0 || code >= XKEY_COUNT) return;
  const XUWORD used = ResolveModifier(code, down);
  if (!character) AddKeyToQueue(used, d, 1);
  // SetKeyState ignores a used code of 0, which ResolveModifier returns after it has already
  // released both sides.
  SetKeyState(used, d);
}
