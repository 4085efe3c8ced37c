// A plug-in whose inherit entry refuses, with a text that lives in this module.
#include "corvex/corvex.h"

namespace {
const char kRefusal[] = "plug_refuse: the host's records do not fit";
}

CORVEX_PLUGIN_EXPORT XLONG DynamicLibraryInheritCorvex(SGlobals*, SSysGlobals*,
                                                       const char** errorText) {
  if (errorText) *errorText = kRefusal;
  return 0;
}
