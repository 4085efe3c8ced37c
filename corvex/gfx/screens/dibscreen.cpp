// The windowed screen: the memory screen's buffer shown in the application's window, only the
// rectangles that changed each frame.
#include <cstdio>

#include "corvex/core/error.h"
#include "corvex/gfx/screens/screendrivers.h"
#include "corvex/platform/presenter.h"

namespace {

// This is one video mode: its size, its depth and the id it is registered under.
struct TModeRow {
  XLONG width, height, depth, id;
};

// Each mode and the id of its desktop-filling copy.
constexpr struct {
  // For example, 640x480 at 24 bits is registered with id 13, and its desktop-filling copy with id
  // 18.
  TModeRow mode;
  XLONG fillId;
} kModes[] = {{{640, 480, 24, 13}, 18}, {{640, 480, 16, 14}, 17},  {{640, 480, 8, 15}, 16},
              {{800, 600, 8, 19}, 20},  {{800, 600, 16, 21}, 22},  {{800, 600, 24, 23}, 24},
              {{1024, 768, 8, 25}, 26}, {{1024, 768, 16, 27}, 28}, {{1024, 768, 24, 29}, 30}};

// InitMode registers for these messages, ExitMode unregisters them, and WinMsgHandler handles
// them.
constexpr XULONG kWindowMessages[] = {XWM_FOCUS,    XWM_EXPOSE,    XWM_MINIMIZED,
                                      XWM_RESTORED, XWM_MAXIMIZED, XWM_RESIZED};

}  // namespace

XLONG CDibScreen::GetVideoModes() {
  char name[SVmode::NAME_SIZE];
  for (const auto& row : kModes) {
    const TModeRow& r = row.mode;
    snprintf(name, sizeof(name), "Windows %d*%d %dbit", r.width, r.height, r.depth);
    // Each row adds two modes with the same name. The second one is marked windowed = 2, which
    // SetScreenWindowProperties treats as filling the desktop.
    AddMode(r.width, r.height, r.depth, r.id, name);
    SVmode* fill = AddMode(r.width, r.height, r.depth, row.fillId, name);
    if (fill) fill->windowed = 2;
  }
  return 1;
}

XLONG CDibScreen::AddWindowVideoMode(XLONG width, XLONG height, XLONG depth, XLONG id) {
  // Only 8, 16 and 24 bits are accepted.
  if (depth != 8 && depth != 16 && depth != 24) return 0;
  char name[SVmode::NAME_SIZE];
  snprintf(name, sizeof(name), "Windows %dbit", depth);
  // An id of -1 takes two numbers in turn from nextModeId. Otherwise the copy takes id + 1.
  if (!AddMode(width, height, depth, id == -1 ? nextModeId++ : id, name)) return 0;
  SVmode* fill = AddMode(width, height, depth, id == -1 ? nextModeId++ : id + 1, name);
  if (fill) fill->windowed = 2;
  return 1;
}

XLONG CDibScreen::InitMode() {
  if (!CMemoryScreen::InitMode()) return 0;
  for (XULONG m : kWindowMessages) {
    // If any registration fails, ExitMode unregisters the earlier ones and frees the memory
    // screen's buffer.
    if (!RegisterWinMsg(this, m)) {
      ExitMode();
      return 0;
    }
  }
  return 1;
}

void CDibScreen::ExitMode() {
  UnRegisterWinMsgAll(this);
  CMemoryScreen::ExitMode();
}

XLONG CDibScreen::SetScreenWindowProperties(XULONG properties) {
  windowProperties = properties;
  // Without an active mode, the properties are only stored.
  if (!activeMode) return 1;
  const XLONG w = activeMode->width, h = activeMode->height;
  XLONG desktopW = 0, desktopH = 0;
  CPresenter* p = xPresenter();
  if (!p->DesktopMode(&desktopW, &desktopH, nullptr)) return xErrorTxt("Desktop area is to small!");
  XLONG decoration = XPRESENT_BORDERLESS;
  // Decoration is used only when the desktop is taller than the mode, and bit 2 (resizable) wins
  // over bit 1. When the desktop is only as tall as the mode, the window stays borderless.
  if (desktopH > h) {
    if (properties & 2)
      decoration = XPRESENT_RESIZABLE;
    else if (properties & 1)
      decoration = XPRESENT_DECORATED;
  } else if (desktopW < w || desktopH < h) {
    return xErrorTxt("Desktop area is to small!");
  }
  XLONG shown;
  // The window covers the whole desktop and the picture is centred by the offsets. For example, a
  // 1920x1080 desktop with a 640x480 mode gives offset (640, 300).
  if (activeMode->windowed == 2) {
    windowOffsetX = (desktopW - w) / 2;
    windowOffsetY = (desktopH - h) / 2;
    shown = p->ShowWindow(0, 0, desktopW, desktopH, decoration);
  } else {
    windowOffsetX = windowOffsetY = 0;
    // The window is the size of the mode and is centred on the desktop, so the picture starts at
    // (0, 0) inside it.
    shown = p->ShowWindow((desktopW - w) / 2, (desktopH - h) / 2, w, h, decoration);
  }
  clip = WholeScreen();
  pageCount = 2;
  page = 0;
  p->ShowCursor(1);
  PlacePicture(windowOffsetX, windowOffsetY, w, h);
  return shown;
}

XLONG CDibScreen::GetScreenPos(XLONG* x, XLONG* y, XLONG* width, XLONG* height) {
  XLONG wx = 0, wy = 0, cw = 0, ch = 0;
  CPresenter* p = xPresenter();
  p->WindowPosition(&wx, &wy);
  p->ClientSize(&cw, &ch);
  if (x) *x = wx;
  if (y) *y = wy;
  if (width) *width = cw;
  if (height) *height = ch;
  return 1;
}

XLONG CDibScreen::SetScreenPos(XLONG x, XLONG y) {
  xPresenter()->MoveWindow(x, y);
  return 1;
}

XLONG CDibScreen::SetScreenSize(XLONG width, XLONG height) {
  xPresenter()->ResizeWindow(width, height);
  return 1;
}

void CDibScreen::UpdateWindowVariables() {
  if (!activeMode) return;
  XLONG cw = 0, ch = 0;
  if (!xPresenter()->ClientSize(&cw, &ch)) return;
  // The picture is centred in the client area. An axis where the client area is smaller than the
  // mode gets offset 0.
  windowOffsetX = cw >= activeMode->width ? (cw - activeMode->width) / 2 : 0;
  windowOffsetY = ch >= activeMode->height ? (ch - activeMode->height) / 2 : 0;
  PlacePicture(windowOffsetX, windowOffsetY, activeMode->width, activeMode->height);
}

XLONG CDibScreen::FlipPage() {
  const XLONG before = flips;
  const XLONG result = CMemoryScreen::FlipPage();
  // The picture is presented only when the memory screen's flip counted a flip and left shown
  // rectangles. Those rectangles are already cut to the clip.
  if (flips == before || shownCount == 0) return result;
  if (!xPresenter()->Present(Source(), shown, shownCount, windowOffsetX, windowOffsetY))
    return xErrorTxt("Bit Blit failed");
  return result;
}

XLONG CDibScreen::PresentWhole() {
  if (!activeMode) return 0;
  const CRect all = WholeScreen();
  if (!xPresenter()->Present(Source(), &all, 1, windowOffsetX, windowOffsetY))
    return xErrorTxt("Bit Blit failed");
  return 1;
}

XPTR CDibScreen::WinMsgHandler(HWND, XULONG message, XUPTR wParam, XPTR) {
  switch (message) {
    case XWM_FOCUS:
      // wParam 1 means the focus was gained. Losing the focus does nothing here.
      if (wParam == 1) Activate();
      break;
    case XWM_EXPOSE:
      if (activeMode && !xPresenter()->Repaint(Source(), windowOffsetX, windowOffsetY))
        xErrorTxt("Bit Blit failed");
      break;
    case XWM_MINIMIZED:
      DeActivate();
      break;
    case XWM_RESTORED:
    case XWM_MAXIMIZED:
      // Activating records the whole screen, so the next frame repaints it from the
      // persistent layer.
      Activate();
      UpdateWindowVariables();
      break;
    case XWM_RESIZED:
      // A resize may move the centred offsets, so the whole picture is presented again at the new
      // place.
      UpdateWindowVariables();
      PresentWhole();
      break;
    default:
      break;
  }
  return 0;
}
