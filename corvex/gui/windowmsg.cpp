// A window's messages: keys, mouse, drags, activation, enabling, paste and control events.
#include "corvex/gui/window.h"

XLONG CWindowBase::SetID(XLONG newId) {
  // Only the id changes; the controls keep the parent they were given.
  id = newId;
  return 1;
}

XLONG CWindowBase::SetFocus(CControlBase* c) {
  focus = c;
  return 1;
}

// Returns the insert's result; the control is neither moved nor given a parent.
XLONG CWindowBase::AddCntrl(CControlBase* c) { return controls.InsertLast(c); }

// Only drags and activation are handled; every other message returns 0.
XLONG CWindowBase::GuiMsgHandler(XLONG msg, XLONG a, XLONG b, XPTR c, void*) {
  switch (msg) {
    case GUIMSG_DRAGBEGIN:
      if (!(flags & XWIN_DRAG)) return 0;
      if (!(flags & XWIN_DRAGGING)) {
        dragX = a;
        dragY = b;
        flags |= XWIN_DRAGGING;
      }
      return 1;
    case GUIMSG_DRAGEND:
      if (!(flags & XWIN_DRAG)) return 0;
      flags &= ~XWIN_DRAGGING;
      return 1;
    case GUIMSG_ACTIVATE:
      return ActivateMessage(a, static_cast<XLONG>(c));
    default:
      return 0;
  }
}

XLONG CWindowBase::ActivateMessage(XLONG a, XLONG on) {
  if (a == id) {
    // The focus is cleared when this window's state changes or when another window is activated.
    if (active != on) SetFocus(nullptr);
    active = on;
  } else {
    active = 0;
    SetFocus(nullptr);
  }
  return 1;
}
