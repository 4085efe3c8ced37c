// The smallest plug-in: the two entries every game exports and nothing else. The inherit entry
// writes what it was handed to "plug_minimal.txt" in the working folder, where the host looks.
#include <cstdio>

#include "corvex/corvex.h"

CORVEX_PLUGIN_EXPORT XLONG DynamicLibraryInheritCorvex(SGlobals* host, SSysGlobals* hostSys,
                                                       const char** errorText) {
  if (FILE* f = fopen("plug_minimal.txt", "w")) {
    fprintf(f, "%p %p %s\n", static_cast<void*>(host), static_cast<void*>(hostSys),
            errorText ? "pointer" : "null");
    fclose(f);
  }
  // One libcorvex serves the process: the host's records are the ones this module sees.
  glb = host;
  sglb = hostSys;
  return 1;
}

CORVEX_PLUGIN_EXPORT XLONG xMain(XULONG userId, XULONG tableId, void*, void*, const char*, void*,
                                 void*, XULONG) {
  return static_cast<XLONG>(userId + tableId);
}
