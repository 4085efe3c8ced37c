// The control base's state machine and its state animations.
#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/control.h"
#include "corvex/gui/window.h"

namespace {

// The animation flag of a state, 0 for states that never animate.
XLONG AnimFlag(XLONG state) {
  // Only normal, pressed and hover animate; for any other state the 0 keeps Invalidate and
  // TimerHandler from touching timers.
  switch (state) {
    case CS_NORMAL:
      return CF_ANIM_NORMAL;
    case CS_PRESSED:
      return CF_ANIM_PRESSED;
    case CS_HOVER:
      return CF_ANIM_HOVER;
    default:
      return 0;
  }
}

}  // namespace

XLONG CControlBase::SetState(XLONG s) {
  // Setting the current state again changes nothing and returns 0.
  if (s == state) return 0;
  if (s == CS_NORMAL) {
    // A remembered state comes back here: hover, then disabled, then normal ends in hover, and the
    // memory is cleared.
    nextState = rememberedState != CS_NONE ? rememberedState : CS_NORMAL;
    rememberedState = CS_NONE;
  } else {
    // A press under way ends here: held on, it must not resume and click once the control is
    // usable again, for something else by then.
    if (s == CS_DISABLED || s == CS_HIDDEN) pressSource = 0;
    // Disabling remembers where to return, unless the control is pressed.
    if (s == CS_DISABLED) {
      if (state != CS_PRESSED) rememberedState = state;
    } else {
      rememberedState = CS_NONE;
    }
    nextState = s;
  }
  Invalidate();
  return 1;
}

// Applies nextState: the old state's animation timer stops, the new state's animation restarts at
// its first frame or a hidden control clears its area, then the state changes and the control is
// redrawn.
XLONG CControlBase::Invalidate() {
  if (nextState == state) return 1;
  const XLONG oldFlag = AnimFlag(state);
  const int oldSlot = StateSlot(state);
  if (oldFlag && (flags & oldFlag) && anims[oldSlot]) RemoveTimer(anims[oldSlot]->interval);
  const XLONG newFlag = AnimFlag(nextState);
  const int newSlot = StateSlot(nextState);
  if (newFlag && (flags & newFlag) && anims[newSlot]) {
    AddTimer(anims[newSlot]->interval);
    anims[newSlot]->First();
  } else if (nextState == CS_HIDDEN && glb && glb->activeScreen) {
    XLONG wx, wy;
    WindowOrigin(wx, wy);
    glb->activeScreen->AddClearAreaGui(x + wx, y + wy, x + wx + width, y + wy + height);
  }
  state = nextState;
  Validate();
  return 1;
}

// Steps the current state's enabled animation on each tick, except while the window is hidden, and
// marks the area for redraw; a transparent control needs a clear area so what lies beneath is
// redrawn too.
void CControlBase::TimerHandler(XULONG) {
  if (WindowFlags() & XWIN_HIDDEN) return;
  const XLONG flag = AnimFlag(state);
  if (!flag || !(flags & flag)) return;
  const int slot = StateSlot(state);
  if (!anims[slot]) return;
  StepAnimation(slot);
  ShowFrame(slot);
  if (glb && glb->activeScreen) {
    XLONG wx, wy;
    WindowOrigin(wx, wy);
    const XLONG l = x + wx, t = y + wy;
    if (flags & CF_TRANSPARENT)
      glb->activeScreen->AddClearAreaGui(l, t, l + width, t + height);
    else
      glb->activeScreen->AddShadowArea(l, t, l + width, t + height);
  }
}

// Once stays on the last frame, loop wraps to the first, pingpong turns round at the last frame
// and again at the first; any other mode never steps.
void CControlBase::StepAnimation(int slot) {
  TCntrlAnim* anim = anims[slot];
  const XLONG mode = playModes[slot];
  if (mode == ANIM_PINGPONG && backwards[slot]) {
    if (!anim->Prev()) {
      backwards[slot] = 0;
      anim->First();
    }
  } else if (mode == ANIM_ONCE || mode == ANIM_LOOP || mode == ANIM_PINGPONG) {
    if (!anim->Next()) {
      if (mode == ANIM_LOOP) {
        anim->First();
      } else {
        if (mode == ANIM_PINGPONG) backwards[slot] = 1;
        anim->Last();
      }
    }
  }
}

void CControlBase::ShowFrame(int slot) {
  TCntrlAnim* anim = anims[slot];
  // A strip animation yields a cell of frameStrip, and the slot's bitmap is cleared so drawing
  // uses the cell; any other animation yields one bitmap per frame.
  if (anim->strip) {
    bitmaps[slot] = nullptr;
    if (!anim->Exists()) return;
    frameRect = static_cast<CRect*>(anim->Get());
    frameStrip = anim->strip;
  } else {
    bitmaps[slot] = static_cast<CBitmap*>(anim->Get());
  }
}

XLONG CControlBase::SetAnimBitmap(TCntrlAnim* anim, XLONG s, XLONG mode) {
  // States outside pressed to disabled are ignored but count as success; a disabled animation gets
  // a timer but no animation flag, mode or direction.
  if (s < CS_PRESSED || s > CS_DISABLED) return 1;
  if (!anim) return 0;
  const int slot = StateSlot(s);
  anims[slot] = anim;
  // A strip's frames are cells, never bitmaps of their own.
  ShowFrame(slot);
  AddTimer(anim->interval);
  if (s != CS_DISABLED) {
    flags |= AnimFlag(s);
    backwards[slot] = 0;
    playModes[slot] = mode;
  }
  return 1;
}

// A state without an enabled animation succeeds untouched; the timer is removed under the old
// interval before the new one is added.
bool CControlBase::Retime(XLONG s, XULONG interval) {
  if (!(flags & AnimFlag(s))) return true;
  TCntrlAnim* anim = anims[StateSlot(s)];
  if (!anim) return false;
  RemoveTimer(anim->interval);
  anim->interval = interval;
  AddTimer(interval);
  return true;
}

XLONG CControlBase::SetFrameRate(XLONG s, XLONG interval) {
  // Rates cascade: normal also retimes pressed and hover, pressed also retimes hover. The first
  // failure returns 0 and leaves earlier states retimed.
  static const XLONG kFromNormal[] = {CS_NORMAL, CS_PRESSED, CS_HOVER};
  static const XLONG kFromPressed[] = {CS_PRESSED, CS_HOVER};
  static const XLONG kHover[] = {CS_HOVER};
  const XLONG* order;
  int count;
  switch (s) {
    case CS_NORMAL:
      order = kFromNormal;
      count = 3;
      break;
    case CS_PRESSED:
      order = kFromPressed;
      count = 2;
      break;
    case CS_HOVER:
      order = kHover;
      count = 1;
      break;
    default:
      return 1;
  }
  for (int i = 0; i < count; i++)
    if (!Retime(order[i], static_cast<XULONG>(interval))) return 0;
  return 1;
}
