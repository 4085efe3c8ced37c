/*
 * Screens join the global screen list on construction, and on destruction they leave it and stop
 * being the active screen.
 */
#include "corvex/gfx/screen.h"

#include "corvex/core/globals.h"

CScreenBase::CScreenBase() {
  if (glb && glb->screens) glb->screens->Add(this);
}

CScreenBase::~CScreenBase() {
  if (!glb) return;
  if (glb->screens) glb->screens->Remove(this);
  if (glb->activeScreen == this) glb->activeScreen = nullptr;
}
