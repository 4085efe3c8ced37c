// CWindow: a window with an optional title bar and frame that draws its controls.
#include "corvex/gui/window.h"

CWindow::~CWindow() { Destroy(); }

XLONG CWindow::Create(XLONG newId, const char*, XLONG newX, XLONG newY, XLONG w, XLONG h,
                      XLONG newFlags) {
  return CWindowBase::Create(newId, newX, newY, w, h, newFlags);
}

XLONG CWindow::Draw(XLONG) { return 1; }

XLONG CWindow::Validate() { return 1; }

XLONG CWindow::Validate(CRect*, XLONG) { return 1; }

XLONG CWindow::Destroy() { return CWindowBase::Destroy(); }
