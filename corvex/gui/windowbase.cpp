/*
 * Keeps a window's rectangle, flags and control list, and turns moves, resizes, hiding and showing
 * into repaint requests. Create sets the geometry and flags, centres the window on the active
 * video mode when asked, and derives frameRect from the result. SetPos, SetSize and HideWindow
 * mark the area the window leaves on the active screen for clearing before they change any state.
 */
#include "corvex/gui/windowbase.h"

#include "corvex/core/globals.h"
#include "corvex/gfx/screens/screen.h"
#include "corvex/gui/winctrl.h"

CWindowBase::CWindowBase() = default;

CWindowBase::~CWindowBase() { CWindowBase::Destroy(); }

XLONG CWindowBase::Create(XLONG newId, XLONG newX, XLONG newY, XLONG w, XLONG h, XLONG newFlags) {
  id = newId;
  x = newX;
  y = newY;
  width = w;
  height = h;
  flags = newFlags;
  if ((flags & XWIN_CENTER) && glb->activeScreen) {
    const SVmode* mode = glb->activeScreen->GetActiveMode();
    if (mode) {
      // With a 640-wide mode and a 200-wide window, x = (640 - 200) / 2 = 220; a window as wide as
      // the mode or wider goes to 0.
      x = mode->width > width ? (mode->width - width) / 2 : 0;
      y = mode->height > height ? (mode->height - height) / 2 : 0;
    }
  }
  SetFrameRect();
  focus = nullptr;
  active = 1;
  return 1;
}

XLONG CWindowBase::SetPos(XLONG newX, XLONG newY) {
  // The cleared area runs from one pixel above and left of the old position to two pixels beyond
  // its right and bottom edges.
  if (glb->activeScreen)
    glb->activeScreen->AddClearAreaGui(x - 1, y - 1, x + width + 2, y + height + 2);
  x = newX;
  y = newY;
  Validate();
  SetFrameRect();
  return 1;
}

XLONG CWindowBase::SetSize(XLONG w, XLONG h) {
  if (glb->activeScreen) glb->activeScreen->AddClearAreaGui(x, y, x + width, y + height);
  // Validate runs while width and height still hold the old size.
  Validate();
  width = w;
  height = h;
  SetFrameRect();
  return 1;
}

XLONG CWindowBase::ToFront() {
  // 1 whether or not an owner listens: the window is in front either way.
  if (glb->winCtrl) glb->winCtrl->SendMessageA(GUIMSG_TOFRONT, id, 0, 0, nullptr);
  return 1;
}

XLONG CWindowBase::Enable(XLONG on) {
  GuiMsgHandler(GUIMSG_ENABLE, id, 0, on, nullptr);
  return 1;
}

XLONG CWindowBase::HideWindow() {
  flags |= XWIN_HIDDEN;
  if (glb->activeScreen)
    glb->activeScreen->AddClearAreaGui(frameRect.left, frameRect.top, frameRect.right,
                                       frameRect.bottom);
  return 1;
}

XLONG CWindowBase::ShowWindow() {
  flags &= ~XWIN_HIDDEN;
  if (glb->winCtrl) glb->winCtrl->Validate();
  return 1;
}

XLONG CWindowBase::RemoveCntrl(CControlBase* c) {
  if (!controls.DeleteItem(c)) return 0;
  // A removed control must not stay the focus or the hot control.
  if (focus == c) focus = nullptr;
  if (hot == c) hot = nullptr;
  return 1;
}

XLONG CWindowBase::RemoveAllCntrl() {
  controls.KillAll();
  focus = nullptr;
  hot = nullptr;
  return 1;
}

XLONG CWindowBase::Destroy() { return RemoveAllCntrl(); }
