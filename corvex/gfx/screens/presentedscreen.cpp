#include "corvex/gfx/screens/screendrivers.h"
#include "corvex/platform/presenter.h"

XLONG CPresentedScreen::GetDepth() {
  if (activeMode) return activeMode->depth;
  XLONG bits = 0;
  if (!xPresenter()->DesktopMode(nullptr, nullptr, &bits)) return 0;
  return bits > 24 ? 24 : bits;
}

TPresentSource CPresentedScreen::Source() {
  TPresentSource s{};
  if (!activeMode) return s;
  s.pixels = LockScreenBuffer();
  s.width = activeMode->width;
  s.height = activeMode->height;
  s.pitch = activeMode->pitch;
  s.depth = activeMode->depth;
  s.greenBits = activeMode->greenBits;
  s.palette = palette.entries;
  return s;
}

void CPresentedScreen::PlacePicture(XLONG x, XLONG y, XLONG width, XLONG height) {
  mouseX = x;
  mouseY = y;
  shownWidth = width;
  shownHeight = height;
  // The mouse takes the picture's place from here once it exists; SDL already reports it
  // inside the window, so frame sizes play no part.
}
