#pragma once
// The framework in a tool that shows windows: started as a program's start-up makes it (the state
// records, the picture types, the screen drivers and the window manager) for the tool's run.
#include <cstdio>

#include "corvex/testing.h"

// Whether `framework` started with a windowed screen driver; when not, the reason on stderr.
inline bool ToolStarted(const CGlobalsScope& framework, const char* name) {
  if (framework.Started() && sglb->dibScreen) return true;
  CErrorBase* e = xGetErrorObject();
  std::fprintf(stderr, "%s: the framework did not start: %s\n", name,
               e ? e->GetError(nullptr) : "");
  return false;
}
