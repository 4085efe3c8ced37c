#pragma once
// Shows the screen drivers' back buffers in the application's one window. The drivers talk to a
// CPresenter; the SDL one is the default, and tests put a recording one in front of it
// (platform/testing/recording_presenter.h).
#include "corvex/core/rect.h"
#include "corvex/core/rgba.h"
#include "corvex/core/types.h"

// A back buffer of ours: 8 bits through `palette`, 16 bits RGB555 (greenBits 5) or RGB565
// (greenBits 6), 24 bits blue first.
struct TPresentSource {
  const XUBYTE* pixels;
  XLONG width, height, pitch;
  XLONG depth;
  XLONG greenBits;
  const TRGBA* palette;  // 256 entries; 8-bit sources only
};

// How the window is decorated.
enum : XLONG { XPRESENT_BORDERLESS = 0, XPRESENT_DECORATED = 1, XPRESENT_RESIZABLE = 2 };

class CORVEX_API CPresenter {
public:
  virtual ~CPresenter() = default;
  // The desktop's size and bits per pixel (0 when unknown); 0 when there is no display.
  virtual XLONG DesktopMode(XLONG* width, XLONG* height, XLONG* bitsPerPixel) = 0;
  // Places, sizes (client area), decorates and shows the window; leaves full screen.
  virtual XLONG ShowWindow(XLONG x, XLONG y, XLONG width, XLONG height, XLONG decoration) = 0;
  // Makes the window fill the desktop.
  virtual XLONG SetFullScreen() = 0;
  virtual XLONG ClientSize(XLONG* width, XLONG* height) = 0;
  // Where the client area lies on the desktop.
  virtual XLONG WindowPosition(XLONG* x, XLONG* y) = 0;
  // Moves the window, or sizes its client area, leaving the rest as it is.
  virtual XLONG MoveWindow(XLONG x, XLONG y) = 0;
  virtual XLONG ResizeWindow(XLONG width, XLONG height) = 0;
  virtual void ShowCursor(XLONG on) = 0;
  // Copies the rectangles (inclusive, source coordinates) to (x + offsetX, y + offsetY).
  virtual XLONG Present(const TPresentSource& source, const CRect* rects, XLONG count,
                        XLONG offsetX, XLONG offsetY) = 0;
  // The whole source scaled to fill the window with its aspect kept, centred on black; `placed`
  // receives where it went.
  virtual XLONG PresentScaled(const TPresentSource& source, CRect* placed) = 0;
  // The window was uncovered (another window over it went away): the whole source at the
  // offset and the black around it shown again, as no rectangle of a frame reaches the black.
  virtual XLONG Repaint(const TPresentSource& source, XLONG offsetX, XLONG offsetY);
};

// The presenter over the SDL window of xInit.
CORVEX_API CPresenter* xSdlPresenter();
// The presenter the drivers use: the SDL one unless one was set (none: back to SDL).
CORVEX_API CPresenter* xPresenter();
CORVEX_API void xSetPresenter(CPresenter* presenter);
