#pragma once
// The status list ("modstatus.lst"): "modstatus" = module name, wanted flag; the user's answers
// about optional modules.
#include <climits>
#include <string>
#include <unordered_map>

#include "corvex/core/kcbl/kcbl.h"
#include "corvex/core/types.h"

class CFVStatusList : public CKCBL {
public:
  // Where the first "modstatus" items naming a module stand in the main chunk (lower first).
  struct TEntry {
    long first = LONG_MAX;  // the first item of the name
    bool firstHasFlag = false;
    XLONG firstFlag = 0;
    long numbered = LONG_MAX;  // the first item of the name with a number as its flag
  };

  // Puts a "modstatus" item first in the main chunk, where a search finds it before older ones.
  XLONG AddFirst(const char* moduleName, XLONG flag);
  // The module's entry (its name compared ignoring ASCII case), or null; `nameless` gets where
  // the first item without a name stands (LONG_MAX: none). The list is read once for all the
  // lookups until it changes: a client asks about thousands of modules.
  const TEntry* Find(const char* moduleName, long* nameless);

private:
  void Index();

  std::unordered_map<std::string, TEntry> index;
  long nameless = LONG_MAX;
  long front = 0;  // where the next item put first stands
  XULONG indexed = 0;
  bool hasIndex = false;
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
// How many items the status lists' lookups of this thread have read so far (for tests).
XULONG FVTestStatusItemsRead();
