#pragma once
// The start and end of the framework in a tool that shows windows: the state records, the
// picture types, the screen drivers and the window manager, as a program's start-up makes them.
#include <cstdio>

#include "corvex/corvex.h"

// Starts everything under `name`; false (with the reason on stderr) when it could not.
inline bool ToolStart(const char* name) {
  glb = new SGlobals;
  sglb = new SSysGlobals;
  SetApplicationName(name);
  if (xCreateGlobals() && xInit(0, nullptr) && sglb->dibScreen) return true;
  CErrorBase* e = xGetErrorObject();
  std::fprintf(stderr, "%s: the framework did not start: %s\n", name,
               e ? e->GetError(nullptr) : "");
  return false;
}

inline void ToolStop() {
  if (glb) glb->activeScreen = nullptr;
  xExit();
  xFreeGlobals();
  delete sglb;
  delete glb;
  sglb = nullptr;
  glb = nullptr;
}
