// CMouse: the window's mouse messages, the system cursor and the full-screen cursor sprite.
#include <initializer_list>

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screendrivers.h"
#include "corvex/gfx/sprite.h"
#include "corvex/gui/mouse.h"
#include "corvex/platform/input.h"
#include "corvex/platform/presenter.h"

namespace {

// Rounds towards minus infinity, so points left of or above the picture stay negative.
XLONG FloorDiv(XLONGLONG a, XLONGLONG b) {
  XLONGLONG q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return static_cast<XLONG>(q);
}

}  // namespace

CMouse::CMouse() {
  for (XULONG m :
       {XWM_MOUSEMOVE, XWM_MOUSEDOWN, XWM_MOUSEUP, XWM_MOUSEWHEEL, XWM_MOUSEDELTA, XWM_FOCUS})
    RegisterWinMsg(this, m);
}

CMouse::~CMouse() {
  Exit();
  RemoveAllTimers();
  UnRegisterWinMsgAll(this);
  if (mode & XMOUSE_DELTA) xPlatformRelativeMouse(0);
}

XLONG CMouse::Init() {
  if (!glb || !glb->activeScreen) return 1;
  const SVmode* m = glb->activeScreen->GetActiveMode();
  if (!m || m->windowed == 1) {
    // Back from a full screen, the sprites and their timer go quiet.
    IsFullScreen(0);
    HideCursors();
    RemoveTimer(20);
    xPresenter()->ShowCursor(1);
  } else {
    IsFullScreen(1);
    xPresenter()->ShowCursor(0);
    AddTimer(20);
  }
  return 1;
}

void CMouse::SetCursor(XULONG id, XLONG frame) {
  if (mode & XMOUSE_FULLSCREEN) {
    CMouseBase::SetCursor(id, frame);
    return;
  }
  HideCursors();
  XLONG shape = XSYSCURSOR_ARROW;
  if (id == XCURSOR_TEXT) shape = XSYSCURSOR_IBEAM;
  if (id == XCURSOR_FINGER && fingerId) shape = XSYSCURSOR_HAND;
  xPlatformSetSystemCursor(shape);
  cursorSet = 1;
}

void CMouse::PlacePointer(XLONG wx, XLONG wy) {
  XLONG px = wx, py = wy;
  // The picture may lie off the window's corner and be shown scaled.
  CPresentedScreen* s = dynamic_cast<CPresentedScreen*>(glb ? glb->activeScreen : nullptr);
  const SVmode* m = s ? s->GetActiveMode() : nullptr;
  if (m && s->shownWidth > 0 && s->shownHeight > 0) {
    px = FloorDiv(static_cast<XLONGLONG>(wx - s->mouseX) * m->width, s->shownWidth);
    py = FloorDiv(static_cast<XLONGLONG>(wy - s->mouseY) * m->height, s->shownHeight);
  }
  x = px - addX;
  y = py - addY;
}

void CMouse::ButtonsChanged() {
  const XLONG held = (leftDown ? XMOUSE_LEFT : 0) | (rightDown ? XMOUSE_RIGHT : 0) |
                     (middleDown ? XMOUSE_MIDDLE : 0);
  for (XLONG b : {XMOUSE_LEFT, XMOUSE_RIGHT, XMOUSE_MIDDLE}) {
    if ((held & b) && !(prevButtons & b)) buttons |= b << 8;
    if (!(held & b) && (prevButtons & b)) buttons |= b << 16;
  }
  if (held != (prevButtons & XMOUSE_HELD)) {
    // The pointer over its new place as it was, then the change there.
    QueueStep(prevButtons & XMOUSE_HELD);
    QueueStep(held);
  }
  buttons = (buttons & ~XMOUSE_HELD) | held;
  prevButtons = buttons;
  if (update) update(x, y, buttons);
}

XPTR CMouse::WinMsgHandler(HWND, XULONG message, XUPTR wParam, XPTR lParam) {
  const bool delta = mode & XMOUSE_DELTA;
  switch (message) {
    case XWM_FOCUS:
      // Coming back, the pointer is caught again.
      if (wParam == 1 && delta) xPlatformRelativeMouse(1);
      break;
    case XWM_MOUSEDELTA:
      if (!delta) break;
      x += XWM_PosX(lParam);
      y += XWM_PosY(lParam);
      deltaX += XWM_PosX(lParam);
      deltaY += XWM_PosY(lParam);
      ButtonsChanged();
      break;
    case XWM_MOUSEMOVE:
      // The first move after start is only where the pointer happened to be.
      if (!moved) {
        moved = 1;
        break;
      }
      if (delta) break;
      PlacePointer(XWM_PosX(lParam), XWM_PosY(lParam));
      ButtonsChanged();
      break;
    case XWM_MOUSEWHEEL:
      wheel += static_cast<XLONG>(static_cast<XPTR>(wParam));
      break;
    case XWM_MOUSEDOWN:
    case XWM_MOUSEUP: {
      const XLONG down = message == XWM_MOUSEDOWN ? 1 : 0;
      if (wParam == 1) leftDown = down;
      if (wParam == 2) middleDown = down;
      if (wParam == 3) rightDown = down;
      if (!delta) PlacePointer(XWM_PosX(lParam), XWM_PosY(lParam));
      ButtonsChanged();
      break;
    }
    default:
      break;
  }
  return 0;
}

void CMouse::TimerHandler(XULONG) {
  if (current) current->sprite->SetPosition(x, y);
  if (update) update(x, y, buttons);
}
