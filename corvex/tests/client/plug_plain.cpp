// A module without entries: loads in mode 0 only.
#include "corvex/corvex.h"

CORVEX_PLUGIN_EXPORT XLONG PlugPlainAnswer() { return 42; }
