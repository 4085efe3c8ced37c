#pragma once
// The status list ("modstatus.lst"): "modstatus" = module name, wanted flag; the user's answers
// about optional modules.
#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/types.h"

class CFVStatusList : public CKCBL {
public:
  // Puts a "modstatus" item first in the main chunk, where a search finds it before older ones.
  XLONG AddFirst(const char* moduleName, XLONG flag);
};

// 1 with *found = 1 when a "modstatus" item names the module (ignoring case) with a number as
// its flag, *found = 0 when none does; 0 when an item has no name.
XLONG FVersion_Validate_CheckExistsModulesWantedFlag(CFVStatusList* status, XLONG* found,
                                                     const char* moduleName);
// Asks the host about the module and stores the answer first in the status list.
XLONG FVersion_Validate_SetWantedFlag(CFVStatusList* status, const char* moduleName, XLONG flag);
// The module's wanted flag: 0 with "modstatus for module not found" or "Unable to get modstatus
// flag" when the list has no usable entry.
XLONG FVStatusFlag(CFVStatusList* status, const char* moduleName, XLONG* flag);
