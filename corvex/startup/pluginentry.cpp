// The plug-in's side of the loader's inherit mode, compiled into every plug-in.
#include "corvex/startup/pluginentry.h"

#include "corvex/core/globals.h"

XLONG DynamicLibraryInheritCorvex(SGlobals* host, SSysGlobals* hostSys, const char** errorText) {
  // Null records would take the framework away from the host as well.
  if (!host || !hostSys) {
    if (errorText) *errorText = "DynamicLibraryInheritCorvex: The host gave no framework records";
    return 0;
  }
  // One libcorvex serves the process, so these are normally the records the module sees already.
  glb = host;
  sglb = hostSys;
  return 1;
}
