#pragma once
// The platform's screen drivers: the windowed screen and the full-screen screen. Both keep the
// memory screen's frame rules and show their buffers through the platform's presenter. Each
// registers itself when constructed.
#include "corvex/core/globals.h"
#include "corvex/core/winmsg.h"
#include "corvex/gfx/screens/memscreen.h"

struct TPresentSource;

// What both drivers share: the presenter's view of the buffer, the depth before a mode is open,
// and where the picture lies for the mouse.
class CORVEX_API CPresentedScreen : public CMemoryScreen, public CWinMsg {
public:
  CPresentedScreen() {
    if (glb && glb->screens) glb->screens->Register(this);
  }
  // The active mode's depth; before a mode is open the desktop's, capped at 24 (0 unknown).
  XLONG GetDepth() override;

  // Where the picture's top-left pixel lies in the window, and the size it is shown at.
  XLONG mouseX = 0, mouseY = 0, shownWidth = 0, shownHeight = 0;

protected:
  // The current page as the presenter reads it.
  TPresentSource Source();
  // The picture now lies at (x, y) in the window, shown width x height.
  void PlacePicture(XLONG x, XLONG y, XLONG width, XLONG height);
};

class CORVEX_API CDibScreen : public CPresentedScreen {
public:
  ~CDibScreen() override { ExitMode(); }

  XLONG InitMode() override;
  void ExitMode() override;
  // The 18 windowed modes: each size and depth, then its desktop-filling copy.
  XLONG GetVideoModes() override;
  // A mode and its desktop-filling copy; id -1 numbers both from the next mode id.
  XLONG AddWindowVideoMode(XLONG width, XLONG height, XLONG depth, XLONG id) override;
  // Bit 0 a title bar, bit 1 also a resizable frame, neither a borderless window.
  XLONG SetScreenWindowProperties(XULONG properties) override;
  // The window's place on the desktop and its client size; moving and sizing it (the size
  // change comes back as a window message, which centres the picture again).
  XLONG GetScreenPos(XLONG* x, XLONG* y, XLONG* width, XLONG* height) override;
  XLONG SetScreenPos(XLONG x, XLONG y) override;
  XLONG SetScreenSize(XLONG width, XLONG height) override;
  XLONG FlipPage() override;
  XPTR WinMsgHandler(HWND window, XULONG message, XUPTR wParam, XPTR lParam) override;

  XLONG windowOffsetX = 0, windowOffsetY = 0;

private:
  // The picture centred in the client area, as far as it fits.
  void UpdateWindowVariables();
  XLONG PresentWhole();
};

class CORVEX_API CDxScreen : public CPresentedScreen {
public:
  ~CDxScreen() override { ExitMode(); }

  XLONG InitMode() override;
  void ExitMode() override;
  // 640x480, 800x600 and 1024x768 at 8, 16 (5-6-5) and 24 bits.
  XLONG GetVideoModes() override;
  XLONG AddWindowVideoMode(XLONG, XLONG, XLONG, XLONG) override { return 0; }
  XLONG SetScreenWindowProperties(XULONG) override { return 1; }
  void SetDefaultScreenWindowProperties(XULONG) override {}
  XLONG ScreenAvailable() override;
  XLONG IsFullScreen() override { return 1; }
  unsigned char* LockScreenBuffer() override;

  void DrawBitmapScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                        XLONG width, XLONG height, XLONG flags, XLONG param) override;
  void DrawBitmapScreenGui(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                           XLONG width, XLONG height, XLONG flags, XLONG param) override;
  void DrawSpriteScreen(CBitmap* bitmap, XLONG sourceX, XLONG sourceY, XLONG destX, XLONG destY,
                        XLONG width, XLONG height, XLONG flags, XLONG param) override;
  void RestoreSpriteScreen(CBitmap* saved, XLONG x, XLONG y, XLONG width, XLONG height) override;
  void UpdateSpriteRestore(XLONG x, XLONG y, XLONG width, XLONG height, XLONG ignored, XLONG param,
                           CBitmap* saved) override;
  XLONG DrawPolygonScreen(CRect*& drawn) override;
  XLONG DrawShadowPolygonScreen(CRect*& drawn) override;

  XLONG FlipPage() override;
  XLONG ClearBuffer() override;
  void AddClearAreaGui(XLONG left, XLONG top, XLONG right, XLONG bottom) override;
  XPTR WinMsgHandler(HWND window, XULONG message, XUPTR wParam, XPTR lParam) override;

  // Active and neither page waiting for its repaint.
  XLONG OkToDrawToScreen() { return active && !backRepaint && !frontRepaint; }

  // A page waits for its repaint from the persistent layer (focus came back after a loss).
  XLONG backRepaint = 0, frontRepaint = 0;

protected:
  void MarkShown(const CRect&) override {}
  bool MayRestore() override { return OkToDrawToScreen(); }
  XLONG PagesDrawn() const override { return 2; }

private:
  // Repaints page `which` from the persistent layer when `repaint` is set.
  void ValidatePage(XLONG which, XLONG& repaint);
  XLONG PresentPage();

  XUBYTE* secondPage = nullptr;
  XLONG focusLost = 0;
};
