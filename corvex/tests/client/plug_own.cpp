// A library that starts the framework itself (mode 1). Each entry writes a line to
// "plug_own.txt" in the working folder saying whether it got the error pointer. Built twice:
// PLUG_OWN_EXIT_FAILS makes the exit entry refuse with a text of this module.
#include <cstdio>

#include "corvex/corvex.h"

namespace {
void Trace(const char* entry, const char** errorText) {
  if (FILE* f = fopen("plug_own.txt", "a")) {
    fprintf(f, "%s %s\n", entry, errorText ? "pointer" : "null");
    fclose(f);
  }
}
}  // namespace

CORVEX_PLUGIN_EXPORT XLONG DynamicLibraryInitCorvex(const char** errorText) {
  Trace("init", errorText);
  return 1;
}

CORVEX_PLUGIN_EXPORT XLONG DynamicLibraryExitCorvex(const char** errorText) {
  Trace("exit", errorText);
#ifdef PLUG_OWN_EXIT_FAILS
  static const char refusal[] = "plug_own: cannot let go of its state";
  if (errorText) *errorText = refusal;
  return 0;
#else
  return 1;
#endif
}
