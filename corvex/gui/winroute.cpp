// Input routing, once per frame: the mouse to the windows from the front, then one key.
#include "corvex/gui/winctrl.h"

XLONG CWinCtrl::GuiMsgHandler() {
  if (!windows.GetNumNodes()) return 0;
  RouteMouse();
  return RouteKey();
}

void CWinCtrl::RouteMouse() {}

XLONG CWinCtrl::RouteKey() { return 0; }
