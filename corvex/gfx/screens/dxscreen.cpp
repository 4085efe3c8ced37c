// The full-screen screen: two pages of ours, each flip showing the current one scaled to fill
// the desktop. Losing the focus stops all drawing; regaining it repaints both pages from the
// persistent layer before anything else is drawn.
#include <cstdio>
#include <cstring>

#include "corvex/core/error.h"
#include "corvex/core/memory.h"
#include "corvex/core/msgsys.h"
#include "corvex/gfx/bitmap.h"
#include "corvex/gfx/screens/screendrivers.h"
#include "corvex/platform/presenter.h"

XLONG CDxScreen::ScreenAvailable() { return xPresenter()->DesktopMode(nullptr, nullptr, nullptr); }

XLONG CDxScreen::GetVideoModes() {
  static constexpr XLONG kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  static constexpr struct {
    XLONG depth;
    const char* name;
  } kDepths[] = {{8, "Direct X fullscreen (8 bit colour, 256 colours)"},
                 {16, "Direct X fullscreen (16 bit colour, 32K or 64K colours)"},
                 {24, "Direct X fullscreen (24 bit colour, 16M colours)"}};
  for (const auto& size : kSizes) {
    for (const auto& d : kDepths) {
      SVmode* m = AddMode(size[0], size[1], d.depth, -1, d.name);
      if (!m) continue;
      m->windowed = 0;
      if (d.depth == 16) {
        m->greenBits = 6;
        m->redShift = 11;
      }
    }
  }
  return 1;
}

XLONG CDxScreen::InitMode() {
  // The memory screen's buffer is page 0; page 1 is ours.
  if (!CMemoryScreen::InitMode()) return 0;
  const size_t size = static_cast<size_t>(activeMode->pitch) * activeMode->height;
  secondPage = static_cast<XUBYTE*>(XALLOC(size));
  if (!secondPage) {
    ExitMode();
    return xError(XERR_NOMEM);
  }
  memset(secondPage, 0, size);
  backRepaint = frontRepaint = focusLost = 0;
  CPresenter* p = xPresenter();
  if (!p->SetFullScreen() || !RegisterWinMsg(this, XWM_FOCUS) ||
      !RegisterWinMsg(this, XWM_EXPOSE)) {
    ExitMode();
    return 0;
  }
  p->ShowCursor(0);
  return 1;
}

void CDxScreen::ExitMode() {
  UnRegisterWinMsgAll(this);
  if (secondPage) XFREE(secondPage);
  secondPage = nullptr;
  page = 0;
  CMemoryScreen::ExitMode();
}

unsigned char* CDxScreen::LockScreenBuffer() {
  return page == 1 ? secondPage : CMemoryScreen::LockScreenBuffer();
}

// Drawing: nothing reaches a page while a repaint is pending.

void CDxScreen::DrawBitmapScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                 XLONG destY, XLONG width, XLONG height, XLONG flags, XLONG param) {
  if (!OkToDrawToScreen() || !bitmap) return;
  FullSize(bitmap, width, height);
  DrawMarked(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
  AddClearArea(destX, destY, destX + width - 1, destY + height - 1);
}

void CDxScreen::DrawBitmapScreenGui(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                    XLONG destY, XLONG width, XLONG height, XLONG flags,
                                    XLONG param) {
  if (!OkToDrawToScreen() || !bitmap) return;
  FullSize(bitmap, width, height);
  DrawBitmapToScreenInternal(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
}

void CDxScreen::DrawSpriteScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX,
                                 XLONG destY, XLONG width, XLONG height, XLONG flags, XLONG param) {
  DrawBitmapScreenGui(bitmap, sourceX, sourceY, destX, destY, width, height, flags, param);
}

void CDxScreen::RestoreSpriteScreen(CBitmap* saved, XLONG x, XLONG y, XLONG width, XLONG height) {
  DrawBitmapScreenGui(saved, 0, 0, x, y, width, height, 0, 0);
}

void CDxScreen::UpdateSpriteRestore(XLONG x, XLONG y, XLONG width, XLONG height, XLONG ignored,
                                    XLONG param, CBitmap* saved) {
  if (!OkToDrawToScreen()) return;
  CMemoryScreen::UpdateSpriteRestore(x, y, width, height, ignored, param, saved);
}

XLONG CDxScreen::DrawPolygonScreen(CRect*& drawn) {
  return OkToDrawToScreen() ? CMemoryScreen::DrawPolygonScreen(drawn) : 0;
}

XLONG CDxScreen::DrawShadowPolygonScreen(CRect*& drawn) {
  return OkToDrawToScreen() ? CMemoryScreen::DrawShadowPolygonScreen(drawn) : 0;
}

// Frame.

void CDxScreen::ValidatePage(XLONG which, XLONG& repaint) {
  if (!repaint || !activeMode) return;
  const XLONG current = page;
  page = which;
  RestoreFromPersistent(WholeScreen());
  page = current;
  repaint = 0;
}

XLONG CDxScreen::PresentPage() {
  CRect placed;
  // A failed presentation costs this frame only; the next one shows the page again.
  if (!xPresenter()->PresentScaled(Source(), &placed)) return 0;
  PlacePicture(placed.left, placed.top, placed.right - placed.left + 1,
               placed.bottom - placed.top + 1);
  return 1;
}

XLONG CDxScreen::FlipPage() {
  if (!active) return 0;
  ValidatePage(page, backRepaint);
  if (!OkToDrawToScreen()) return 0;
  SendMsg(2, 0, 0);
  // What the GUI left once this page's windows drew is this page's to put back.
  GuiLeftToClearList();
  if (flipEnabled) {
    PresentPage();
    page = (page + 1) % 2;
  }
  ValidatePage(page, backRepaint);
  return 1;
}

XLONG CDxScreen::ClearBuffer() {
  if (!persistentFlag) return 1;
  RestoreListedAreas();
  return 1;
}

void CDxScreen::AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom) {
  // The other pages still show the old picture there and put it back at their next clear; this
  // page puts it back before its windows draw, as the memory screen does, so a window that moved
  // in this frame does not show at both places.
  const XLONG current = page;
  for (page = 0; page < PAGES; page++)
    if (page != current) AddClearArea(left, top, right, bottom);
  page = current;
  CMemoryScreen::AddClearAreaGui(left, top, right, bottom);
}

XPTR CDxScreen::WinMsgHandler(HWND, XULONG message, XUPTR wParam, XPTR) {
  if (message == XWM_FOCUS && wParam == 0) {
    DeActivate();
    focusLost = 1;
  } else if (message == XWM_FOCUS) {
    Activate();
    // What was shown while the focus was away is gone: both pages start again from the
    // persistent layer.
    if (focusLost) backRepaint = frontRepaint = 1;
    focusLost = 0;
    ValidatePage(page, backRepaint);
    const XLONG wasFront = frontRepaint;
    ValidatePage(1 - page, frontRepaint);
    if (wasFront && activeMode) {
      page = 1 - page;
      PresentPage();
      page = 1 - page;
    }
  } else if (message == XWM_EXPOSE && activeMode && active) {
    page = 1 - page;
    PresentPage();
    page = 1 - page;
  }
  return 0;
}
