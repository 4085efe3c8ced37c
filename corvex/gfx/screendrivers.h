#pragma once
// The platform's screen drivers: the windowed screen and the full-screen screen. Each registers
// itself when constructed. Until their platform side exists they report themselves unavailable,
// so the framework start drops them.
#include "corvex/core/globals.h"
#include "corvex/gfx/memscreen.h"

class CORVEX_API CDibScreen : public CMemoryScreen {
public:
  CDibScreen() {
    if (glb && glb->screens) glb->screens->Register(this);
  }
  XLONG ScreenAvailable() override { return 0; }
};

class CORVEX_API CDxScreen : public CMemoryScreen {
public:
  CDxScreen() {
    if (glb && glb->screens) glb->screens->Register(this);
  }
  XLONG ScreenAvailable() override { return 0; }
};
